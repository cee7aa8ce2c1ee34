/*
 * Keeps the integer keys of native callbacks as compile-time tables, so that code can write a key
 * by name and a log can turn it back into one. SDK_CORE_KEY_ copies the constants of a table into
 * its kAll, kTables gathers those arrays as spans, and FindCallbackKey leads from a bare integer
 * to the table and entry it came from. The data are constants with static storage, so views and
 * spans into them stay valid for the whole program. A new key needs two edits, the constant and
 * its line in kAll; a new table also needs a row in kTables.
 */
#pragma once
// NativeCBKey: the callback keys under which the native SDK host answers keyed requests.
//
// A keyed callback message names its receiver by one of these integers; facades register
// their callback records under them, and some requests send the key as a parameter. Every
// module owns one block of 100 keys starting at its table's kBase. The names and numbers
// are the host's: keep the odd spellings (uploadingCallabck, DidSetPushSwitchCalback,
// onPermissonGranted, client_vistorRegister, ...) and the odd numbers (the avatar upload
// progress key is 1420, the SDK table declares 101 and 102 before 100).
//
// Each table has kBase and kAll, every (name, key) entry in declared order.
//
//   registry.Register(NativeCBKey::Tool::onNotchCompletedCallback, record);

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sdk::core {

// One callback-key constant: its name in code and its key.
struct KeyEntry {
  // Made by SDK_CORE_KEY_ from the constant's own token, so it follows a rename by itself. It
  // views a string literal, so a copied entry keeps a valid name.
  std::string_view name;
  std::int32_t key;

  // Compares the characters of the name, not the pointers, and then the key. The key matters:
  // RegisterUnreadMessageCallback is 300 in Community and 400 in FAQ, and those two entries must
  // not be equal.
  bool operator==(const KeyEntry&) const = default;
};

// A whole key table, for tools and checks that walk every table.
struct KeyTable {
  // Typed by hand in kTables, unlike the entry names, so renaming a table's struct does not change
  // it.
  std::string_view name;  // "Avatar", ...
  // The start of the block, which need not be a key in use: Avatar has base 1400 but its lowest
  // key is 1401.
  std::int32_t base;      // first key of the module's block
  // Views the table's kAll without owning it. The span leaves the length out of the type, so
  // tables of different sizes, such as Share with 1 entry and Avatar with 13, fit in one array.
  std::span<const KeyEntry> entries;
};

// Uses its argument twice: #constant turns the token into text and the plain use reads the value,
// so SDK_CORE_KEY_(InitCallback) becomes { "InitCallback", 101 }. The constant is looked up where
// the macro is written, so the macro belongs inside the struct that declares it. It is undefined
// after the tables and does not reach files that include this header.
#define SDK_CORE_KEY_(constant) \
  ::sdk::core::KeyEntry { #constant, constant }

// A scope with one nested struct per module. Tables may reuse a constant's name, so the table is
// part of the meaning: Avatar::onPickErrorCallback is 1410 and Media::onPickErrorCallback is 1703.
struct NativeCBKey {
  // A deleted constructor still counts as declared, so in C++20 the struct is no aggregate and
  // NativeCBKey{} is rejected too.
  NativeCBKey() = delete;

  // Keys a module may use: [kBase, kBase + kBlockSize).
  static constexpr std::int32_t kBlockSize = 100;

  // SDK start-up and player updates. The initialisation keys are also sent to the host as the
  // request's "callback" parameter. Declared 101, 102, 100 on purpose: kAll keeps that order.
  struct VELMOSDK {
    VELMOSDK() = delete;
    // With kBlockSize 100 this gives the range [100, 200). Keys 100 to 102 are taken, so the next
    // free one is 103.
    static constexpr std::int32_t kBase = 100;

    static constexpr std::int32_t InitCallback = 101;
    static constexpr std::int32_t InitThirdSDKCallback = 102;
    static constexpr std::int32_t UpdateRoleCallback = 100;

    // std::array deduces element type and count from the list, here KeyEntry and 3, so a new line
    // needs no size change. The array must stay below the constants, because a static member's
    // initializer sees only names declared before it. The keys are not ascending, so search the
    // list linearly.
    static constexpr std::array kAll{SDK_CORE_KEY_(InitCallback),
                                     SDK_CORE_KEY_(InitThirdSDKCallback),
                                     SDK_CORE_KEY_(UpdateRoleCallback)};
  };

  // The account facade registers its Google log-in listener under GoogleBindCallback and its
  // bind listener under GoogleLoginCallback; the host answers that way round.
  struct Account {
    Account() = delete;
    static constexpr std::int32_t kBase = 200;

    static constexpr std::int32_t setAccountCallback = 200;
    static constexpr std::int32_t isLoginGameCenterCallback = 201;
    static constexpr std::int32_t unlockGameCenterAchievementCallback = 202;
    // By the note above, 203 carries the answer for the bind listener and 204 the one for the
    // log-in listener. Swapping the numbers or the registrations to suit the names would hand
    // answers to the wrong listener.
    static constexpr std::int32_t GoogleLoginCallback = 203;
    static constexpr std::int32_t GoogleBindCallback = 204;
    static constexpr std::int32_t client_loginWithPlatform = 205;
    static constexpr std::int32_t client_bindWithPlatform = 206;
    static constexpr std::int32_t client_vistorRegister = 207;
    static constexpr std::int32_t client_vistorLogin = 208;
    static constexpr std::int32_t getSafePasswordStatusCallback = 209;
    static constexpr std::int32_t checkSafePasswordCallback = 210;

    static constexpr std::array kAll{SDK_CORE_KEY_(setAccountCallback),
                                     SDK_CORE_KEY_(isLoginGameCenterCallback),
                                     SDK_CORE_KEY_(unlockGameCenterAchievementCallback),
                                     SDK_CORE_KEY_(GoogleLoginCallback),
                                     SDK_CORE_KEY_(GoogleBindCallback),
                                     SDK_CORE_KEY_(client_loginWithPlatform),
                                     SDK_CORE_KEY_(client_bindWithPlatform),
                                     SDK_CORE_KEY_(client_vistorRegister),
                                     SDK_CORE_KEY_(client_vistorLogin),
                                     SDK_CORE_KEY_(getSafePasswordStatusCallback),
                                     SDK_CORE_KEY_(checkSafePasswordCallback)};
  };

  // Has the same two constant names as FAQ, with 300 and 301 here and 400 and 401 there. A log
  // that prints the entry name alone cannot tell them apart, which is why KeyRef also holds the
  // table.
  struct Community {
    Community() = delete;
    static constexpr std::int32_t kBase = 300;

    static constexpr std::int32_t RegisterUnreadMessageCallback = 300;
    static constexpr std::int32_t GetUnreadMessageCallback = 301;

    static constexpr std::array kAll{SDK_CORE_KEY_(RegisterUnreadMessageCallback),
                                     SDK_CORE_KEY_(GetUnreadMessageCallback)};
  };

  // Take FAQ keys from this table by its full name. Community's constants of the same names would
  // compile just as well, since both are plain integers, but they are other keys.
  struct FAQ {
    FAQ() = delete;
    static constexpr std::int32_t kBase = 400;

    static constexpr std::int32_t RegisterUnreadMessageCallback = 400;
    static constexpr std::int32_t GetUnreadMessageCallback = 401;

    static constexpr std::array kAll{SDK_CORE_KEY_(RegisterUnreadMessageCallback),
                                     SDK_CORE_KEY_(GetUnreadMessageCallback)};
  };

  // AccessForNotificationCallback is the push facade's permission key.
  struct Permission {
    Permission() = delete;
    static constexpr std::int32_t kBase = 500;

    static constexpr std::int32_t PermissionCallback = 500;
    // The order here is audio, album, video, while NativeMethod::Permission lists audio, video,
    // album. Match the two by name, not by position.
    static constexpr std::int32_t AccessForAudioCallback = 501;
    static constexpr std::int32_t AccessForAlbumCallback = 502;
    static constexpr std::int32_t AccessForVideoCallback = 503;
    static constexpr std::int32_t AccessForNotificationCallback = 504;
    static constexpr std::int32_t OpenSystemSettingCallback = 505;

    static constexpr std::array kAll{SDK_CORE_KEY_(PermissionCallback),
                                     SDK_CORE_KEY_(AccessForAudioCallback),
                                     SDK_CORE_KEY_(AccessForAlbumCallback),
                                     SDK_CORE_KEY_(AccessForVideoCallback),
                                     SDK_CORE_KEY_(AccessForNotificationCallback),
                                     SDK_CORE_KEY_(OpenSystemSettingCallback)};
  };

  struct Share {
    Share() = delete;
    static constexpr std::int32_t kBase = 600;

    static constexpr std::int32_t ResultCallback = 600;

    // A single element still deduces an array, of one KeyEntry, so code that walks the tables
    // needs no special case.
    static constexpr std::array kAll{SDK_CORE_KEY_(ResultCallback)};
  };

  struct Support {
    Support() = delete;
    static constexpr std::int32_t kBase = 700;

    static constexpr std::int32_t setEventNoticeUnreadMessageCallback = 700;
    static constexpr std::int32_t setGameSupportCallback = 701;
    // The same name exists in NativeMethod::Support as a method text. There it says what to call,
    // here it is the number 702; the types differ, so one cannot be passed where the other is
    // wanted.
    static constexpr std::int32_t registerReachabilityStatusChangeListener = 702;
    static constexpr std::int32_t registerQuestionnaireDataUpdateListener = 703;
    static constexpr std::int32_t getQuestionnaireDataCallback = 704;
    static constexpr std::int32_t getEventNoticeUnreadMessageCallback = 705;
    static constexpr std::int32_t showQuestionNaireAndClosedCallback = 706;
    static constexpr std::int32_t commonRequestCallback = 707;
    static constexpr std::int32_t commonUploadCallback = 708;

    static constexpr std::array kAll{SDK_CORE_KEY_(setEventNoticeUnreadMessageCallback),
                                     SDK_CORE_KEY_(setGameSupportCallback),
                                     SDK_CORE_KEY_(registerReachabilityStatusChangeListener),
                                     SDK_CORE_KEY_(registerQuestionnaireDataUpdateListener),
                                     SDK_CORE_KEY_(getQuestionnaireDataCallback),
                                     SDK_CORE_KEY_(getEventNoticeUnreadMessageCallback),
                                     SDK_CORE_KEY_(showQuestionNaireAndClosedCallback),
                                     SDK_CORE_KEY_(commonRequestCallback),
                                     SDK_CORE_KEY_(commonUploadCallback)};
  };

  struct Terms {
    Terms() = delete;
    static constexpr std::int32_t kBase = 800;

    static constexpr std::int32_t actionCallback = 800;
    static constexpr std::int32_t showTermsPrivacyAgreementPageCallback = 801;

    static constexpr std::array kAll{SDK_CORE_KEY_(actionCallback),
                                     SDK_CORE_KEY_(showTermsPrivacyAgreementPageCallback)};
  };

  struct MsgVoice {
    MsgVoice() = delete;
    static constexpr std::int32_t kBase = 900;

    static constexpr std::int32_t MSGVoiceCallback = 900;
    static constexpr std::int32_t onPermissonGranted = 901;
    static constexpr std::int32_t onPermissonDenied = 902;

    static constexpr std::array kAll{SDK_CORE_KEY_(MSGVoiceCallback),
                                     SDK_CORE_KEY_(onPermissonGranted),
                                     SDK_CORE_KEY_(onPermissonDenied)};
  };

  // Runs parallel to MsgVoice: 1000, 1001 and 1002 here against 900, 901 and 902 there, with the
  // same two permission names. The table name has to be written out to get the right pair.
  struct RTVoice {
    RTVoice() = delete;
    static constexpr std::int32_t kBase = 1000;

    static constexpr std::int32_t RTVoiceCallback = 1000;
    static constexpr std::int32_t onPermissonGranted = 1001;
    static constexpr std::int32_t onPermissonDenied = 1002;

    static constexpr std::array kAll{SDK_CORE_KEY_(RTVoiceCallback),
                                     SDK_CORE_KEY_(onPermissonGranted),
                                     SDK_CORE_KEY_(onPermissonDenied)};
  };

  struct Push {
    Push() = delete;
    static constexpr std::int32_t kBase = 1100;

    static constexpr std::int32_t DidReceiveMessageCallback = 1100;
    static constexpr std::int32_t DidGetPushSwitchCallback = 1101;
    static constexpr std::int32_t DidSetPushSwitchCalback = 1102;
    static constexpr std::int32_t DidPushSwitchFailureCallback = 1103;

    static constexpr std::array kAll{
        SDK_CORE_KEY_(DidReceiveMessageCallback), SDK_CORE_KEY_(DidGetPushSwitchCallback),
        SDK_CORE_KEY_(DidSetPushSwitchCalback), SDK_CORE_KEY_(DidPushSwitchFailureCallback)};
  };

  struct Avatar {
    Avatar() = delete;
    // Blocks run without a gap from 100 to 1100, then jump to 1400 and 1600. A table's index in
    // kTables can therefore not be computed from a key: 1401 / 100 - 1 gives 13, which is Media,
    // while Avatar sits at index 11.
    static constexpr std::int32_t kBase = 1400;

    static constexpr std::int32_t reportAvatarCompletedCallback = 1401;
    static constexpr std::int32_t getLatestAvatarInfoCallback = 1402;
    static constexpr std::int32_t uploadSuccessCallback = 1403;
    static constexpr std::int32_t uploadErrorCallback = 1404;
    // Upload progress sits apart at 1420; the keys after it go on from 1405.
    static constexpr std::int32_t uploadingCallabck = 1420;
    static constexpr std::int32_t onSubmitSuccessCallback = 1405;
    static constexpr std::int32_t onSubmitErrorCallback = 1406;
    static constexpr std::int32_t onCaptureSuccessCallback = 1407;
    static constexpr std::int32_t onCaptureErrorCallback = 1408;
    static constexpr std::int32_t onPickSuccessCallback = 1409;
    static constexpr std::int32_t onPickErrorCallback = 1410;
    static constexpr std::int32_t onGetLastInfoSuccessCallback = 1411;
    static constexpr std::int32_t onGetLastInfoErrorCallback = 1412;

    // Follows the declarations, so the fifth entry is 1420 and the sixth 1405. The 13 entries span
    // 1401 to 1420 with 1413 to 1419 unused, so an entry's index cannot be worked out from its
    // key.
    static constexpr std::array kAll{SDK_CORE_KEY_(reportAvatarCompletedCallback),
                                     SDK_CORE_KEY_(getLatestAvatarInfoCallback),
                                     SDK_CORE_KEY_(uploadSuccessCallback),
                                     SDK_CORE_KEY_(uploadErrorCallback),
                                     SDK_CORE_KEY_(uploadingCallabck),
                                     SDK_CORE_KEY_(onSubmitSuccessCallback),
                                     SDK_CORE_KEY_(onSubmitErrorCallback),
                                     SDK_CORE_KEY_(onCaptureSuccessCallback),
                                     SDK_CORE_KEY_(onCaptureErrorCallback),
                                     SDK_CORE_KEY_(onPickSuccessCallback),
                                     SDK_CORE_KEY_(onPickErrorCallback),
                                     SDK_CORE_KEY_(onGetLastInfoSuccessCallback),
                                     SDK_CORE_KEY_(onGetLastInfoErrorCallback)};
  };

  // Nothing registers here: ads answer over the session path.
  struct Ad {
    Ad() = delete;
    // The entries still serve lookups by number: a stray 1604 can be reported as OnAdFailToShow.
    static constexpr std::int32_t kBase = 1600;

    static constexpr std::int32_t OnAdClosed = 1600;
    static constexpr std::int32_t OnUserEarnedReward = 1601;
    static constexpr std::int32_t Initialize = 1602;
    static constexpr std::int32_t OnAdShowed = 1603;
    static constexpr std::int32_t OnAdFailToShow = 1604;
    static constexpr std::int32_t OnPreloadCompletionHandler = 1605;

    static constexpr std::array kAll{
        SDK_CORE_KEY_(OnAdClosed),     SDK_CORE_KEY_(OnUserEarnedReward),
        SDK_CORE_KEY_(Initialize),     SDK_CORE_KEY_(OnAdShowed),
        SDK_CORE_KEY_(OnAdFailToShow), SDK_CORE_KEY_(OnPreloadCompletionHandler)};
  };

  // Media, EventReport, Tool and NetDiagnose can be instantiated (empty objects); the other
  // tables cannot.
  struct Media {
    Media() = default;
    static constexpr std::int32_t kBase = 1700;

    // All four names in this table also exist in Avatar, in the same order, as 1407 to 1410.
    static constexpr std::int32_t onCaptureSuccessCallback = 1700;
    static constexpr std::int32_t onCaptureErrorCallback = 1701;
    static constexpr std::int32_t onPickSuccessCallback = 1702;
    static constexpr std::int32_t onPickErrorCallback = 1703;

    static constexpr std::array kAll{
        SDK_CORE_KEY_(onCaptureSuccessCallback), SDK_CORE_KEY_(onCaptureErrorCallback),
        SDK_CORE_KEY_(onPickSuccessCallback), SDK_CORE_KEY_(onPickErrorCallback)};
  };

  struct EventReport {
    EventReport() = default;
    static constexpr std::int32_t kBase = 1800;

    // Ends in Callabck, like uploadingCallabck in Avatar, while DidSetPushSwitchCalback is spelt
    // in a third way. A text search for one ending misses the others.
    static constexpr std::int32_t getAdvertisingStrategyCallabck = 1800;

    static constexpr std::array kAll{SDK_CORE_KEY_(getAdvertisingStrategyCallabck)};
  };

  struct Tool {
    Tool() = default;
    static constexpr std::int32_t kBase = 1900;

    // Success and failure have separate keys for the notch query (1900, 1901) and for the app
    // review (1903, 1904). Code that cares about both outcomes needs a record under both keys.
    static constexpr std::int32_t onNotchCompletedCallback = 1900;
    static constexpr std::int32_t onNotchErrorCallback = 1901;
    static constexpr std::int32_t onScreenShotedCallback = 1902;
    static constexpr std::int32_t onAppReviewCompletedSuccess = 1903;
    static constexpr std::int32_t onAppReviewCompletedFailure = 1904;
    static constexpr std::int32_t onOpenExternalAppCallback = 1905;
    static constexpr std::int32_t onGetUsedMemoryForAppCallback = 1906;

    static constexpr std::array kAll{
        SDK_CORE_KEY_(onNotchCompletedCallback),     SDK_CORE_KEY_(onNotchErrorCallback),
        SDK_CORE_KEY_(onScreenShotedCallback),       SDK_CORE_KEY_(onAppReviewCompletedSuccess),
        SDK_CORE_KEY_(onAppReviewCompletedFailure),  SDK_CORE_KEY_(onOpenExternalAppCallback),
        SDK_CORE_KEY_(onGetUsedMemoryForAppCallback)};
  };

  struct NetDiagnose {
    NetDiagnose() = default;
    // The highest block here, [2000, 2100). Keys outside these tables exist as well, as the
    // comment on FindCallbackKey says, so check those before giving a new module a block above
    // this one.
    static constexpr std::int32_t kBase = 2000;

    static constexpr std::int32_t onStarted = 2000;
    static constexpr std::int32_t onUpdated = 2001;
    static constexpr std::int32_t onFinished = 2002;
    static constexpr std::int32_t onDownloadFinished = 2003;

    static constexpr std::array kAll{SDK_CORE_KEY_(onStarted), SDK_CORE_KEY_(onUpdated),
                                     SDK_CORE_KEY_(onFinished), SDK_CORE_KEY_(onDownloadFinished)};
  };

  // Every table in declared order.
  static constexpr auto kTables = std::to_array<KeyTable>({
      {"VELMOSDK", VELMOSDK::kBase, VELMOSDK::kAll},
      {"Account", Account::kBase, Account::kAll},
      {"Community", Community::kBase, Community::kAll},
      {"FAQ", FAQ::kBase, FAQ::kAll},
      {"Permission", Permission::kBase, Permission::kAll},
      {"Share", Share::kBase, Share::kAll},
      {"Support", Support::kBase, Support::kAll},
      {"Terms", Terms::kBase, Terms::kAll},
      {"MsgVoice", MsgVoice::kBase, MsgVoice::kAll},
      {"RTVoice", RTVoice::kBase, RTVoice::kAll},
      {"Push", Push::kBase, Push::kAll},
      {"Avatar", Avatar::kBase, Avatar::kAll},
      {"Ad", Ad::kBase, Ad::kAll},
      {"Media", Media::kBase, Media::kAll},
      {"EventReport", EventReport::kBase, EventReport::kAll},
      {"Tool", Tool::kBase, Tool::kAll},
      {"NetDiagnose", NetDiagnose::kBase, NetDiagnose::kAll},
  });
};

#undef SDK_CORE_KEY_

// Where a callback key comes from: the table and its entry.
struct KeyRef {
  // The table's name from kTables, such as "Community"; needed because an entry name can occur in
  // two tables.
  std::string_view table;
  // Held by value, so a caller may keep it without a reference into kAll. For key 1420 the pair is
  // "Avatar" and { "uploadingCallabck", 1420 }.
  KeyEntry entry;
};

// The constant a callback key belongs to, so that a dropped or unexpected callback can be
// logged by name; none for a key outside these tables (the operations keys, for one).
std::optional<KeyRef> FindCallbackKey(std::int32_t key);

}  // namespace sdk::core
