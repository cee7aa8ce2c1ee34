/*
 * Checks the static VelmoSupport calls against a scripted host: what they send to the native side,
 * how answers become return values, and how long callback records stay on their integer keys.
 * Answers take two routes. A synchronous result is scripted with ScriptKeyed and must be in place
 * before the call that reads it; an asynchronous one is posted with PostKeyed to a
 * NativeCBKey::Support key and runs the callbacks registered there. The last three tests leave the
 * host out and run the parse functions directly on JSON argument maps through ParseArgs.
 */
#include "sdk/core/velmo_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/velmo_support_parse.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using bridge::NativeAgentManager;
using host::Delivery;
using namespace sdk::core;
using testing_support::BridgeTest;
using testing_support::MapOf;
using Key = NativeCBKey::Support;
using S = VLMReachabilityStatus;
using A = VLMGameSupportAction;

// The whole line is compared with the error log, so this text has to change together with the
// message that getCurrentReachabilityStatus writes.
constexpr const char* kReachabilityError = "推送返回结果类型出错";

// Adds nothing of its own; host, log, Records and Errors are inherited from BridgeTest.
class VelmoSupportTest : public BridgeTest {};

// Runs a parser over a JSON argument map (nullopt: no map); nullopt when it fails.
template <typename... T>
std::optional<std::tuple<T...>> ParseArgs(const bridge::HashParamsParse<T...>& parse,
                                          const std::optional<std::string>& json) {
  // Value-initialised, so a field that a parser leaves untouched compares as zero, false or
  // nullopt and not as an indeterminate value.
  std::tuple<T...> out{};
  // The map is kept in a local because the parser gets only a pointer to it. The JSON text {}
  // gives a pointer to an empty map, which the parsers treat differently from the null pointer
  // passed for nullopt.
  const std::optional<Map> map = json ? std::optional(MapOf(*json)) : std::nullopt;
  try {
    // std::apply hands out the tuple's elements as references, so the parser writes its output
    // parameters straight into out. For a tuple of bool and OptMap the call becomes parse(pointer,
    // first element, second element).
    std::apply([&](T&... v) { parse(map ? &*map : nullptr, v...); }, out);
  } catch (const bridge::ConversionError&) {
    // Only a ConversionError counts as a failed parse; any other exception escapes and fails the
    // test. Fields already written are thrown away with the tuple.
    return std::nullopt;
  }
  return out;
}

