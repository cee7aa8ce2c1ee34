// Fuzzes the file-list reader with arbitrary bytes, and the difference against a fixed local
// list with whatever it reads.
//
// The property, for a text t that reads as the list r:
//   - every size of r is at least 0, and every place an entry names (its path, its stored
//     name) lies inside the bundle folder;
//   - r's text reads back as r, and writing that again gives the same text;
//   - the difference is the entries of r, in r's order, whose key the local list lacks or whose
//     md5 or size differs from the local entry, and the update record written beside it reads
//     back as exactly those entries;
//   - a text that does not read gives a reason, and reading it never throws anything else;
//   - the list or the reason is the full reader's, and the fast reader takes only texts that
//     the full one reads, reading each as it does.
// Any break of it aborts.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "launcher/main_io_utils.h"
#include "launcher/update_file_data.h"
#include "platform/io/device.h"
#include "platform/io/file_ops.h"
#include "platform/json/strict_json.h"

namespace {

namespace fs = std::filesystem;
using launcher::UpdateFileData;
using launcher::UpdateFileItem;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "file list property broken: %s\n", what);
    std::abort();
  }
}

const UpdateFileData& Local() {
  static const UpdateFileData local = UpdateFileData::FromJson(
      R"({"Files":{"a.txt":{"path":"a.txt","md5":"0123456789abcdef0123456789abcdef","size":5},)"
      R"("ui/b.bin":{"path":"ui/b.bin","md5":"fedcba9876543210fedcba9876543210","size":4},)"
      R"("none":{"path":null,"md5":null,"size":0}}})");
  return local;
}

bool Inside(const fs::path& bundle, const fs::path& place) {
  const fs::path relative = place.lexically_normal().lexically_relative(bundle);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The record of the difference is written to the device's bundle folder, gone at exit.
  static const fs::path root =
      fs::temp_directory_path() / ("fuzz_file_list." + std::to_string(getpid()));
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  });
  platform::io::Device::Install(platform::io::Device::Layout(root));
  platform::io::CreateFolders(launcher::MainIoUtils::BundlePath());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<UpdateFileData> remote = UpdateFileData::TryParse(text, &error);
  std::optional<UpdateFileData> full;
  std::string fullError;
  try {
    full = UpdateFileData::FullReadForTests(text);
  } catch (const platform::json::JsonError& e) {
    fullError = e.what();
  }
  Check(
      remote.has_value() == full.has_value() && error == fullError && (!remote || *remote == *full),
      "the list or the reason is the full reader's");
  const std::optional<UpdateFileData> fast = UpdateFileData::FastReadForTests(text);
  Check(!fast || (full && *fast == *full), "the fast reader reads as the full one");
  if (!remote) {
    Check(!error.empty(), "an unreadable list gives a reason");
    return 0;
  }
  fs::path bundle = fs::path(launcher::MainIoUtils::BundlePath()).lexically_normal();
  if (!bundle.has_filename()) bundle = bundle.parent_path();
  for (const auto& [key, item] : remote->Files) {
    Check(item.size >= 0, "a size is never negative");
    if (const auto target = item.CheckedPath(bundle)) Check(Inside(bundle, *target), "path inside");
    if (const auto stored = item.CheckedMd5Path(bundle)) {
      Check(Inside(bundle, *stored), "stored name inside");
      Check(stored->parent_path().lexically_normal() == bundle, "stored name directly inside");
    }
  }

  const std::string written = remote->ToJson();
  const std::optional<UpdateFileData> again = UpdateFileData::TryParse(written);
  Check(again.has_value() && *again == *remote, "the written list reads back as itself");
  Check(again->ToJson() == written, "the written text is a fixed point");

  const std::vector<UpdateFileItem> diff = UpdateFileData::CalcResDiffList(Local(), *remote);
  std::vector<UpdateFileItem> expected;
  for (const auto& [key, item] : remote->Files) {
    const UpdateFileItem* known = Local().Files.Find(key);
    if (known == nullptr || known->md5 != item.md5 || known->size != item.size) {
      expected.push_back(item);
    }
  }
  Check(diff == expected, "the difference");
  const std::optional<UpdateFileData> record =
      UpdateFileData::ReadFile("UpdateRecord", launcher::MainIoUtils::UpdateRecordPath());
  Check(record.has_value() && record->Files.size() == diff.size(),
        "the record lists the difference");
  std::size_t i = 0;
  for (const auto& [key, item] : record->Files) Check(item == diff[i++], "the record's entries");
  return 0;
}
