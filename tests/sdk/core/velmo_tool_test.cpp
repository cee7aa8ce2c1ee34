/*
 * Checks the static VelmoTool calls through a scripted host: the envelope an operation sends, the
 * conversion of synchronous results, and the listeners run by later deliveries. A getter reads the
 * answer scripted for its method name, so ScriptKeyed has to come before the call. Listener
 * operations leave records under NativeCBKey::Tool keys; Deliver posts an argument map to such a
 * key, and FakeListener writes down what gets through. The notch description takes both routes and
 * must give the same record on each. Records live in the shared NativeAgentManager instance, so
 * loops that reuse a key clear it between rows.
 */
#include "sdk/core/velmo_tool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/native_agent_manager.h"
#include "platform/json/strict_json.h"
#include "sdk/core/native_cb_key.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace sdk::core {
// Readable failures for the records.
void PrintTo(const VelmoTool::VelmoToolNotchProperty& p, std::ostream* os) { *os << p.ToJson(); }
}  // namespace sdk::core

namespace {

using bridge::NativeAgentManager;
using host::Delivery;
using sdk::core::Map;
using sdk::core::NativeCBKey;
using sdk::core::Text;
using sdk::core::Value;
using sdk::core::VelmoTool;
using testing_support::BridgeTest;
using testing_support::MapOf;
using Notch = VelmoTool::VelmoToolNotchProperty;
using Rect = VelmoTool::VelmoToolRect;
using Key = NativeCBKey::Tool;

// One object behind every listener interface; it writes down what reached it.
class FakeListener : public VelmoTool::VelmoToolScreenScreenshotListener,
                     public VelmoTool::IAppReviewCompletedListener,
                     public VelmoTool::VLMOpenExternalAppListener,
                     public VelmoTool::VelmoToolOnNotchScreenListener {
 public:
  void OnScreenShoted(const std::string& imagePath) override {
    events.push_back("shot " + imagePath);
  }
  void OnSuccess() override { events.push_back("review ok"); }
  void OnFailure(std::int32_t errCode) override {
    events.push_back("review failed " + std::to_string(errCode));
  }
  void OpenResult(bool isSuccess) override {
    events.push_back(std::string("opened ") + (isSuccess ? "yes" : "no"));
  }
  // The record is stored before the hook runs, so a query started by the hook already finds this
  // delivery written down.
  void OnNotchCompleted(const std::optional<Notch>& notchProperty) override {
    events.push_back("notch");
    notches.push_back(notchProperty);
    if (onNotch) onNotch();
  }
  void OnNotchError(std::int32_t errCode, const std::string& errMsg) override {
    events.push_back("notch error " + std::to_string(errCode) + " " + errMsg);
  }

  // Texts in order of arrival over all four interfaces, so one comparison shows which methods ran,
  // with which values and in what order.
  std::vector<std::string> events;
  // Kept beside events, where a completed notch appears only as "notch". An empty entry means that
  // the listener was called without a record, which is not the same as not being called.
  std::vector<std::optional<Notch>> notches;
  // Lets a test act from inside the delivery, for example by asking again. Left empty, it does
  // nothing.
  std::function<void()> onNotch;
};

using Events = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so both listeners start without events.
class VelmoToolTest : public BridgeTest {
 protected:
  // With Delivery::kNow the records have run by the time this returns, so expectations can follow
  // at once. A nullopt posts no argument map at all, which some parsers treat differently from an
  // empty Map.
  void Deliver(std::int32_t key, std::optional<Map> params) {
    host->PostKeyed(key, std::move(params), Delivery::kNow);
  }

