#include "launcher/content_tool.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "launcher/file_check_rule.h"
#include "launcher/main_version_data.h"
#include "platform/io/checked_path.h"
#include "platform/io/file_ops.h"
#include "platform/json/record.h"
#include "platform/json/strict_json.h"

namespace launcher_app {

namespace {

namespace fs = std::filesystem;
namespace io = platform::io;

void CheckName(const std::string& name) {
  if (!io::IsSafeRelativeName(name)) {
    throw std::runtime_error("\"" + name + "\" is no safe relative path for a resource file");
  }
}

// libzip keeps the buffers given to it until the archive is written, so they live here.
class ZipWriter {
 public:
  explicit ZipWriter(const fs::path& file) {
    int error = 0;
    archive_ = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive_ == nullptr) {
      zip_error_t e;
      zip_error_init_with_code(&e, error);
      const std::string reason = zip_error_strerror(&e);
      zip_error_fini(&e);
      throw std::runtime_error("cannot create " + file.string() + ": " + reason);
    }
  }
  ~ZipWriter() {
    if (archive_ != nullptr) zip_discard(archive_);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Small texts are stored, the rest deflated, as a packaging tool mixes them.
  void Add(const std::string& name, std::string content) {
    buffers_.push_back(std::make_unique<std::string>(std::move(content)));
    const std::string& data = *buffers_.back();
    zip_source_t* source = zip_source_buffer(archive_, data.data(), data.size(), 0);
    if (source == nullptr) Fail("cannot add " + name);
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      Fail("cannot add " + name);
    }
    const std::int32_t method = data.size() < 256 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), method, 0) != 0) {
      Fail("cannot set the compression of " + name);
    }
  }
  void Close() {
    if (zip_close(archive_) != 0) Fail("cannot write the package");
    archive_ = nullptr;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + zip_strerror(archive_));
  }
  zip_t* archive_ = nullptr;
  std::vector<std::unique_ptr<std::string>> buffers_;
};

}  // namespace

ContentSet ReadResourceFolder(const fs::path& folder, std::string version) {
  if (!io::IsDirectory(folder)) throw std::runtime_error(folder.string() + " is no folder");
  ContentSet set{std::move(version), {}};
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), folder).generic_string();
    CheckName(name);
    set.files.emplace_back(name, io::ReadText(entry.path()));
  }
  std::sort(set.files.begin(), set.files.end());
  return set;
}

launcher::UpdateFileData BuildFileList(const ContentSet& set) {
  launcher::UpdateFileData list;
  for (const auto& [path, content] : set.files) {
    CheckName(path);
    list.Files.Set(
        path, {path, launcher::FileCheckMd5(content), static_cast<std::int64_t>(content.size())});
  }
  return list;
}

std::string BuildVersionRecord(const ContentSet& set, const std::string& baseUrl) {
  launcher::MainVersionDataN record;
  record.v = set.version;
  record.data = launcher::VersionData{};
  record.data->url = baseUrl;
  return platform::json::WriteCompact(platform::json::ToValue(record));
}

void PublishContent(const ContentSet& set, const std::string& baseUrl, const fs::path& folder,
                    const fs::path& versionRecordFile) {
  io::CreateFolders(folder);
  for (const auto& [path, content] : set.files) {
    CheckName(path);
    const fs::path target = folder / path;
    io::CreateFolders(target.parent_path());
    io::WriteFile(target, content);
  }
  io::WriteFile(folder / "FileList", BuildFileList(set).ToJson());
  io::CreateFolders(versionRecordFile.parent_path());
  io::WriteFile(versionRecordFile, BuildVersionRecord(set, baseUrl));
}

void WritePackage(const ContentSet& set, const std::string& baseUrl, const fs::path& zipFile,
                  const PackagedFiles& packagedOnly) {
  io::CreateFolders(zipFile.parent_path());
  ZipWriter zip(zipFile);
  for (const auto& [path, content] : set.files) {
    CheckName(path);
    zip.Add("assets/bundle/" + path, content);
  }
  for (const auto& [path, content] : packagedOnly) {
    CheckName(path);
    zip.Add("assets/bundle/" + path, content);
  }
  zip.Add("assets/bundle/FileList", BuildFileList(set).ToJson());
  zip.Add("assets/bundle/VersionTemp", BuildVersionRecord(set, baseUrl));
  zip.Close();
}

}  // namespace launcher_app