// Each row names a call, the class and method it must address, and the argument JSON it must send,
// with nullopt where no arguments are expected.
TEST_F(VelmoSupportTest, Envelopes) {
  // These callbacks do nothing; they are here for their parameter lists, which have to match the
  // listener types of the calls below.
  auto data = [](OptMap, std::int32_t) {};
  auto unread = [](bool, std::int32_t) {};
  auto request = [](bool, OptMap) {};
  auto upload = [](bool, Text) {};
  // Captured by reference in the rows, so it has to live until ExpectEnvelopes returns.
  const Map args = MapOf(R"({"k":"v"})");
  // Missing values are not sent alike. showQuestionNaireView and CommonRequest keep the key and
  // send an explicit null, while both uploads leave the args key out altogether. The rows without
  // args hold that difference in place.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"showQuestionNaireView", [] { VelmoSupport::showQuestionNaireView("u", [] {}); },
           "VelmoSupport", "trn_showQuestionNaireView", R"({"url":"u"})"},
          {"showQuestionNaireView missing url",
           [] { VelmoSupport::showQuestionNaireView(std::nullopt); }, "VelmoSupport",
           "trn_showQuestionNaireView", R"({"url":null})"},
          {"registerQuestionnaireDataUpdateListener",
           [&] { VelmoSupport::registerQuestionnaireDataUpdateListener(data); }, "VelmoSupport",
           "trn_registerQuestionnaireDataUpdateListener", std::nullopt},
          {"getQuestionnaireData", [&] { VelmoSupport::getQuestionnaireData(data); },
           "VelmoSupport", "trn_getQuestionnaireData", std::nullopt},
          {"showEventNoticeView", [] { VelmoSupport::showEventNoticeView(); }, "VelmoSupport",
           "trn_showEventNoticeView", std::nullopt},
          {"registerSetEventNoticeUnreadMessageListener",
           [&] { VelmoSupport::registerSetEventNoticeUnreadMessageListener(unread); },
           "VelmoSupport", "trn_setEventNoticeUnreadMessageBlock", std::nullopt},
          {"getEventNoticeUnreadMessage",
           [&] { VelmoSupport::getEventNoticeUnreadMessage(unread); }, "VelmoSupport",
           "trn_getEventNoticeUnreadMessage", std::nullopt},
          {"registerSetGameSupportListener",
           [] { VelmoSupport::registerSetGameSupportListener([](A, OptMap) {}); }, "VelmoSupport",
           "trn_setGameSupportCallback", std::nullopt},
          {"showH5Page", [] { VelmoSupport::showH5Page("h"); }, "VelmoSupport", "trn_showH5Page",
           R"({"url":"h"})"},
          {"openLinkInBrowser", [] { VelmoSupport::openLinkInBrowser("l"); }, "VelmoSupport",
           "trn_openLinkInBrowser", R"({"url":"l"})"},
          {"registerReachabilityStatusChangeListener",
           [] { VelmoSupport::registerReachabilityStatusChangeListener([](S) {}); }, "VelmoSupport",
           "trn_registerReachabilityStatusChangeListener", std::nullopt},
          {"unRegisterReachabilityStatusChangeListener",
           [] { VelmoSupport::unRegisterReachabilityStatusChangeListener(); }, "VelmoSupport",
           "trn_unRegisterReachabilityStatusChangeListener", std::nullopt},
          {"getCurrentReachabilityStatus", [] { VelmoSupport::getCurrentReachabilityStatus(); },
           "VelmoSupport", "trn_getCurrentReachabilityStatus", std::nullopt},
          {"getDeviceId", [] { VelmoSupport::getDeviceId(); }, "VelmoSupport", "trn_getDeviceId",
           std::nullopt},
          {"CommonRequest", [&] { VelmoSupport::CommonRequest("r", args, "b", request); },
           "VelmoSupport", "trn_commonRequest", R"({"url":"r","args":{"k":"v"},"business":"b"})"},
          {"CommonRequest without args",
           [&] { VelmoSupport::CommonRequest("r", std::nullopt, std::nullopt, request); },
           "VelmoSupport", "trn_commonRequest", R"({"url":"r","args":null,"business":null})"},
          {"CommonUpload", [&] { VelmoSupport::CommonUpload("f", "m", args, upload); },
           "VelmoSupport", "trn_commonUpload",
           R"({"filePath":"f","mimeType":"m","args":{"k":"v"}})"},
          {"CommonUpload without args",
           [&] { VelmoSupport::CommonUpload("f", "m", std::nullopt, upload); }, "VelmoSupport",
           "trn_commonUpload", R"({"filePath":"f","mimeType":"m"})"},
          {"CommonUploadImage", [&] { VelmoSupport::CommonUploadImage("i", args, upload); },
           "VelmoSupport", "trn_commonUploadImage", R"({"imagePath":"i","args":{"k":"v"}})"},
          {"CommonUploadImage without args",
           [&] { VelmoSupport::CommonUploadImage("i", std::nullopt, upload); }, "VelmoSupport",
           "trn_commonUploadImage", R"({"imagePath":"i"})"},
      });
}

