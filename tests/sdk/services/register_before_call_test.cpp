// The player services: every operation that registers a callback record and then calls
// registers first, so that an answer the native side gives inside the call finds it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/services/velmo_account.h"
#include "sdk/services/velmo_account_client.h"
#include "sdk/services/velmo_ad.h"
#include "sdk/services/velmo_ad_consent.h"
#include "sdk/services/velmo_avatar.h"
#include "sdk/services/velmo_community.h"
#include "sdk/services/velmo_event.h"
#include "sdk/services/velmo_faq.h"
#include "sdk/services/velmo_local_push.h"
#include "sdk/services/velmo_media.h"
#include "sdk/services/velmo_msg_voice.h"
#include "sdk/services/velmo_notice.h"
#include "sdk/services/velmo_payback.h"
#include "sdk/services/velmo_permission.h"
#include "sdk/services/velmo_push.h"
#include "sdk/services/velmo_rt_voice.h"
#include "sdk/services/velmo_share.h"
#include "sdk/services/velmo_survey.h"
#include "services_test.h"
#include "support/answer_in_call.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;
using testing_support::AnswerInCallRow;
using testing_support::Heard;
using testing_support::kSession;

// One listener for every interface the operations below take; each method notes its call.
class Listeners : public VelmoAvatarEventCallback,
                  public media::PictureUploadCallback,
                  public VelmoMsgVoicePermissionResultListener,
                  public VelmoRTVoicePermissionResultListener,
                  public IAccountCallback,
                  public LocalPushHandler {
 public:
  // Keeps a reference to the row's list, so the list has to outlive every service that still holds
  // this listener.
  explicit Listeners(Heard& heard) : heard_(heard) {}
  // The parameter type tells the two success overloads apart. An answer without a URL is noted as
  // "-", so it cannot be mistaken for one with an empty URL.
  void OnSuccess(const VelmoAvatarEventRsp& rsp) override {
    heard_.push_back("avatar " + rsp.avatarUrl.value_or("-"));
  }
  void OnSuccess(const media::UploadMediaResp& resp) override {
    heard_.push_back("media " + resp.url);
  }
  // Serves both the avatar and the picture interface: the pickAvatar row ends here with "error 7"
  // and the pickPicShow row with "error 5".
  void OnError(std::int32_t errorCode) override {
    heard_.push_back("error " + std::to_string(errorCode));
  }
  void OnUploading() override { heard_.push_back("uploading"); }
  // The two voice services share this pair of methods; the message voice row ends in a grant and
  // the real-time voice row in a denial.
  void OnGranted() override { heard_.push_back("granted"); }
  // Notes how many permissions were refused, not which: the answer ["mic"] becomes "denied 1".
  void OnDenied(std::vector<Text> list) override {
    heard_.push_back("denied " + std::to_string(list.size()));
  }
  // The account methods each note a text of their own, so an action number sent to the wrong
  // method shows up as a mismatch. The account listener row answers with action 2 and expects
  // "reload".
  void OnAccountCallbackLogin(const std::string& userId, const std::string&,
                              const std::string&) override {
    heard_.push_back("login " + userId);
  }
  void OnAccountCallbackBind(VelmoAccountPlatform) override { heard_.push_back("bind"); }
  void OnAccountCallbackReload() override { heard_.push_back("reload"); }
  void OnAccountCallbackUpdatePassword(const std::string&, const std::string&,
                                       const std::string&) override {
    heard_.push_back("password");
  }
  void OnAccountCallbackLoginFail(const std::string&, const std::string&) override {
    heard_.push_back("login failed");
  }
  void OnHikitsugiLoginFailed(std::int32_t, const std::string&) override {
    heard_.push_back("hikitsugi");
  }
  void OnAccountCallbackLoginCanceled() override { heard_.push_back("cancelled"); }
  void OnAccountCallbackExitGame() override { heard_.push_back("exit"); }
  // The row for this handler sends the action as the text "2", so the number noted here has
  // already been converted from a string.
  void OnReceived(std::int32_t action, OptMap) override {
    heard_.push_back("local push " + std::to_string(action));
  }

 private:
  // A reference, not a copy: what the listener hears must land in the list that the row is checked
  // against.
  Heard& heard_;
};

