#pragma once
// ZipArchive: read-only access to a zip file such as the installed package or a split package.
//
// Entries come in archive order (the order of the central directory) with their names exactly
// as stored: names come from outside, so check one with IsSafeEntryName (or
// platform::io::ResolveInside) before it becomes a path. Stored and deflated entries are
// supported, with or without data descriptors; a stream checks the entry's CRC at its end.
//
//   platform::zip::ZipArchive package(device.PackagePath());     // ZipError when unreadable
//   for (const auto& entry : package.Entries()) {
//     if (!entry.isFile) continue;
//     auto stream = package.Open(entry);
//     std::uint8_t buffer[4096];
//     while (std::size_t n = stream.Read(buffer)) out.Write({buffer, n});
//   }
//   std::vector<std::uint8_t> bytes = package.ReadAll(*package.Find("assets/bundle/FileList"));
//
// An archive or stream is used by one thread at a time; separate archives may be used by
// separate threads.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_file;

namespace platform::zip {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ZipEntry {
  std::string name;         // as stored, "/" as separator
  bool isFile = false;      // false for folder entries (their names end in "/")
  std::uint64_t size = 0;   // uncompressed, as the central directory declares it
  std::uint64_t index = 0;  // position in the archive
};

// The uncompressed content of one entry.
class ZipEntryStream {
 public:
  ZipEntryStream(ZipEntryStream&& other) noexcept;
  ZipEntryStream& operator=(ZipEntryStream&& other) noexcept;
  ~ZipEntryStream();

  // Reads up to buffer.size() bytes; 0 at the end. Throws ZipError on corrupt data (including a
  // CRC mismatch at the end).
  std::size_t Read(std::span<std::uint8_t> buffer);

 private:
  friend class ZipArchive;
  ZipEntryStream(zip_file* file, std::string name) : file_(file), name_(std::move(name)) {}
  zip_file* file_ = nullptr;
  std::string name_;
};

class ZipArchive {
 public:
  // Opens and indexes the archive; ZipError when it is missing, not a zip file, or two of its
  // entries share bytes (a package built so that its entries overlap inflates far beyond its
  // own size).
  explicit ZipArchive(const std::filesystem::path& file);
  ZipArchive(ZipArchive&& other) noexcept;
  ZipArchive& operator=(ZipArchive&& other) noexcept;
  ~ZipArchive();

  const std::vector<ZipEntry>& Entries() const { return entries_; }
  // The first entry with exactly this name, or nullptr.
  const ZipEntry* Find(std::string_view name) const;
  ZipEntryStream Open(const ZipEntry& entry) const;
  // The entry's whole content. The buffer grows with the bytes really inflated, never to a
  // declared size up front; ZipError when more than maxBytes arrive or the count differs from
  // the declared size.
  std::vector<std::uint8_t> ReadAll(
      const ZipEntry& entry,
      std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max()) const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  void Close() noexcept;

  std::filesystem::path path_;
  ::zip* archive_ = nullptr;
  std::vector<ZipEntry> entries_;
};

// True when name may become a path below a folder (platform::io::IsSafeRelativeName).
bool IsSafeEntryName(std::string_view name);

}  // namespace platform::zip
