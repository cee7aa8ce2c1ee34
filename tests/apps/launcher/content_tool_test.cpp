#include "launcher/content_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/file_check_rule.h"
#include "launcher/update_ver.h"
#include "platform/io/file_ops.h"
#include "platform/zip/zip_archive.h"
#include "support/temp_device.h"

namespace launcher_app {
namespace {

namespace fs = std::filesystem;
namespace io = platform::io;

const ContentSet kSet{
    "1.2.3", {{"a/one.bundle", std::string("\x01\x02\x03", 3)}, {"b.txt", "hello"}, {"empty", ""}}};

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ContentToolTest, FileListUsesTheFileCheckRuleAndTheSizes) {
  const launcher::UpdateFileData list = BuildFileList(kSet);
  ASSERT_EQ(list.Files.size(), 3u);
  for (const auto& [path, content] : kSet.files) {
    const launcher::UpdateFileItem* item = list.Files.Find(path);
    ASSERT_NE(item, nullptr) << path;
    EXPECT_EQ(item->path, path);
    EXPECT_EQ(item->md5, launcher::FileCheckMd5(content));
    EXPECT_EQ(item->size, static_cast<std::int64_t>(content.size()));
    EXPECT_TRUE(item->Matches(content));
  }
  EXPECT_EQ(list.Files.Find("empty")->md5, "d41d8cd98f00b204e9800998ecf8427e");
  for (const char* bad : {"../x", "/abs", "a\\b", "a/../../b"}) {
    EXPECT_THROW(BuildFileList({"1.0.0", {{bad, "x"}}}), std::runtime_error) << bad;
  }
}

TEST(ContentToolTest, FolderPublishAndPackageAgree) {
  testing_support::TempFolder folder;
  const fs::path res = folder.path() / "res";
  for (const auto& [path, content] : kSet.files) {
    io::CreateFolders((res / path).parent_path());
    io::WriteFile(res / path, content);
  }
  const ContentSet read = ReadResourceFolder(res, "1.2.3");
  EXPECT_EQ(read.files, kSet.files);

  const std::string base = "https://cdn.example/1.2.3";
  PublishContent(read, base, folder.path() / "site" / "1.2.3", folder.path() / "site" / "v.json");
  EXPECT_EQ(io::ReadText(folder.path() / "site" / "1.2.3" / "a" / "one.bundle"), "\x01\x02\x03");
  EXPECT_EQ(launcher::UpdateFileData::FromJson(
                io::ReadText(folder.path() / "site" / "1.2.3" / "FileList")),
            BuildFileList(kSet));
  launcher::UpdateVer record;
  record.LoadVersion(io::ReadText(folder.path() / "site" / "v.json"));
  EXPECT_EQ(record.MainVersionData.v, "1.2.3");
  EXPECT_EQ(record.GetFileUrl("FileList"), base + "/FileList");

  const fs::path zip = folder.path() / "base.apk";
  WritePackage(read, "", zip, {{"WWW1.bytes", "meta"}});
  platform::zip::ZipArchive package(zip);
  std::vector<std::string> names;
  for (const auto& entry : package.Entries()) names.push_back(entry.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"assets/bundle/a/one.bundle", "assets/bundle/b.txt",
                                      "assets/bundle/empty", "assets/bundle/WWW1.bytes",
                                      "assets/bundle/FileList", "assets/bundle/VersionTemp"}));
  EXPECT_EQ(Text(package.ReadAll(*package.Find("assets/bundle/b.txt"))), "hello");
  EXPECT_EQ(launcher::UpdateFileData::FromJson(
                Text(package.ReadAll(*package.Find("assets/bundle/FileList")))),
            BuildFileList(kSet));
  EXPECT_NE(
      Text(package.ReadAll(*package.Find("assets/bundle/VersionTemp"))).find(R"("v":"1.2.3")"),
      std::string::npos);
}

}  // namespace
}  // namespace launcher_app