// Makes a new listener for each operation. The rows pass the pointer straight on and keep no copy,
// so the listener lives just as long as the service holds on to it.
std::shared_ptr<Listeners> Bound(Heard& heard) { return std::make_shared<Listeners>(heard); }

// Callbacks that note what they hear.
auto Flag(Heard& h, std::string name) {
  // The list is captured by reference because the caller looks at it afterwards. The name is
  // copied because the parameter is gone once this function returns, while the callback runs
  // later.
  return [&h, name](bool ok) { h.push_back(name + (ok ? " yes" : " no")); };
}
auto FlagAndMap(Heard& h, std::string name) {
  // For callbacks that also carry a map; the map is ignored, so a row using this checks the flag
  // alone. With {"isSuccess":false} the check row notes "check no".
  return [&h, name](bool ok, OptMap) { h.push_back(name + (ok ? " yes" : " no")); };
}
auto Code(Heard& h, std::string name) {
  // For results that bring a number and a map. The prefix names the operation, so {"action":3} for
  // the login row becomes "login 3" and cannot pass for the bind or register result.
  return [&h, name](std::int32_t code, OptMap) { h.push_back(name + " " + std::to_string(code)); };
}
auto Unread(Heard& h, std::string name) {
  // The success flag is dropped and just the count is noted, so these rows prove delivery and the
  // number but not the flag.
  return [&h, name](bool, std::int32_t n) { h.push_back(name + " " + std::to_string(n)); };
}
auto Status(Heard& h, std::string name) {
  // For callbacks whose whole answer is one number: {"status":2} in the VIP row is noted as "vip
  // 2".
  return [&h, name](std::int32_t s) { h.push_back(name + " " + std::to_string(s)); };
}
auto Whole(Heard& h, std::string name) {
  // Tells a map that is present from one that is absent. An empty object still counts as a map,
  // which is why rows answering "{}" expect "map" and not "none".
  return [&h, name](OptMap m) { h.push_back(name + (m ? " map" : " none")); };
}

using P = VelmoAccountPlatform;

class PlayerServicesRegisterBeforeCallTest : public ServicesTest {};

