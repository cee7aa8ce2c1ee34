#pragma once
// ZipBuilder: writes small zip files for tests (packages, split packages, hostile archives).
//
// Entries keep the order they were added in. Stored and deflated entries are written through
// the zip library. An archive with a descriptor entry, a repeated name or a name holding a NUL
// is written by hand instead (stored entries only): AddWithDescriptor's entry has general-purpose
// flag 3 set, zero sizes in its local header and a data descriptor after the data, as streaming
// writers produce. Names are written exactly as given (".." and absolute names included).
//
//   testing_support::ZipBuilder()
//       .AddStored("assets/bundle/Version", "{...}")
//       .AddDeflated("assets/bundle/big", std::string(100000, 'x'))
//       .AddFolder("assets/bundle/sub/")
//       .Write(device.PackagePath());

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class ZipBuilder {
 public:
  ZipBuilder& AddStored(std::string name, std::string_view content);
  ZipBuilder& AddDeflated(std::string name, std::string_view content);
  ZipBuilder& AddFolder(std::string name);  // name should end in "/"
  ZipBuilder& AddWithDescriptor(std::string name, std::string_view content);
  // Writes the archive (replacing the file). Throws std::runtime_error on failure.
  void Write(const std::filesystem::path& file) const;
  std::vector<std::uint8_t> Bytes() const;

 private:
  enum class Kind { kStored, kDeflated, kFolder, kDescriptor };
  struct Entry {
    std::string name;
    std::string content;
    Kind kind;
  };
  std::vector<Entry> entries_;
};

}  // namespace testing_support