// Every row puts one dummy record on a key and then calls the method with no callback. Zero
// records left means that the method cleared the key, one that it left the key alone, and two
// would mean that the empty callback had been registered as well.
TEST_F(VelmoSupportTest, MissingCallbacks) {
  struct Case {
    const char* name;
    std::int32_t key;
    std::function<void()> callWithout;
    std::size_t recordsLeft;  // of the one record registered on the key beforehand
  };
  const Case cases[] = {
      // Replacing listeners still clear their key.
      {"registerQuestionnaireDataUpdateListener", Key::registerQuestionnaireDataUpdateListener,
       [] { VelmoSupport::registerQuestionnaireDataUpdateListener({}); }, 0},
      {"getQuestionnaireData", Key::getQuestionnaireDataCallback,
       [] { VelmoSupport::getQuestionnaireData({}); }, 0},
      {"registerSetEventNoticeUnreadMessageListener", Key::setEventNoticeUnreadMessageCallback,
       [] { VelmoSupport::registerSetEventNoticeUnreadMessageListener({}); }, 0},
      {"registerSetGameSupportListener", Key::setGameSupportCallback,
       [] { VelmoSupport::registerSetGameSupportListener({}); }, 0},
      {"registerReachabilityStatusChangeListener", Key::registerReachabilityStatusChangeListener,
       [] { VelmoSupport::registerReachabilityStatusChangeListener({}); }, 0},
      // One-shots add nothing and leave pending answers alone.
      {"getEventNoticeUnreadMessage", Key::getEventNoticeUnreadMessageCallback,
       [] { VelmoSupport::getEventNoticeUnreadMessage({}); }, 1},
      {"CommonRequest", Key::commonRequestCallback,
       [] { VelmoSupport::CommonRequest("r", std::nullopt, "b", {}); }, 1},
      {"CommonUpload", Key::commonUploadCallback,
       [] { VelmoSupport::CommonUpload("f", "m", std::nullopt, {}); }, 1},
      {"CommonUploadImage", Key::commonUploadCallback,
       [] { VelmoSupport::CommonUploadImage("i", std::nullopt, {}); }, 1},
      // The questionnaire view without a callback keeps the earlier listener.
      {"showQuestionNaireView", Key::showQuestionNaireAndClosedCallback,
       [] { VelmoSupport::showQuestionNaireView("u"); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows can share a key: CommonUpload and CommonUploadImage both use commonUploadCallback.
    // Without this, the record left by one row would still be there when the next one is counted.
    NativeAgentManager::Instance().RemoveNativeCallback(c.key);
    // Stands for an earlier registration. Nothing is delivered to it; it is only counted
    // afterwards.
    NativeAgentManager::RegisterCallback(c.key, [] {});
    // Forgets the calls of the previous row, so that the size check below sees this row's call
    // alone.
    host->ClearCalls();
    c.callWithout();
    EXPECT_EQ(host->Calls().size(), 1u);  // the native call is made all the same
    EXPECT_EQ(Records(c.key), c.recordsLeft);
  }
}

// The view opened without a callback leaves the first listener in place, so the first post still
// reaches it. The third call then replaces it: if the old record were still there, the second post
// would add another "first" to seen.
TEST_F(VelmoSupportTest, QuestionNaireViewListenerStaysUntilANewOneIsGiven) {
  std::vector<std::string> seen;
  VelmoSupport::showQuestionNaireView("u", [&seen] { seen.push_back("first"); });
  VelmoSupport::showQuestionNaireView("u");
  // One post carries no argument map and the other an empty one. The callback takes no parameters,
  // so neither form may keep it from running.
  host->PostKeyed(Key::showQuestionNaireAndClosedCallback, std::nullopt, Delivery::kNow);
  VelmoSupport::showQuestionNaireView("u", [&seen] { seen.push_back("second"); });
  host->PostKeyed(Key::showQuestionNaireAndClosedCallback, Map{}, Delivery::kNow);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

// A result from -32768 to 32767 is cast to the enum as it is, even a number such as 5. An absent
// or null result gives NotReachable without a log line. A number outside that range, or a value
// that is no number, gives Unknown and one log line, so the caller gets no exception.
TEST_F(VelmoSupportTest, CurrentReachabilityStatus) {
  struct Case {
    const char* answer;
    S expected;
    // True when kReachabilityError must be logged exactly once; otherwise the error log must stay
    // empty.
    bool logged;
  };
  // 32767 and 32768 fix the upper edge: the first is the largest signed 16-bit value and is kept,
  // the second is one past it and becomes Unknown. The text "1" converts like the number 1.
  const Case cases[] = {
      {R"({"code":1,"result":2})", S::ReachableViaWiFi, false},
      {R"({"code":1,"result":"1"})", S::ReachableViaWWAN, false},
      {R"({"code":1,"result":5})", static_cast<S>(5), false},
      {R"({"code":1,"result":-32768})", static_cast<S>(-32768), false},
      {R"({"code":1,"result":32767})", static_cast<S>(32767), false},
      {R"({"code":1})", S::NotReachable, false},
      {R"({"code":1,"result":null})", S::NotReachable, false},
      {R"({"code":1,"result":40000})", S::Unknown, true},
      {R"({"code":1,"result":32768})", S::Unknown, true},
      {R"({"code":1,"result":"abc"})", S::Unknown, true},
      {R"({"code":1,"result":{}})", S::Unknown, true},
  };
  // The line goes to the engine's error log, so the SDK log switch does not silence it.
  for (bool logOn : {true, false}) {
    bridge::SDKLog::SetLogEnabled(logOn);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.answer) + (logOn ? " SDK log on" : " SDK log off"));
      // Errors() is compared as a whole list, so a line left over from the previous row would make
      // a quiet row fail.
      log->Clear();
      host->ScriptKeyed("VelmoSupport", "trn_getCurrentReachabilityStatus", c.answer);
      EXPECT_EQ(VelmoSupport::getCurrentReachabilityStatus(), c.expected);
      EXPECT_EQ(Errors(), c.logged ? std::vector<std::string>{kReachabilityError}
                                   : std::vector<std::string>{});
    }
  }
}

