/*
 * Opens a zip file through libzip, lists its entries and inflates them, piece by piece or whole.
 * The ZipArchive constructor copies each entry's name, size and index into entries_, then has
 * SpanReader read the central directory again through its own descriptor and refuse entries that
 * share bytes. Open turns an entry's index into a ZipEntryStream, and ReadAll drives such a stream
 * under a byte limit. archive_ and file_ each have one owner: a move leaves null behind, and the
 * destructors release what is not null.
 */
#include "platform/zip/zip_archive.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/io/checked_path.h"

namespace platform::zip {

namespace {

// The text belongs to the error object, so it is copied into a string before zip_error_fini
// releases it.
std::string OpenErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The library reads each entry where the central directory says it starts but does not look at
// whether two entries share bytes, so the places are read here from the directory itself (after
// the library has accepted the archive) and every entry's span, from its local header to the end
// of its data, must end before the next one begins.
class SpanReader {
 public:
  // A failed open does not throw here: fd_ stays negative and CheckApart reports it.
  explicit SpanReader(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~SpanReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  SpanReader(const SpanReader&) = delete;
  SpanReader& operator=(const SpanReader&) = delete;

  void CheckApart(std::uint64_t count) {
    if (fd_ < 0) throw Inconsistent("cannot be read");
    const Directory dir = FindDirectory();
    // count is the number of entries the library found. If the directory found here holds another
    // number, the two readings disagree, and the spans would prove nothing about what the library
    // inflates.
    if (dir.count != count) throw Inconsistent("has a directory the library reads differently");
    // The whole directory in one read; the library has read it already, so it fits the file.
    const std::vector<std::uint8_t> cd = Bytes(dir.offset, dir.size);
    struct Span {
      std::uint64_t begin, end;
    };
    std::vector<Span> spans;
    spans.reserve(static_cast<std::size_t>(count));
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < dir.count; ++i) {
      // at never passes cd.size(), because the length check below runs before at moves on, so
      // these unsigned subtractions cannot wrap. 46 is the fixed part of a directory entry; name,
      // extra field and comment follow it.
      if (cd.size() - at < 46) throw Inconsistent("has a broken directory entry");
      const std::span<const std::uint8_t> head(cd.data() + at, 46);
      if (U32(head, 0) != 0x02014b50) throw Inconsistent("has a broken directory entry");
      std::uint64_t compressed = U32(head, 20);
      std::uint64_t uncompressed = U32(head, 24);
      std::uint64_t local = U32(head, 42);
      const std::size_t nameLength = U16(head, 28), extraLength = U16(head, 30);
      const std::size_t commentLength = U16(head, 32);
      if (cd.size() - at - 46 < nameLength + extraLength + commentLength) {
        throw Inconsistent("has a broken directory entry");
      }
      if (uncompressed == 0xffffffff || compressed == 0xffffffff || local == 0xffffffff) {
        // Zip64: the values that did not fit follow in this order in the extra field 0x0001.
        const std::span<const std::uint8_t> extra(cd.data() + at + 46 + nameLength, extraLength);
        std::size_t field = 0;
        // Each extra field is a 2-byte id, a 2-byte length and the data, so a field of length 8
        // moves the search on by 12. Without the id 0x0001 the loop ends with field + 4 beyond the
        // end, which wide then reports.
        for (; field + 4 <= extra.size(); field += 4 + U16(extra, field + 2)) {
          if (U16(extra, field) == 0x0001) break;
        }
        std::size_t next = field + 4;
        // Takes the next 8 bytes only for a value that is 0xffffffff; the others have no place in
        // the field. If only local is at that mark, its value is the first one, at field + 4.
        const auto wide = [&](std::uint64_t& value) {
          if (value != 0xffffffff) return;
          if (field + 4 > extra.size() || next + 8 > extra.size()) {
            throw Inconsistent("has a broken zip64 field");
          }
          value = U64(extra, next);
          next += 8;
        };
        wide(uncompressed);
        wide(compressed);
        wide(local);
      }
      std::uint8_t headerBytes[30];
      Read(local, headerBytes);
      const std::span<const std::uint8_t> header(headerBytes);
      if (U32(header, 0) != 0x04034b50) throw Inconsistent("has an entry without its header");
      // The local header has its own name and extra lengths, which may differ from those in the
      // directory, so the data is located with them: local 1000, name 8 and extra 4 give 1042.
      const std::uint64_t data = local + 30 + U16(header, 26) + U16(header, 28);
      // Written as a subtraction once compressed is known to fit, since data + compressed could
      // overflow with a 64-bit size from the zip64 field.
      if (compressed > size_ || data > size_ - compressed) {
        throw Inconsistent("has an entry that runs past its end");
      }
      spans.push_back({local, data + compressed});
      at += 46 + nameLength + extraLength + commentLength;
    }
    // Once sorted by start, comparing neighbours is enough. Spans 0-50 and 50-90 pass, as the end
    // is exclusive; 0-50 and 40-90 are refused.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (std::size_t i = 1; i < spans.size(); ++i) {
      if (spans[i].begin < spans[i - 1].end) throw Inconsistent("has entries that overlap");
    }
  }

