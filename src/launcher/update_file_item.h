#pragma once
// UpdateFileItem: one entry of a file list (a resource file's relative path, its MD5 text by
// the file check rule, and its size), with the checks every use of an entry goes through.
//
// Entries come from outside (the packaged list, the content server), so their names are
// checked before they become paths: CheckedPath and CheckedMd5Path give a place inside the
// bundle folder or nothing, and an entry without one fails as an item (its copy or download
// fails; nothing is written anywhere).
//
//   std::optional<fs::path> target = item.CheckedPath(MainIoUtils::BundlePath());
//   std::optional<fs::path> stored = item.CheckedMd5Path(MainIoUtils::BundlePath());
//   if (!target || !stored) { ...the item fails... }
//   if (item.Matches(receivedBytes)) { ...accept... }
//
// A member the list did not give is std::nullopt (written back as null), which the
// difference tells apart from an empty text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

struct UpdateFileItem {
  // Relative to the bundle folder locally and to the version's base address remotely.
  std::optional<std::string> path;
  // The file check rule's MD5 text, normally 32 lower-case hexadecimal digits.
  std::optional<std::string> md5;
  std::int64_t size = 0;

  // bundle / path when path is present and a safe relative name that stays inside bundle.
  std::optional<std::filesystem::path> CheckedPath(const std::filesystem::path& bundle) const;
  // bundle / md5 when md5 is present and a single safe file name (no '/', not "." or "..").
  std::optional<std::filesystem::path> CheckedMd5Path(const std::filesystem::path& bundle) const;

  // The file check rule: the listed md5 begins with the MD5 text of bytes. False without md5.
  bool Matches(std::string_view bytes) const;
  // The same for the file; false when it cannot be read.
  bool MatchesFile(const std::filesystem::path& file) const;

  bool operator==(const UpdateFileItem&) const = default;
};

// bundle / key when key (a file list's map key) is a safe relative name inside bundle.
std::optional<std::filesystem::path> CheckedKeyPath(const std::filesystem::path& bundle,
                                                    std::string_view key);

}  // namespace launcher
