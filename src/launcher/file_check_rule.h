#pragma once
// The file check rule: how a resource file's bytes are tested against the MD5 text its file
// list gives.
//
// The tool that builds the packaged and remote file lists reads each file as UTF-16
// little-endian text and hashes that text's UTF-8 form, so the check does the same:
//   1. decode the bytes as UTF-16LE (first byte of a pair the low one); an unpaired surrogate
//      becomes U+FFFD, a final odd byte one U+FFFD, a leading byte-order mark stays;
//   2. encode as UTF-8 without a byte-order mark;
//   3. MD5 as 32 lower-case hexadecimal digits;
//   4. the listed text must begin with those digits (case-sensitive).
// The digest is therefore in general not the MD5 of the raw bytes.
//
//   std::string bytes = ReadWholeFile(path);
//   if (!FileCheckMatches(bytes, item.md5)) { ...fetch again... }
//
// The bytes go straight from the file to the digest in blocks, without a text in between.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/digest/md5_text.h"

namespace launcher {

// Steps 1 to 3 over the file's bytes.
std::string FileCheckMd5(std::string_view utf16leBytes);
std::string FileCheckMd5(const std::uint8_t* utf16leBytes, std::size_t size);

// Steps 1 to 4.
bool FileCheckMatches(std::string_view utf16leBytes, std::string_view listedMd5);

// Steps 1 and 2 alone: the UTF-8 text the digest is taken of.
std::string Utf16LeToUtf8(std::string_view utf16leBytes);

// Steps 1 to 3 over bytes that come in pieces (a download as it is written): Final gives what
// FileCheckMd5 gives for all the pieces joined, wherever they were cut.
//
//   FileCheckDigest digest;
//   while (std::size_t n = Read(buffer)) digest.Update(buffer, n);
//   std::string md5 = digest.Final();
class FileCheckDigest {
 public:
  void Update(const std::uint8_t* bytes, std::size_t size);
  // The digest; the object starts over afterwards.
  std::string Final();

 private:
  // Encodes the whole units of bytes, keeping back an odd last byte and a last high surrogate
  // (its pair may open the next piece).
  void Feed(const std::uint8_t* bytes, std::size_t size);

  platform::digest::Md5Text md5_;
  std::uint8_t carry_[3] = {};
  std::size_t carried_ = 0;
};

// Steps 1 to 3 over a file's bytes, read in blocks; nullopt when it cannot be read, after the
// error line of LogFileReadFailure for the step what.
std::optional<std::string> FileCheckMd5OfFile(std::string_view what,
                                              const std::filesystem::path& file);

}  // namespace launcher