 private:
  struct Directory {
    std::uint64_t count = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
  };

  static ZipError Inconsistent(std::string_view what) {
    return ZipError(fmt::format("the archive {}", what));
  }

  void Read(std::uint64_t at, std::span<std::uint8_t> out) {
    if (at > size_ || out.size() > size_ - at) throw Inconsistent("is cut short");
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(at + done));
      if (n <= 0) throw Inconsistent("cannot be read");
      done += static_cast<std::size_t>(n);
    }
  }
  std::vector<std::uint8_t> Bytes(std::uint64_t at, std::uint64_t n) {
    // The range is checked before the vector is allocated, so a size field larger than the file
    // cannot ask for that much memory.
    if (at > size_ || n > size_ - at) throw Inconsistent("is cut short");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    Read(at, bytes);
    return bytes;
  }
  // Zip numbers are little-endian: the bytes 0x34 0x12 give 0x1234. The result is already 64 bits
  // wide, so the shifts in U32 and U64 lose nothing.
  static std::uint64_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | std::uint64_t{b[at + 1]} << 8;
  }
  static std::uint64_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
  }
  static std::uint64_t U64(std::span<const std::uint8_t> b, std::size_t at) {
    return U32(b, at) | U32(b, at + 4) << 32;
  }

  Directory FindDirectory() {
    // The end record sits in the last 22 bytes plus a comment of at most 65535.
    const std::uint64_t tail = std::min<std::uint64_t>(size_, 22 + 65535);
    const std::vector<std::uint8_t> end = Bytes(size_ - tail, tail);
    std::optional<std::size_t> record;
    // Searches backwards so that the last signature in the file wins. i starts one too high
    // because the condition lowers it before the body: 22 bytes start at 1 and test offset 0,
    // fewer bytes skip the loop.
    for (std::size_t i = end.size() >= 22 ? end.size() - 22 + 1 : 0; i-- > 0;) {
      if (U32(end, i) == 0x06054b50) {
        record = i;
        break;
      }
    }
    if (!record) throw Inconsistent("has no end record");
    Directory dir{U16(end, *record + 10), U32(end, *record + 16), U32(end, *record + 12)};
    // A field at its maximum means that the real values are in the zip64 end record. Its locator
    // is the 20 bytes just before the plain record and holds, at offset 8, that record's position
    // in the file.
    if (dir.count == 0xffff || dir.offset == 0xffffffff || dir.size == 0xffffffff) {
      const std::uint64_t recordAt = size_ - tail + *record;
      if (recordAt < 20) throw Inconsistent("has a broken zip64 end record");
      const std::vector<std::uint8_t> locator = Bytes(recordAt - 20, 20);
      if (U32(locator, 0) != 0x07064b50) throw Inconsistent("has a broken zip64 end record");
      const std::vector<std::uint8_t> end64 = Bytes(U64(locator, 8), 56);
      if (U32(end64, 0) != 0x06064b50) throw Inconsistent("has a broken zip64 end record");
      dir = {U64(end64, 32), U64(end64, 48), U64(end64, 40)};
    }
    return dir;
  }

  int fd_ = -1;
  std::uint64_t size_ = 0;
};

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
  // An empty buffer also returns 0, so a caller that takes 0 as the end must pass room for at
  // least one byte.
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
      // The reason is copied before Close, which discards the archive that owns the text. Close is
      // called by hand because the destructor does not run for an object whose constructor throws.
      const std::string reason = zip_strerror(archive_);
      Close();
      throw ZipError(fmt::format("cannot read entry {} of {}: {}", i, file.string(), reason));
    }
    ZipEntry entry;
    entry.name = stat.name;
    entry.isFile = entry.name.empty() || entry.name.back() != '/';
    // An undeclared size becomes 0, and ReadAll then refuses the entry unless it is empty.
    entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    entry.index = index;
    entries_.push_back(std::move(entry));
  }
  try {
    SpanReader(file).CheckApart(static_cast<std::uint64_t>(count));
  } catch (const ZipError& error) {
    Close();
    throw ZipError(fmt::format("cannot open {}: {}", file.string(), error.what()));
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

// The index, not the name, picks the entry, so of two entries with the same name each opens its
// own data. It is only meaningful for an entry of this archive.
ZipEntryStream ZipArchive::Open(const ZipEntry& entry) const {
  if (!archive_) throw ZipError("archive is closed");
  zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
  if (!file) {
    throw ZipError(fmt::format("cannot open entry {} of {}: {}", entry.name, path_.string(),
                               zip_strerror(archive_)));
  }
  return ZipEntryStream(file, entry.name);
}

std::vector<std::uint8_t> ZipArchive::ReadAll(const ZipEntry& entry, std::uint64_t maxBytes) const {
  constexpr std::size_t kChunk = 64 << 10;
  const auto tooLarge = [&] {
    return ZipError(fmt::format("entry {} of {} is larger than {} bytes", entry.name,
                                path_.string(), maxBytes));
  };
  if (entry.size > maxBytes) throw tooLarge();
  // One byte beyond the limit is room enough to tell that the entry exceeds it.
  const std::uint64_t room =
      std::min<std::uint64_t>(maxBytes, std::numeric_limits<std::size_t>::max() - 1) + 1;
  ZipEntryStream stream = Open(entry);
  std::vector<std::uint8_t> bytes;
  std::size_t filled = 0;
  for (;;) {
    // The buffer starts at 64 KiB and doubles up to room. With maxBytes 100000 it has 65536 and
    // then 100001 bytes; if that fills too, the entry is too large.
    if (filled == bytes.size()) {
      if (filled >= room) throw tooLarge();
      const std::uint64_t grown = std::max<std::uint64_t>(filled * std::uint64_t{2}, kChunk);
      bytes.resize(static_cast<std::size_t>(std::min(grown, room)));
    }
    const std::size_t n = stream.Read(std::span(bytes).subspan(filled));
    if (n == 0) break;
    filled += n;
  }
  if (filled > maxBytes) throw tooLarge();
  // The size check at the top relies on the directory; this one compares the declared size with
  // what was really inflated, in both directions.
  if (filled != entry.size) {
    throw ZipError(fmt::format("entry {} of {} holds {} bytes, its directory says {}", entry.name,
                               path_.string(), filled, entry.size));
  }
  bytes.resize(filled);
  return bytes;
}

bool IsSafeEntryName(std::string_view name) { return io::IsSafeRelativeName(name); }

}  // namespace platform::zip