// openLinkInBrowser lets a failed conversion out as an exception, where the reachability getter
// falls back to Unknown. "True" reads as true, while "opened" has no boolean reading and throws.
// getDeviceId turns the number 1234 into text and returns an empty string when the answer has no
// result.
TEST_F(VelmoSupportTest, ResultsOfLinkAndDeviceId) {
  host->ScriptKeyed("VelmoSupport", "trn_openLinkInBrowser", R"({"code":1,"result":"True"})");
  host->ScriptKeyed("VelmoSupport", "trn_getDeviceId", R"({"code":1,"result":1234})");
  EXPECT_TRUE(VelmoSupport::openLinkInBrowser("l"));
  EXPECT_EQ(VelmoSupport::getDeviceId(), "1234");
  host->ScriptKeyed("VelmoSupport", "trn_openLinkInBrowser", R"({"code":1,"result":"opened"})");
  EXPECT_THROW(VelmoSupport::openLinkInBrowser("l"), bridge::ConversionError);
  host->ScriptKeyed("VelmoSupport", "trn_getDeviceId", R"({"code":1})");
  EXPECT_EQ(VelmoSupport::getDeviceId(), "");
}

// A missing or empty path or MIME type has to stop the upload before its callback is registered
// and before the native call. CommonUpload has one message for both of its strings, so the log
// does not tell which of them was missing.
TEST_F(VelmoSupportTest, UploadInputIsTestedBeforeAnythingHappens) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  // A real callback is passed in every row, so the absence of a record shows that the input test
  // came first, not that there was nothing to register.
  auto upload = [](bool, Text) {};
  const Case cases[] = {
      {"no file path", [&] { VelmoSupport::CommonUpload(std::nullopt, "m", std::nullopt, upload); },
       "filePath or mimeType is empty"},
      {"empty file path", [&] { VelmoSupport::CommonUpload("", "m", std::nullopt, upload); },
       "filePath or mimeType is empty"},
      {"no MIME type", [&] { VelmoSupport::CommonUpload("f", std::nullopt, std::nullopt, upload); },
       "filePath or mimeType is empty"},
      {"empty MIME type", [&] { VelmoSupport::CommonUpload("f", "", std::nullopt, upload); },
       "filePath or mimeType is empty"},
      {"no image path",
       [&] { VelmoSupport::CommonUploadImage(std::nullopt, std::nullopt, upload); },
       "imagePath is empty"},
      {"empty image path", [&] { VelmoSupport::CommonUploadImage("", Map{}, upload); },
       "imagePath is empty"},
  };
  // SDK-log lines: written only while the SDK log is on; the upload is refused either way.
  for (bool logOn : {true, false}) {
    bridge::SDKLog::SetLogEnabled(logOn);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (logOn ? " SDK log on" : " SDK log off"));
      log->Clear();
      c.call();
      EXPECT_TRUE(host->Calls().empty());
      // A record left behind by a refused upload would be run by the answer to some later upload,
      // because both upload kinds listen on this key.
      EXPECT_FALSE(NativeAgentManager::Instance().HasCallbackList(Key::commonUploadCallback));
      EXPECT_EQ(Errors(), logOn ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
  }
}

