// Guards for the native vocabulary. The host compares module names, method names and callback
// keys exactly, so the expected tables below are typed out independently of the headers, odd
// spellings and all: a well-meant "fix" of trn_platfom or uploadingCallabck has to fail here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"
#include "sdk/core/vlm_trace_platform.h"

namespace sdk::core {
namespace {

using namespace std::string_view_literals;

// ---------------------------------------------------------------------------------------------
// What the host expects.

const std::vector<std::pair<std::string_view, std::string_view>> kExpectedModules = {
    {"VelmoAccount", "VelmoAccount"},
    {"VelmoCommunity", "VelmoCommunity"},
    {"VelmoEventReport", "VelmoEventReport"},
    {"VelmoFAQ", "VelmoFAQ"},
    {"VelmoMsgVoice", "VelmoMsgVoice"},
    {"VelmoPermission", "VelmoPermission"},
    {"VelmoPush", "VelmoPush"},
    {"VelmoLoalPush", "VelmoLoalPush"},
    {"VelmoRTVoice", "VelmoRTVoice"},
    {"VelmoSDK", "VelmoSDK"},
    {"VelmoShare", "VelmoShare"},
    {"VelmoSupport", "VelmoSupport"},
    {"VelmoTerms", "VelmoTerms"},
    {"VelmoAvatar", "VelmoAvatar"},
    {"VelmoTool", "VelmoTool"},
    {"VLMFirebaseCrash", "VLMFirebaseCrash"},
    {"VelmoAd", "VelmoAd"},
    {"VelmoMedia", "VelmoMediaKit"},
    {"VelmoNetDiagnose", "VelmoNetDiagnose"},
    {"VelmoCMP", "VelmoCMP"},
};

// One method table as the host should see it. Tables are matched by position with
// NativeMethod::kTables, and the names by position with the table's entries, so a change of order
// fails just as a change of spelling does.
struct ExpectedMethods {
  // The table's name on the C++ side, which can differ from the module text: VELMOSDK sends to
  // "VelmoSDK", and both "Ad" and "Ad.Consent" send to "VelmoAd". Failures and exceptions are
  // reported under this name.
  std::string_view table;
  std::string_view module;  // module text
  // The names of the C++ constants, not the texts sent. ExpectedMethodValue turns a name into its
  // text, so platfom here stands for "trn_platfom".
  std::vector<std::string_view> names;
  // Only for the tables whose texts are not built from their names.
  std::vector<std::string_view> values = {};
};

// Tables in declared order; the texts are "trn_" + name unless listed in kExpectedExceptions.
const std::vector<ExpectedMethods> kExpectedMethods = {
    {"VELMOSDK",
     "VelmoSDK",
     {"init",          "initThirdSDKs",    "getSDKStatus",    "setAppChannel", "setAppEnvironment",
      "setAppVersion", "setAppLanguage",   "online",          "onlineV2",      "reline",
      "offline",       "updateGamePlayer", "setLogLevel",     "getAppInfo",    "setGameReviewing",
      "setGpuInfo",    "uploadLog",        "setChinaVersion", "log",           "logWithLevel"}},
    {"Account",
     "VelmoAccount",
     {"currentUserIsBindGameCenter",
      "isAccountBind",
      "setAccountCallBack",
      "login",
      "showUserCenter",
      "showBindAccountView",
      "showSwitchAccountView",
      "showStartNewGameView",
      "getAccountBindStatus",
      "isLoginGameCenter",
      "showGameCenterAchievement",
      "unlockGameCenterAchievement",
      "registerGoogleLoginListener",
      "registerGoogleBindLister",
      "unlockGoogleAchievement",
      "incrementGoogleAchievement",
      "isGoogleAchievementUnlockable",
      "viewGoogleAchievementInfo",
      "showGoogleVideoOverlay",
      "showHikitsugiManageView",
      "getUserInfo",
      "getUserBindPlatformInfo",
      "showAccountDeletedHintDialog",
      "getSafePasswordStatus",
      "checkSafePassword",
      "showSafePasswordSettingView",
      "showForgotSafePasswordView",
      "loginWithPlatform",
      "bindWithPlatform",
      "loginForClient",
      "visitorRegister",
      "vistorLogin"}},
    {"Community",
     "VelmoCommunity",
     {"showCommunity", "registerCommunityUnreadMsgListener", "getCommunityUnreadMessage"}},
    {"FAQ",
     "VelmoFAQ",
     {"showFAQ", "showMyIssues", "showFAQSection", "showSingleFAQ", "setUnreadMessageBlock",
      "getFaqUnreadMessage", "showAccountLogout", "showCustomerServiceSpecificView"}},
    {"Permission",
     "VelmoPermission",
     {"authorizationStatusForAudio", "authorizationStatusForVideo", "authorizationStatusForAlbum",
      "openSystemSetting", "requestAccessForAudio", "requestAccessForVideo",
      "requestAccessForAlbum"}},
    {"Share", "VelmoShare", {"shareLink", "sharePhoto"}},
    {"Support",
     "VelmoSupport",
     {"showQuestionNaireView", "registerQuestionnaireDataUpdateListener", "getQuestionnaireData",
      "showEventNoticeView", "setEventNoticeUnreadMessageBlock", "getEventNoticeUnreadMessage",
      "setGameSupportCallback", "showH5Page", "openLinkInBrowser", "getCurrentReachabilityStatus",
      "getDeviceId", "registerReachabilityStatusChangeListener",
      "unRegisterReachabilityStatusChangeListener", "commonRequest", "commonUpload",
      "commonUploadImage"}},
    {"Terms",
     "VelmoTerms",
     {"showTermsPrivacyAgreementPage", "registerTermsPrivacyAgreementPageCallback",
      "showPolicyTerms", "hidePolicyTerms"}},
    {"MsgVoice",
     "VelmoMsgVoice",
     {"MSGVoiceCallback", "capture", "cancelCapture", "stopCapture", "getVoiceDuration",
      "uploadVoice", "downloadVoice", "playOrStopVoice", "stopPlayVoice", "cleanMsgVoiceCache",
      "cleanAllMsgVoiceCache", "getAllMsgVoiceCache", "requestMsgVoicePermission"}},
    {"RTVoice",
     "VelmoRTVoice",
     {"initVoiceSDK",
      "setAudioVolumeIndicationInterval",
      "joinChannel",
      "leaveChannel",
      "setAudienceClientRole",
      "setBroadcasterClientRole",
      "setChannelCommuniactionMode",
      "setChannelLiveBroadcastingMode",
      "enableAudio",
      "disableAudio",
      "muteUser",
      "unmuteUser",
      "enableLoudspeakerPlay",
      "openLoudspeaker",
      "closeLoudspeaker",
      "openMic",
      "closeMic",
      "mute",
      "unmute",
      "getMediaVolume",
      "setMediaVolume",
      "setAudioProfile",
      "adjustRecordingSignalVolume",
      "adjustPlaybackSignalVolume",
      "startAudioMixing",
      "stopAudioMixing",
      "pauseAudioMixing",
      "resumeAudioMixing",
      "adjustAudioMixingVolume",
      "getAudioMixingDuration",
      "getAudioMixingCurrentPosition",
      "setAudioMixingPosition",
      "addPublishStreamUrlForUniCast",
      "removePublishStreamUrl",
      "requestPermission"}},
    {"Push",
     "VelmoPush",
     {"registerForPushNotifications", "openPushNotificationsSettings", "pushAuthorizationState",
      "registerDidReceiveMessageListener", "getPushSwitch", "setPushSwitch",
      "reigsterLocalPushHandler", "appendLocalPushContent", "searchLocalPushContent",
      "removeLocalPush", "appendLocalPushContentImmediately", "appendLocalPushContentDelay"}},
    {"EventReport",
     "VelmoEventReport",
     {"reportFinishGuide", "reportLevel", "reportStartCheckout", "reportCancelPay", "reportPay",
      "reportJoinGroup", "reportAlliance", "reportPvp", "reportEnterGameStore",
      "reportEnterGiftBagStore", "reportGetGift", "reportConsumerGold", "reportShare",
      "VLMReportEvent", "VLMReportError", "reportCustomEvent", "VLMReportClient", "reportPurchase",
      "getAdvertisingStrategy"}},
    {"Avatar",
     "VelmoAvatar",
     {"captureAvatar", "pickAvatar", "reportAvatarWithURL", "getLastestAvatarInfo",
      "getAvatarURLWithPath", "initAvatar", "openAppSettings", "upload"}},
    {"Tool",
     "VelmoTool",
     {"carrier",
      "carrierName",
      "platfom",
      "OSVersion",
      "deviceModel",
      "deviceLanguage",
      "openAppStore",
      "showAppReview",
      "getAvailableMemory",
      "getUsedMemory",
      "getUsedMemoryForApp",
      "getTotalMemory",
      "getSafeAreaTop",
      "getSafeAreaBottom",
      "isNotchScreen",
      "getNotchScreen",
      "getStatusBarHeight",
      "getNotchScreenSync",
      "enableScreenScreenshotMonitor",
      "disableScreenScreenshotMonitor",
      "getTotalDiskSpace",
      "getAvailableDiskSpace",
      "openExternalApp",
      "base62Encode",
      "base62Decode"}},
    {"FirebaseCrash",
     "VLMFirebaseCrash",
     {"setCustomValue", "recordException", "setUserID", "log"}},
    {"Ad",
     "VelmoAd",
     {"initialize", "preload", "getTestDeviceIdentifiers", "setTestDeviceIdentifiers", "show",
      "registerUserDidEarnReward", "registerDidPresent", "registerdidFailToPresent",
      "registerDidDismiss", "startPreload", "setApplicationMuted", "setApplicationVolume",
      "hasLoadedAd", "showAdInspector"}},
    {"Ad.Consent",
     "VelmoAd",
     {"SetTagForUnderAgeOfConsent", "SetTestDevices", "SetDebugGeography",
      "IsPrivacyOptionsRequired", "CanRequestAds", "GatherConsentInfo", "PresentPrivacyOptions",
      "RequestConsentInfo", "LoadAndPresentIfRequired", "ConsentStatus", "Reset", "Start"},
     {"trn_setTagForUnderAgeOfConsent", "trn_setTestDevices", "trn_setDebugGeography",
      "trn_isPrivacyOptionsRequired", "trn_canRequestAds", "trn_gatherConsentInfo",
      "trn_presentPrivacyOptions", "trn_requestConsentInfo", "trn_loadAndPresentIfRequired",
      "trn_consentStatus", "trn_reset", "trn_start"}},
    {"Media", "VelmoMediaKit", {"setCropSize", "capturePicShow", "pickPicShow"}},
    {"NetDiagnose", "VelmoNetDiagnose", {"start", "stop", "getTracerouteInfos", "download"}},
    {"CMP",
     "VelmoCMP",
     {"ShowFirstLayer", "ShowSecondLayer", "IsInEurope"},
     {"trn_showFirstLayer", "trn_showSecondLayer", "trn_isInEU"}},
};

// One text that departs from the "trn_" rule. The table belongs to the key because a name alone
// does not identify an entry: log, for example, occurs in both VELMOSDK and FirebaseCrash.
struct ExpectedException {
  std::string_view table;
  std::string_view name;
  std::string_view value;
};

// Consulted just for tables without a values list; an entry added here for "CMP" or "Ad.Consent"
// would have no effect. A misspelled table or name matches nothing either, and the method then
// falls back to "trn_" plus its name, which makes the table test fail.
const std::vector<ExpectedException> kExpectedExceptions = {
    {"VELMOSDK", "init", "trn_registerSdkInitCallback"},
    {"VELMOSDK", "getSDKStatus", "trn_getSdkStatus"},
    {"VELMOSDK", "onlineV2", "trn_online_v2"},
    {"Account", "vistorLogin", "trn_visitorLogin"},
    {"MsgVoice", "MSGVoiceCallback", "VelmoVoice_MSGVoiceCallback"},
    {"FirebaseCrash", "setCustomValue", "trn_setFirebaseCustomValue"},
    {"FirebaseCrash", "recordException", "trn_recordFirebaseException"},
    {"Ad", "setApplicationVolume", "trn_applicationVolume"},
};

// The Push table serves two modules: from this method on, its entries go to local push.
constexpr std::string_view kFirstLocalPushMethod = "reigsterLocalPushHandler";
// The missing "c" is part of the text. Within Push the first six entries, through setPushSwitch,
// belong to "VelmoPush", and the six from reigsterLocalPushHandler on belong to this module.
constexpr std::string_view kLocalPushModule = "VelmoLoalPush";

// One module's callback keys with the start of its number block. The base is where the block
// begins and need not be a key itself: Avatar has base 1400, but its lowest key is 1401.
struct ExpectedKeys {
  std::string_view table;
  std::int32_t base;
  // Pairs of constant name and key in declared order, which is not always numeric order. VELMOSDK
  // runs 101, 102, 100, and Avatar has 1420 between 1404 and 1405; sorting a list here breaks the
  // comparison with the entries.
  std::vector<std::pair<std::string_view, std::int32_t>> keys;
};

// A name may occur in several tables with different keys: onPermissonGranted is 901 in MsgVoice
// and 1001 in RTVoice, and onCaptureSuccessCallback is 1407 in Avatar and 1700 in Media. The
// number is what tells them apart, so it has to be unique across the whole list.
const std::vector<ExpectedKeys> kExpectedKeys = {
    {"VELMOSDK",
     100,
     {{"InitCallback", 101}, {"InitThirdSDKCallback", 102}, {"UpdateRoleCallback", 100}}},
    {"Account",
     200,
     {{"setAccountCallback", 200},
      {"isLoginGameCenterCallback", 201},
      {"unlockGameCenterAchievementCallback", 202},
      {"GoogleLoginCallback", 203},
      {"GoogleBindCallback", 204},
      {"client_loginWithPlatform", 205},
      {"client_bindWithPlatform", 206},
      {"client_vistorRegister", 207},
      {"client_vistorLogin", 208},
      {"getSafePasswordStatusCallback", 209},
      {"checkSafePasswordCallback", 210}}},
    {"Community", 300, {{"RegisterUnreadMessageCallback", 300}, {"GetUnreadMessageCallback", 301}}},
    {"FAQ", 400, {{"RegisterUnreadMessageCallback", 400}, {"GetUnreadMessageCallback", 401}}},
    {"Permission",
     500,
     {{"PermissionCallback", 500},
      {"AccessForAudioCallback", 501},
      {"AccessForAlbumCallback", 502},
      {"AccessForVideoCallback", 503},
      {"AccessForNotificationCallback", 504},
      {"OpenSystemSettingCallback", 505}}},
    {"Share", 600, {{"ResultCallback", 600}}},
    {"Support",
     700,
     {{"setEventNoticeUnreadMessageCallback", 700},
      {"setGameSupportCallback", 701},
      {"registerReachabilityStatusChangeListener", 702},
      {"registerQuestionnaireDataUpdateListener", 703},
      {"getQuestionnaireDataCallback", 704},
      {"getEventNoticeUnreadMessageCallback", 705},
      {"showQuestionNaireAndClosedCallback", 706},
      {"commonRequestCallback", 707},
      {"commonUploadCallback", 708}}},
    {"Terms", 800, {{"actionCallback", 800}, {"showTermsPrivacyAgreementPageCallback", 801}}},
    {"MsgVoice",
     900,
     {{"MSGVoiceCallback", 900}, {"onPermissonGranted", 901}, {"onPermissonDenied", 902}}},
    {"RTVoice",
     1000,
     {{"RTVoiceCallback", 1000}, {"onPermissonGranted", 1001}, {"onPermissonDenied", 1002}}},
    {"Push",
     1100,
     {{"DidReceiveMessageCallback", 1100},
      {"DidGetPushSwitchCallback", 1101},
      {"DidSetPushSwitchCalback", 1102},
      {"DidPushSwitchFailureCallback", 1103}}},
    {"Avatar",
     1400,
     {{"reportAvatarCompletedCallback", 1401},
      {"getLatestAvatarInfoCallback", 1402},
      {"uploadSuccessCallback", 1403},
      {"uploadErrorCallback", 1404},
      {"uploadingCallabck", 1420},
      {"onSubmitSuccessCallback", 1405},
      {"onSubmitErrorCallback", 1406},
      {"onCaptureSuccessCallback", 1407},
      {"onCaptureErrorCallback", 1408},
      {"onPickSuccessCallback", 1409},
      {"onPickErrorCallback", 1410},
      {"onGetLastInfoSuccessCallback", 1411},
      {"onGetLastInfoErrorCallback", 1412}}},
    {"Ad",
     1600,
     {{"OnAdClosed", 1600},
      {"OnUserEarnedReward", 1601},
      {"Initialize", 1602},
      {"OnAdShowed", 1603},
      {"OnAdFailToShow", 1604},
      {"OnPreloadCompletionHandler", 1605}}},
    {"Media",
     1700,
     {{"onCaptureSuccessCallback", 1700},
      {"onCaptureErrorCallback", 1701},
      {"onPickSuccessCallback", 1702},
      {"onPickErrorCallback", 1703}}},
    {"EventReport", 1800, {{"getAdvertisingStrategyCallabck", 1800}}},
    {"Tool",
     1900,
     {{"onNotchCompletedCallback", 1900},
      {"onNotchErrorCallback", 1901},
      {"onScreenShotedCallback", 1902},
      {"onAppReviewCompletedSuccess", 1903},
      {"onAppReviewCompletedFailure", 1904},
      {"onOpenExternalAppCallback", 1905},
      {"onGetUsedMemoryForAppCallback", 1906}}},
    {"NetDiagnose",
     2000,
     {{"onStarted", 2000},
      {"onUpdated", 2001},
      {"onFinished", 2002},
      {"onDownloadFinished", 2003}}},
};

// Works out the text expected for entry i in three steps, and the first that applies wins: the
// table's own values, then a listed exception, then "trn_" plus the name. So Ad.Consent's Reset
// gives "trn_reset" from its values, VELMOSDK's onlineV2 gives "trn_online_v2" from the
// exceptions, and Tool's platfom gives "trn_platfom" by the rule. It returns a string, not a view,
// because the last step builds a new text.
std::string ExpectedMethodValue(const ExpectedMethods& table, std::size_t i) {
  // A table with values must have one for each name, in the same order. With too few, at() throws
  // std::out_of_range and the test fails instead of reading past the end.
  if (!table.values.empty()) return std::string(table.values.at(i));
  for (const ExpectedException& e : kExpectedExceptions) {
    if (e.table == table.table && e.name == table.names[i]) return std::string(e.value);
  }
  return "trn_" + std::string(table.names[i]);
}

// Builds the label used in failure traces, in the list of unprefixed texts and for key owners. A
// nested table brings its own dot, so Start in "Ad.Consent" becomes "Ad.Consent.Start".
std::string Qualified(std::string_view table, std::string_view name) {
  return std::string(table) + "." + std::string(name);
}

// ---------------------------------------------------------------------------------------------
// Compile-time guarantees: the texts are constants, and only four key tables can be
// instantiated.

static_assert(Module::VelmoMedia == "VelmoMediaKit");
// Comparing inside static_assert needs the text at compile time. Turning the constant into a value
// set at start-up, or changing a letter of it, stops the build before a test can run.
static_assert(NativeMethod::Tool::platfom == "trn_platfom");
static_assert(NativeMethod::CMP::IsInEurope == "trn_isInEU");
static_assert(NativeCBKey::Avatar::uploadingCallabck == 1420);

// These four key tables have a usable default constructor and must keep it. Deleting it, for
// instance to match the other tables, fails here.
static_assert(std::is_default_constructible_v<NativeCBKey::Media>);
static_assert(std::is_default_constructible_v<NativeCBKey::EventReport>);
static_assert(std::is_default_constructible_v<NativeCBKey::Tool>);
static_assert(std::is_default_constructible_v<NativeCBKey::NetDiagnose>);
// The opposite case, checked on two key tables, one method table and Module: these hold constants
// and cannot be default-constructed. Adding a default constructor to one of them stops the build.
static_assert(!std::is_default_constructible_v<NativeCBKey::VELMOSDK>);
static_assert(!std::is_default_constructible_v<NativeCBKey::Avatar>);
static_assert(!std::is_default_constructible_v<NativeMethod::Tool>);
static_assert(!std::is_default_constructible_v<Module>);

// ---------------------------------------------------------------------------------------------
// Module

TEST(ModuleTest, EveryModuleInDeclaredOrderLetterForLetter) {
  // Has to be an ASSERT: the loop runs to the expected size and indexes kAll with it, so a shorter
  // kAll would be read past its end. An ASSERT leaves the test before that happens.
  ASSERT_EQ(Module::kAll.size(), kExpectedModules.size());
  for (std::size_t i = 0; i < kExpectedModules.size(); ++i) {
    SCOPED_TRACE(i);
    // The name is the C++ constant and the value is the text sent. They are checked separately
    // because they can differ, as with VelmoMedia and "VelmoMediaKit".
    EXPECT_EQ(Module::kAll[i].name, kExpectedModules[i].first);
    EXPECT_EQ(Module::kAll[i].value, kExpectedModules[i].second);
  }
}

TEST(ModuleTest, HostSpellingsAreKept) {
  EXPECT_EQ(Module::VelmoMedia, "VelmoMediaKit");
  EXPECT_EQ(Module::VelmoLoalPush, "VelmoLoalPush");
  // Every other module's text is its constant's name.
  for (const NamedText& m : Module::kAll) {
    // The single exception is picked out by constant name, not by text. A second module whose text
    // departs from its name would fail here until it is listed as well.
    if (m.name != "VelmoMedia") {
      EXPECT_EQ(m.value, m.name);
    }
  }
}

TEST(ModuleTest, FindModuleConstantMapsTextsBackToConstants) {
  for (const NamedText& m : Module::kAll) {
    // Comparing an optional with a plain value is false when the optional is empty, so a text that
    // is not found fails here without a separate has_value check.
    EXPECT_EQ(FindModuleConstant(m.value), m.name) << m.value;
  }
  EXPECT_EQ(FindModuleConstant("VelmoMediaKit"), "VelmoMedia");
  // The lookup goes by the text the host uses, not by the constant's name, so "VelmoMedia" finds
  // nothing although a constant is called that. The match is exact: the well-spelled
  // "VelmoLocalPush", the lower-case "velmosdk" and an empty text are unknown too.
  EXPECT_EQ(FindModuleConstant("VelmoMedia"), std::nullopt);
  EXPECT_EQ(FindModuleConstant("VelmoLocalPush"), std::nullopt);
  EXPECT_EQ(FindModuleConstant("velmosdk"), std::nullopt);
  EXPECT_EQ(FindModuleConstant(""), std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// NativeMethod

TEST(NativeMethodTest, EveryTableMatchesTheHostVocabulary) {
  // The tables are compared index by index, so both lists need the same length and the same order.
  // A new method table has to be added at the same place in kExpectedMethods and in the counts of
  // EntryCountsPerTable.
  ASSERT_EQ(NativeMethod::kTables.size(), kExpectedMethods.size());
  for (std::size_t t = 0; t < kExpectedMethods.size(); ++t) {
    const ExpectedMethods& expected = kExpectedMethods[t];
    const MethodTable& actual = NativeMethod::kTables[t];
    SCOPED_TRACE(expected.table);
    EXPECT_EQ(actual.name, expected.table);
    EXPECT_EQ(actual.module, expected.module);
    // Guards the entry loop, which indexes the actual entries with the expected length. A failure
    // here ends the whole test, so the tables after this one go unchecked until the mismatch is
    // resolved.
    ASSERT_EQ(actual.entries.size(), expected.names.size());
    // Starts afresh for each table and, once set, stays set to the end of it. That mirrors the
    // Push table, where local push entries form one unbroken tail; a "VelmoPush" method placed
    // after them would be expected under the local module and fail.
    bool local = false;
    for (std::size_t i = 0; i < expected.names.size(); ++i) {
      SCOPED_TRACE(expected.names[i]);
      // Set before the module is compared, so the first local method already counts as local. In
      // Push, entry 5 (setPushSwitch) is expected under "VelmoPush" and entry 6
      // (reigsterLocalPushHandler) under "VelmoLoalPush".
      if (expected.table == "Push" && expected.names[i] == kFirstLocalPushMethod) local = true;
      EXPECT_EQ(actual.entries[i].name, expected.names[i]);
      EXPECT_EQ(actual.entries[i].value, ExpectedMethodValue(expected, i));
      // The module is compared per entry, since the table's own module is not enough for Push: the
      // table reports "VelmoPush" while half of its entries carry another one.
      EXPECT_EQ(actual.entries[i].module, local ? kLocalPushModule : expected.module);
    }
  }
}

TEST(NativeMethodTest, EntryCountsPerTable) {
  // The sizes are written out here instead of being taken from kExpectedMethods. Dropping a method
  // from both the header and the expected names would pass the comparison of names, but it still
  // changes a count here.
  const std::vector<std::pair<std::string_view, std::size_t>> counts = {
      {"VELMOSDK", 20},   {"Account", 32}, {"Community", 3},     {"FAQ", 8},
      {"Permission", 7},  {"Share", 2},    {"Support", 16},      {"Terms", 4},
      {"MsgVoice", 13},   {"RTVoice", 35}, {"Push", 12},         {"EventReport", 19},
      {"Avatar", 8},      {"Tool", 25},    {"FirebaseCrash", 4}, {"Ad", 14},
      {"Ad.Consent", 12}, {"Media", 3},    {"NetDiagnose", 4},   {"CMP", 3}};
  ASSERT_EQ(NativeMethod::kTables.size(), counts.size());
  std::size_t total = 0;
  for (std::size_t t = 0; t < counts.size(); ++t) {
    EXPECT_EQ(NativeMethod::kTables[t].name, counts[t].first);
    EXPECT_EQ(NativeMethod::kTables[t].entries.size(), counts[t].second) << counts[t].first;
    total += NativeMethod::kTables[t].entries.size();
  }
  // The sum of the twenty counts above. Adding or removing a method means changing its table's
  // count, this total, and the 244 in the uniqueness test further down.
  EXPECT_EQ(total, 244u);
}

// The texts that look wrong and are not: each read through its constant, so renaming the
// constant breaks the build and changing the text fails here.
TEST(NativeMethodTest, HostSpellingsAndExceptionsAreKept) {
  // Three groups of texts: odd spellings carried from the name into the text, exceptions such as
  // vistorLogin, whose text is spelled "trn_visitorLogin", and texts that start with a small
  // letter where the constant has a capital, such as "trn_reset" for Reset. IsInEurope goes
  // further and is shortened to "trn_isInEU".
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {NativeMethod::Tool::platfom, "trn_platfom"},
      {NativeMethod::Account::registerGoogleBindLister, "trn_registerGoogleBindLister"},
      {NativeMethod::RTVoice::setChannelCommuniactionMode, "trn_setChannelCommuniactionMode"},
      {NativeMethod::Push::reigsterLocalPushHandler, "trn_reigsterLocalPushHandler"},
      {NativeMethod::Avatar::getLastestAvatarInfo, "trn_getLastestAvatarInfo"},
      {NativeMethod::Ad::registerdidFailToPresent, "trn_registerdidFailToPresent"},
      {NativeMethod::Account::vistorLogin, "trn_visitorLogin"},
      {NativeMethod::VELMOSDK::init, "trn_registerSdkInitCallback"},
      {NativeMethod::VELMOSDK::getSDKStatus, "trn_getSdkStatus"},
      {NativeMethod::VELMOSDK::onlineV2, "trn_online_v2"},
      {NativeMethod::MsgVoice::MSGVoiceCallback, "VelmoVoice_MSGVoiceCallback"},
      {NativeMethod::FirebaseCrash::setCustomValue, "trn_setFirebaseCustomValue"},
      {NativeMethod::FirebaseCrash::recordException, "trn_recordFirebaseException"},
      {NativeMethod::Ad::setApplicationVolume, "trn_applicationVolume"},
      {NativeMethod::CMP::ShowFirstLayer, "trn_showFirstLayer"},
      {NativeMethod::CMP::IsInEurope, "trn_isInEU"},
      {NativeMethod::Ad::Consent::Reset, "trn_reset"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);

  EXPECT_EQ(NativeMethod::Push::kModule, "VelmoPush");
  // Push has a second module constant for its local half. A caller that sends a local push method
  // under kModule would use a pair that the method tables do not contain.
  EXPECT_EQ(NativeMethod::Push::kLocalModule, "VelmoLoalPush");
  EXPECT_EQ(NativeMethod::Media::kModule, "VelmoMediaKit");
  EXPECT_EQ(NativeMethod::Ad::Consent::kModule, "VelmoAd");
}

TEST(NativeMethodTest, SharedTextsDifferOnlyInTheirModule) {
  EXPECT_EQ(NativeMethod::VELMOSDK::log, "trn_log");
  EXPECT_EQ(NativeMethod::FirebaseCrash::log, "trn_log");
  EXPECT_NE(NativeMethod::VELMOSDK::kModule, NativeMethod::FirebaseCrash::kModule);
  EXPECT_EQ(NativeMethod::NetDiagnose::start, "trn_start");
  EXPECT_EQ(NativeMethod::Ad::Consent::Start, "trn_start");
  EXPECT_NE(NativeMethod::NetDiagnose::kModule, NativeMethod::Ad::Consent::kModule);

  // The text alone is ambiguous, so FindMethod needs the module as well: "trn_log" leads to
  // VELMOSDK under "VelmoSDK" and to FirebaseCrash under "VLMFirebaseCrash".
  const auto sdk_log = FindMethod("VelmoSDK", "trn_log");
  ASSERT_TRUE(sdk_log.has_value());
  // The result names the C++ table, not the module text, hence "VELMOSDK" and not "VelmoSDK".
  EXPECT_EQ(sdk_log->table, "VELMOSDK");
  const auto crash_log = FindMethod("VLMFirebaseCrash", "trn_log");
  ASSERT_TRUE(crash_log.has_value());
  EXPECT_EQ(crash_log->table, "FirebaseCrash");
  const auto diag_start = FindMethod("VelmoNetDiagnose", "trn_start");
  ASSERT_TRUE(diag_start.has_value());
  EXPECT_EQ(diag_start->table, "NetDiagnose");
  // "VelmoAd" is shared by two tables, Ad and Ad.Consent, so the lookup cannot stop at the first
  // table with that module. Ad has startPreload but no plain start; the match comes from
  // Ad.Consent.
  const auto consent_start = FindMethod("VelmoAd", "trn_start");
  ASSERT_TRUE(consent_start.has_value());
  EXPECT_EQ(consent_start->table, "Ad.Consent");
  EXPECT_EQ(consent_start->entry.name, "Start");
}

TEST(NativeMethodTest, EveryTextHasTheTrnPrefixButTheVoiceCallback) {
  std::vector<std::string> unprefixed;
  for (const MethodTable& table : NativeMethod::kTables) {
    for (const MethodEntry& e : table.entries) {
      if (!e.value.starts_with("trn_")) unprefixed.push_back(Qualified(table.name, e.name));
    }
  }
  // Comparing the whole list works both ways: another text without the prefix fails, and so does
  // the voice callback if it gains one. The labels show at once which entry is to blame.
  EXPECT_EQ(unprefixed, std::vector<std::string>{"MsgVoice.MSGVoiceCallback"});
}

// The host dispatches on (module, method); two entries with the same pair would be
// indistinguishable to it.
TEST(NativeMethodTest, ModuleAndMethodPairsAreUniqueAndFoundAgain) {
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (const MethodTable& table : NativeMethod::kTables) {
    for (const MethodEntry& e : table.entries) {
      SCOPED_TRACE(Qualified(table.name, e.name));
      // emplace reports false in second when the pair is already there, so the trace names the
      // later of two clashing entries. Equal texts under different modules, such as the two
      // "trn_log", are separate pairs and pass.
      EXPECT_TRUE(seen.emplace(e.module, e.value).second);
      const auto found = FindMethod(e.module, e.value);
      ASSERT_TRUE(found.has_value());
      // Checks the way back: looking up an entry's own module and text must lead to the same table
      // and entry. If two entries shared a pair, one lookup could not return both, and one of them
      // would fail here as well.
      EXPECT_EQ(found->table, table.name);
      EXPECT_EQ(found->entry, e);
    }
  }
  // Matches the total of EntryCountsPerTable, so each entry adds a pair of its own. It also
  // catches empty tables, for which the loops above would pass without checking anything.
  EXPECT_EQ(seen.size(), 244u);
}

TEST(NativeMethodTest, LocalPushMethodsAreFoundOnlyUnderTheLocalPushModule) {
  const auto local = FindMethod("VelmoLoalPush", "trn_appendLocalPushContent");
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ(local->table, "Push");
  // The method is declared in the Push table, yet the table's main module does not find it: the
  // lookup uses the module of the entry. The next line shows the reverse, a "VelmoPush" method
  // asked for under the local module.
  EXPECT_EQ(FindMethod("VelmoPush", "trn_appendLocalPushContent"), std::nullopt);
  EXPECT_EQ(FindMethod("VelmoLoalPush", "trn_setPushSwitch"), std::nullopt);
  EXPECT_TRUE(FindMethod("VelmoPush", "trn_setPushSwitch").has_value());

  EXPECT_EQ(FindMethod("VelmoMedia", "trn_pickPicShow"), std::nullopt);
  EXPECT_TRUE(FindMethod("VelmoMediaKit", "trn_pickPicShow").has_value());
  // The well-spelled text is not accepted in place of "trn_platfom". The lookup neither corrects
  // nor guesses, so a text it cannot find has to be compared with the tables letter by letter.
  EXPECT_EQ(FindMethod("VelmoTool", "trn_platform"), std::nullopt);
  EXPECT_EQ(FindMethod("VelmoTool", ""), std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// NativeCBKey

TEST(NativeCBKeyTest, EveryTableMatchesTheHostKeys) {
  // Guards the index into kTables. The order here is that of the key tables, which differs from
  // the method tables: EventReport comes after Media here, but before Avatar there.
  ASSERT_EQ(NativeCBKey::kTables.size(), kExpectedKeys.size());
  for (std::size_t t = 0; t < kExpectedKeys.size(); ++t) {
    const ExpectedKeys& expected = kExpectedKeys[t];
    const KeyTable& actual = NativeCBKey::kTables[t];
    SCOPED_TRACE(expected.table);
    EXPECT_EQ(actual.name, expected.table);
    EXPECT_EQ(actual.base, expected.base);
    ASSERT_EQ(actual.entries.size(), expected.keys.size());
    for (std::size_t i = 0; i < expected.keys.size(); ++i) {
      // Entries are compared in declared order, so the first one of VELMOSDK must be InitCallback
      // with 101, even though 100 is the lowest key of its block.
      EXPECT_EQ(actual.entries[i].name, expected.keys[i].first);
      EXPECT_EQ(actual.entries[i].key, expected.keys[i].second) << expected.keys[i].first;
    }
  }
}

TEST(NativeCBKeyTest, OddNumbersAndSpellingsAreKept) {
  std::vector<std::int32_t> avatar;
  for (const KeyEntry& e : NativeCBKey::Avatar::kAll) avatar.push_back(e.key);
  // The list has the order of kAll, with 1420 in fifth place. Sorting the Avatar entries by number
  // would leave each key right and still fail here.
  EXPECT_EQ(avatar, (std::vector<std::int32_t>{1401, 1402, 1403, 1404, 1420, 1405, 1406, 1407, 1408,
                                               1409, 1410, 1411, 1412}));
  EXPECT_EQ(NativeCBKey::Avatar::kAll[4].name, "uploadingCallabck");

  std::vector<std::int32_t> sdk;
  for (const KeyEntry& e : NativeCBKey::VELMOSDK::kAll) sdk.push_back(e.key);
  EXPECT_EQ(sdk, (std::vector<std::int32_t>{101, 102, 100}));

  // Read through the constants, not through kAll as in the table test. A constant and its table
  // entry are separate things to a caller, and this catches a constant that has the wrong number
  // while the table looks right.
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
      {NativeCBKey::Avatar::uploadingCallabck, 1420},
      {NativeCBKey::VELMOSDK::InitCallback, 101},
      {NativeCBKey::VELMOSDK::InitThirdSDKCallback, 102},
      {NativeCBKey::VELMOSDK::UpdateRoleCallback, 100},
      {NativeCBKey::Push::DidSetPushSwitchCalback, 1102},
      {NativeCBKey::EventReport::getAdvertisingStrategyCallabck, 1800},
      {NativeCBKey::MsgVoice::onPermissonGranted, 901},
      {NativeCBKey::MsgVoice::onPermissonDenied, 902},
      {NativeCBKey::RTVoice::onPermissonGranted, 1001},
      {NativeCBKey::Account::client_vistorRegister, 207},
      {NativeCBKey::Account::client_vistorLogin, 208},
      {NativeCBKey::Account::GoogleLoginCallback, 203},
      {NativeCBKey::Account::GoogleBindCallback, 204},
      {NativeCBKey::Permission::AccessForNotificationCallback, 504},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(NativeCBKeyTest, KeysAreUniqueAndInsideTheirModulesBlock) {
  // Maps each key to the first entry that claimed it, across all tables and not per table.
  // Callbacks are registered by number alone, so the same key in two modules would run the wrong
  // module's callbacks.
  std::map<std::int32_t, std::string> owner;
  std::set<std::int32_t> bases;
  for (const KeyTable& table : NativeCBKey::kTables) {
    SCOPED_TRACE(table.name);
    // A base has to be a multiple of the block size. Together with the check that bases differ,
    // this keeps the blocks from overlapping, so a key within its block cannot land in that of
    // another module.
    EXPECT_EQ(table.base % NativeCBKey::kBlockSize, 0);
    EXPECT_TRUE(bases.insert(table.base).second);
    for (const KeyEntry& e : table.entries) {
      // emplace does not overwrite: on a clash, it points to the earlier owner and fresh is false,
      // which lets the message name both entries.
      const auto [it, fresh] = owner.emplace(e.key, Qualified(table.name, e.name));
      EXPECT_TRUE(fresh) << e.key << " is both " << it->second << " and " << e.name;
      EXPECT_GE(e.key, table.base) << e.name;
      // The upper bound is exclusive, since the next block may start there. It leaves room for
      // gaps: Avatar's 1420 is well past 1412 and still inside the block that begins at 1400.
      EXPECT_LT(e.key, table.base + NativeCBKey::kBlockSize) << e.name;
    }
  }
  // The number of distinct keys, and with no clash also the number of entries in the seventeen
  // tables. Adding a callback key means raising it and extending kExpectedKeys.
  EXPECT_EQ(owner.size(), 81u);
}

TEST(NativeCBKeyTest, FindCallbackKeyNamesEveryKeyAndNothingElse) {
  for (const KeyTable& table : NativeCBKey::kTables) {
    for (const KeyEntry& e : table.entries) {
      // The number alone is enough here, unlike FindMethod, which needs a module too, because keys
      // are unique across the tables. The result must give back both the owning table and the
      // complete entry.
      const auto found = FindCallbackKey(e.key);
      ASSERT_TRUE(found.has_value()) << e.key;
      EXPECT_EQ(found->table, table.name);
      EXPECT_EQ(found->entry, e);
    }
  }
  const auto progress = FindCallbackKey(1420);
  ASSERT_TRUE(progress.has_value());
  EXPECT_EQ(progress->table, "Avatar");
  EXPECT_EQ(progress->entry.name, "uploadingCallabck");

  // Gaps inside blocks, blocks no module owns, and the operations keys kept elsewhere.
  for (std::int32_t key :
       {0, -1, 99, 103, 1104, 1200, 1300, 1400, 1413, 1500, 1606, 2004, 3000, 4000, 4100}) {
    // A number inside a module's block is not enough to be found; it has to be a declared key. 103
    // and 1104 lie just past the last keys of VELMOSDK and Push, and 1400 is Avatar's base but
    // none of its keys. Declaring one of these numbers later means taking it off this list.
    EXPECT_EQ(FindCallbackKey(key), std::nullopt) << key;
  }
}

// ---------------------------------------------------------------------------------------------
// VLMTracePlatform

TEST(VLMTracePlatformTest, FivePlatformsInOrderEachNamedAfterItself) {
  const std::vector<NamedText> expected = {{"Velmo", "Velmo"},
                                           {"Facebook", "Facebook"},
                                           {"Firebase", "Firebase"},
                                           {"Adjust", "Adjust"},
                                           {"TTTracker", "TTTracker"}};
  // Compares the whole table at once, so a platform that is added, dropped, moved or renamed
  // fails. The copy into a vector gives both sides the same type for the comparison.
  EXPECT_EQ(std::vector<NamedText>(VLMTracePlatform::kAll.begin(), VLMTracePlatform::kAll.end()),
            expected);
}

}  // namespace
}  // namespace sdk::core
