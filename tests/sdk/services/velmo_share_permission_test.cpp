/*
 * Tests the share and permission facades against the simulated host in both directions. Outgoing
 * calls are checked as envelopes; answers come back either as the return value of a scripted keyed
 * call or as a later Post to a numeric callback key. Callbacks append their name and the converted
 * value to a local list, so one comparison covers who was called, in what order and with what. A
 * post uses up the records waiting on its key, unless its value fails to convert.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "sdk/services/velmo_permission.h"
#include "sdk/services/velmo_share.h"
#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;
using testing_support::MapOf;
using R = VelmoShareResult;
using S = VelmoPermissionStatus;

class SharePermissionTest : public ServicesTest {
 protected:
};

TEST_F(SharePermissionTest, Envelopes) {
  // The callbacks do nothing because only the outgoing envelope is compared and no answer is
  // posted.
  auto share = [](R) {};
  auto access = [](bool) {};
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"shareLink",
           [&] {
             // The enumerator goes out as its number, here 3, and the unset title as an explicit
             // null rather than a missing key.
             VelmoShare::shareLink(VelmoSharePlatform::WhatsApp, "u", std::nullopt, "c", "i", "n",
                                   share);
           },
           "VelmoShare", "trn_shareLink",
           R"({"platform":3,"url":"u","title":null,"content":"c","imageUrl":"i","shareName":"n"})"},
          {"sharePhoto",
           [&] {
             // The path must reach the host exactly as given, with its relative parts unresolved.
             VelmoShare::sharePhoto(VelmoSharePlatform::More, "../../x.png", "n", std::nullopt,
                                    share);
           },
           "VelmoShare", "trn_sharePhoto",
           R"({"platform":8,"imageLocalPath":"../../x.png","shareName":"n","shareContent":null})"},
          {"authorizationStatusForAlbum", [] { VelmoPermission::authorizationStatusForAlbum(); },
           "VelmoPermission", "trn_authorizationStatusForAlbum", std::nullopt},
          {"authorizationStatusForAudio", [] { VelmoPermission::authorizationStatusForAudio(); },
           "VelmoPermission", "trn_authorizationStatusForAudio", std::nullopt},
          {"authorizationStatusForVideo", [] { VelmoPermission::authorizationStatusForVideo(); },
           "VelmoPermission", "trn_authorizationStatusForVideo", std::nullopt},
          {"requestAccessForAudio", [&] { VelmoPermission::requestAccessForAudio(access); },
           "VelmoPermission", "trn_requestAccessForAudio", std::nullopt},
          {"requestAccessForVideo", [&] { VelmoPermission::requestAccessForVideo(access); },
           "VelmoPermission", "trn_requestAccessForVideo", std::nullopt},
          {"requestAccessForAlbum", [&] { VelmoPermission::requestAccessForAlbum(access); },
           "VelmoPermission", "trn_requestAccessForAlbum", std::nullopt},
      });
}

TEST_F(SharePermissionTest, BothSharesWaitOnOneKey) {
  std::vector<std::string> heard;
  auto cb = [&](const char* name) {
    return [&heard, name](R r) {
      heard.push_back(std::string(name) + std::to_string(static_cast<int>(r)));
    };
  };
  VelmoShare::shareLink(VelmoSharePlatform::Facebook, "u", "t", "c", "i", "n", cb("link"));
  VelmoShare::sharePhoto(VelmoSharePlatform::Instagram, "p", "n", "c", cb("photo"));
  // Both operations register under key 600, so a single result answers link and photo together, in
  // the order they were registered.
  EXPECT_EQ(Records(600), 2u);
  Post(600, R"({"result":"bad"})");  // fails: both stay
  // The text "0" converts to 0, which both callbacks hear before their records go, so the post
  // after it adds nothing.
  Post(600, R"({"result":"0"})");
  Post(600, R"({"result":2})");  // nobody left
  EXPECT_EQ(heard, (std::vector<std::string>{"link0", "photo0"}));

  VelmoShare::shareLink(VelmoSharePlatform::Facebook, "u", "t", "c", "i", "n", cb("odd"));
  Post(600, R"({"result":12})");  // kept unchanged
  VelmoShare::shareLink(VelmoSharePlatform::Facebook, "u", "t", "c", "i", "n", cb("none"));
  Post(600, R"({})");  // no result: Success
  // The list is now link0, photo0, odd12, none0: the newest entry is at the back and the odd one
  // at index 2.
  EXPECT_EQ(heard.back(), "none0");
  EXPECT_EQ(heard[2], "odd12");
}

// A getter can fail in two ways: a result that does not convert gives Unknow and one error line,
// while an answer that is not a map raises BridgeError to the caller.
TEST_F(SharePermissionTest, StatusGettersGuardOnlyTheConversion) {
  struct Getter {
    const char* method;
    S (*get)();
    const char* line;
  };
  const Getter getters[] = {
      {"trn_authorizationStatusForAlbum", &VelmoPermission::authorizationStatusForAlbum,
       "检查相册权限返回结果类型出错"},
      {"trn_authorizationStatusForAudio", &VelmoPermission::authorizationStatusForAudio,
       "检查麦克风权限返回结果类型出错"},
      {"trn_authorizationStatusForVideo", &VelmoPermission::authorizationStatusForVideo,
       "检查相机权限返回结果类型出错"},
  };
  struct Answer {
    const char* text;
    S status;
    bool logged;
  };
  // A missing result reads as NotDetermined, 2.5 still reads as Denied, and 9 comes through as a
  // value without a name. 5000000000 does not fit in 32 bits and ends as a logged Unknow, like the
  // unreadable text and the map.
  const Answer answers[] = {
      {R"({"code":1,"result":3})", S::Authorized, false},
      {R"({"code":1,"result":"1"})", S::Restricted, false},
      {R"({"code":1})", S::NotDetermined, false},
      {R"({"code":1,"result":2.5})", S::Denied, false},
      {R"({"code":1,"result":9})", static_cast<S>(9), false},
      {R"({"code":1,"result":"abc"})", S::Unknow, true},
      {R"({"code":1,"result":{"a":1}})", S::Unknow, true},
      {R"({"code":1,"result":5000000000})", S::Unknow, true},
  };
  for (const Getter& g : getters) {
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(g.method) + " " + a.text);
      // The whole error list is compared below, so a line left by the previous answer would fail
      // this one.
      log->Clear();
      host->ScriptKeyed("VelmoPermission", g.method, a.text);
      EXPECT_EQ(g.get(), a.status);
      EXPECT_EQ(Errors(), a.logged ? std::vector<std::string>{g.line} : std::vector<std::string>{});
    }
    host->ScriptKeyed("VelmoPermission", g.method, "[1]");  // no usable answer: raises
    EXPECT_THROW(g.get(), bridge::BridgeError);
  }
}

TEST_F(SharePermissionTest, RequestsAnswerOnceOnTheirOwnKeys) {
  std::vector<std::string> heard;
  auto cb = [&](const char* name) {
    return [&heard, name](bool granted) { heard.push_back(name + std::to_string(granted)); };
  };
  VelmoPermission::requestAccessForAudio(cb("audio"));
  VelmoPermission::requestAccessForVideo(cb("video"));
  VelmoPermission::requestAccessForAlbum(cb("album"));
  // A null callback adds no record: album waits on key 502, whose count is still 1 after two album
  // requests.
  VelmoPermission::requestAccessForAlbum(nullptr);
  EXPECT_EQ(Records(501), 1u);
  EXPECT_EQ(Records(502), 1u);
  EXPECT_EQ(Records(503), 1u);
  // Key 503 belongs to video, so "True" is heard as video1; the keys do not follow the order of
  // the requests above.
  Post(503, R"({"granted":"True"})");
  Post(502, R"({"granted":"sure"})");  // fails: stays
  // A missing granted is heard as false, giving audio0, and still uses up the record.
  Post(501, R"({})");
  Post(501, R"({"granted":true})");  // nobody left
  EXPECT_EQ(heard, (std::vector<std::string>{"video1", "audio0"}));
  EXPECT_EQ(Records(502), 1u);
}

}  // namespace
