/*
 * Checks the avatar facade, whose answers arrive as keyed events and not in per-request sessions.
 * A request with a listener registers records under a success key and an error key, and the next
 * readable event under either runs the listeners and removes both. Capture and pick replace their
 * earlier records and share one uploading record, while uploads, reports and info requests add
 * theirs side by side. The tests post events by key, count the records left and compare what
 * recording listeners heard. The last test covers how an answer is read into its record.
 */
#include "sdk/services/velmo_avatar.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;
using testing_support::MapOf;

class Recorder : public VelmoAvatarEventCallback {
 public:
  // The name is put in front of every note as given, so it brings its own space: "A " leads to "A
  // ok u".
  explicit Recorder(std::string name = "") : name_(std::move(name)) {}
  std::vector<std::string> calls;
  void OnSuccess(const VelmoAvatarEventRsp& rsp) override {
    calls.push_back(name_ + "ok " + rsp.avatarUrl.value_or("-"));
  }
  void OnError(std::int32_t code) override {
    calls.push_back(name_ + "error " + std::to_string(code));
  }
  void OnUploading() override { calls.push_back(name_ + "uploading"); }

 private:
  std::string name_;
};

// Capture and pick both register under this key, and it stays registered after an event, unlike
// their success and error keys.
constexpr std::int32_t kUploading = 1420;

class VelmoAvatarTest : public ServicesTest {
 protected:
  // The record count of each key, for a compact comparison.
  std::map<std::int32_t, std::size_t> Counts(std::initializer_list<std::int32_t> keys) const {
    std::map<std::int32_t, std::size_t> counts;
    // Every key asked for gets an entry, also with 0 records, so the expected maps have to list
    // the zeros too.
    for (std::int32_t key : keys) counts[key] = Records(key);
    return counts;
  }
};