// An answer carries nothing that tells a file upload from an image upload. The first delivery
// therefore runs both callbacks in the order of registration, each with the url "s", and removes
// them.
TEST_F(VelmoSupportTest, BothUploadKindsShareOneKey) {
  std::vector<std::string> seen;
  VelmoSupport::CommonUpload("f", "m", std::nullopt, [&](bool ok, Text url) {
    seen.push_back("file " + std::to_string(ok) + " " + url.value_or("<none>"));
  });
  VelmoSupport::CommonUploadImage("i", std::nullopt, [&](bool ok, Text url) {
    seen.push_back("image " + std::to_string(ok) + " " + url.value_or("<none>"));
  });
  // Upload callbacks are added beside each other, unlike the replacing listeners, where a second
  // registration would leave one record.
  EXPECT_EQ(Records(Key::commonUploadCallback), 2u);
  host->PostKeyed(Key::commonUploadCallback,
                  MapOf(R"({"isSuccess":true,"data":{"secureUrl":"s"}})"), Delivery::kNow);
  host->PostKeyed(Key::commonUploadCallback, MapOf(R"({"isSuccess":true})"), Delivery::kNow);
  EXPECT_EQ(seen, (std::vector<std::string>{"file 1 s", "image 1 s"}));
}

// Sets two lifetimes side by side: records that are added and used up by one answer, and a record
// that is replaced by the next query but survives its answers.
TEST_F(VelmoSupportTest, QueryAnswerLifetimes) {
  std::vector<std::string> seen;
  // Makes a callback that writes its tag and the number it received, so seen shows which callback
  // ran and which answer it heard. It holds seen by reference, which therefore has to outlive
  // every delivery.
  auto unread = [&](const char* who) {
    return [&seen, who](bool, std::int32_t n) {
      seen.push_back(std::string(who) + std::to_string(n));
    };
  };
  // The same for questionnaire answers; the number written is the error code, and the data map is
  // ignored.
  auto data = [&](const char* who) {
    return [&seen, who](OptMap, std::int32_t e) {
      seen.push_back(std::string(who) + std::to_string(e));
    };
  };

  // One-shot unread queries: both run at the next answer, then are gone.
  VelmoSupport::getEventNoticeUnreadMessage(unread("u1:"));
  VelmoSupport::getEventNoticeUnreadMessage(unread("u2:"));
  host->PostKeyed(Key::getEventNoticeUnreadMessageCallback,
                  MapOf(R"({"isSuccess":true,"unreadCount":3})"), Delivery::kNow);
  host->PostKeyed(Key::getEventNoticeUnreadMessageCallback,
                  MapOf(R"({"isSuccess":true,"unreadCount":4})"), Delivery::kNow);
  // Both entries carry 3 and none carries 4, so the first answer used up both records.
  EXPECT_EQ(seen, (std::vector<std::string>{"u1:3", "u2:3"}));

  // Questionnaire queries replace each other and the last one hears every later answer.
  seen.clear();
  VelmoSupport::getQuestionnaireData(data("q1:"));
  VelmoSupport::getQuestionnaireData(data("q2:"));
  host->PostKeyed(Key::getQuestionnaireDataCallback, MapOf(R"({"errorCode":1})"), Delivery::kNow);
  host->PostKeyed(Key::getQuestionnaireDataCallback, MapOf(R"({"errorCode":2})"), Delivery::kNow);
  // "q1:" is missing because the second query replaced it before any answer came. "q2:" appears
  // twice, so a delivery does not remove this record.
  EXPECT_EQ(seen, (std::vector<std::string>{"q2:1", "q2:2"}));
}

