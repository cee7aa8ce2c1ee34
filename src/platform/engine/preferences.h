#pragma once
// Preferences: the player's key-value store of small settings that outlive a launch.
//
// A key holds one integer, float or text; setting another kind under the key replaces it, and a
// getter of the wrong kind returns its default. Changes stay in memory until Save, which writes
// the whole store atomically (temporary file, then rename) to the file it was opened from.
//
//   auto& prefs = player.Prefs();
//   prefs.Open(platform::io::Device::Current().PreferencesFile());
//   if (prefs.GetInt("FirstInstall", 0) == 0) prefs.SetInt("FirstInstall", 1);
//   prefs.SetString("country", "FR");
//   prefs.Save();
//
// A store never opened lives in memory only (Save keeps it there and succeeds). Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform::engine {

class LogHub;

class Preferences {
 public:
  explicit Preferences(LogHub& log) : log_(log) {}

  // Binds the store to file and loads it, replacing what is in memory. A missing file is an
  // empty store. An unreadable or malformed one is an empty store too, with an error line and a
  // false return; the file is left alone until the next Save.
  bool Open(std::filesystem::path file);
  const std::optional<std::filesystem::path>& File() const { return file_; }

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetInt(std::string key, std::int32_t value);
  void SetFloat(std::string key, float value);
  void SetString(std::string key, std::string value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the store; false (with an error line, the memory kept) when the write fails.
  bool Save();

 private:
  using Entry = std::variant<std::int32_t, float, std::string>;

  LogHub& log_;
  std::optional<std::filesystem::path> file_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace platform::engine
