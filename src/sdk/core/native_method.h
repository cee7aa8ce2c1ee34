/*
 * Names the calls that can be made on the native host and gives the exact texts for them, as
 * compile-time data. A caller takes a constant and its module text and sends the two together. The
 * macros copy the same constants, with their module, into kAll, and kTables lists those arrays for
 * code that walks the tables. FindMethod goes the other way, from a pair of texts to a table and
 * entry. The pair identifies a method, so a constant sent with the wrong module names something
 * else. Module texts come from Module, so a change there reaches the entries here.
 */
#pragma once
// NativeMethod: the native SDK host's method names, one nested table per module.
//
// A request carries a module (see Module) and one of these texts; the host dispatches on
// the pair. Almost every text is "trn_" followed by the constant's name. The exceptions,
// and the names that look misspelt (platfom, registerGoogleBindLister,
// reigsterLocalPushHandler, ...), are what the host expects and must not be corrected.
// A text may appear in two tables ("trn_log", "trn_start"): only the module tells them
// apart, which is why every entry carries its module.
//
// Each table has kModule (the module its requests go to) and kAll, every (name, text,
// module) entry in declared order. Push is the one table that serves two modules: its
// local-notification methods go to Module::VelmoLoalPush, and their kAll entries say so.
//
//   Call(NativeMethod::Tool::kModule, NativeMethod::Tool::platfom, params);

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "sdk/core/module.h"

namespace sdk::core {

// One method constant: its name in code, the text sent to the host, and the module text
// the method is sent under.
struct MethodEntry {
  // Made by the macros from the constant's token, so it shows the C++ spelling and not the host's:
  // the entry named vistorLogin has the value "trn_visitorLogin".
  std::string_view name;
  // Views a whole string literal, so for these constants data() also points to a null-terminated
  // string. A string_view in general does not promise that, so code that accepts other texts as
  // well should pass the length along.
  std::string_view value;
  // Stored per entry because the table's module is not enough for Push, where half the entries go
  // elsewhere. The macros fill the three fields by position and all three have the same type, so
  // reordering the fields would still compile and would mix up the texts.
  std::string_view module;