// Unregistering leaves the local record alone, so whatever is still posted to the key keeps
// reaching the listener. Code that captures short-lived objects in this listener cannot count on
// the unregister call to let them go.
TEST_F(VelmoSupportTest, ReachabilityListenerOutlivesUnregister) {
  std::vector<S> seen;
  VelmoSupport::registerReachabilityStatusChangeListener([&seen](S s) { seen.push_back(s); });
  VelmoSupport::unRegisterReachabilityStatusChangeListener();
  host->PostKeyed(Key::registerReachabilityStatusChangeListener, MapOf(R"({"status":"1"})"),
                  Delivery::kNow);
  // 40000 does not fit the status type. The listener is skipped for this delivery, where the
  // getter would have returned Unknown, but its record stays and hears the status 2 that follows.
  host->PostKeyed(Key::registerReachabilityStatusChangeListener, MapOf(R"({"status":40000})"),
                  Delivery::kNow);
  host->PostKeyed(Key::registerReachabilityStatusChangeListener, MapOf(R"({"status":2})"),
                  Delivery::kNow);
  EXPECT_EQ(seen, (std::vector<S>{S::ReachableViaWWAN, S::ReachableViaWiFi}));
}

// An absent data map becomes nullopt and an absent number becomes 0, but a value of the wrong
// shape, such as a text or a list in place of the map, fails the whole parse. No argument map at
// all fails as well, whereas {} succeeds with the defaults.
TEST_F(VelmoSupportTest, QuestionnaireAndRequestParsers) {
  using Data = std::tuple<OptMap, std::int32_t>;
  using Request = std::tuple<bool, OptMap>;
  // Stands for an absent data key, which is not the same as a data key holding an empty map.
  const std::optional<Map> none;
  const Map m = MapOf(R"({"a":1})");

  EXPECT_EQ(ParseArgs(QuestionnaireDataCallbackParse, R"({"data":{"a":1},"errorCode":3})"),
            Data(m, 3));
  EXPECT_EQ(ParseArgs(QuestionnaireDataCallbackParse, R"({})"), Data(none, 0));
  EXPECT_EQ(ParseArgs(QuestionnaireDataCallbackParse, R"({"errorCode":"7"})"), Data(none, 7));
  EXPECT_EQ(ParseArgs(QuestionnaireDataCallbackParse, R"({"data":"x"})"), std::nullopt);
  EXPECT_EQ(ParseArgs(QuestionnaireDataCallbackParse, std::nullopt), std::nullopt);

  // A number is accepted as a boolean, so 1 reads as true.
  EXPECT_EQ(ParseArgs(CommonRequestCallbackParse, R"({"isSuccess":1})"), Request(true, none));
  EXPECT_EQ(ParseArgs(CommonRequestCallbackParse, R"({"isSuccess":false,"data":{"a":1}})"),
            Request(false, m));
  EXPECT_EQ(ParseArgs(CommonRequestCallbackParse, R"({"isSuccess":true,"data":[1]})"),
            std::nullopt);

  using Unread = std::tuple<bool, std::int32_t>;
  EXPECT_EQ(
      ParseArgs(EventNoticeUnreadMessageCallbackParse, R"({"isSuccess":true,"unreadCount":4})"),
      Unread(true, 4));
  // Text is converted field by field: "False" gives false and "2" gives 2. The "x" in the next
  // check has no integer reading and fails the parse.
  EXPECT_EQ(ParseArgs(EventNoticeUnreadMessageCallbackParse,
                      R"({"isSuccess":"False","unreadCount":"2"})"),
            Unread(false, 2));
  EXPECT_EQ(ParseArgs(EventNoticeUnreadMessageCallbackParse, R"({"unreadCount":"x"})"),
            std::nullopt);
}

