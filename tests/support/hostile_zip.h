#pragma once
// Zip files that lie, written byte by byte (no zip writer produces them): an entry whose
// central directory declares another size than it holds, and entries that share bytes.
//
//   io::WriteFile(package, testing_support::LyingSizeZip("assets/bundle/VersionTemp", "{}",
//                                                        std::uint64_t{1} << 40));
//   io::WriteFile(package, testing_support::OverlappingZip("assets/a", "assets/b", "inner"));

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

namespace hostile_zip_detail {

inline std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xffffffff;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

inline void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// A deflate stream of one stored block (at most 65535 bytes).
inline std::string Deflated(std::string_view content) {
  std::vector<std::uint8_t> out{1};
  Put(out, content.size(), 2);
  Put(out, ~content.size() & 0xffff, 2);
  PutText(out, content);
  return std::string(out.begin(), out.end());
}

inline void LocalHeader(std::vector<std::uint8_t>& out, std::string_view name, int method,
                        std::uint32_t crc, std::uint64_t compressed, std::uint64_t size) {
  Put(out, 0x04034b50, 4);
  Put(out, 45, 2);
  Put(out, 0, 2);
  Put(out, method, 2);
  Put(out, 0, 4);  // time, date
  Put(out, crc, 4);
  Put(out, compressed, 4);
  Put(out, size, 4);
  Put(out, name.size(), 2);
  Put(out, 0, 2);
  PutText(out, name);
}

// extra: a zip64 field holding the uncompressed size, which the entry then marks as 0xffffffff.
inline void CentralEntry(std::vector<std::uint8_t>& out, std::string_view name, int method,
                         std::uint32_t crc, std::uint64_t compressed, std::uint64_t size,
                         std::uint64_t offset, bool zip64Size) {
  Put(out, 0x02014b50, 4);
  Put(out, 45, 2);
  Put(out, 45, 2);
  Put(out, 0, 2);
  Put(out, method, 2);
  Put(out, 0, 4);
  Put(out, crc, 4);
  Put(out, compressed, 4);
  Put(out, zip64Size ? 0xffffffff : size, 4);
  Put(out, name.size(), 2);
  Put(out, zip64Size ? 12 : 0, 2);
  Put(out, 0, 2);  // comment
  Put(out, 0, 2);  // disk
  Put(out, 0, 2);  // internal attributes
  Put(out, 0, 4);  // external attributes
  Put(out, offset, 4);
  PutText(out, name);
  if (zip64Size) {
    Put(out, 1, 2);
    Put(out, 8, 2);
    Put(out, size, 8);
  }
}

inline void EndRecord(std::vector<std::uint8_t>& out, std::uint64_t count, std::uint64_t start) {
  const std::uint64_t size = out.size() - start;
  Put(out, 0x06054b50, 4);
  Put(out, 0, 4);
  Put(out, count, 2);
  Put(out, count, 2);
  Put(out, size, 4);
  Put(out, start, 4);
  Put(out, 0, 2);
}

}  // namespace hostile_zip_detail

// One deflated entry holding content whose central directory declares declared bytes.
inline std::vector<std::uint8_t> LyingSizeZip(std::string_view name, std::string_view content,
                                              std::uint64_t declared) {
  using namespace hostile_zip_detail;
  const std::string data = Deflated(content);
  const std::uint32_t crc = Crc32(content);
  std::vector<std::uint8_t> out;
  LocalHeader(out, name, 8, crc, data.size(), content.size());
  PutText(out, data);
  const std::uint64_t start = out.size();
  CentralEntry(out, name, 8, crc, data.size(), declared, 0, declared >= 0xffffffff);
  EndRecord(out, 1, start);
  return out;
}

// What OverlappingZip stores as outer's content: "head", then inner's local header and content.
inline std::string OverlappingOuterContent(std::string_view inner, std::string_view content) {
  using namespace hostile_zip_detail;
  std::vector<std::uint8_t> innerBytes;
  LocalHeader(innerBytes, inner, 0, Crc32(content), content.size(), content.size());
  PutText(innerBytes, content);
  return "head" + std::string(innerBytes.begin(), innerBytes.end());
}

// Two stored entries: outer's data holds inner's whole local header and content. The others
// follow as plain stored entries, so that the rest of a package can be complete.
inline std::vector<std::uint8_t> OverlappingZip(
    std::string_view outer, std::string_view inner, std::string_view content,
    const std::vector<std::pair<std::string, std::string>>& others = {}) {
  using namespace hostile_zip_detail;
  const std::string outerContent = OverlappingOuterContent(inner, content);
  std::vector<std::uint8_t> out;
  const std::uint32_t outerCrc = Crc32(outerContent);
  LocalHeader(out, outer, 0, outerCrc, outerContent.size(), outerContent.size());
  const std::uint64_t innerAt = out.size() + 4;
  PutText(out, outerContent);
  std::vector<std::uint64_t> offsets;
  for (const auto& [name, text] : others) {
    offsets.push_back(out.size());
    LocalHeader(out, name, 0, Crc32(text), text.size(), text.size());
    PutText(out, text);
  }
  const std::uint64_t start = out.size();
  CentralEntry(out, outer, 0, outerCrc, outerContent.size(), outerContent.size(), 0, false);
  CentralEntry(out, inner, 0, Crc32(content), content.size(), content.size(), innerAt, false);
  for (std::size_t i = 0; i < others.size(); ++i) {
    const auto& [name, text] = others[i];
    CentralEntry(out, name, 0, Crc32(text), text.size(), text.size(), offsets[i], false);
  }
  EndRecord(out, 2 + others.size(), start);
  return out;
}

}  // namespace testing_support
