#include "platform/zip/zip_archive.h"

#include <fmt/core.h>
#include <zip.h>

#include <utility>

#include "platform/io/checked_path.h"

namespace platform::zip {

namespace {

std::string OpenErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

ZipEntryStream::ZipEntryStream(ZipEntryStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), name_(std::move(other.name_)) {}

ZipEntryStream& ZipEntryStream::operator=(ZipEntryStream&& other) noexcept {
  if (this != &other) {
    if (file_) zip_fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    name_ = std::move(other.name_);
  }
  return *this;
}

ZipEntryStream::~ZipEntryStream() {
  if (file_) zip_fclose(file_);
}

std::size_t ZipEntryStream::Read(std::span<std::uint8_t> buffer) {
  if (!file_) throw ZipError("read from a closed entry " + name_);
  if (buffer.empty()) return 0;
  const zip_int64_t n = zip_fread(file_, buffer.data(), buffer.size());
  if (n < 0) {
    throw ZipError(fmt::format("cannot read entry {}: {}", name_, zip_file_strerror(file_)));
  }
  return static_cast<std::size_t>(n);
}

ZipArchive::ZipArchive(const std::filesystem::path& file) : path_(file) {
  int code = 0;
  archive_ = zip_open(file.c_str(), ZIP_RDONLY, &code);
  if (!archive_) {
    throw ZipError(fmt::format("cannot open {}: {}", file.string(), OpenErrorText(code)));
  }
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  entries_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    const auto index = static_cast<zip_uint64_t>(i);
    // Raw names: the bytes as stored, without any code page conversion.
    if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_NAME)) {
      const std::string reason = zip_strerror(archive_);
      Close();
      throw ZipError(fmt::format("cannot read entry {} of {}: {}", i, file.string(), reason));
    }
    ZipEntry entry;
    entry.name = stat.name;
    entry.isFile = entry.name.empty() || entry.name.back() != '/';
    entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    entry.index = index;
    entries_.push_back(std::move(entry));
  }
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : path_(std::move(other.path_)),
      archive_(std::exchange(other.archive_, nullptr)),
      entries_(std::move(other.entries_)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    archive_ = std::exchange(other.archive_, nullptr);
    entries_ = std::move(other.entries_);
  }
  return *this;
}

ZipArchive::~ZipArchive() { Close(); }

void ZipArchive::Close() noexcept {
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
}

const ZipEntry* ZipArchive::Find(std::string_view name) const {
  for (const ZipEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

ZipEntryStream ZipArchive::Open(const ZipEntry& entry) const {
  if (!archive_) throw ZipError("archive is closed");
  zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
  if (!file) {
    throw ZipError(fmt::format("cannot open entry {} of {}: {}", entry.name, path_.string(),
                               zip_strerror(archive_)));
  }
  return ZipEntryStream(file, entry.name);
}

std::vector<std::uint8_t> ZipArchive::ReadAll(const ZipEntry& entry) const {
  ZipEntryStream stream = Open(entry);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry.size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 65536);
    const std::size_t n = stream.Read(std::span(bytes).subspan(filled));
    if (n == 0) break;
    filled += n;
  }
  bytes.resize(filled);
  return bytes;
}

bool IsSafeEntryName(std::string_view name) { return io::IsSafeRelativeName(name); }

}  // namespace platform::zip
