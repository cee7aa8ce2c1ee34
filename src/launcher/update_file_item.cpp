#include "launcher/update_file_item.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "launcher/file_check_rule.h"
#include "launcher/file_read.h"
#include "platform/io/checked_path.h"

namespace launcher {

namespace fs = std::filesystem;

void ListText::TooLong() {
  throw std::length_error("a file list text holds at most 2^32 - 1 bytes");
}

void ListText::Own(std::string_view text) {
  const std::uint32_t size = CheckedSize(text.size());
  char* owned = nullptr;
  if (size != 0) {
    owned = new char[size];
    std::memcpy(owned, text.data(), size);
  }
  Release();
  data_ = owned;
  size_ = size;
  present_ = true;
  owned_ = owned != nullptr;
}
namespace {

bool StartsWithDigest(std::string_view text) {
  constexpr std::size_t kDigits = 32;
  if (text.size() < kDigits) return false;
  return std::all_of(text.begin(), text.begin() + kDigits,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::optional<fs::path> UpdateFileItem::CheckedPath(const fs::path& bundle) const {
  if (!path) return std::nullopt;
  return platform::io::ResolveInside(bundle, *path);
}

std::optional<fs::path> UpdateFileItem::CheckedMd5Path(const fs::path& bundle) const {
  // The stored name of a download: one file directly in the bundle folder, named by a digest,
  // so that it can never be a resource of the store (whose file would then count as fetched).
  if (!md5 || !StartsWithDigest(*md5) || md5->find('/') != std::string::npos) return std::nullopt;
  return platform::io::ResolveInside(bundle, *md5);
}

bool UpdateFileItem::Matches(std::string_view bytes) const {
  return md5 && FileCheckMatches(bytes, *md5);
}

bool UpdateFileItem::MatchesFile(const fs::path& file) const {
  if (!md5) return false;
  const std::optional<std::string> bytes = ReadFileLogged("MatchesFile", file);
  return bytes && FileCheckMatches(*bytes, *md5);
}

std::optional<fs::path> CheckedKeyPath(const fs::path& bundle, std::string_view key) {
  return platform::io::ResolveInside(bundle, key);
}

}  // namespace launcher
