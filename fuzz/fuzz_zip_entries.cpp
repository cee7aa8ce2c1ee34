// Fuzzes the zip reader with arbitrary archives: open, list every entry, check its name, and
// read each file entry both whole (under a limit) and as a stream.
//
// The properties, for any bytes:
//   - opening either succeeds or throws ZipError, nothing else;
//   - ReadAll(entry, kLimit) gives exactly entry.size bytes, never more than kLimit, or throws
//     ZipError: a declared size is never taken on trust, so an entry that claims terabytes
//     costs no more memory than the bytes it really inflates (libFuzzer's malloc limit, which
//     scripts/fuzz.sh sets through -rss_limit_mb, turns any larger allocation into a crash);
//   - a stream of the same entry gives the same bytes, or throws ZipError.
// Any break of them aborts.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/zip/zip_archive.h"

namespace {

constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "zip property broken: %s\n", what);
  std::abort();
}

// The reader opens files, so each input goes through one scratch file of this process.
const std::filesystem::path& Scratch() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fuzz_zip_entries." + std::to_string(::getpid()));
  return path;
}

bool WriteScratch(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(Scratch().c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Up to kLimit + 1 bytes of the entry through a stream into out; false on ZipError.
bool Streamed(const platform::zip::ZipArchive& archive, const platform::zip::ZipEntry& entry,
              std::vector<std::uint8_t>& out) {
  try {
    platform::zip::ZipEntryStream stream = archive.Open(entry);
    std::uint8_t buffer[4096];
    while (out.size() <= kLimit) {
      const std::size_t n = stream.Read(buffer);
      if (n == 0) break;
      out.insert(out.end(), buffer, buffer + n);
    }
    return true;
  } catch (const platform::zip::ZipError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!WriteScratch(data, size)) return 0;
  try {
    const platform::zip::ZipArchive archive(Scratch());
    for (const platform::zip::ZipEntry& entry : archive.Entries()) {
      static_cast<void>(platform::zip::IsSafeEntryName(entry.name));
      if (!entry.isFile) continue;
      std::vector<std::uint8_t> whole;
      bool read = false;
      try {
        whole = archive.ReadAll(entry, kLimit);
        read = true;
      } catch (const platform::zip::ZipError&) {
      }
      if (read) {
        if (whole.size() > kLimit) Fail("ReadAll passed its limit");
        if (whole.size() != entry.size) Fail("ReadAll gave another count than declared");
        std::vector<std::uint8_t> streamed;
        if (Streamed(archive, entry, streamed) && streamed != whole) {
          Fail("the stream and ReadAll disagree");
        }
      }
    }
  } catch (const platform::zip::ZipError&) {
  }
  return 0;
}
