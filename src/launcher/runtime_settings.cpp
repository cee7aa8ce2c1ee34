/*
 * Keeps the launcher's settings and works out the player's country and server zone from them.
 * SyncCountry settles the country first and then runs CalcZoneID, which reads it, so that order
 * matters. CalcZoneID tries the zone in memory, the stored zone, the country's row and at last the
 * row with the highest priority, and stores what the table gave. Country and zone are kept in the
 * engine's preferences, while the other values live in values_ until RestoreDefaults replaces
 * them.
 */
#include "launcher/runtime_settings.h"

#include <fmt/core.h>

#include <exception>
#include <optional>

#include "launcher/launcher_log.h"
#include "launcher/text_pieces.h"
#include "platform/engine/player.h"
#include "platform/json/record.h"
#include "platform/json/strict_json.h"
#include "platform/process/process_state.h"
#include "sdk/core/velmo_tool.h"

namespace launcher {

namespace {

// The constant exists for its initializer, which hooks RestoreDefaults to the process reset before
// any launcher call is needed.
[[maybe_unused]] const bool kResetRegistered = [] {
  platform::ProcessState::OnReset([] { RuntimeSettings::RestoreDefaults(); });
  return true;
}();

platform::engine::Preferences& Prefs() { return platform::engine::Player::Current().Prefs(); }

// The device language for the language stage; a failing bridge call must not stop the
// start-up, so it counts as no language.
std::string DeviceLanguage() {
  try {
    return sdk::core::VelmoTool::deviceLanguage();
  } catch (const std::exception& error) {
    LogError("deviceLanguage failed: " + LogPrefix(error.what()));
    return "";
  }
}

}  // namespace

std::string LowerName(RuntimePlatformType platform) {
  switch (platform) {
    case RuntimePlatformType::Current:
      return "current";
    case RuntimePlatformType::Win:
      return "win";
    case RuntimePlatformType::OSX:
      return "osx";
    case RuntimePlatformType::Android:
      return "android";
    case RuntimePlatformType::iOS:
      return "ios";
    case RuntimePlatformType::WP:
      return "wp";
  }
  // Reached only by a number outside the enum, so a cast 9 gives "9".
  return std::to_string(static_cast<std::int32_t>(platform));
}

std::vector<std::string> DefaultVersionUrlList() {
  // https only: the answer chooses where the game code is downloaded from.
  return {"https://version1.vq-shell.example/version.php",
          "https://version2.vq-shell.example/version.php",
          "https://version3.vq-shell.example/version.php"};
}

// Assigns into the same object, so the static references stay bound. The three version records
// become new ones, and a shared_ptr copied earlier still holds the old record.
void RuntimeSettings::RestoreDefaults() { values_ = RuntimeSettingsValues(); }

void RuntimeSettings::SyncCountry(const std::string& remoteCountryCode) {
  const std::string stored = Prefs().GetString(countryKey, "");
  if (stored.empty()) {
    SetCountry(remoteCountryCode);
  } else {
    country = stored;
  }
  CalcZoneID();
}

void RuntimeSettings::SetCountry(const std::string& localCountry) {
  auto& prefs = Prefs();
  prefs.SetString(countryKey, localCountry);
  prefs.Save();
  country = localCountry;
}

bool RuntimeSettings::CNChannel() {
  // The enum needs its launcher:: prefix because the member PackageType hides it inside the class.
  return PackageType == launcher::PackageType::CN || PackageType == launcher::PackageType::CNVX ||
         PackageType == launcher::PackageType::CNDB;
}

std::vector<CountryData> RuntimeSettings::LoadCountryTable() {
  const std::optional<std::string> text =
      platform::engine::Player::Current().Resources().LoadText("Country");
  if (!text) {
    LogError("Country table missing: the built-in text \"Country\" cannot be loaded");
    return {};
  }
  try {
    return platform::json::FromValue<std::vector<CountryData>>(platform::json::ParseStrict(*text));
  } catch (const platform::json::JsonError& error) {
    LogError("Country table unreadable: " + LogPrefix(error.what()));
    return {};
  }
}

void RuntimeSettings::CalcZoneID() {
  LogInfo(fmt::format("1 ServerZoneID{}", ServerZoneID));
  // The default -1 passes on; a zone already above 0 is final for this call.
  if (ServerZoneID > 0) return;

  auto& prefs = Prefs();
  const std::int32_t stored = prefs.GetInt(ZoneKey, 0);
  LogInfo(fmt::format("newZoneID{}", stored));
  // A stored zone wins before the country is looked at, so a later SetCountry alone does not move
  // the player.
  if (stored >= 1) {
    ServerZoneID = stored;
    return;
  }

  const std::vector<CountryData> rows = LoadCountryTable();
  LogInfo("1 country" + LogPrefix(country));

  if (country.empty()) {
    const std::string language = AsciiLower(DeviceLanguage());
    LogInfo("curLanguage" + LogPrefix(language));
    const std::string wanted(Trim(language));
    std::int32_t best = -1;
    for (const CountryData& row : rows) {
      // Skipping equal priorities lets the earlier row win: matching rows with prop 5, 9 and 9
      // leave the country of the second.
      if (row.pack != g || row.prop <= best) continue;
      for (std::string_view piece : Split(row.lang, ',')) {
        if (std::string(Trim(AsciiLower(piece))) == wanted) {
          country = row.country;
          best = row.prop;
        }
      }
    }
  }
  LogInfo("2 country" + LogPrefix(country));

  if (!country.empty()) {
    for (const CountryData& row : rows) {
      // The first matching row in table order wins here; prop plays no part.
      if ((row.country == country || row.country2 == country) && row.pack == g) {
        ServerZoneID = row.zone;
        prefs.SetInt(ZoneKey, ServerZoneID);
        prefs.Save();
        LogInfo(fmt::format("2 ServerZoneID{}", ServerZoneID));
        LogInfo("counntryItem.country" + LogPrefix(row.country));
        LogInfo("counntryItem pac" + LogPrefix(row.pack));
        return;
      }
    }
  }

  // With no row for this pack the zone stays 0 or below and is stored so, which the next call
  // treats as none stored and searches again.
  std::int32_t best = -1;
  for (const CountryData& row : rows) {
    if (row.pack == g && row.prop > best) {
      ServerZoneID = row.zone;
      best = row.prop;
    }
  }
  LogInfo(fmt::format("3 ServerZoneID{}", ServerZoneID));
  prefs.SetInt(ZoneKey, ServerZoneID);
  prefs.Save();
}

void RuntimeSettings::LoadRemoteVersion(const std::string& verData,
                                        const UpdateVer& AppValidVersion) {
  RomateResVersion->LoadRemoteVersion(verData);
  country = RomateResVersion->MainVersionData.country;
  // A match only switches IsAudit on; without one the flag keeps its value.
  if (RomateResVersion->MainVersionData.review.find(AppValidVersion.MainVersionData.v) !=
      std::string::npos) {
    IsAudit = true;
  }
}

}  // namespace launcher