  // The fixture keeps one reference to each listener for the whole test. The screenshot test
  // counts on that when it reads use_count to see whether the registry holds another.
  std::shared_ptr<FakeListener> a = std::make_shared<FakeListener>();
  std::shared_ptr<FakeListener> b = std::make_shared<FakeListener>();
};

// The notch description the native side typically sends for a phone held upright.
const char* const kNotchJson =
    R"({"safeInsetRect":{"left":0,"top":80,"right":0,"bottom":34},"notchScreen":true,)"
    R"("statusBarHeight":80,"screenRotation":0})";

// The record that kNotchJson has to turn into. left, right and screenRotation are not set here;
// the comparison relies on their defaults being 0, as in the JSON.
Notch UprightNotch() {
  Notch n;
  Rect r;
  r.top = 80;
  r.bottom = 34;
  n.safeInsetRect = r;
  n.notchScreen = true;
  n.statusBarHeight = 80;
  return n;
}

// Names and arguments are matched letter for letter, trn_platfom included, so a changed spelling
// on the sending side fails here.
TEST_F(VelmoToolTest, EveryOperationSendsItsEnvelope) {
  // The two base62 calls raise a conversion error when the answer has no result, so they need a
  // scripted text. The other calls in the table get by without one.
  host->ScriptKeyed("VelmoTool", "trn_base62Encode", R"({"code":1,"result":"x"})");
  host->ScriptKeyed("VelmoTool", "trn_base62Decode", R"({"code":1,"result":"y"})");
  // The rows that take a listener pass a real one, because with nullptr those operations send
  // nothing and there would be no envelope to compare. A missing store url is still sent, as an
  // explicit null.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"carrier", [] { VelmoTool::carrier(); }, "VelmoTool", "trn_carrier", std::nullopt},
          {"carrierName", [] { VelmoTool::carrierName(); }, "VelmoTool", "trn_carrierName",
           std::nullopt},
          {"platform", [] { VelmoTool::platform(); }, "VelmoTool", "trn_platfom", std::nullopt},
          {"OSVersion", [] { VelmoTool::OSVersion(); }, "VelmoTool", "trn_OSVersion", std::nullopt},
          {"deviceModel", [] { VelmoTool::deviceModel(); }, "VelmoTool", "trn_deviceModel",
           std::nullopt},
          {"deviceLanguage", [] { VelmoTool::deviceLanguage(); }, "VelmoTool", "trn_deviceLanguage",
           std::nullopt},
          {"openAppStore", [] { VelmoTool::openAppStore("market://x"); }, "VelmoTool",
           "trn_openAppStore", R"({"url":"market://x"})"},
          {"openAppStore without url", [] { VelmoTool::openAppStore(std::nullopt); }, "VelmoTool",
           "trn_openAppStore", R"({"url":null})"},
          {"getAvailableMemory", [] { VelmoTool::getAvailableMemory(); }, "VelmoTool",
           "trn_getAvailableMemory", std::nullopt},
          {"getUsedMemory", [] { VelmoTool::getUsedMemory(); }, "VelmoTool", "trn_getUsedMemory",
           std::nullopt},
          {"getTotalMemory", [] { VelmoTool::getTotalMemory(); }, "VelmoTool", "trn_getTotalMemory",
           std::nullopt},
          {"isNotchScreen", [] { VelmoTool::isNotchScreen(); }, "VelmoTool", "trn_isNotchScreen",
           std::nullopt},
          {"getStatusBarHeight", [] { VelmoTool::getStatusBarHeight(); }, "VelmoTool",
           "trn_getStatusBarHeight", std::nullopt},
          {"GetTotalDiskSpace", [] { VelmoTool::GetTotalDiskSpace(); }, "VelmoTool",
           "trn_getTotalDiskSpace", std::nullopt},
          {"GetAvailableDiskSpace", [] { VelmoTool::GetAvailableDiskSpace(); }, "VelmoTool",
           "trn_getAvailableDiskSpace", std::nullopt},
          {"Base62Encode", [] { VelmoTool::Base62Encode("hello"); }, "VelmoTool",
           "trn_base62Encode", R"({"input":"hello"})"},
          {"Base62Decode", [] { VelmoTool::Base62Decode("7tQLFHz"); }, "VelmoTool",
           "trn_base62Decode", R"({"input":"7tQLFHz"})"},
          {"getNotchScreenSync", [] { VelmoTool::getNotchScreenSync(); }, "VelmoTool",
           "trn_getNotchScreenSync", std::nullopt},
          {"showAppReview", [this] { VelmoTool::showAppReview("e", a); }, "VelmoTool",
           "trn_showAppReview", R"({"ext":"e"})"},
          {"GetUsedMemoryForApp", [] { VelmoTool::GetUsedMemoryForApp([](std::int32_t) {}); },
           "VelmoTool", "trn_getUsedMemoryForApp", std::nullopt},
          {"enableScreenScreenshotMonitor", [this] { VelmoTool::enableScreenScreenshotMonitor(a); },
           "VelmoTool", "trn_enableScreenScreenshotMonitor", std::nullopt},
          {"disableScreenScreenshotMonitor", [] { VelmoTool::disableScreenScreenshotMonitor(); },
           "VelmoTool", "trn_disableScreenScreenshotMonitor", std::nullopt},
          {"openExternalApp", [this] { VelmoTool::openExternalApp("app://y", a); }, "VelmoTool",
           "trn_openExternalApp", R"({"url":"app://y"})"},
          {"getNotchScreen", [this] { VelmoTool::getNotchScreen(a); }, "VelmoTool",
           "trn_getNotchScreen", std::nullopt},
      });
}

// The text getters accept more than text: 46001 becomes "46001" and true becomes "True", while an
// absent or null result becomes an empty string. A map has no text form and raises. The base62
// calls are stricter and raise on an absent or null result too.
TEST_F(VelmoToolTest, GettersConvertTheirResults) {
  struct Case {
    const char* name;
    const char* method;
    const char* answer;
    // The result is wrapped in a Value so that getters returning text, integers, floating-point
    // numbers and booleans can share one table.
    std::function<Value()> call;
    std::optional<Value> expected;  // nullopt: the call raises a conversion error
  };
  // These two helpers wrap a getter without parameters that returns text or an int32. Getters with
  // parameters or with other return types have their own lambdas in the rows.
  const auto text = [](std::string (*f)()) { return [f] { return Value(f()); }; };
  const auto integer = [](std::int32_t (*f)()) { return [f] { return Value(f()); }; };
  // Fractions are rounded to the nearest integer with ties going to the even one: 2.6 gives 3, but
  // 2.5 gives 2. The integer must then fit 32 bits, so 2147483647 passes and 2147483648 raises.
  // Booleans ignore letter case and outer spaces, as in " TRUE ", but "yes" is refused; a number
  // such as 2 counts as true.
  const Case cases[] = {
      {"carrier text", "trn_carrier", R"({"code":1,"result":"Orange"})", text(VelmoTool::carrier),
       Value("Orange")},
      {"carrier without result", "trn_carrier", R"({"code":1})", text(VelmoTool::carrier),
       Value("")},
      {"carrierName number", "trn_carrierName", R"({"code":1,"result":46001})",
       text(VelmoTool::carrierName), Value("46001")},
      {"platform", "trn_platfom", R"({"code":1,"result":"Android"})", text(VelmoTool::platform),
       Value("Android")},
      {"OSVersion boolean", "trn_OSVersion", R"({"code":1,"result":true})",
       text(VelmoTool::OSVersion), Value("True")},
      {"deviceModel null", "trn_deviceModel", R"({"code":1,"result":null})",
       text(VelmoTool::deviceModel), Value("")},
      {"deviceLanguage map", "trn_deviceLanguage", R"({"code":1,"result":{}})",
       text(VelmoTool::deviceLanguage), std::nullopt},
      {"openAppStore text", "trn_openAppStore", R"({"code":1,"result":" TRUE "})",
       [] { return Value(VelmoTool::openAppStore("u")); }, Value(true)},
      {"openAppStore bad text", "trn_openAppStore", R"({"code":1,"result":"yes"})",
       [] { return Value(VelmoTool::openAppStore("u")); }, std::nullopt},
      {"getAvailableMemory text", "trn_getAvailableMemory", R"({"code":1,"result":"1.5"})",
       [] { return Value(VelmoTool::getAvailableMemory()); }, Value(1.5)},
      {"getUsedMemory integer", "trn_getUsedMemory", R"({"code":1,"result":512})",
       [] { return Value(VelmoTool::getUsedMemory()); }, Value(512.0)},
      {"getTotalMemory absent", "trn_getTotalMemory", R"({"code":1})",
       [] { return Value(VelmoTool::getTotalMemory()); }, Value(0.0)},
      {"isNotchScreen number", "trn_isNotchScreen", R"({"code":1,"result":2})",
       [] { return Value(VelmoTool::isNotchScreen()); }, Value(true)},
      {"getStatusBarHeight", "trn_getStatusBarHeight", R"({"code":1,"result":"80"})",
       integer(VelmoTool::getStatusBarHeight), Value(80)},
      {"GetTotalDiskSpace 2.6", "trn_getTotalDiskSpace", R"({"code":1,"result":2.6})",
       integer(VelmoTool::GetTotalDiskSpace), Value(3)},
      {"GetTotalDiskSpace 2.5 to even", "trn_getTotalDiskSpace", R"({"code":1,"result":2.5})",
       integer(VelmoTool::GetTotalDiskSpace), Value(2)},
      {"GetTotalDiskSpace beyond int32", "trn_getTotalDiskSpace",
       R"({"code":1,"result":3000000000})", integer(VelmoTool::GetTotalDiskSpace), std::nullopt},
      {"GetAvailableDiskSpace int32 max", "trn_getAvailableDiskSpace",
       R"({"code":1,"result":2147483647})", integer(VelmoTool::GetAvailableDiskSpace),
       Value(2147483647)},
      {"GetAvailableDiskSpace one past", "trn_getAvailableDiskSpace",
       R"({"code":1,"result":2147483648})", integer(VelmoTool::GetAvailableDiskSpace),
       std::nullopt},
      {"Base62Encode", "trn_base62Encode", R"({"code":1,"result":"7tQLFHz"})",
       [] { return Value(VelmoTool::Base62Encode("hello")); }, Value("7tQLFHz")},
      {"Base62Encode without result", "trn_base62Encode", R"({"code":1})",
       [] { return Value(VelmoTool::Base62Encode("hello")); }, std::nullopt},
      {"Base62Decode null result", "trn_base62Decode", R"({"code":1,"result":null})",
       [] { return Value(VelmoTool::Base62Decode("x")); }, std::nullopt},
      {"Base62Decode number", "trn_base62Decode", R"({"code":1,"result":42})",
       [] { return Value(VelmoTool::Base62Decode("G")); }, Value("42")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->ScriptKeyed("VelmoTool", c.method, c.answer);
    if (c.expected) {
      EXPECT_EQ(c.call(), *c.expected);
    } else {
      EXPECT_THROW(c.call(), bridge::ConversionError);
    }
  }
}

// A nullopt script means that no answer comes back at all, which raises BridgeError. An answer
// that merely lacks its result is different: carrier then returns an empty string.
TEST_F(VelmoToolTest, AGetterWithoutAnAnswerRaises) {
  host->ScriptKeyed("VelmoTool", "trn_carrier", std::nullopt);
  EXPECT_THROW(VelmoTool::carrier(), bridge::BridgeError);
}

// Four calls fill six keys, because a review has a success and a failure key and a notch query a
// completion and an error key. Repeating the calls with nullptr must neither send anything nor
// touch these records, even on the keys where a real listener would replace the old one.
TEST_F(VelmoToolTest, MissingListenerSendsNothingAndKeepsEarlierListeners) {
  VelmoTool::showAppReview("first", a);
  VelmoTool::enableScreenScreenshotMonitor(a);
  VelmoTool::openExternalApp("app://a", a);
  VelmoTool::getNotchScreen(a);
  // Forgets the envelopes of the four calls above, so that the check below covers only the calls
  // with nullptr.
  host->ClearCalls();

  VelmoTool::showAppReview("second", nullptr);
  VelmoTool::enableScreenScreenshotMonitor(nullptr);
  VelmoTool::openExternalApp("app://b", nullptr);
  VelmoTool::getNotchScreen(nullptr);
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_TRUE(Errors().empty());
  for (std::int32_t key : {Key::onAppReviewCompletedSuccess, Key::onAppReviewCompletedFailure,
                           Key::onScreenShotedCallback, Key::onOpenExternalAppCallback,
                           Key::onNotchCompletedCallback, Key::onNotchErrorCallback}) {
    EXPECT_EQ(Records(key), 1u) << key;
  }

  // The counts show that a record is there but not whose it is, so three of the keys are delivered
  // to and the first listener has to answer.
  Deliver(Key::onAppReviewCompletedSuccess, Map{});
  Deliver(Key::onAppReviewCompletedFailure, MapOf(R"({"errorCode":7})"));
  Deliver(Key::onScreenShotedCallback, MapOf(R"({"path":"/s/1.png"})"));
  EXPECT_EQ(a->events, (Events{"review ok", "review failed 7", "shot /s/1.png"}));
}

// A second review replaces the records on both keys, so only the later listener is called. The
// records are not used up either: the same listener hears one success and then two failures.
TEST_F(VelmoToolTest, ReviewListenersAreReplacedAndLast) {
  VelmoTool::showAppReview("e", a);
  VelmoTool::showAppReview("e", b);
  EXPECT_EQ(Records(Key::onAppReviewCompletedSuccess), 1u);
  EXPECT_EQ(Records(Key::onAppReviewCompletedFailure), 1u);

  Deliver(Key::onAppReviewCompletedSuccess, std::nullopt);  // no arguments needed
  Deliver(Key::onAppReviewCompletedFailure, MapOf(R"({"errorCode":"-3"})"));
  // The fraction is accepted here and arrives as 4, unlike the errCode of a notch error, where
  // 12.5 fails the parse.
  Deliver(Key::onAppReviewCompletedFailure, MapOf(R"({"errorCode":4.5})"));
  EXPECT_TRUE(a->events.empty());
  EXPECT_EQ(b->events, (Events{"review ok", "review failed -3", "review failed 4"}));

  // An errorCode that does not convert skips the listener and keeps the record.
  Deliver(Key::onAppReviewCompletedFailure, MapOf(R"({"errorCode":"x"})"));
  EXPECT_EQ(b->events.size(), 3u);
  EXPECT_EQ(Records(Key::onAppReviewCompletedFailure), 1u);
  // The failed conversion ends as one line in the error log and does not reach the code that
  // posted the delivery.
  EXPECT_EQ(Errors().size(), 1u);
}

// Every query adds one record to the completion key and one to the error key, so two queries leave
// two on each. The completion runs and removes its own two and leaves the error key as it was,
// which makes the counts 0 and 2.
TEST_F(VelmoToolTest, NotchQueriesPileUpAndEachKeyDropsOnlyItsOwnRecords) {
  VelmoTool::getNotchScreen(a);
  VelmoTool::getNotchScreen(b);
  Deliver(Key::onNotchCompletedCallback, MapOf(kNotchJson));
  EXPECT_EQ(a->events, (Events{"notch"}));
  EXPECT_EQ(b->events, (Events{"notch"}));
  EXPECT_EQ(Records(Key::onNotchCompletedCallback), 0u);
  EXPECT_EQ(Records(Key::onNotchErrorCallback), 2u);

  // The error records of the answered queries still hear a later error.
  Deliver(Key::onNotchErrorCallback, MapOf(R"({"errCode":"5","errMsg":"late"})"));
  EXPECT_EQ(a->events, (Events{"notch", "notch error 5 late"}));
  EXPECT_EQ(b->events, (Events{"notch", "notch error 5 late"}));
  EXPECT_EQ(Records(Key::onNotchErrorCallback), 0u);
}

// A completion reaches the listener in each of these cases. A usable map gives a filled record, a
// map with a value of the wrong type gives a default record and one log line, and no map gives no
// record. A listener that gets a default record therefore cannot conclude that the device has no
// notch.
TEST_F(VelmoToolTest, NotchDeliveryFillsTheRecord) {
  struct Case {
    const char* name;
    std::optional<const char*> delivery;  // nullopt: the delivery carries no argument map
    std::optional<Notch> expected;
    bool logsFromJsonError;
  };
  // Expected for the row whose keys are in another letter case. The rectangle has to be assigned
  // before left is set, because the member cannot be reached through an empty optional.
  Notch landscape;
  landscape.screenRotation = 90;
  landscape.safeInsetRect = Rect();
  landscape.safeInsetRect->left = 44;
  const Case cases[] = {
      {"full description", kNotchJson, UprightNotch(), false},
      {"empty map: zeros, false, no rectangle", "{}", Notch(), false},
      {"null rectangle", R"({"safeInsetRect":null,"notchScreen":false})", Notch(), false},
      {"keys in other letter case, unknown keys ignored",
       R"({"SAFEINSETRECT":{"Left":44},"screenrotation":90,"extra":1})", landscape, false},
      // Deliberately accepted, unlike every other parser of the facade: no map, no record.
      {"no argument map", std::nullopt, std::nullopt, false},
      {"wrong value type", R"({"notchScreen":"yes"})", Notch(), true},
      {"fractional integer", R"({"statusBarHeight":80.5})", Notch(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new listener per row, so the size check below counts this row's delivery alone.
    auto listener = std::make_shared<FakeListener>();
    VelmoTool::getNotchScreen(listener);
    log->Clear();
    Deliver(Key::onNotchCompletedCallback,
            c.delivery ? std::optional<Map>(MapOf(*c.delivery)) : std::nullopt);
    // ASSERT and not EXPECT: with no entry, reading notches[0] on the next line would be
    // undefined, so the test has to stop here.
    ASSERT_EQ(listener->notches.size(), 1u);
    EXPECT_EQ(listener->notches[0], c.expected);
    EXPECT_EQ(FromJsonErrors().size(), c.logsFromJsonError ? 1u : 0u);
    // The completion removed only its own record. Without this line, the error records of all rows
    // would pile up on their key.
    NativeAgentManager::Instance().RemoveNativeCallback(Key::onNotchErrorCallback);
  }
}

// The code is read as an integer from its text, so 12 and "12" agree and " -7 " loses its spaces,
// while the texts of 12.5 and true are no integers and fail. Both keys are required: an absent
// errMsg fails the parse too, although the number 404 is accepted and becomes "404".
TEST_F(VelmoToolTest, NotchErrorCodeIsReadFromItsTextForm) {
  struct Case {
    const char* delivery;
    std::optional<std::string> event;  // nullopt: the parse fails, the listener is not called
  };
  const Case cases[] = {
      {R"({"errCode":"12","errMsg":"no cutout"})", "notch error 12 no cutout"},
      {R"({"errCode":12,"errMsg":"no cutout"})", "notch error 12 no cutout"},
      {R"({"errCode":" -7 ","errMsg":""})", "notch error -7 "},
      {R"({"errCode":12,"errMsg":404})", "notch error 12 404"},
      {R"({"errCode":"12.5","errMsg":"no cutout"})", std::nullopt},
      {R"({"errCode":12.5,"errMsg":"no cutout"})", std::nullopt},
      {R"({"errCode":true,"errMsg":"no cutout"})", std::nullopt},
      {R"({"errMsg":"no cutout"})", std::nullopt},
      {R"({"errCode":null,"errMsg":"no cutout"})", std::nullopt},
      {R"({"errCode":12})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delivery);
    auto listener = std::make_shared<FakeListener>();
    VelmoTool::getNotchScreen(listener);
    log->Clear();
    Deliver(Key::onNotchErrorCallback, MapOf(c.delivery));
    if (c.event) {
      EXPECT_EQ(listener->events, Events{*c.event});
      EXPECT_EQ(Records(Key::onNotchErrorCallback), 0u);
      EXPECT_TRUE(Errors().empty());
    } else {
      EXPECT_TRUE(listener->events.empty());
      // The failed delivery leaves the once-only record in place.
      EXPECT_EQ(Records(Key::onNotchErrorCallback), 1u);
      EXPECT_EQ(Errors().size(), 1u);
    }
    // Each row leaves its completion record behind, and a failing row its error record as well, so
    // everything is cleared before the next count.
    NativeAgentManager::Instance().RemoveAllNativeCallbacks();
  }
  VelmoTool::getNotchScreen(a);
  // Without an argument map the error parse fails and the listener stays silent, whereas a
  // completion without one still calls it.
  Deliver(Key::onNotchErrorCallback, std::nullopt);
  EXPECT_TRUE(a->events.empty());
}

// The native side may wrap the description in a text or send it as an object, and both have to
// give the same record. The asynchronous delivery is a third form: there the description is the
// argument map itself, with no code or result around it.
TEST_F(VelmoToolTest, SyncNotchReadsTextAndMapAlike) {
  // The same object once as a JSON text inside the answer, once as a nested map.
  const std::string asText = platform::json::WriteCompact(
      Value(Map{{"code", 1}, {"result", Value(std::string(kNotchJson))}}));
  // In this answer, result is a JSON string whose content is JSON again. WriteCompact escapes the
  // inner quotes, so the getter has to parse that text a second time.
  host->ScriptKeyed("VelmoTool", "trn_getNotchScreenSync", asText);
  const std::optional<Notch> fromText = VelmoTool::getNotchScreenSync();
  host->ScriptKeyed("VelmoTool", "trn_getNotchScreenSync",
                    std::string(R"({"code":1,"result":)") + kNotchJson + "}");
  // This time kNotchJson was spliced in without quotes, so result arrives as a nested object and
  // needs no second parse.
  const std::optional<Notch> fromMap = VelmoTool::getNotchScreenSync();
  EXPECT_EQ(fromText, UprightNotch());
  EXPECT_EQ(fromMap, fromText);

  VelmoTool::getNotchScreen(a);
  Deliver(Key::onNotchCompletedCallback, MapOf(kNotchJson));
  ASSERT_EQ(a->notches.size(), 1u);
  EXPECT_EQ(a->notches[0], fromMap);
  EXPECT_TRUE(FromJsonErrors().empty());
}

// Two outcomes have to be kept apart. An absent result, a null and the text "null" all mean that
// there is no record, and nothing is logged. A result that is there but is not a JSON object gives
// a default record and one log line, so a filled optional does not prove that a description was
// received.
TEST_F(VelmoToolTest, SyncNotchWithoutUsableResult) {
  struct Case {
    const char* answer;
    std::optional<Notch> expected;
    bool logsFromJsonError;
  };
  const Case cases[] = {
      {R"({"code":1})", std::nullopt, false},
      {R"({"code":1,"result":null})", std::nullopt, false},
      {R"({"code":1,"result":"null"})", std::nullopt, false},
      {R"({"code":1,"result":"not json"})", Notch(), true},
      {R"({"code":1,"result":""})", Notch(), true},
      {R"({"code":1,"result":[1]})", Notch(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Clears the lines of the previous row, because the check below counts the log entries found
    // after this one call.
    log->Clear();
    host->ScriptKeyed("VelmoTool", "trn_getNotchScreenSync", c.answer);
    EXPECT_EQ(VelmoTool::getNotchScreenSync(), c.expected);
    EXPECT_EQ(FromJsonErrors().size(), c.logsFromJsonError ? 1u : 0u);
  }
}

// Enabling the monitor again replaces the listener, so the first one hears nothing. The record
// stays after a delivery, as two screenshots arrive through the same registration.
TEST_F(VelmoToolTest, ScreenshotMonitorReplacesAndDisableDropsFirst) {
  VelmoTool::enableScreenScreenshotMonitor(a);
  VelmoTool::enableScreenScreenshotMonitor(b);
  Deliver(Key::onScreenShotedCallback, MapOf(R"({"path":"/s/2.png"})"));
  Deliver(Key::onScreenShotedCallback, MapOf(R"({"path":""})"));
  Deliver(Key::onScreenShotedCallback, MapOf(R"({})"));  // absent path: not called
  EXPECT_TRUE(a->events.empty());
  EXPECT_EQ(b->events, (Events{"shot /s/2.png", "shot "}));

  // The registry holds the listener while the monitor runs and lets it go when disabled.
  EXPECT_EQ(b.use_count(), 2);

  // A notification the native side sends while it is told to stop reaches nobody.
  host->OnKeyed("VelmoTool", "trn_disableScreenScreenshotMonitor", [this](const host::Envelope&) {
    // Posted from inside the handler, while disableScreenScreenshotMonitor is still waiting for
    // its answer.
    host->PostKeyed(Key::onScreenShotedCallback, MapOf(R"({"path":"/s/3.png"})"), Delivery::kNow);
    return std::optional<std::string>(R"({"code":1})");
  });
  // The record has to go before the native call is made. The handler above posts "/s/3.png" during
  // that call, and with the opposite order the listener would still hear it.
  VelmoTool::disableScreenScreenshotMonitor();
  Deliver(Key::onScreenShotedCallback, MapOf(R"({"path":"/s/4.png"})"));
  EXPECT_EQ(b->events, (Events{"shot /s/2.png", "shot "}));
  // The one reference left is the fixture's own; the count of 2 before included the registry's.
  EXPECT_EQ(b.use_count(), 1);
  EXPECT_FALSE(NativeAgentManager::Instance().HasCallbackList(Key::onScreenShotedCallback));
  EXPECT_EQ(host->CallsTo("VelmoTool", "trn_disableScreenScreenshotMonitor").size(), 1u);
}

// An empty callback does not stop this call, unlike a null listener elsewhere in VelmoTool: the
// request is sent and only the record is left out.
TEST_F(VelmoToolTest, UsedMemoryForAppIsOneShotAndCallsWithoutCallback) {
  VelmoTool::GetUsedMemoryForApp({});
  EXPECT_EQ(host->CallsTo("VelmoTool", "trn_getUsedMemoryForApp").size(), 1u);
  EXPECT_FALSE(NativeAgentManager::Instance().HasCallbackList(Key::onGetUsedMemoryForAppCallback));

  std::vector<std::int32_t> seen;
  VelmoTool::GetUsedMemoryForApp([&seen](std::int32_t usedMemory) { seen.push_back(usedMemory); });
  // Only a delivery that parses uses up the record. "x" fails and leaves it, 300.5 arrives as 300
  // and removes it, and the 1 that follows finds nobody.
  Deliver(Key::onGetUsedMemoryForAppCallback, MapOf(R"({"usedMemory":"x"})"));  // fails, stays
  Deliver(Key::onGetUsedMemoryForAppCallback, MapOf(R"({"usedMemory":300.5})"));
  Deliver(Key::onGetUsedMemoryForAppCallback, MapOf(R"({"usedMemory":1})"));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{300}));
}

// The same once-only rule with a boolean: "maybe" has no boolean reading and leaves the record,
// "False" uses it up, and the later true is not heard.
TEST_F(VelmoToolTest, OpenExternalAppAnswersOnce) {
  VelmoTool::openExternalApp("app://a", a);
  Deliver(Key::onOpenExternalAppCallback, MapOf(R"({"isSuccess":"maybe"})"));  // fails, stays
  Deliver(Key::onOpenExternalAppCallback, MapOf(R"({"isSuccess":"False"})"));
  Deliver(Key::onOpenExternalAppCallback, MapOf(R"({"isSuccess":true})"));
  EXPECT_EQ(a->events, (Events{"opened no"}));
}

// The listener asks again while its own delivery is still running. The record added then must
// neither run in that delivery nor be removed along with the used one, or the chain would run too
// often or stop after one frame.
TEST_F(VelmoToolTest, NotchListenerThatAsksAgainRunsOncePerDelivery) {
  host->OnKeyed("VelmoTool", "trn_getNotchScreen", [this](const host::Envelope&) {
    // The answer waits for the next frame, so it never arrives inside the call that asked for it.
    // Delivered at once, each answer could trigger the next query within itself, with nothing to
    // end the nesting.
    host->PostKeyed(Key::onNotchCompletedCallback, MapOf(kNotchJson), Delivery::kNextFrame);
    return std::optional<std::string>(R"({"code":1})");
  });
  // The hook is stored in the listener itself, so capturing a shared pointer would make the
  // listener own itself and never be freed. The weak pointer is locked only while the hook runs.
  std::weak_ptr<FakeListener> self = a;
  a->onNotch = [self] { VelmoTool::getNotchScreen(self.lock()); };
  VelmoTool::getNotchScreen(a);
  for (std::size_t frame = 1; frame <= 3; ++frame) {
    // One frame brings one answer, and the query repeated from it puts the next answer into the
    // frame after.
    Frames(1);
    EXPECT_EQ(a->notches.size(), frame);
    EXPECT_EQ(Records(Key::onNotchCompletedCallback), 1u);  // the query the listener repeated
  }
  // One query comes from the test and one from each of the three deliveries, which makes 4.
  EXPECT_EQ(host->CallsTo("VelmoTool", "trn_getNotchScreen").size(), 4u);
  // No error is delivered in this test, so all four queries leave their error record behind, while
  // the completion key holds just the latest one.
  EXPECT_EQ(Records(Key::onNotchErrorCallback), 4u);
}

}  // namespace
