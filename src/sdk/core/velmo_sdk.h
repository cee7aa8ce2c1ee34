#pragma once
// VelmoSDK: the game's entry to the native SDK's core module.
//
// Starts the native SDK (and tells it the graphics device), configures it, reports the
// player's online, relogin, offline and profile changes, reads the application information
// and the SDK status, uploads and writes the native log, and switches or clears the bridge's
// own state. The facade keeps no state: the log switch is SDKLog's, the callback records
// belong to NativeAgentManager and TarnAgent.
//
//   VelmoSDK::Init([] { /* the native SDK is ready */ });
//   VelmoSDK::InitThirdPartySDKs(Map{{"cmp", true}}, [] { ... });
//   VelmoSDK::setAppLanguage(VelmoAppLanguage::TraditionalCH);      // sends 20
//   VelmoSDK::getAppLanguageCodeString(VelmoAppLanguage::TraditionalCH);  // "zh-TW"
//   VelmoSDK::LogInfo("entered scene", "launcher");
//
// Every call registers its callback record before it calls the native side, so an answer the
// native side delivers inside the call already finds its record.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/json/enum_members.h"
#include "sdk/core/facade_types.h"
#include "sdk/core/velmo_player_info.h"

namespace sdk::core {

// The app's display language; the native SDK takes the integer, the code is for the game.
enum class VelmoAppLanguage : std::int32_t {
  Arabic = 0,
  English = 1,
  Deutsch = 2,
  Spanish = 3,
  French = 4,
  Russian = 5,
  Italian = 6,
  Portugal = 7,
  Farsi = 8,
  Turkey = 9,
  Korea = 10,
  Japanese = 11,
  Thailand = 12,
  Indonesia = 13,
  Polski = 14,
  Romanian = 15,
  Dutch = 16,
  Vietnamese = 17,
  Sweden = 18,
  SimplifiedCH = 19,
  TraditionalCH = 20,
  Malay = 21,
};

// The name "Unknow" is what the native SDK's headers call it.
enum class VelmoAppEnvironment : std::int32_t {
  Unknow = 0,
  Debug = 10,
  Beta = 20,
  Release = 30,
};

// Cumulative: each level includes the flags of the levels below it.
enum class VelmoLogLevel : std::int32_t {
  Off = 0,
  Error = 1,
  Warning = 3,
  Info = 7,
  Debug = 15,
  Verbose = 31,
};

// One bit per level: what a single log line is tagged with.
enum class VelmoLogFlag : std::int32_t {
  Error = 1,
  Warning = 2,
  Info = 4,
  Debug = 8,
  Verbose = 16,
};

class VelmoSDK {
 public:
  VelmoSDK() = delete;

  // The result of UploadLog: (true, url, none) or (false, none, errorMsg).
  using UploadLogAction = std::function<void(bool isSuccess, Text url, Text errorMsg)>;

  // Asks the native SDK to call back once it is initialised (key 101), then sends the
  // graphics device facts. Each call with a callback adds one more one-shot record.
  static void Init(std::function<void()> callback = {});
  static void SetGpuInfo();
  // Starts the further SDKs with options (null when missing); the callback runs on key 102.
  static void InitThirdPartySDKs(const OptMap& options, std::function<void()> callback = {});
  // The native SDK's status integer (its meaning is the native SDK's).
  static std::int32_t GetSDKStatus();

  static void setAppChannel(const Text& channel);
  static void setAppEnvironment(VelmoAppEnvironment env);
  static void setAppVersion(const Text& version);
  static void setAppLanguage(VelmoAppLanguage language);
  // The language's code ("zh-TW"); the decimal text of a value outside the table.
  static std::string getAppLanguageCodeString(VelmoAppLanguage language);
  static void setGameReviewing(bool reviewing);
  static void SetChinaVersion(bool isChinaVersion);
  static void setLogLevel(VelmoLogLevel level);

  // Sends nothing unless playerId, serverId and appVersion are all present and non-empty.
  static void online(const Text& playerId, const Text& playerName, const Text& serverId,
                     const Text& appVersion, const Text& vipLevel);
  // Sends nothing unless the record is valid and gameVersion is present and non-empty.
  static void Online(const VelmoPlayerInfo& playerInfo, const Text& gameVersion);
  static void reline();
  static void offline();
  // The callback (key 100) gets whether the native side took the update.
  static void updateGamePlayer(const Text& playerName, const Text& playerId, const Text& serverId,
                               const Text& sysPhoto, const Text& extension,
                               std::function<void(bool)> callback = {});
  // The application information, when the native side answers with code 1.
  static OptMap getAppInfo();

  // Uploads the native log over the session path; the action runs at most once.
  static void UploadLog(UploadLogAction action);

  // The SDK log switch of the bridge (every facade's SDK-log lines obey it).
  static void SetLogEnabled(bool enabled);
  // Forgets every keyed callback record and every pending session action, of every facade.
  static void UnregisterAllCallbacks();

  // One line into the native log; subTag is sent only when present and non-empty.
  static void Log(VelmoLogFlag flag, const Text& msg, const Text& subTag = std::nullopt);
  static void LogError(const Text& msg, const Text& subTag = std::nullopt);
  static void LogWarning(const Text& msg, const Text& subTag = std::nullopt);
  static void LogInfo(const Text& msg, const Text& subTag = std::nullopt);
  static void LogDebug(const Text& msg, const Text& subTag = std::nullopt);
  static void LogVerbose(const Text& msg, const Text& subTag = std::nullopt);
};

}  // namespace sdk::core

// The language codes, read through EnumDescriptionHelper<VelmoAppLanguage>.
template <>
struct platform::json::EnumMembers<sdk::core::VelmoAppLanguage> {
  using L = sdk::core::VelmoAppLanguage;
  static constexpr std::array<EnumMember<L>, 22> kMembers{{
      {L::Arabic, "Arabic", "ar"},
      {L::English, "English", "en"},
      {L::Deutsch, "Deutsch", "de"},
      {L::Spanish, "Spanish", "es"},
      {L::French, "French", "fr"},
      {L::Russian, "Russian", "ru"},
      {L::Italian, "Italian", "it"},
      {L::Portugal, "Portugal", "pt"},
      {L::Farsi, "Farsi", "fa"},
      {L::Turkey, "Turkey", "tr"},
      {L::Korea, "Korea", "ko"},
      {L::Japanese, "Japanese", "ja"},
      {L::Thailand, "Thailand", "th"},
      {L::Indonesia, "Indonesia", "id"},
      {L::Polski, "Polski", "pl"},
      {L::Romanian, "Romanian", "ro"},
      {L::Dutch, "Dutch", "nl"},
      {L::Vietnamese, "Vietnamese", "vi"},
      {L::Sweden, "Sweden", "sv"},
      {L::SimplifiedCH, "SimplifiedCH", "zh-CN"},
      {L::TraditionalCH, "TraditionalCH", "zh-TW"},
      {L::Malay, "Malay", "ms"},
  }};
};