  // All three fields take part. VELMOSDK::log and FirebaseCrash::log share the name log and the
  // text "trn_log"; the module, "VelmoSDK" against "VLMFirebaseCrash", is what makes the entries
  // unequal.
  bool operator==(const MethodEntry&) const = default;
};

// A whole method table, for tools and checks that walk every table.
struct MethodTable {
  // Written by hand in kTables. The dot in "Ad.Consent" shows nesting; this is a label for people,
  // while requests carry the module and value texts.
  std::string_view name;    // "Tool", "Ad.Consent", ...
  // A default for the table and not a promise about its entries: for Push it is "VelmoPush"
  // although six entries carry "VelmoLoalPush". Code that matches a request has to compare the
  // entry's module.
  std::string_view module;  // the table's kModule
  // Refers to the table's static kAll, which is what allows kTables to be a constant expression; a
  // span over a temporary array would not. It lets arrays of different lengths, such as 2 for
  // Share and 35 for RTVoice, stand in one list.
  std::span<const MethodEntry> entries;
};

// kModule is not a parameter. It is looked up where the macro is used, so an entry picks up the
// module of the table around it: in Tool, SDK_CORE_METHOD_(carrier) becomes { "carrier",
// "trn_carrier", "VelmoTool" }. A nested table without its own kModule would still compile and
// would take the one of the enclosing table.
#define SDK_CORE_METHOD_(constant) \
  ::sdk::core::MethodEntry { #constant, constant, kModule }
// For an entry that does not go to its table's kModule. SDK_CORE_METHOD_IN_(removeLocalPush,
// kLocalModule) gives { "removeLocalPush", "trn_removeLocalPush", "VelmoLoalPush" }; the shorter
// macro would record "VelmoPush" there without a compile error.
#define SDK_CORE_METHOD_IN_(constant, module) \
  ::sdk::core::MethodEntry { #constant, constant, module }

// Most tables have a namesake in NativeCBKey that holds the callback keys of the same area;
// FirebaseCrash, Ad::Consent and CMP have none. The two kTables lists differ in order as well:
// index 11 is EventReport here and Avatar there. Match tables by name.
struct NativeMethod {
  // Deleted here and in all the nested tables, whereas NativeCBKey lets four of its tables be
  // instantiated. Code that creates a NativeCBKey::Tool object cannot do the same with
  // NativeMethod::Tool.
  NativeMethod() = delete;

  // SDK lifecycle, player session and logging.
  struct VELMOSDK {
    VELMOSDK() = delete;
    // The struct is spelt VELMOSDK but the text sent is "VelmoSDK". Taking it from Module instead
    // of repeating the literal keeps requests, kAll entries and FindModuleConstant on one
    // spelling.
    static constexpr std::string_view kModule = Module::VelmoSDK;

    // Name and text have little in common here, so a search of host logs for "trn_init" does not
    // find this method. Look for "trn_registerSdkInitCallback".
    static constexpr std::string_view init = "trn_registerSdkInitCallback";
    static constexpr std::string_view initThirdSDKs = "trn_initThirdSDKs";
    // The constant has SDK and the text has Sdk. Joining "trn_" and the constant's name would give
    // "trn_getSDKStatus", a text that is in no table.
    static constexpr std::string_view getSDKStatus = "trn_getSdkStatus";
    static constexpr std::string_view setAppChannel = "trn_setAppChannel";
    static constexpr std::string_view setAppEnvironment = "trn_setAppEnvironment";
    static constexpr std::string_view setAppVersion = "trn_setAppVersion";
    static constexpr std::string_view setAppLanguage = "trn_setAppLanguage";
    static constexpr std::string_view online = "trn_online";
    // The text ends in "_v2" and not in "V2". It also begins with the whole of "trn_online", so a
    // comparison has to cover the full length, 13 characters against 10; a prefix test would take
    // one method for the other.
    static constexpr std::string_view onlineV2 = "trn_online_v2";
    static constexpr std::string_view reline = "trn_reline";
    static constexpr std::string_view offline = "trn_offline";
    static constexpr std::string_view updateGamePlayer = "trn_updateGamePlayer";
    static constexpr std::string_view setLogLevel = "trn_setLogLevel";
    static constexpr std::string_view getAppInfo = "trn_getAppInfo";
    static constexpr std::string_view setGameReviewing = "trn_setGameReviewing";
    static constexpr std::string_view setGpuInfo = "trn_setGpuInfo";
    static constexpr std::string_view uploadLog = "trn_uploadLog";
    static constexpr std::string_view setChinaVersion = "trn_setChinaVersion";
    // FirebaseCrash has a constant with this name and this text. Take the module from the same
    // table as the method, or the request goes to the other log method.
    static constexpr std::string_view log = "trn_log";
    static constexpr std::string_view logWithLevel = "trn_logWithLevel";

    // The 20 entries stand in the order of the declarations. The count is deduced, so a constant
    // left out of this list causes no compile error: it can still be sent, but a walk over kAll
    // does not see it and its name cannot be reported from there.
    static constexpr std::array kAll{SDK_CORE_METHOD_(init),
                                     SDK_CORE_METHOD_(initThirdSDKs),
                                     SDK_CORE_METHOD_(getSDKStatus),
                                     SDK_CORE_METHOD_(setAppChannel),
                                     SDK_CORE_METHOD_(setAppEnvironment),
                                     SDK_CORE_METHOD_(setAppVersion),
                                     SDK_CORE_METHOD_(setAppLanguage),
                                     SDK_CORE_METHOD_(online),
                                     SDK_CORE_METHOD_(onlineV2),
                                     SDK_CORE_METHOD_(reline),
                                     SDK_CORE_METHOD_(offline),
                                     SDK_CORE_METHOD_(updateGamePlayer),
                                     SDK_CORE_METHOD_(setLogLevel),
                                     SDK_CORE_METHOD_(getAppInfo),
                                     SDK_CORE_METHOD_(setGameReviewing),
                                     SDK_CORE_METHOD_(setGpuInfo),
                                     SDK_CORE_METHOD_(uploadLog),
                                     SDK_CORE_METHOD_(setChinaVersion),
                                     SDK_CORE_METHOD_(log),
                                     SDK_CORE_METHOD_(logWithLevel)};
  };

  // Accounts, bindings, platform log-in and the safe password.
  struct Account {
    Account() = delete;
    static constexpr std::string_view kModule = Module::VelmoAccount;

    static constexpr std::string_view currentUserIsBindGameCenter =
        "trn_currentUserIsBindGameCenter";
    static constexpr std::string_view isAccountBind = "trn_isAccountBind";
    // CallBack has a capital B in the constant and in the text, while the key in
    // NativeCBKey::Account is setAccountCallback with a small b. A case-sensitive search finds one
    // or the other.
    static constexpr std::string_view setAccountCallBack = "trn_setAccountCallBack";
    // The texts of loginWithPlatform and loginForClient start with this whole text. The three are
    // separate methods, so filters on logs need the complete text to single this one out.
    static constexpr std::string_view login = "trn_login";
    static constexpr std::string_view showUserCenter = "trn_showUserCenter";
    static constexpr std::string_view showBindAccountView = "trn_showBindAccountView";
    static constexpr std::string_view showSwitchAccountView = "trn_showSwitchAccountView";
    static constexpr std::string_view showStartNewGameView = "trn_showStartNewGameView";
    static constexpr std::string_view getAccountBindStatus = "trn_getAccountBindStatus";
    static constexpr std::string_view isLoginGameCenter = "trn_isLoginGameCenter";
    static constexpr std::string_view showGameCenterAchievement = "trn_showGameCenterAchievement";
    static constexpr std::string_view unlockGameCenterAchievement =
        "trn_unlockGameCenterAchievement";
    // The note in NativeCBKey::Account says that the log-in listener is registered under
    // GoogleBindCallback (204), not under GoogleLoginCallback (203). Remember the crossing when
    // tracing an answer back to this request.
    static constexpr std::string_view registerGoogleLoginListener =
        "trn_registerGoogleLoginListener";
    // Ends in Lister, while the log-in method above ends in Listener, and the texts differ in the
    // same way. By the note in NativeCBKey::Account the bind listener is registered under
    // GoogleLoginCallback (203).
    static constexpr std::string_view registerGoogleBindLister = "trn_registerGoogleBindLister";
    static constexpr std::string_view unlockGoogleAchievement = "trn_unlockGoogleAchievement";
    static constexpr std::string_view incrementGoogleAchievement = "trn_incrementGoogleAchievement";
    static constexpr std::string_view isGoogleAchievementUnlockable =
        "trn_isGoogleAchievementUnlockable";
    static constexpr std::string_view viewGoogleAchievementInfo = "trn_viewGoogleAchievementInfo";
    static constexpr std::string_view showGoogleVideoOverlay = "trn_showGoogleVideoOverlay";
    static constexpr std::string_view showHikitsugiManageView = "trn_showHikitsugiManageView";
    static constexpr std::string_view getUserInfo = "trn_getUserInfo";
    static constexpr std::string_view getUserBindPlatformInfo = "trn_getUserBindPlatformInfo";
    static constexpr std::string_view showAccountDeletedHintDialog =
        "trn_showAccountDeletedHintDialog";
    static constexpr std::string_view getSafePasswordStatus = "trn_getSafePasswordStatus";
    static constexpr std::string_view checkSafePassword = "trn_checkSafePassword";
    static constexpr std::string_view showSafePasswordSettingView =
        "trn_showSafePasswordSettingView";
    static constexpr std::string_view showForgotSafePasswordView = "trn_showForgotSafePasswordView";
    static constexpr std::string_view loginWithPlatform = "trn_loginWithPlatform";
    static constexpr std::string_view bindWithPlatform = "trn_bindWithPlatform";
    static constexpr std::string_view loginForClient = "trn_loginForClient";
    static constexpr std::string_view visitorRegister = "trn_visitorRegister";
    // The constant lacks an i that the text has: vistorLogin sends "trn_visitorLogin". Its
    // neighbour visitorRegister is spelt in full on both sides, and the keys client_vistorRegister
    // and client_vistorLogin both use the short form, so search for both spellings.
    static constexpr std::string_view vistorLogin = "trn_visitorLogin";

    // The macros produce MethodEntry throughout, which the deduction needs; the type is
    // std::array<MethodEntry, 32>. An element of another type, such as a bare text, would stop the
    // build.
    static constexpr std::array kAll{SDK_CORE_METHOD_(currentUserIsBindGameCenter),
                                     SDK_CORE_METHOD_(isAccountBind),
                                     SDK_CORE_METHOD_(setAccountCallBack),
                                     SDK_CORE_METHOD_(login),
                                     SDK_CORE_METHOD_(showUserCenter),
                                     SDK_CORE_METHOD_(showBindAccountView),
                                     SDK_CORE_METHOD_(showSwitchAccountView),
                                     SDK_CORE_METHOD_(showStartNewGameView),
                                     SDK_CORE_METHOD_(getAccountBindStatus),
                                     SDK_CORE_METHOD_(isLoginGameCenter),
                                     SDK_CORE_METHOD_(showGameCenterAchievement),
                                     SDK_CORE_METHOD_(unlockGameCenterAchievement),
                                     SDK_CORE_METHOD_(registerGoogleLoginListener),
                                     SDK_CORE_METHOD_(registerGoogleBindLister),
                                     SDK_CORE_METHOD_(unlockGoogleAchievement),
                                     SDK_CORE_METHOD_(incrementGoogleAchievement),
                                     SDK_CORE_METHOD_(isGoogleAchievementUnlockable),
                                     SDK_CORE_METHOD_(viewGoogleAchievementInfo),
                                     SDK_CORE_METHOD_(showGoogleVideoOverlay),
                                     SDK_CORE_METHOD_(showHikitsugiManageView),
                                     SDK_CORE_METHOD_(getUserInfo),
                                     SDK_CORE_METHOD_(getUserBindPlatformInfo),
                                     SDK_CORE_METHOD_(showAccountDeletedHintDialog),
                                     SDK_CORE_METHOD_(getSafePasswordStatus),
                                     SDK_CORE_METHOD_(checkSafePassword),
                                     SDK_CORE_METHOD_(showSafePasswordSettingView),
                                     SDK_CORE_METHOD_(showForgotSafePasswordView),
                                     SDK_CORE_METHOD_(loginWithPlatform),
                                     SDK_CORE_METHOD_(bindWithPlatform),
                                     SDK_CORE_METHOD_(loginForClient),
                                     SDK_CORE_METHOD_(visitorRegister),
                                     SDK_CORE_METHOD_(vistorLogin)};
  };

  // Community page and its unread count.
  struct Community {
    Community() = delete;
    static constexpr std::string_view kModule = Module::VelmoCommunity;

    static constexpr std::string_view showCommunity = "trn_showCommunity";
    // The keys in NativeCBKey::Community are named without the word Community:
    // RegisterUnreadMessageCallback (300) and GetUnreadMessageCallback (301). FAQ uses the same
    // two names for 400 and 401, so pick the key from the table that matches this one.
    static constexpr std::string_view registerCommunityUnreadMsgListener =
        "trn_registerCommunityUnreadMsgListener";
    static constexpr std::string_view getCommunityUnreadMessage = "trn_getCommunityUnreadMessage";

    static constexpr std::array kAll{SDK_CORE_METHOD_(showCommunity),
                                     SDK_CORE_METHOD_(registerCommunityUnreadMsgListener),
                                     SDK_CORE_METHOD_(getCommunityUnreadMessage)};
  };

  // Help centre, issues and customer service.
  struct FAQ {
    FAQ() = delete;
    static constexpr std::string_view kModule = Module::VelmoFAQ;

    static constexpr std::string_view showFAQ = "trn_showFAQ";
    static constexpr std::string_view showMyIssues = "trn_showMyIssues";
    static constexpr std::string_view showFAQSection = "trn_showFAQSection";
    static constexpr std::string_view showSingleFAQ = "trn_showSingleFAQ";
    // The text does not say whose unread messages it concerns. Support has its own
    // "trn_setEventNoticeUnreadMessageBlock", so read this one together with its module
    // "VelmoFAQ".
    static constexpr std::string_view setUnreadMessageBlock = "trn_setUnreadMessageBlock";
    // Faq is in mixed case here, although showFAQ and its neighbours have FAQ in capitals. The
    // text keeps the same case; "trn_getFAQUnreadMessage" is in no table.
    static constexpr std::string_view getFaqUnreadMessage = "trn_getFaqUnreadMessage";
    static constexpr std::string_view showAccountLogout = "trn_showAccountLogout";
    static constexpr std::string_view showCustomerServiceSpecificView =
        "trn_showCustomerServiceSpecificView";

    static constexpr std::array kAll{SDK_CORE_METHOD_(showFAQ),
                                     SDK_CORE_METHOD_(showMyIssues),
                                     SDK_CORE_METHOD_(showFAQSection),
                                     SDK_CORE_METHOD_(showSingleFAQ),
                                     SDK_CORE_METHOD_(setUnreadMessageBlock),
                                     SDK_CORE_METHOD_(getFaqUnreadMessage),
                                     SDK_CORE_METHOD_(showAccountLogout),
                                     SDK_CORE_METHOD_(showCustomerServiceSpecificView)};
  };

  // Device permissions for microphone, camera and album.
  struct Permission {
    Permission() = delete;
    // Notifications are not covered by this table, even though NativeCBKey::Permission has
    // AccessForNotificationCallback (504). The methods for them, pushAuthorizationState and
    // registerForPushNotifications, are in Push and go to "VelmoPush".
    static constexpr std::string_view kModule = Module::VelmoPermission;

    static constexpr std::string_view authorizationStatusForAudio =
        "trn_authorizationStatusForAudio";
    static constexpr std::string_view authorizationStatusForVideo =
        "trn_authorizationStatusForVideo";
    static constexpr std::string_view authorizationStatusForAlbum =
        "trn_authorizationStatusForAlbum";
    // Setting is singular here. Avatar has a separate method, openAppSettings, in the plural and
    // under "VelmoAvatar"; the two constants are not interchangeable.
    static constexpr std::string_view openSystemSetting = "trn_openSystemSetting";
    static constexpr std::string_view requestAccessForAudio = "trn_requestAccessForAudio";
    static constexpr std::string_view requestAccessForVideo = "trn_requestAccessForVideo";
    static constexpr std::string_view requestAccessForAlbum = "trn_requestAccessForAlbum";

    static constexpr std::array kAll{SDK_CORE_METHOD_(authorizationStatusForAudio),
                                     SDK_CORE_METHOD_(authorizationStatusForVideo),
                                     SDK_CORE_METHOD_(authorizationStatusForAlbum),
                                     SDK_CORE_METHOD_(openSystemSetting),
                                     SDK_CORE_METHOD_(requestAccessForAudio),
                                     SDK_CORE_METHOD_(requestAccessForVideo),
                                     SDK_CORE_METHOD_(requestAccessForAlbum)};
  };

  // System share sheet.
  struct Share {
    Share() = delete;
    // NativeCBKey::Share has a single key, ResultCallback (600), for the two methods here. The key
    // alone therefore does not tell whether a link or a photo is being answered.
    static constexpr std::string_view kModule = Module::VelmoShare;

    static constexpr std::string_view shareLink = "trn_shareLink";
    static constexpr std::string_view sharePhoto = "trn_sharePhoto";

    static constexpr std::array kAll{SDK_CORE_METHOD_(shareLink), SDK_CORE_METHOD_(sharePhoto)};
  };

  // Questionnaires, event notices, web pages, reachability and the common requests.
  struct Support {
    Support() = delete;
    static constexpr std::string_view kModule = Module::VelmoSupport;

    // QuestionNaire has a capital N here and in the key showQuestionNaireAndClosedCallback (706),
    // but the two methods after it write Questionnaire. The texts repeat the difference, so
    // evening out the case would change what is sent.
    static constexpr std::string_view showQuestionNaireView = "trn_showQuestionNaireView";
    static constexpr std::string_view registerQuestionnaireDataUpdateListener =
        "trn_registerQuestionnaireDataUpdateListener";
    static constexpr std::string_view getQuestionnaireData = "trn_getQuestionnaireData";
    static constexpr std::string_view showEventNoticeView = "trn_showEventNoticeView";
    static constexpr std::string_view setEventNoticeUnreadMessageBlock =
        "trn_setEventNoticeUnreadMessageBlock";
    static constexpr std::string_view getEventNoticeUnreadMessage =
        "trn_getEventNoticeUnreadMessage";
    // A method text in spite of the ending Callback. NativeCBKey::Support has a constant of the
    // same name, the integer 701, which is the key.
    static constexpr std::string_view setGameSupportCallback = "trn_setGameSupportCallback";
    static constexpr std::string_view showH5Page = "trn_showH5Page";
    static constexpr std::string_view openLinkInBrowser = "trn_openLinkInBrowser";
    static constexpr std::string_view getCurrentReachabilityStatus =
        "trn_getCurrentReachabilityStatus";
    static constexpr std::string_view getDeviceId = "trn_getDeviceId";
    static constexpr std::string_view registerReachabilityStatusChangeListener =
        "trn_registerReachabilityStatusChangeListener";
    // Has a capital R after un, so this text is not the one above with "un" put in front of it:
    // "trn_unregisterReachabilityStatusChangeListener" is in no table.
    static constexpr std::string_view unRegisterReachabilityStatusChangeListener =
        "trn_unRegisterReachabilityStatusChangeListener";
    static constexpr std::string_view commonRequest = "trn_commonRequest";
    static constexpr std::string_view commonUpload = "trn_commonUpload";
    // NativeCBKey::Support has commonRequestCallback (707) and commonUploadCallback (708), but no
    // key named after this method. Look at the calling code to see which key an image upload uses.
    static constexpr std::string_view commonUploadImage = "trn_commonUploadImage";

    static constexpr std::array kAll{SDK_CORE_METHOD_(showQuestionNaireView),
                                     SDK_CORE_METHOD_(registerQuestionnaireDataUpdateListener),
                                     SDK_CORE_METHOD_(getQuestionnaireData),
                                     SDK_CORE_METHOD_(showEventNoticeView),
                                     SDK_CORE_METHOD_(setEventNoticeUnreadMessageBlock),
                                     SDK_CORE_METHOD_(getEventNoticeUnreadMessage),
                                     SDK_CORE_METHOD_(setGameSupportCallback),
                                     SDK_CORE_METHOD_(showH5Page),
                                     SDK_CORE_METHOD_(openLinkInBrowser),
                                     SDK_CORE_METHOD_(getCurrentReachabilityStatus),
                                     SDK_CORE_METHOD_(getDeviceId),
                                     SDK_CORE_METHOD_(registerReachabilityStatusChangeListener),
                                     SDK_CORE_METHOD_(unRegisterReachabilityStatusChangeListener),
                                     SDK_CORE_METHOD_(commonRequest),
                                     SDK_CORE_METHOD_(commonUpload),
                                     SDK_CORE_METHOD_(commonUploadImage)};
  };

  // Terms and privacy agreement pages.
  struct Terms {
    Terms() = delete;
    static constexpr std::string_view kModule = Module::VelmoTerms;

    static constexpr std::string_view showTermsPrivacyAgreementPage =
        "trn_showTermsPrivacyAgreementPage";
    // Another method text that ends in Callback. NativeCBKey::Terms has no key of this name; its
    // two keys are actionCallback (800) and showTermsPrivacyAgreementPageCallback (801).
    static constexpr std::string_view registerTermsPrivacyAgreementPageCallback =
        "trn_registerTermsPrivacyAgreementPageCallback";
    static constexpr std::string_view showPolicyTerms = "trn_showPolicyTerms";
    static constexpr std::string_view hidePolicyTerms = "trn_hidePolicyTerms";

    static constexpr std::array kAll{SDK_CORE_METHOD_(showTermsPrivacyAgreementPage),
                                     SDK_CORE_METHOD_(registerTermsPrivacyAgreementPageCallback),
                                     SDK_CORE_METHOD_(showPolicyTerms),
                                     SDK_CORE_METHOD_(hidePolicyTerms)};
  };

  // Recorded voice messages.
  struct MsgVoice {
    MsgVoice() = delete;
    // The text of MSGVoiceCallback starts with "VelmoVoice_", which is not this module's name
    // either. Code that strips or checks a leading "trn_" has to allow for it.
    // NativeCBKey::MsgVoice uses the same constant name for the key 900.
    static constexpr std::string_view kModule = Module::VelmoMsgVoice;

    // The one method text without the "trn_" prefix.
    static constexpr std::string_view MSGVoiceCallback = "VelmoVoice_MSGVoiceCallback";
    static constexpr std::string_view capture = "trn_capture";
    static constexpr std::string_view cancelCapture = "trn_cancelCapture";
    static constexpr std::string_view stopCapture = "trn_stopCapture";
    // Asks for the duration by a method of this module; RTVoice has getAudioMixingDuration, a
    // separate method under "VelmoRTVoice".
    static constexpr std::string_view getVoiceDuration = "trn_getVoiceDuration";
    static constexpr std::string_view uploadVoice = "trn_uploadVoice";
    static constexpr std::string_view downloadVoice = "trn_downloadVoice";
    static constexpr std::string_view playOrStopVoice = "trn_playOrStopVoice";
    static constexpr std::string_view stopPlayVoice = "trn_stopPlayVoice";
    // Differs from the next constant by the word All alone. Both are plain texts for the same
    // module, so picking the wrong one compiles and goes out as a valid request for the other
    // method.
    static constexpr std::string_view cleanMsgVoiceCache = "trn_cleanMsgVoiceCache";
    static constexpr std::string_view cleanAllMsgVoiceCache = "trn_cleanAllMsgVoiceCache";
    static constexpr std::string_view getAllMsgVoiceCache = "trn_getAllMsgVoiceCache";
    // NativeCBKey::MsgVoice has one key for a granted permission (901) and one for a denied
    // permission (902), so a caller has to listen on both to learn the outcome.
    static constexpr std::string_view requestMsgVoicePermission = "trn_requestMsgVoicePermission";

    // MSGVoiceCallback comes first, so a loop over these 13 entries meets the text without the
    // usual prefix at once.
    static constexpr std::array kAll{SDK_CORE_METHOD_(MSGVoiceCallback),
                                     SDK_CORE_METHOD_(capture),
                                     SDK_CORE_METHOD_(cancelCapture),
                                     SDK_CORE_METHOD_(stopCapture),
                                     SDK_CORE_METHOD_(getVoiceDuration),
                                     SDK_CORE_METHOD_(uploadVoice),
                                     SDK_CORE_METHOD_(downloadVoice),
                                     SDK_CORE_METHOD_(playOrStopVoice),
                                     SDK_CORE_METHOD_(stopPlayVoice),
                                     SDK_CORE_METHOD_(cleanMsgVoiceCache),
                                     SDK_CORE_METHOD_(cleanAllMsgVoiceCache),
                                     SDK_CORE_METHOD_(getAllMsgVoiceCache),
                                     SDK_CORE_METHOD_(requestMsgVoicePermission)};
  };

  // Real-time voice channels.
  struct RTVoice {
    RTVoice() = delete;
    // This module and "VelmoMsgVoice" are separate: a voice method sent under the other module's
    // text forms a pair that no table has.
    static constexpr std::string_view kModule = Module::VelmoRTVoice;

    static constexpr std::string_view initVoiceSDK = "trn_initVoiceSDK";
    static constexpr std::string_view setAudioVolumeIndicationInterval =
        "trn_setAudioVolumeIndicationInterval";
    static constexpr std::string_view joinChannel = "trn_joinChannel";
    static constexpr std::string_view leaveChannel = "trn_leaveChannel";
    static constexpr std::string_view setAudienceClientRole = "trn_setAudienceClientRole";
    static constexpr std::string_view setBroadcasterClientRole = "trn_setBroadcasterClientRole";
    // Communiaction is misspelt in the text just as in the constant, unlike vistorLogin in
    // Account, where the text is spelt correctly. The literal, not the look of the name, decides
    // what is sent.
    static constexpr std::string_view setChannelCommuniactionMode =
        "trn_setChannelCommuniactionMode";
    static constexpr std::string_view setChannelLiveBroadcastingMode =
        "trn_setChannelLiveBroadcastingMode";
    static constexpr std::string_view enableAudio = "trn_enableAudio";
    static constexpr std::string_view disableAudio = "trn_disableAudio";
    // "trn_mute", declared further down, is the beginning of this text: 8 characters against 12.
    // muteUser and unmuteUser are methods of their own beside mute and unmute.
    static constexpr std::string_view muteUser = "trn_muteUser";
    static constexpr std::string_view unmuteUser = "trn_unmuteUser";
    // The verbs are not uniform in this table: audio has enable and disable, the loudspeaker has
    // this enable besides open and close, and the microphone has open and close. Read the text
    // from its constant instead of deriving it from a neighbour.
    static constexpr std::string_view enableLoudspeakerPlay = "trn_enableLoudspeakerPlay";
    static constexpr std::string_view openLoudspeaker = "trn_openLoudspeaker";
    static constexpr std::string_view closeLoudspeaker = "trn_closeLoudspeaker";
    static constexpr std::string_view openMic = "trn_openMic";
    static constexpr std::string_view closeMic = "trn_closeMic";
    static constexpr std::string_view mute = "trn_mute";
    static constexpr std::string_view unmute = "trn_unmute";
    static constexpr std::string_view getMediaVolume = "trn_getMediaVolume";
    static constexpr std::string_view setMediaVolume = "trn_setMediaVolume";
    static constexpr std::string_view setAudioProfile = "trn_setAudioProfile";
    static constexpr std::string_view adjustRecordingSignalVolume =
        "trn_adjustRecordingSignalVolume";
    static constexpr std::string_view adjustPlaybackSignalVolume = "trn_adjustPlaybackSignalVolume";
    static constexpr std::string_view startAudioMixing = "trn_startAudioMixing";
    static constexpr std::string_view stopAudioMixing = "trn_stopAudioMixing";
    static constexpr std::string_view pauseAudioMixing = "trn_pauseAudioMixing";
    static constexpr std::string_view resumeAudioMixing = "trn_resumeAudioMixing";
    static constexpr std::string_view adjustAudioMixingVolume = "trn_adjustAudioMixingVolume";
    static constexpr std::string_view getAudioMixingDuration = "trn_getAudioMixingDuration";
    static constexpr std::string_view getAudioMixingCurrentPosition =
        "trn_getAudioMixingCurrentPosition";
    static constexpr std::string_view setAudioMixingPosition = "trn_setAudioMixingPosition";
    static constexpr std::string_view addPublishStreamUrlForUniCast =
        "trn_addPublishStreamUrlForUniCast";
    // Has no ForUniCast ending, although the method that adds a stream URL does. The two names are
    // not mirror images.
    static constexpr std::string_view removePublishStreamUrl = "trn_removePublishStreamUrl";
    // A general text that says nothing about voice; the module "VelmoRTVoice" gives it its place.
    // MsgVoice has its own requestMsgVoicePermission.
    static constexpr std::string_view requestPermission = "trn_requestPermission";

    // The longest list, with 35 entries. When a method is added above, its line here is easy to
    // forget, and the build does not notice.
    static constexpr std::array kAll{SDK_CORE_METHOD_(initVoiceSDK),
                                     SDK_CORE_METHOD_(setAudioVolumeIndicationInterval),
                                     SDK_CORE_METHOD_(joinChannel),
                                     SDK_CORE_METHOD_(leaveChannel),
                                     SDK_CORE_METHOD_(setAudienceClientRole),
                                     SDK_CORE_METHOD_(setBroadcasterClientRole),
                                     SDK_CORE_METHOD_(setChannelCommuniactionMode),
                                     SDK_CORE_METHOD_(setChannelLiveBroadcastingMode),
                                     SDK_CORE_METHOD_(enableAudio),
                                     SDK_CORE_METHOD_(disableAudio),
                                     SDK_CORE_METHOD_(muteUser),
                                     SDK_CORE_METHOD_(unmuteUser),
                                     SDK_CORE_METHOD_(enableLoudspeakerPlay),
                                     SDK_CORE_METHOD_(openLoudspeaker),
                                     SDK_CORE_METHOD_(closeLoudspeaker),
                                     SDK_CORE_METHOD_(openMic),
                                     SDK_CORE_METHOD_(closeMic),
                                     SDK_CORE_METHOD_(mute),
                                     SDK_CORE_METHOD_(unmute),
                                     SDK_CORE_METHOD_(getMediaVolume),
                                     SDK_CORE_METHOD_(setMediaVolume),
                                     SDK_CORE_METHOD_(setAudioProfile),
                                     SDK_CORE_METHOD_(adjustRecordingSignalVolume),
                                     SDK_CORE_METHOD_(adjustPlaybackSignalVolume),
                                     SDK_CORE_METHOD_(startAudioMixing),
                                     SDK_CORE_METHOD_(stopAudioMixing),
                                     SDK_CORE_METHOD_(pauseAudioMixing),
                                     SDK_CORE_METHOD_(resumeAudioMixing),
                                     SDK_CORE_METHOD_(adjustAudioMixingVolume),
                                     SDK_CORE_METHOD_(getAudioMixingDuration),
                                     SDK_CORE_METHOD_(getAudioMixingCurrentPosition),
                                     SDK_CORE_METHOD_(setAudioMixingPosition),
                                     SDK_CORE_METHOD_(addPublishStreamUrlForUniCast),
                                     SDK_CORE_METHOD_(removePublishStreamUrl),
                                     SDK_CORE_METHOD_(requestPermission)};
  };

  // Remote push, then the local notifications.
  struct Push {
    Push() = delete;
    // SDK_CORE_METHOD_ reads this for the first six entries of kAll. Both module constants are
    // plain texts, so sending a local-notification method with kModule compiles but addresses
    // "VelmoPush" instead of "VelmoLoalPush".
    static constexpr std::string_view kModule = Module::VelmoPush;
    // The local-notification methods, from reigsterLocalPushHandler on, are sent under this
    // module instead; the entries in kAll carry the module each one goes with.
    static constexpr std::string_view kLocalModule = Module::VelmoLoalPush;

    static constexpr std::string_view registerForPushNotifications =
        "trn_registerForPushNotifications";
    static constexpr std::string_view openPushNotificationsSettings =
        "trn_openPushNotificationsSettings";
    static constexpr std::string_view pushAuthorizationState = "trn_pushAuthorizationState";
    static constexpr std::string_view registerDidReceiveMessageListener =
        "trn_registerDidReceiveMessageListener";
    // Reading and setting the switch have separate keys in NativeCBKey::Push, 1101 and 1102, but
    // there is one failure key, 1103. Its name does not tell which of the two requests failed.
    static constexpr std::string_view getPushSwitch = "trn_getPushSwitch";
    static constexpr std::string_view setPushSwitch = "trn_setPushSwitch";
    // From here down the constants belong with kLocalModule. The type does not show this border,
    // so a new local method has to be listed in kAll with SDK_CORE_METHOD_IN_.
    static constexpr std::string_view reigsterLocalPushHandler = "trn_reigsterLocalPushHandler";
    static constexpr std::string_view appendLocalPushContent = "trn_appendLocalPushContent";
    static constexpr std::string_view searchLocalPushContent = "trn_searchLocalPushContent";
    static constexpr std::string_view removeLocalPush = "trn_removeLocalPush";
    // Three texts in this group begin with "trn_appendLocalPushContent": the plain one, this one
    // and the one ending in Delay. The ending selects the method.
    static constexpr std::string_view appendLocalPushContentImmediately =
        "trn_appendLocalPushContentImmediately";
    static constexpr std::string_view appendLocalPushContentDelay =
        "trn_appendLocalPushContentDelay";

    // Entries 1 to 6 get "VelmoPush" and entries 7 to 12 get "VelmoLoalPush". For example, the
    // pair "VelmoLoalPush" and "trn_removeLocalPush" is entry 10, while the same method text with
    // "VelmoPush" matches no entry.
    static constexpr std::array kAll{
        SDK_CORE_METHOD_(registerForPushNotifications),
        SDK_CORE_METHOD_(openPushNotificationsSettings),
        SDK_CORE_METHOD_(pushAuthorizationState),
        SDK_CORE_METHOD_(registerDidReceiveMessageListener),
        SDK_CORE_METHOD_(getPushSwitch),
        SDK_CORE_METHOD_(setPushSwitch),
        SDK_CORE_METHOD_IN_(reigsterLocalPushHandler, kLocalModule),
        SDK_CORE_METHOD_IN_(appendLocalPushContent, kLocalModule),
        SDK_CORE_METHOD_IN_(searchLocalPushContent, kLocalModule),
        SDK_CORE_METHOD_IN_(removeLocalPush, kLocalModule),
        SDK_CORE_METHOD_IN_(appendLocalPushContentImmediately, kLocalModule),
        SDK_CORE_METHOD_IN_(appendLocalPushContentDelay, kLocalModule)};
  };

  // Analytics events.
  struct EventReport {
    EventReport() = delete;
    // The one module constant for all 19 entries; the key table of the same name has a single key,
    // so most methods here have no key constant.
    static constexpr std::string_view kModule = Module::VelmoEventReport;

    static constexpr std::string_view reportFinishGuide = "trn_reportFinishGuide";
    static constexpr std::string_view reportLevel = "trn_reportLevel";
    static constexpr std::string_view reportStartCheckout = "trn_reportStartCheckout";
    static constexpr std::string_view reportCancelPay = "trn_reportCancelPay";
    // A separate method from reportPurchase further down, with its own text. The names do not
    // explain the difference, so look at the calling code before replacing one with the other.
    static constexpr std::string_view reportPay = "trn_reportPay";
    static constexpr std::string_view reportJoinGroup = "trn_reportJoinGroup";
    static constexpr std::string_view reportAlliance = "trn_reportAlliance";
    static constexpr std::string_view reportPvp = "trn_reportPvp";
    static constexpr std::string_view reportEnterGameStore = "trn_reportEnterGameStore";
    static constexpr std::string_view reportEnterGiftBagStore = "trn_reportEnterGiftBagStore";
    static constexpr std::string_view reportGetGift = "trn_reportGetGift";
    static constexpr std::string_view reportConsumerGold = "trn_reportConsumerGold";
    static constexpr std::string_view reportShare = "trn_reportShare";
    // VLM is part of the text, in capitals: "trn_VLMReportEvent". The table mixes this pattern
    // with names that start with report, and reportCustomEvent follows the second one.
    static constexpr std::string_view VLMReportEvent = "trn_VLMReportEvent";
    static constexpr std::string_view VLMReportError = "trn_VLMReportError";
    static constexpr std::string_view reportCustomEvent = "trn_reportCustomEvent";
    static constexpr std::string_view VLMReportClient = "trn_VLMReportClient";
    static constexpr std::string_view reportPurchase = "trn_reportPurchase";
    // The one method here that asks for something instead of reporting. It is also the one with a
    // key named after it, getAdvertisingStrategyCallabck (1800).
    static constexpr std::string_view getAdvertisingStrategy = "trn_getAdvertisingStrategy";

    static constexpr std::array kAll{SDK_CORE_METHOD_(reportFinishGuide),
                                     SDK_CORE_METHOD_(reportLevel),
                                     SDK_CORE_METHOD_(reportStartCheckout),
                                     SDK_CORE_METHOD_(reportCancelPay),
                                     SDK_CORE_METHOD_(reportPay),
                                     SDK_CORE_METHOD_(reportJoinGroup),
                                     SDK_CORE_METHOD_(reportAlliance),
                                     SDK_CORE_METHOD_(reportPvp),
                                     SDK_CORE_METHOD_(reportEnterGameStore),
                                     SDK_CORE_METHOD_(reportEnterGiftBagStore),
                                     SDK_CORE_METHOD_(reportGetGift),
                                     SDK_CORE_METHOD_(reportConsumerGold),
                                     SDK_CORE_METHOD_(reportShare),
                                     SDK_CORE_METHOD_(VLMReportEvent),
                                     SDK_CORE_METHOD_(VLMReportError),
                                     SDK_CORE_METHOD_(reportCustomEvent),
                                     SDK_CORE_METHOD_(VLMReportClient),
                                     SDK_CORE_METHOD_(reportPurchase),
                                     SDK_CORE_METHOD_(getAdvertisingStrategy)};
  };

  // Player avatar capture, pick and upload.
  struct Avatar {
    Avatar() = delete;
    static constexpr std::string_view kModule = Module::VelmoAvatar;

    static constexpr std::string_view captureAvatar = "trn_captureAvatar";
    static constexpr std::string_view pickAvatar = "trn_pickAvatar";
    static constexpr std::string_view reportAvatarWithURL = "trn_reportAvatarWithURL";
    // Lastest is the spelling in the constant and in the text, but the key in NativeCBKey::Avatar
    // is getLatestAvatarInfoCallback (1402). A search for Latest finds the key and misses the
    // method.
    static constexpr std::string_view getLastestAvatarInfo = "trn_getLastestAvatarInfo";
    static constexpr std::string_view getAvatarURLWithPath = "trn_getAvatarURLWithPath";
    static constexpr std::string_view initAvatar = "trn_initAvatar";
    // Goes to "VelmoAvatar". Permission::openSystemSetting is a different text under a different
    // module, so the two cannot share a call.
    static constexpr std::string_view openAppSettings = "trn_openAppSettings";
    // NativeCBKey::Avatar has three keys for an upload: uploadSuccessCallback (1403),
    // uploadErrorCallback (1404) and uploadingCallabck (1420). Code that follows an upload from
    // start to end has to handle more than one of them.
    static constexpr std::string_view upload = "trn_upload";

    static constexpr std::array kAll{
        SDK_CORE_METHOD_(captureAvatar),        SDK_CORE_METHOD_(pickAvatar),
        SDK_CORE_METHOD_(reportAvatarWithURL),  SDK_CORE_METHOD_(getLastestAvatarInfo),
        SDK_CORE_METHOD_(getAvatarURLWithPath), SDK_CORE_METHOD_(initAvatar),
        SDK_CORE_METHOD_(openAppSettings),      SDK_CORE_METHOD_(upload)};
  };

  // Device facts and small device tools.
  struct Tool {
    Tool() = delete;
    static constexpr std::string_view kModule = Module::VelmoTool;

    // The start of the next text, "trn_carrierName": 11 characters against 15. string_view
    // equality includes the length, so the two do not match each other.
    static constexpr std::string_view carrier = "trn_carrier";
    static constexpr std::string_view carrierName = "trn_carrierName";
    static constexpr std::string_view platfom = "trn_platfom";
    static constexpr std::string_view OSVersion = "trn_OSVersion";
    static constexpr std::string_view deviceModel = "trn_deviceModel";
    static constexpr std::string_view deviceLanguage = "trn_deviceLanguage";
    static constexpr std::string_view openAppStore = "trn_openAppStore";
    static constexpr std::string_view showAppReview = "trn_showAppReview";
    static constexpr std::string_view getAvailableMemory = "trn_getAvailableMemory";
    static constexpr std::string_view getUsedMemory = "trn_getUsedMemory";
    // NativeCBKey::Tool has onGetUsedMemoryForAppCallback (1906) for this method, and no key named
    // after getUsedMemory. Do not treat the two as one method with an optional ending.
    static constexpr std::string_view getUsedMemoryForApp = "trn_getUsedMemoryForApp";
    static constexpr std::string_view getTotalMemory = "trn_getTotalMemory";
    static constexpr std::string_view getSafeAreaTop = "trn_getSafeAreaTop";
    static constexpr std::string_view getSafeAreaBottom = "trn_getSafeAreaBottom";
    static constexpr std::string_view isNotchScreen = "trn_isNotchScreen";
    // One of three notch methods, with isNotchScreen before it and getNotchScreenSync after it.
    // The last text contains this one in full, so the ending Sync decides which method a request
    // names.
    static constexpr std::string_view getNotchScreen = "trn_getNotchScreen";
    static constexpr std::string_view getStatusBarHeight = "trn_getStatusBarHeight";
    static constexpr std::string_view getNotchScreenSync = "trn_getNotchScreenSync";
    // The word Screen stands twice in a row, here and in the disable method. Dropping the repeat
    // would give a text that the table does not have.
    static constexpr std::string_view enableScreenScreenshotMonitor =
        "trn_enableScreenScreenshotMonitor";
    static constexpr std::string_view disableScreenScreenshotMonitor =
        "trn_disableScreenScreenshotMonitor";
    static constexpr std::string_view getTotalDiskSpace = "trn_getTotalDiskSpace";
    static constexpr std::string_view getAvailableDiskSpace = "trn_getAvailableDiskSpace";
    static constexpr std::string_view openExternalApp = "trn_openExternalApp";
    static constexpr std::string_view base62Encode = "trn_base62Encode";
    static constexpr std::string_view base62Decode = "trn_base62Decode";

    // The 25 entries keep the odd spelling platfom in both name and text, so a log that prints
    // either shows it.
    static constexpr std::array kAll{SDK_CORE_METHOD_(carrier),
                                     SDK_CORE_METHOD_(carrierName),
                                     SDK_CORE_METHOD_(platfom),
                                     SDK_CORE_METHOD_(OSVersion),
                                     SDK_CORE_METHOD_(deviceModel),
                                     SDK_CORE_METHOD_(deviceLanguage),
                                     SDK_CORE_METHOD_(openAppStore),
                                     SDK_CORE_METHOD_(showAppReview),
                                     SDK_CORE_METHOD_(getAvailableMemory),
                                     SDK_CORE_METHOD_(getUsedMemory),
                                     SDK_CORE_METHOD_(getUsedMemoryForApp),
                                     SDK_CORE_METHOD_(getTotalMemory),
                                     SDK_CORE_METHOD_(getSafeAreaTop),
                                     SDK_CORE_METHOD_(getSafeAreaBottom),
                                     SDK_CORE_METHOD_(isNotchScreen),
                                     SDK_CORE_METHOD_(getNotchScreen),
                                     SDK_CORE_METHOD_(getStatusBarHeight),
                                     SDK_CORE_METHOD_(getNotchScreenSync),
                                     SDK_CORE_METHOD_(enableScreenScreenshotMonitor),
                                     SDK_CORE_METHOD_(disableScreenScreenshotMonitor),
                                     SDK_CORE_METHOD_(getTotalDiskSpace),
                                     SDK_CORE_METHOD_(getAvailableDiskSpace),
                                     SDK_CORE_METHOD_(openExternalApp),
                                     SDK_CORE_METHOD_(base62Encode),
                                     SDK_CORE_METHOD_(base62Decode)};
  };

  // Crash reporting.
  struct FirebaseCrash {
    FirebaseCrash() = delete;
    // The struct's name leaves out the prefix; the module text is "VLMFirebaseCrash". It is the
    // one module text that starts with VLM instead of Velmo, so a check for a "Velmo" prefix would
    // reject it.
    static constexpr std::string_view kModule = Module::VLMFirebaseCrash;

    // The text has Firebase inserted after the verb: setCustomValue sends
    // "trn_setFirebaseCustomValue", and recordException likewise sends
    // "trn_recordFirebaseException". The other two methods of this table follow the plain rule.
    static constexpr std::string_view setCustomValue = "trn_setFirebaseCustomValue";
    static constexpr std::string_view recordException = "trn_recordFirebaseException";
    static constexpr std::string_view setUserID = "trn_setUserID";
    // A search by method text alone would stop at VELMOSDK, index 0 in kTables, and never reach
    // this entry in the table at index 14. That is why FindMethod takes the module text too.
    static constexpr std::string_view log = "trn_log";

    static constexpr std::array kAll{SDK_CORE_METHOD_(setCustomValue),
                                     SDK_CORE_METHOD_(recordException), SDK_CORE_METHOD_(setUserID),
                                     SDK_CORE_METHOD_(log)};
  };

  // Rewarded ads; answers come over the session path.
  struct Ad {
    Ad() = delete;
    // Ad::Consent goes to "VelmoAd" as well, so the module text does not settle which table a
    // request came from. The method texts of the two tables do not overlap, and new ones must not
    // either, or a pair would fit two entries.
    static constexpr std::string_view kModule = Module::VelmoAd;

    static constexpr std::string_view initialize = "trn_initialize";
    static constexpr std::string_view preload = "trn_preload";
    static constexpr std::string_view getTestDeviceIdentifiers = "trn_getTestDeviceIdentifiers";
    // Easily confused with Consent::SetTestDevices, which sends "trn_setTestDevices" to this same
    // module. With the module equal, the method text is all that separates them.
    static constexpr std::string_view setTestDeviceIdentifiers = "trn_setTestDeviceIdentifiers";
    // A bare "trn_show", which many texts in other tables begin with, such as "trn_showFAQ". Here
    // too, showAdInspector starts with it.
    static constexpr std::string_view show = "trn_show";
    static constexpr std::string_view registerUserDidEarnReward = "trn_registerUserDidEarnReward";
    static constexpr std::string_view registerDidPresent = "trn_registerDidPresent";
    // The small d in did is in the constant and in the text; registerDidPresent and
    // registerDidDismiss beside it have a capital D.
    static constexpr std::string_view registerdidFailToPresent = "trn_registerdidFailToPresent";
    static constexpr std::string_view registerDidDismiss = "trn_registerDidDismiss";
    static constexpr std::string_view startPreload = "trn_startPreload";
    static constexpr std::string_view setApplicationMuted = "trn_setApplicationMuted";
    // The text leaves out set: "trn_applicationVolume", while setApplicationMuted keeps it in
    // "trn_setApplicationMuted". Seen in a log, the text looks like a query, so go by the
    // constant's name.
    static constexpr std::string_view setApplicationVolume = "trn_applicationVolume";
    static constexpr std::string_view hasLoadedAd = "trn_hasLoadedAd";
    static constexpr std::string_view showAdInspector = "trn_showAdInspector";

    // Lists the 14 ad methods and not those of Consent, which have their own kAll and their own
    // row in kTables. Code that reads Ad::kAll alone misses 12 methods that go to the same module.
    static constexpr std::array kAll{SDK_CORE_METHOD_(initialize),
                                     SDK_CORE_METHOD_(preload),
                                     SDK_CORE_METHOD_(getTestDeviceIdentifiers),
                                     SDK_CORE_METHOD_(setTestDeviceIdentifiers),
                                     SDK_CORE_METHOD_(show),
                                     SDK_CORE_METHOD_(registerUserDidEarnReward),
                                     SDK_CORE_METHOD_(registerDidPresent),
                                     SDK_CORE_METHOD_(registerdidFailToPresent),
                                     SDK_CORE_METHOD_(registerDidDismiss),
                                     SDK_CORE_METHOD_(startPreload),
                                     SDK_CORE_METHOD_(setApplicationMuted),
                                     SDK_CORE_METHOD_(setApplicationVolume),
                                     SDK_CORE_METHOD_(hasLoadedAd),
                                     SDK_CORE_METHOD_(showAdInspector)};

    // Ad consent, sent under the ad module like the ad methods.
    struct Consent {
      Consent() = delete;
      // Equal to Ad::kModule but declared again on purpose of use: Ad::Consent::kModule, written
      // from outside, would not find the enclosing struct's member. The macro below also reads
      // this one first.
      static constexpr std::string_view kModule = Module::VelmoAd;

      // The constants of this table start with a capital letter and their texts have a small one
      // after "trn_": SetTestDevices sends "trn_setTestDevices". Prefixing the constant's name
      // would give the wrong case for all 12 methods.
      static constexpr std::string_view SetTagForUnderAgeOfConsent =
          "trn_setTagForUnderAgeOfConsent";
      static constexpr std::string_view SetTestDevices = "trn_setTestDevices";
      static constexpr std::string_view SetDebugGeography = "trn_setDebugGeography";
      static constexpr std::string_view IsPrivacyOptionsRequired = "trn_isPrivacyOptionsRequired";
      static constexpr std::string_view CanRequestAds = "trn_canRequestAds";
      static constexpr std::string_view GatherConsentInfo = "trn_gatherConsentInfo";
      static constexpr std::string_view PresentPrivacyOptions = "trn_presentPrivacyOptions";
      static constexpr std::string_view RequestConsentInfo = "trn_requestConsentInfo";
      static constexpr std::string_view LoadAndPresentIfRequired = "trn_loadAndPresentIfRequired";
      static constexpr std::string_view ConsentStatus = "trn_consentStatus";
      // Nothing in "trn_reset" mentions consent, and the module text says "VelmoAd". In a log, the
      // table name "Ad.Consent" from FindMethod makes clear what is meant.
      static constexpr std::string_view Reset = "trn_reset";
      // NetDiagnose::start has the same text. The pair "VelmoAd" and "trn_start" is this method,
      // "VelmoNetDiagnose" and "trn_start" is the other; the constants themselves differ in the
      // case of the first letter.
      static constexpr std::string_view Start = "trn_start";

      static constexpr std::array kAll{SDK_CORE_METHOD_(SetTagForUnderAgeOfConsent),
                                       SDK_CORE_METHOD_(SetTestDevices),
                                       SDK_CORE_METHOD_(SetDebugGeography),
                                       SDK_CORE_METHOD_(IsPrivacyOptionsRequired),
                                       SDK_CORE_METHOD_(CanRequestAds),
                                       SDK_CORE_METHOD_(GatherConsentInfo),
                                       SDK_CORE_METHOD_(PresentPrivacyOptions),
                                       SDK_CORE_METHOD_(RequestConsentInfo),
                                       SDK_CORE_METHOD_(LoadAndPresentIfRequired),
                                       SDK_CORE_METHOD_(ConsentStatus),
                                       SDK_CORE_METHOD_(Reset),
                                       SDK_CORE_METHOD_(Start)};
    };
  };

  // Picture capture and pick.
  struct Media {
    Media() = delete;
    // Three spellings meet here: the struct is Media, the constant is VelmoMedia and the text is
    // "VelmoMediaKit". The entries carry the text, so a lookup has to pass "VelmoMediaKit";
    // "VelmoMedia" matches none of them.
    static constexpr std::string_view kModule = Module::VelmoMedia;

    static constexpr std::string_view setCropSize = "trn_setCropSize";
    // NativeCBKey::Media has a success and an error key for capture (1700, 1701) and for pick
    // (1702, 1703), and none named after setCropSize.
    static constexpr std::string_view capturePicShow = "trn_capturePicShow";
    static constexpr std::string_view pickPicShow = "trn_pickPicShow";

    static constexpr std::array kAll{SDK_CORE_METHOD_(setCropSize),
                                     SDK_CORE_METHOD_(capturePicShow),
                                     SDK_CORE_METHOD_(pickPicShow)};
  };

  // Network diagnosis.
  struct NetDiagnose {
    NetDiagnose() = delete;
    static constexpr std::string_view kModule = Module::VelmoNetDiagnose;

    // Shares its text with Ad::Consent::Start, so this constant must travel with
    // NetDiagnose::kModule.
    static constexpr std::string_view start = "trn_start";
    static constexpr std::string_view stop = "trn_stop";
    static constexpr std::string_view getTracerouteInfos = "trn_getTracerouteInfos";
    // NativeCBKey::NetDiagnose has onDownloadFinished (2003) beside onFinished (2002), so the end
    // of a download has a key of its own.
    static constexpr std::string_view download = "trn_download";

    static constexpr std::array kAll{SDK_CORE_METHOD_(start), SDK_CORE_METHOD_(stop),
                                     SDK_CORE_METHOD_(getTracerouteInfos),
                                     SDK_CORE_METHOD_(download)};
  };

  // Consent-layer pages.
  struct CMP {
    CMP() = delete;
    // Consent is spread over two modules: these pages go to "VelmoCMP", while the methods of
    // Ad::Consent go to "VelmoAd".
    static constexpr std::string_view kModule = Module::VelmoCMP;

    // Capitalised like the constants of Ad::Consent, with a small letter in the text:
    // "trn_showFirstLayer".
    static constexpr std::string_view ShowFirstLayer = "trn_showFirstLayer";
    static constexpr std::string_view ShowSecondLayer = "trn_showSecondLayer";
    // The constant says Europe and the text says EU. Changing the first letter's case is not
    // enough here: that would give "trn_isInEurope", which is in no table.
    static constexpr std::string_view IsInEurope = "trn_isInEU";

    static constexpr std::array kAll{SDK_CORE_METHOD_(ShowFirstLayer),
                                     SDK_CORE_METHOD_(ShowSecondLayer),
                                     SDK_CORE_METHOD_(IsInEurope)};
  };

  // Every table in declared order; Ad.Consent follows Ad.
  static constexpr auto kTables = std::to_array<MethodTable>({
      {"VELMOSDK", VELMOSDK::kModule, VELMOSDK::kAll},
      {"Account", Account::kModule, Account::kAll},
      {"Community", Community::kModule, Community::kAll},
      {"FAQ", FAQ::kModule, FAQ::kAll},
      {"Permission", Permission::kModule, Permission::kAll},
      {"Share", Share::kModule, Share::kAll},
      {"Support", Support::kModule, Support::kAll},
      {"Terms", Terms::kModule, Terms::kAll},
      {"MsgVoice", MsgVoice::kModule, MsgVoice::kAll},
      {"RTVoice", RTVoice::kModule, RTVoice::kAll},
      {"Push", Push::kModule, Push::kAll},
      {"EventReport", EventReport::kModule, EventReport::kAll},
      {"Avatar", Avatar::kModule, Avatar::kAll},
      {"Tool", Tool::kModule, Tool::kAll},
      {"FirebaseCrash", FirebaseCrash::kModule, FirebaseCrash::kAll},
      {"Ad", Ad::kModule, Ad::kAll},
      {"Ad.Consent", Ad::Consent::kModule, Ad::Consent::kAll},
      {"Media", Media::kModule, Media::kAll},
      {"NetDiagnose", NetDiagnose::kModule, NetDiagnose::kAll},
      {"CMP", CMP::kModule, CMP::kAll},
  });
};

#undef SDK_CORE_METHOD_IN_
#undef SDK_CORE_METHOD_

// Where a (module text, method text) pair comes from: the table and its entry.
struct MethodRef {
  // Comes from the hand-written names in kTables, so it separates "Ad" from "Ad.Consent" where the
  // module text is the same for both.
  std::string_view table;
  // A copy whose views refer to static texts, so it can be kept after the lookup. Use entry.module
  // for the module: for removeLocalPush the table is "Push" but entry.module is "VelmoLoalPush".
  MethodEntry entry;
};

// The method constant the host would dispatch a request to, for logs and tools; none when no
// table has that method under that module.
std::optional<MethodRef> FindMethod(std::string_view module_text, std::string_view method_text);

}  // namespace sdk::core
