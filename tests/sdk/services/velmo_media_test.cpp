/*
 * Covers the picture calls of VelmoMedia: their envelopes, how long a result listener lasts, and
 * how strictly a result is read. Capturing and picking own a pair of keys each, 1700 and 1701
 * against 1702 and 1703, the first of a pair for results and the second for errors. Posted JSON is
 * turned into an UploadMediaResp or an error code and reaches the listener, which notes it as a
 * line of text.
 */
#include "sdk/services/velmo_media.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/bridge_error.h"
#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services::media;
using services_test::ServicesTest;
using testing_support::MapOf;

class Recorder : public PictureUploadCallback {
 public:
  std::vector<std::string> calls;
  void OnSuccess(const UploadMediaResp& r) override {
    // The brackets make an empty remark visible, as in "ok 0 [] u".
    calls.push_back("ok " + std::to_string(r.status) + " [" + r.remark + "] " + r.url);
  }
  void OnError(std::int32_t code) override { calls.push_back("error " + std::to_string(code)); }
};

class VelmoMediaTest : public ServicesTest {
 protected:
};

TEST_F(VelmoMediaTest, Envelopes) {
  auto l = std::make_shared<Recorder>();
  // A missing ext is sent as an empty map, not as null, and a null listener does not stop the call
  // from being sent.
  testing_support::ExpectEnvelopes(
      *host, {
                 {"setCropSize", [] { VelmoMedia::setCropSize(512, 1024, 768); }, "VelmoMediaKit",
                  "trn_setCropSize", R"({"cropSize":512,"width":1024,"height":768})"},
                 {"capturePicShow", [&] { VelmoMedia::capturePicShow(std::nullopt, l); },
                  "VelmoMediaKit", "trn_capturePicShow", R"({"ext":{}})"},
                 {"pickPicShow", [&] { VelmoMedia::pickPicShow(MapOf(R"({"k":"v"})"), l); },
                  "VelmoMediaKit", "trn_pickPicShow", R"({"ext":{"k":"v"}})"},
                 {"pickPicShow without listener",
                  [] { VelmoMedia::pickPicShow(MapOf(R"({"n":{"m":[1]}})"), nullptr); },
                  "VelmoMediaKit", "trn_pickPicShow", R"({"ext":{"n":{"m":[1]}}})"},
             });
}

TEST_F(VelmoMediaTest, ResultListenersLastUntilTheSameOperationReplacesThem) {
  auto a = std::make_shared<Recorder>();
  auto b = std::make_shared<Recorder>();
  auto pick = std::make_shared<Recorder>();
  VelmoMedia::capturePicShow(std::nullopt, a);
  VelmoMedia::capturePicShow(std::nullopt, b);
  VelmoMedia::pickPicShow(std::nullopt, pick);
  // Capturing was called twice, yet its keys hold one record each, because b took the place of a.
  for (std::int32_t key : {1700, 1701, 1702, 1703}) EXPECT_EQ(Records(key), 1u) << key;

  // Three answers in a row reach b, so neither a result nor an error uses up the records.
  Post(1700, R"({"url":"u","remark":"","status":"0"})");
  Post(1700, R"({"url":"u","remark":"r","status":1})");
  Post(1701, R"({"errorCode":-3})");
  EXPECT_TRUE(a->calls.empty());
  EXPECT_EQ(b->calls, (std::vector<std::string>{"ok 0 [] u", "ok 1 [r] u", "error -3"}));

  // A pick without listener clears only the pick keys.
  VelmoMedia::pickPicShow(std::nullopt, nullptr);
  EXPECT_EQ(Records(1702) + Records(1703), 0u);
  Post(1702, R"({"url":"u","remark":"","status":"0"})");
  EXPECT_TRUE(pick->calls.empty());
  // One record on each capture key is left, so clearing the pick listener did not touch them.
  EXPECT_EQ(Records(1700) + Records(1701), 2u);
}

TEST_F(VelmoMediaTest, ResultFieldsAreReadStrictly) {
  struct Case {
    const char* args;
    std::optional<std::tuple<std::int32_t, const char*, const char*>> resp;
  };
  // All three fields are required and null is refused. Numbers and booleans turn into text, 5 into
  // "5" and true into "True". Status may be text with blanks around it or a whole number such as
  // 3.0, but "3.5" is refused.
  const Case cases[] = {
      {R"({"url":"u","remark":"","status":"0"})", std::tuple{0, "", "u"}},
      {R"({"url":5,"remark":true,"status":" 7 "})", std::tuple{7, "True", "5"}},
      {R"({"url":"u","remark":"r","status":3.0})", std::tuple{3, "r", "u"}},
      {R"({"url":"u","status":"0"})", std::nullopt},
      {R"({"url":null,"remark":"","status":"0"})", std::nullopt},
      {R"({"url":"u","remark":"","status":"3.5"})", std::nullopt},
      {R"({"url":"u","remark":""})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Map m = MapOf(c.args);
    if (c.resp) {
      const auto& [status, remark, url] = *c.resp;
      EXPECT_EQ(VelmoMedia::RespFromArguments(&m), UploadMediaResp(status, remark, url));
    } else {
      EXPECT_THROW(VelmoMedia::RespFromArguments(&m), bridge::ConversionError);
    }
  }
  EXPECT_THROW(VelmoMedia::RespFromArguments(nullptr), bridge::ConversionError);

  auto l = std::make_shared<Recorder>();
  VelmoMedia::capturePicShow(std::nullopt, l);
  // Without a remark the result does not read, so OnSuccess is not called. The empty error map
  // fails in the same way, and only the "4" after it gets through.
  Post(1700, R"({"url":"u","status":"0"})");
  Post(1701, R"({})");
  Post(1701, R"({"errorCode":"4"})");
  EXPECT_EQ(l->calls, std::vector<std::string>{"error 4"});
  // Failed deliveries leave the records in place, which is why the listener could still hear the
  // later error.
  EXPECT_EQ(Records(1700) + Records(1701), 2u);
}

}  // namespace