// The action is not checked against the named values: 7 is PauseMusic, -1 is Nothing, and 42 is
// passed on as it is. A listener that switches over the enum has to expect other numbers.
TEST_F(VelmoSupportTest, GameSupportAndReachabilityParsersKeepAnyInteger) {
  using Action = std::tuple<A, OptMap>;
  const std::optional<Map> none;
  const Map m = MapOf(R"({"a":1})");
  EXPECT_EQ(ParseArgs(GameSupportActionCallbackParse, R"({"action":7})"),
            Action(A::PauseMusic, none));
  EXPECT_EQ(ParseArgs(GameSupportActionCallbackParse, R"({"action":-1,"data":{"a":1}})"),
            Action(A::Nothing, m));
  // An absent action reads as OpenGameMall and not as Nothing, so a listener cannot tell a missing
  // action from a real OpenGameMall.
  EXPECT_EQ(ParseArgs(GameSupportActionCallbackParse, R"({})"), Action(A::OpenGameMall, none));
  EXPECT_EQ(ParseArgs(GameSupportActionCallbackParse, R"({"action":42})"),
            Action(static_cast<A>(42), none));
  EXPECT_EQ(ParseArgs(GameSupportActionCallbackParse, R"({"action":1,"data":5})"), std::nullopt);

  using Status = std::tuple<S>;
  EXPECT_EQ(ParseArgs(ReachabilityStatusChangeCallbackParse, R"({"status":"1"})"),
            Status(S::ReachableViaWWAN));
  EXPECT_EQ(ParseArgs(ReachabilityStatusChangeCallbackParse, R"({"status":5})"),
            Status(static_cast<S>(5)));
  EXPECT_EQ(ParseArgs(ReachabilityStatusChangeCallbackParse, R"({})"), Status(S::NotReachable));
  // The parser fails on a status that does not fit, so the listener is never handed Unknown in its
  // place.
  EXPECT_EQ(ParseArgs(ReachabilityStatusChangeCallbackParse, R"({"status":40000})"), std::nullopt);
}

// The url has two kinds of missing. Without data, or with a null one, it is nullopt; with a data
// map that lacks secureUrl it is an empty string. The number 12 becomes "12", while a map in place
// of the url fails the parse. isSuccess is read independently, so a success can come with an empty
// url.
TEST_F(VelmoSupportTest, UploadParserUrlRule) {
  using Upload = std::tuple<bool, Text>;
  struct Case {
    const char* args;
    std::optional<Upload> expected;  // nullopt: the delivery fails
  };
  const Case cases[] = {
      {R"({"isSuccess":true,"data":{"secureUrl":"https://x/y"}})", Upload(true, "https://x/y")},
      {R"({"isSuccess":false})", Upload(false, std::nullopt)},
      {R"({"isSuccess":false,"data":null})", Upload(false, std::nullopt)},
      {R"({"isSuccess":true,"data":{}})", Upload(true, "")},
      {R"({"isSuccess":true,"data":{"secureUrl":12}})", Upload(true, "12")},
      {R"({"isSuccess":true,"data":"x"})", std::nullopt},
      {R"({"isSuccess":true,"data":{"secureUrl":{}}})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(ParseArgs(CommonUploadCallbackParse, c.args), c.expected);
  }
}

}  // namespace