TEST_F(VelmoAvatarTest, Envelopes) {
  auto l = std::make_shared<Recorder>();
  // A missing arguments column stands for a call that carries none, which differs from an empty
  // object. The method name for the latest info is spelled differently from the facade's and must
  // match as it is.
  testing_support::ExpectEnvelopes(
      *host, {
                 {"init", [] { VelmoAvatar::init(256); }, "VelmoAvatar", "trn_initAvatar",
                  R"({"cropSize":256})"},
                 {"captureAvatar", [&] { VelmoAvatar::captureAvatar(l); }, "VelmoAvatar",
                  "trn_captureAvatar", std::nullopt},
                 {"pickAvatar", [] { VelmoAvatar::pickAvatar(nullptr); }, "VelmoAvatar",
                  "trn_pickAvatar", std::nullopt},
                 {"reportAvatar", [] { VelmoAvatar::reportAvatar("http://a/b", nullptr); },
                  "VelmoAvatar", "trn_reportAvatarWithURL", R"({"url":"http://a/b"})"},
                 {"getLatestAvatarInfo", [&] { VelmoAvatar::getLatestAvatarInfo(l); },
                  "VelmoAvatar", "trn_getLastestAvatarInfo", std::nullopt},
                 {"getAvatarUrl", [] { VelmoAvatar::getAvatarUrl("a/b.png"); }, "VelmoAvatar",
                  "trn_getAvatarURLWithPath", R"({"url":"a/b.png"})"},
                 // The path goes out unchanged; the native side resolves it.
                 {"upload", [&] { VelmoAvatar::upload("../sandbox/a b.png", l); }, "VelmoAvatar",
                  "trn_upload", R"({"sandboxPath":"../sandbox/a b.png"})"},
             });
}

TEST_F(VelmoAvatarTest, GuardsSendAndRegisterNothing) {
  auto l = std::make_shared<Recorder>();
  // The handlers and listeners are real ones, so a guard that came after the registration would be
  // seen in the record counts.
  VelmoAvatar::reportAvatar("", [](std::int32_t) {});
  VelmoAvatar::reportAvatar(std::nullopt, [](std::int32_t) {});
  VelmoAvatar::upload(std::nullopt, l);
  VelmoAvatar::upload("", l);
  EXPECT_EQ(VelmoAvatar::getAvatarUrl(""), "");
  EXPECT_EQ(VelmoAvatar::getAvatarUrl(std::nullopt), "");
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_EQ(Records(1401) + Records(1403) + Records(1404), 0u);
  EXPECT_TRUE(Infos().empty() && Errors().empty());  // the guards write nothing
}

TEST_F(VelmoAvatarTest, AvatarUrlIsTheTextOfTheResult) {
  // The code plays no part: code 0 with the number 12 still gives the text "12". A reply without a
  // result gives an empty text, never an error.
  host->ScriptKeyed("VelmoAvatar", "trn_getAvatarURLWithPath", R"({"code":1,"result":"http://x"})");
  EXPECT_EQ(VelmoAvatar::getAvatarUrl("p"), "http://x");
  host->ScriptKeyed("VelmoAvatar", "trn_getAvatarURLWithPath", R"({"code":0,"result":12})");
  EXPECT_EQ(VelmoAvatar::getAvatarUrl("p"), "12");
  host->ScriptKeyed("VelmoAvatar", "trn_getAvatarURLWithPath", R"({"code":1})");
  EXPECT_EQ(VelmoAvatar::getAvatarUrl("p"), "");
}

TEST_F(VelmoAvatarTest, CaptureAndPickReplaceTheirRecordsAndShareTheUploadingOne) {
  auto a = std::make_shared<Recorder>("A ");
  auto b = std::make_shared<Recorder>("B ");
  VelmoAvatar::captureAvatar(a);
  // The second capture takes the place of the first; if records added up, each count below would
  // be 2.
  VelmoAvatar::captureAvatar(a);
  EXPECT_EQ(Counts({1407, 1408, kUploading}),
            (std::map<std::int32_t, std::size_t>{{1407, 1}, {1408, 1}, {kUploading, 1}}));

  // The pick takes over the uploading record, so from here on only B hears it, and it hears both
  // events because the record remains.
  VelmoAvatar::pickAvatar(b);
  Post(kUploading, R"({})");
  Post(kUploading, R"({})");
  EXPECT_EQ(b->calls, (std::vector<std::string>{"B uploading", "B uploading"}));
  EXPECT_TRUE(a->calls.empty());

  // The capture's records survived the pick; its success takes its error record along.
  Post(1407, R"({"avatarUrl":"u"})");
  Post(1407, R"({"avatarUrl":"again"})");
  Post(1408, R"({"errorCode":1})");
  EXPECT_EQ(a->calls, std::vector<std::string>{"A ok u"});
  // What is left is the pick's success and error pair and the uploading record.
  EXPECT_EQ(Counts({1407, 1408, 1409, 1410, kUploading}),
            (std::map<std::int32_t, std::size_t>{
                {1407, 0}, {1408, 0}, {1409, 1}, {1410, 1}, {kUploading, 1}}));

  // Without a listener the pick only clears its keys and the uploading record.
  host->ClearCalls();
  // The request itself is still sent, so clearing the old listeners does not depend on having a
  // new one.
  VelmoAvatar::pickAvatar(nullptr);
  EXPECT_EQ(Records(1409) + Records(1410) + Records(kUploading), 0u);
  EXPECT_EQ(host->CallsTo("VelmoAvatar", "trn_pickAvatar").size(), 1u);
}

TEST_F(VelmoAvatarTest, AFailedDeliveryKeepsBothRecordsOfTheRequest) {
  auto l = std::make_shared<Recorder>();
  VelmoAvatar::getLatestAvatarInfo(l);
  Post(1411, R"({"status":"3.5"})");  // the answer does not read: nothing runs
  Post(1412, R"({})");                // no error code: nothing runs
  EXPECT_TRUE(l->calls.empty());
  EXPECT_EQ(Records(1411) + Records(1412), 2u);
  // A number such as 12.0 has no fraction and reads as 12, whereas the 3.5 above is refused. The
  // readable error then removes the success record as well.
  Post(1412, R"({"errorCode":12.0})");
  EXPECT_EQ(l->calls, std::vector<std::string>{"error 12"});
  EXPECT_EQ(Records(1411) + Records(1412), 0u);
}

// Two uploads, the first answered by a success before the second starts: a later error
// reaches only the request that had not succeeded, and no record is left.
TEST_F(VelmoAvatarTest, AnUploadHearsOneOutcome) {
  auto first = std::make_shared<Recorder>("1 ");
  auto second = std::make_shared<Recorder>("2 ");
  VelmoAvatar::upload("a.png", first);
  Post(1403, R"({"avatarUrl":"u1"})");
  VelmoAvatar::upload("b.png", second);
  // One record per key, both of the second upload: the first one's error record went with its
  // success.
  EXPECT_EQ(Records(1403) + Records(1404), 2u);
  Post(1404, R"({"errorCode":"7"})");
  EXPECT_EQ(first->calls, std::vector<std::string>{"1 ok u1"});
  EXPECT_EQ(second->calls, std::vector<std::string>{"2 error 7"});
  EXPECT_EQ(Records(1403) + Records(1404), 0u);
}

TEST_F(VelmoAvatarTest, PendingRequestsAllHearTheNextAnswerAndLeaveNothing) {
  auto l = std::make_shared<Recorder>();
  VelmoAvatar::getLatestAvatarInfo(l);
  VelmoAvatar::getLatestAvatarInfo(l);
  VelmoAvatar::getLatestAvatarInfo(nullptr);  // registers nothing, still sent
  // These requests add up instead of replacing one another: two listeners give two records under
  // each key, and the null one adds none.
  EXPECT_EQ(Counts({1411, 1412}), (std::map<std::int32_t, std::size_t>{{1411, 2}, {1412, 2}}));
  EXPECT_EQ(host->CallsTo("VelmoAvatar", "trn_getLastestAvatarInfo").size(), 3u);
  Post(1411, R"({"avatarUrl":"u"})");
  EXPECT_EQ(l->calls, (std::vector<std::string>{"ok u", "ok u"}));
  EXPECT_EQ(Records(1411) + Records(1412), 0u);

  std::vector<std::int32_t> reports;
  VelmoAvatar::reportAvatar("u", [&](std::int32_t code) { reports.push_back(code); });
  // The added 100 tells the two handlers apart, so code 0 gives 0 and 100 in the order of
  // registration.
  VelmoAvatar::reportAvatar("u", [&](std::int32_t code) { reports.push_back(code + 100); });
  VelmoAvatar::reportAvatar("u", nullptr);
  EXPECT_EQ(Records(1401), 2u);
  Post(1401, R"({"resCode":"x"})");  // fails: both stay
  Post(1401, R"({})");               // lenient: 0
  EXPECT_EQ(reports, (std::vector<std::int32_t>{0, 100}));
  EXPECT_EQ(Records(1401), 0u);
}

TEST_F(VelmoAvatarTest, AnswerRecordsReadTextsAndStrictIntegers) {
  struct Case {
    const char* json;
    // Empty when building the record has to throw.
    std::optional<VelmoAvatarEventRsp> rsp;
  };
  auto rsp = [](Text url, Text original, std::int32_t status, std::int32_t time,
                std::int32_t frozen) {
    VelmoAvatarEventRsp r;
    r.avatarUrl = std::move(url);
    r.avatarOriginalUrl = std::move(original);
    r.status = status;
    r.uploadTime = time;
    r.frozenTimes = frozen;
    return r;
  };
  // Texts are lenient: a number in place of one reads as absent. Integers are strict: "1", " -2 "
  // and 3.0 are read, and a missing key gives 0, but null, a boolean, a fraction or a value above
  // 2147483647 throws.
  const Case cases[] = {
      {R"({"avatarUrl":"u","avatarOriginalUrl":5,"status":"1","uploadTime":42})",
       rsp("u", std::nullopt, 1, 42, 0)},
      {R"({"avatarUrl":null,"avatarOriginalUrl":"o","frozenTimes":" -2 "})",
       rsp(std::nullopt, "o", 0, 0, -2)},
      {R"({"status":3.0,"uploadTime":2147483647})",
       rsp(std::nullopt, std::nullopt, 3, 2147483647, 0)},
      {R"({})", rsp(std::nullopt, std::nullopt, 0, 0, 0)},
      {R"({"status":null})", std::nullopt},
      {R"({"status":"3.5"})", std::nullopt},
      {R"({"frozenTimes":true})", std::nullopt},
      // A millisecond time does not fit the 32-bit field: the record is not made.
      {R"({"uploadTime":1700000000000})", std::nullopt},
      {R"({"uploadTime":2147483648})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Map m = MapOf(c.json);
    if (c.rsp) {
      EXPECT_EQ(VelmoAvatarEventRsp(&m), *c.rsp);
    } else {
      // The braces matter: with parentheses this statement would declare a reference named m and
      // build nothing.
      EXPECT_THROW(VelmoAvatarEventRsp{&m}, bridge::ConversionError);
    }
  }
  // Without a map the record equals a default one, and nothing throws.
  EXPECT_EQ(VelmoAvatarEventRsp(nullptr), VelmoAvatarEventRsp());
}

}  // namespace
