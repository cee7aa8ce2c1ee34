/*
 * Collects entries in the order they are added and turns them into a zip archive in memory. Bytes
 * chooses between two ways: libzip for ordinary archives, or records written field by field for
 * those the library would not produce. Write saves the result to a file. Building leaves the
 * entries unchanged, so a builder can be written more than once or extended afterwards.
 */
#include "support/zip_builder.h"

#include <zip.h>

#include <fstream>
#include <set>
#include <stdexcept>

namespace testing_support {

// Copies the content, so the caller's buffer need not outlive the call.
ZipBuilder& ZipBuilder::AddStored(std::string name, std::string_view content) {
  entries_.push_back({std::move(name), std::string(content), Kind::kStored});
  return *this;
}

ZipBuilder& ZipBuilder::AddDeflated(std::string name, std::string_view content) {
  entries_.push_back({std::move(name), std::string(content), Kind::kDeflated});
  return *this;
}

ZipBuilder& ZipBuilder::AddFolder(std::string name) {
  entries_.push_back({std::move(name), "", Kind::kFolder});
  return *this;
}

ZipBuilder& ZipBuilder::AddWithDescriptor(std::string name, std::string_view content) {
  entries_.push_back({std::move(name), std::string(content), Kind::kDescriptor});
  return *this;
}

namespace {

// Zip fields are little-endian, low byte first: Put32 of 0x04034b50 gives 50 4b 03 04, which
// begins with "PK".
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// CRC-32 as zip files use it (reflected, polynomial 0xEDB88320).
std::uint32_t Crc(std::string_view data) {
  // Starts with all bits set and is inverted at the end, so empty content gives 0.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    // The mask is all ones when the low bit is 1 and zero otherwise, so the polynomial is applied
    // only for a 1 bit.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

std::vector<std::uint8_t> ZipBuilder::Bytes() const {
  // The library refuses duplicate names and stops names at a NUL: such hostile archives, and
  // descriptor entries, are written by hand.
  bool handWritten = false;
  std::set<std::string> names;
  for (const Entry& e : entries_) {
    // A descriptor entry skips the name insertion, which does no harm: handWritten is already true
    // by then and stays true.
    handWritten |= e.kind == Kind::kDescriptor || !names.insert(e.name).second ||
                   e.name.find('\0') != std::string::npos;
  }

  if (!handWritten) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open_from_source failed");
    // zip_close gives up the archive's reference to target; this extra one keeps the buffer
    // readable afterwards.
    zip_source_keep(target);
    for (const Entry& e : entries_) {
      zip_int64_t index = -1;
      if (e.kind == Kind::kFolder) {
        index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_RAW);
      } else {
        // The source only points at the entry's content and does not free it, so entries_ must
        // stay unchanged until zip_close has read it.
        zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
        // ZIP_FL_OVERWRITE off: duplicate names are refused by the library.
        index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW);
        // Once added, the source belongs to the archive; only after a failed add must it be freed
        // here.
        if (index < 0) zip_source_free(source);
      }
      if (index < 0)
        throw std::runtime_error(std::string("zip add failed: ") + zip_strerror(archive));
      // Stored is set explicitly because the library's default method may compress.
      const zip_int32_t method = e.kind == Kind::kDeflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0);
    }
    // The archive is actually produced here, so errors in reading or compressing content surface
    // at this point.
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
    std::vector<std::uint8_t> bytes;
    zip_source_open(target);
    // The size is the position at the end; the second seek goes back to read from the start.
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    bytes.resize(static_cast<std::size_t>(size));
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    // Gives back the reference taken by zip_source_keep.
    zip_source_free(target);
    return bytes;
  }

  // By hand: every entry stored; descriptor entries with flag bit 3 and a trailing descriptor.
  std::vector<std::uint8_t> out;
  // Filled alongside the local entries and appended after them, since each central record needs
  // the offset of its local header.
  std::vector<std::uint8_t> central;
  for (const Entry& e : entries_) {
    if (e.kind == Kind::kDeflated)
      throw std::runtime_error("deflate with descriptors: unsupported");
    // Taken before the header is written, so the first entry gets 0.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = Crc(e.content);
    const auto size = static_cast<std::uint32_t>(e.content.size());
    const bool descriptor = e.kind == Kind::kDescriptor;
    const std::uint32_t flags = descriptor ? 0x0008 : 0;
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, flags);
    Put16(out, 0);  // stored
    Put16(out, 0);
    Put16(out, 0x21);
    // A descriptor entry has zeros here; its real checksum and sizes follow the data and also
    // stand in the central record.
    Put32(out, descriptor ? 0 : crc);
    Put32(out, descriptor ? 0 : size);
    Put32(out, descriptor ? 0 : size);
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), e.content.begin(), e.content.end());
    if (descriptor) {
      Put32(out, 0x08074b50);
      Put32(out, crc);
      // Compressed and uncompressed size, equal because the entry is stored.
      Put32(out, size);
      Put32(out, size);
    }
    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, flags);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, crc);
    Put32(central, size);
    Put32(central, size);
    Put16(central, static_cast<std::uint32_t>(e.name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, e.kind == Kind::kFolder ? 0x10 : 0);
    Put32(central, offset);
    central.insert(central.end(), e.name.begin(), e.name.end());
  }
  // The directory starts where the last entry ends; the end record below needs this position and
  // the directory's size to lead readers to it.
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // The entry count is written twice, on this disk and in total; the fields are 16 bits wide, so
  // at most 65535 entries fit.
  Put16(out, static_cast<std::uint32_t>(entries_.size()));
  Put16(out, static_cast<std::uint32_t>(entries_.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

void ZipBuilder::Write(const std::filesystem::path& file) const {
  // Built before the file is opened, so a failed build leaves an existing file untouched.
  const std::vector<std::uint8_t> bytes = Bytes();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace testing_support