// Each row names the native class and method, the callback key, the JSON answer, the operation to
// run and the text its callback should note. The answer arrives while the native method is still
// running, so an operation that registered its callback after the call would have no record for it
// and the text would be missing.
TEST_F(PlayerServicesRegisterBeforeCallTest, AnAnswerInsideTheCallReachesItsCallback) {
  // Building the table runs no operation; the lambdas wait until the helper calls them with a
  // list. An operation with several outcomes has a row for each key tested, such as upload with
  // 1403 for success and 1404 for failure.
  const std::vector<AnswerInCallRow> rows = {
      // Account: the safe password, the listeners, and the client's four results.
      {"VelmoAccount", "trn_getSafePasswordStatus", 209, R"({"isSuccess":true})",
       [](Heard& h) { VelmoAccount::GetSafePasswordStatus(FlagAndMap(h, "status")); },
       "status yes"},
      {"VelmoAccount", "trn_checkSafePassword", 210, R"({"isSuccess":false})",
       [](Heard& h) { VelmoAccount::CheckSafePassword("pw", FlagAndMap(h, "check")); }, "check no"},
      {"VelmoAccount", "trn_setAccountCallBack", 200, R"({"action":2})",
       [](Heard& h) { VelmoAccount::registerAccountListener(Bound(h)); }, "reload"},
      {"VelmoAccount", "trn_registerGoogleBindLister", 203, R"({"isSuccess":true,"userInfo":"u"})",
       [](Heard& h) {
         // Takes the flag and the user info as separate arguments, so both have to be read from
         // the answer: true and "u" give "bound u", while a false flag would give "x u".
         VelmoAccount::registerGoogleBindListener([&h](bool ok, std::string info) {
           h.push_back(std::string(ok ? "bound " : "x ") + info);
         });
       },
       "bound u"},
      {"VelmoAccount", "trn_registerGoogleLoginListener", 204, R"({"isSuccess":"true"})",
       [](Heard& h) { VelmoAccount::registerGoogleLoginListener(Flag(h, "google")); },
       "google yes"},
      {"VelmoAccount", "trn_loginWithPlatform", 205, R"({"action":3})",
       [](Heard& h) { VelmoAccountClient::LoginWithPlatform(P::Google, Code(h, "login")); },
       "login 3"},
      {"VelmoAccount", "trn_bindWithPlatform", 206, R"({"action":4})",
       [](Heard& h) { VelmoAccountClient::bindWithPlatform(P::Apple, Code(h, "bind")); }, "bind 4"},
      {"VelmoAccount", "trn_visitorRegister", 207, R"({"action":5})",
       [](Heard& h) { VelmoAccountClient::visitorRegister(Code(h, "register")); }, "register 5"},
      {"VelmoAccount", "trn_visitorLogin", 208, R"({"action":6})",
       [](Heard& h) { VelmoAccountClient::vistorLogin(Code(h, "visitor")); }, "visitor 6"},
      // Avatar: paired records, the report, and the uploading listener of a capture.
      {"VelmoAvatar", "trn_captureAvatar", 1407, R"({"avatarUrl":"c"})",
       [](Heard& h) { VelmoAvatar::captureAvatar(Bound(h)); }, "avatar c"},
      {"VelmoAvatar", "trn_captureAvatar", 1420, "{}",
       [](Heard& h) { VelmoAvatar::captureAvatar(Bound(h)); }, "uploading"},
      {"VelmoAvatar", "trn_pickAvatar", 1410, R"({"errorCode":7})",
       [](Heard& h) { VelmoAvatar::pickAvatar(Bound(h)); }, "error 7"},
      {"VelmoAvatar", "trn_reportAvatarWithURL", 1401, R"({"resCode":2})",
       [](Heard& h) {
         // The report takes a plain function instead of a listener object, and resCode 2 reaches
         // it as the number in "reported 2".
         VelmoAvatar::reportAvatar(
             "u", [&h](std::int32_t code) { h.push_back("reported " + std::to_string(code)); });
       },
       "reported 2"},
      {"VelmoAvatar", "trn_getLastestAvatarInfo", 1411, R"({"avatarUrl":"l"})",
       [](Heard& h) { VelmoAvatar::getLatestAvatarInfo(Bound(h)); }, "avatar l"},
      {"VelmoAvatar", "trn_upload", 1403, R"({"avatarUrl":"up"})",
       [](Heard& h) { VelmoAvatar::upload("p.png", Bound(h)); }, "avatar up"},
      {"VelmoAvatar", "trn_upload", 1404, R"({"errorCode":9})",
       [](Heard& h) { VelmoAvatar::upload("p.png", Bound(h)); }, "error 9"},
      // Community and FAQ unread counts, lasting and once.
      {"VelmoCommunity", "trn_registerCommunityUnreadMsgListener", 300,
       R"({"isSuccess":true,"unreadCount":1})",
       [](Heard& h) { VelmoCommunity::registerUnreadMsgListener(Unread(h, "community")); },
       "community 1"},
      {"VelmoCommunity", "trn_getCommunityUnreadMessage", 301,
       R"({"isSuccess":true,"unreadCount":2})",
       [](Heard& h) { VelmoCommunity::getCommunityUnreadMessage(Unread(h, "community")); },
       "community 2"},
      {"VelmoFAQ", "trn_setUnreadMessageBlock", 400, R"({"isSuccess":true,"unreadCount":3})",
       [](Heard& h) { VelmoFAQ::registerUnreadMessageListener(Unread(h, "faq")); }, "faq 3"},
      {"VelmoFAQ", "trn_getFaqUnreadMessage", 401, R"({"isSuccess":true,"unreadCount":4})",
       [](Heard& h) { VelmoFAQ::getFaqUnreadMessage(Unread(h, "faq")); }, "faq 4"},
      // Media: the picture listeners.
      {"VelmoMediaKit", "trn_capturePicShow", 1700, R"({"url":"m","remark":"r","status":0})",
       [](Heard& h) { media::VelmoMedia::capturePicShow(std::nullopt, Bound(h)); }, "media m"},
      {"VelmoMediaKit", "trn_pickPicShow", 1703, R"({"errorCode":5})",
       [](Heard& h) { media::VelmoMedia::pickPicShow(std::nullopt, Bound(h)); }, "error 5"},
      // Permissions, push and voice permissions.
      {"VelmoPermission", "trn_requestAccessForAudio", 501, R"({"granted":true})",
       [](Heard& h) { VelmoPermission::requestAccessForAudio(Flag(h, "audio")); }, "audio yes"},
      {"VelmoPermission", "trn_requestAccessForVideo", 503, R"({"granted":true})",
       [](Heard& h) { VelmoPermission::requestAccessForVideo(Flag(h, "video")); }, "video yes"},
      {"VelmoPermission", "trn_requestAccessForAlbum", 502, R"({"granted":true})",
       [](Heard& h) { VelmoPermission::requestAccessForAlbum(Flag(h, "album")); }, "album yes"},
      {"VelmoPush", "trn_registerForPushNotifications", 504, R"({"granted":true})",
       [](Heard& h) { VelmoPush::registerForPushNotifications(Flag(h, "push")); }, "push yes"},
      {"VelmoPush", "trn_registerDidReceiveMessageListener", 1100, R"({"action":"hi"})",
       [](Heard& h) {
         // The text under "action" is passed as the message and the map beside it is ignored, so
         // {"action":"hi"} gives "message hi".
         VelmoPush::registerDidReceiveMessageListener(
             [&h](std::string message, OptMap) { h.push_back("message " + message); });
       },
       "message hi"},
      {"VelmoPush", "trn_getPushSwitch", 1101, R"({"list":[]})",
       [](Heard& h) {
         // Key 1101 belongs to the success callback. No failure callback is given, so this row
         // also shows that the operation can be started without one.
         VelmoPush::getPushSwitch([&h](OptList) { h.push_back("switches"); }, nullptr);
       },
       "switches"},
      {"VelmoPush", "trn_setPushSwitch", 1103, R"({"errorCode":"e"})",
       [](Heard& h) {
         // The reverse of the previous row: the success callback is null and the answer goes to
         // key 1103, the failure side. Its error code is text, not a number.
         VelmoPush::setPushSwitch("t", true, nullptr, [&h](PushSwitchRespError e) {
           h.push_back("switch failed " + e.errorCode);
         });
       },
       "switch failed e"},
      {"VelmoMsgVoice", "trn_requestMsgVoicePermission", 901, "{}",
       [](Heard& h) { VelmoMsgVoice::RequestMsgVoicePermission(Bound(h)); }, "granted"},
      {"VelmoRTVoice", "trn_requestPermission", 1002, R"({"result":["mic"]})",
       [](Heard& h) { VelmoRTVoice::RequestPermission(Bound(h)); }, "denied 1"},
      // Share, on its one key.
      {"VelmoShare", "trn_shareLink", 600, R"({"result":2})",
       [](Heard& h) {
         // Both share operations are answered on key 600, so the key alone cannot tell them apart;
         // the words "link" and "photo" in the noted text do.
         VelmoShare::shareLink(VelmoSharePlatform::WhatsApp, "u", "t", "c", "i", "n",
                               [&h](VelmoShareResult r) {
                                 // The result is a scoped enum, which std::to_string does not
                                 // accept without a cast; result 2 becomes "link 2".
                                 h.push_back("link " + std::to_string(static_cast<int>(r)));
                               });
       },
       "link 2"},
      {"VelmoShare", "trn_sharePhoto", 600, R"({"result":1})",
       [](Heard& h) {
         // Uses the same key as the link row, with another result value, so an answer left over
         // from that row could not satisfy this one.
         VelmoShare::sharePhoto(VelmoSharePlatform::Facebook, "p.png", "n", "c",
                                [&h](VelmoShareResult r) {
                                  h.push_back("photo " + std::to_string(static_cast<int>(r)));
                                });
       },
       "photo 1"},
      // Operations: the status queries, the notices and their listeners.
      {"VelmoEvent", "trn_queryBindRewardStatus", 4000, R"({"status":1})",
       [](Heard& h) { VelmoEvent::QueryBindRewardStatus(Status(h, "bind")); }, "bind 1"},
      {"VelmoEvent", "trn_queryVipRewardStatus", 4001, R"({"status":2})",
       [](Heard& h) { VelmoEvent::QueryVipRewardStatus(Status(h, "vip")); }, "vip 2"},
      {"VelmoEvent", "trn_queryPaybackStatus", 4002, "{}",
       [](Heard& h) { VelmoPayback::QueryPaybackStatus(Whole(h, "payback")); }, "payback map"},
      {"VelmoSurvey", "trn_querySurveyStatus", 4100, "{}",
       [](Heard& h) { VelmoSurvey::QuerySurveyStatus(Whole(h, "survey")); }, "survey map"},
      {"VelmoNotice", "trn_showMaintainNotice", 3002, "{}",
       [](Heard& h) {
         // The map is passed by address, so it is a named local that lives until the operation has
         // returned; the answer comes within that time.
         Map user;
         // This callback takes no arguments, so the row can show just that it was called; the next
         // row covers the variant that hands over the answer's map.
         VelmoNotice::ShowMaintainNotice(&user, [&h] { h.push_back("maintenance"); });
       },
       "maintenance"},
      {"VelmoNotice", "trn_showMaintainNoticeWithCallback", 3003, "{}",
       [](Heard& h) {
         // Goes without a user map, unlike the row above, and the callback receives the answer
         // itself: "{}" is noted as "notice map".
         VelmoNotice::ShowMaintainNoticeWithCallback(std::nullopt, Whole(h, "notice"));
       },
       "notice map"},
      {"VelmoNotice", "trn_registerUnreadCountListener", 3000, "{}",
       [](Heard& h) { VelmoNotice::RegisterUnreadCountListener(Whole(h, "unread")); },
       "unread map"},
      // The session path: ads, consent and local notifications.
      {"VelmoAd", "trn_preload", kSession, R"({"result":"{\"adUnitID\":\"u1\"}"})",
       [](Heard& h) {
         // The result is JSON text inside JSON, hence the escaped quotes, and it has to be parsed
         // a second time to reach adUnitID. If that step found no id, the note would read
         // "preloaded -" instead of "preloaded u1".
         VelmoAd::Instance().Preload(
             "u1", [&h](PreloadResult r) { h.push_back("preloaded " + r.adUnitID.value_or("-")); });
       },
       "preloaded u1"},
      {"VelmoAd", "trn_initialize", kSession, R"({"success":"true"})",
       [](Heard& h) {
         // Success arrives as the text "true", as in the Google login row, and must still reach
         // the callback as a true flag. No mediation info and a default configuration are enough
         // to start.
         VelmoAd::Instance().StartWithMediationInfo(
             std::nullopt, Config(), [&h](bool ok, OptMap) { h.push_back(ok ? "started" : "x"); });
       },
       "started"},
      {"VelmoAd", "trn_presentPrivacyOptions", kSession, R"({"errCode":3})",
       [](Heard& h) {
         // The answer holds just errCode, so the message argument is left out of the note and the
         // code 3 alone decides the row.
         VelmoAdConsent::PresentPrivacyOptions(
             [&h](std::int32_t code, Text) { h.push_back("privacy " + std::to_string(code)); });
       },
       "privacy 3"},
      {"VelmoLoalPush", "trn_reigsterLocalPushHandler", kSession, R"({"action":"2"})",
       [](Heard& h) { VelmoLocalPush::ReigsterHandler(Bound(h)); }, "local push 2"},
      {"VelmoNotice", "trn_registerActionCallback", 3001, R"({"actionType":1,"actionParams":"v"})",
       [](Heard& h) {
         // Type and value are joined without a space, so actionType 1 and actionParams "v" read
         // "action 1v". Both fields have to arrive for the text to match.
         VelmoNotice::RegisterActionCallback([&h](std::int32_t type, std::string value) {
           h.push_back("action " + std::to_string(type) + value);
         });
       },
       "action 1v"},
  };
  // The host comes from the fixture and must exist by now, since it is dereferenced here. The
  // lambdas capture nothing from the test, so the rows depend on the list they are handed and on
  // the services' own state.
  testing_support::ExpectAnswersInsideTheCallReachTheirCallbacks(*host, rows);
}

}  // namespace
