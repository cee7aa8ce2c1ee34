/*
 * Checks the content tool by reading back what it builds: the file list, the version record and
 * the package. The first two tests make these from one small shared set and compare them with each
 * other. The rest go through the single publish call, with a fixture that lays out resources and a
 * valid request. Each test then alters these so that the publish is refused, fails midway or
 * replaces an earlier one. After a failure the tests look at what is on disk as well as at the
 * error.
 */
#include "launcher/content_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// One file sits in a subfolder and holds bytes that are not printable, one is plain text and one
// is empty, so the tests meet a folder to create and a size of 0.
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
  // This is the well-known MD5 of no bytes. A fixed value keeps the check independent of the hash
  // function the loop above compares with.
  EXPECT_EQ(list.Files.Find("empty")->md5, "d41d8cd98f00b204e9800998ecf8427e");
  // None of these may name a file below the content folder. The last one hides its climb: "a/.."
  // is back at the root, and the second ".." leaves it.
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
  // The maps are compared whole, so a lost empty file, a changed byte or a path without its "a/"
  // part would show here.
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
  // The order counts too: the content first, then the extra file, then the list and the version
  // record.
  EXPECT_EQ(names,
            (std::vector<std::string>{"assets/bundle/a/one.bundle", "assets/bundle/b.txt",
                                      "assets/bundle/empty", "assets/bundle/WWW1.bytes",
                                      "assets/bundle/FileList", "assets/bundle/VersionTemp"}));
  EXPECT_EQ(Text(package.ReadAll(*package.Find("assets/bundle/b.txt"))), "hello");
  // The packaged list equals the one for the bare set, so WWW1.bytes is in the package without an
  // entry in the list.
  EXPECT_EQ(launcher::UpdateFileData::FromJson(
                Text(package.ReadAll(*package.Find("assets/bundle/FileList")))),
            BuildFileList(kSet));
  EXPECT_NE(
      Text(package.ReadAll(*package.Find("assets/bundle/VersionTemp"))).find(R"("v":"1.2.3")"),
      std::string::npos);
}

// A folder of resources and the places a publish writes, in a fresh temporary folder.
class PublishTest : public ::testing::Test {
 protected:
  // The refusal test also calls this by hand between its cases. It must therefore rewrite the
  // resources and assign the whole request, or one case's change would reach the next.
  void SetUp() override {
    for (const auto& [path, content] : kSet.files) Put(res / path, content);
    request = {
        res, "1.2.3", "https://cdn.example/1.2.3", site / "1.2.3", folder.path() / "base.apk", {}};
  }
  static void Put(const fs::path& file, const std::string& content) {
    io::CreateFolders(file.parent_path());
    io::WriteFile(file, content);
  }
  // Everything below the temporary folder but the resources.
  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
      // Paths are relative with forward slashes, and folders are listed as well as files, so even
      // an empty folder left behind counts as written.
      const std::string name = entry.path().lexically_relative(folder.path()).generic_string();
      // The prefix also drops "res-packaged", the second input folder that one refusal case fills.
      // An output whose name begins with "res" would be hidden as well, so tests must not use one.
      if (!name.starts_with("res")) names.push_back(name);
    }
    // Directory iteration has no fixed order; sorting lets the tests compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must stay declared before res and site: members are initialised in declaration order, and both
  // call folder.path().
  testing_support::TempFolder folder;
  const fs::path res = folder.path() / "res";
  const fs::path site = folder.path() / "site";
  PublishRequest request;
};

TEST_F(PublishTest, WhatNoDeviceCanUseIsRefusedWithNothingWritten) {
  // A case changes the request or plants a file among the resources. The reason is a piece of the
  // expected error text, so a refusal on other grounds does not pass.
  struct Case {
    const char* what;
    std::function<void(PublishRequest&)> change;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"two numbers", [](PublishRequest& r) { r.version = "1.2"; }, "not a.b.c"},
      {"four numbers", [](PublishRequest& r) { r.version = "1.2.3.4"; }, "not a.b.c"},
      {"a letter", [](PublishRequest& r) { r.version = "1.2.x"; }, "not a.b.c"},
      {"a prefix", [](PublishRequest& r) { r.version = "v1.2.3"; }, "not a.b.c"},
      {"an empty piece", [](PublishRequest& r) { r.version = "1..3"; }, "not a.b.c"},
      {"too big", [](PublishRequest& r) { r.version = "1.2.99999999999"; }, "not a.b.c"},
      {"relative base", [](PublishRequest& r) { r.baseUrl = "cdn.example/1.2.3"; },
       "not an absolute"},
      {"plain http", [](PublishRequest& r) { r.baseUrl = "http://cdn.example/1.2.3"; },
       "not an absolute"},
      {"file base", [](PublishRequest& r) { r.baseUrl = "file:///srv/1.2.3"; }, "not an absolute"},
      {"no host", [](PublishRequest& r) { r.baseUrl = "https:///1.2.3"; }, "not an absolute"},
      {"a query", [](PublishRequest& r) { r.baseUrl = "https://cdn.example/x?v=1"; }, "query"},
      {"out inside resources", [&](PublishRequest& r) { r.out = res / "out"; },
       "inside --resources"},
      {"out is resources", [&](PublishRequest& r) { r.out = res; }, "inside --resources"},
      {"out holds resources", [&](PublishRequest& r) { r.out = folder.path(); },
       "holds --resources"},
      {"package inside out", [&](PublishRequest& r) { r.package = r.out / "base.apk"; },
       "--package"},
      {"the file list", [&](PublishRequest&) { Put(res / "FileList", "x"); },
       "own file \"FileList\""},
      {"the version", [&](PublishRequest&) { Put(res / "Version", "x"); }, "own file \"Version\""},
      {"below the version record", [&](PublishRequest&) { Put(res / "VersionTemp/a", "x"); },
       "own file \"VersionTemp\""},
      {"the update record", [&](PublishRequest&) { Put(res / "UpdateRecordMMM", "x"); },
       "own file \"UpdateRecordMMM\""},
      {"a stored download",
       [&](PublishRequest&) { Put(res / "0123456789abcdef0123456789ABCDEF", "x"); },
       "stored download"},
      {"a packaged-only clash",
       [&](PublishRequest& r) {
         // Names are checked in this second input folder too, though the main resources are fine
         // here.
         r.packagedOnly = folder.path() / "res-packaged";
         Put(r.packagedOnly / "VersionTemp", "x");
       },
       "own file \"VersionTemp\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Planted files would otherwise stay and refuse the following cases for the wrong reason. The
    // deletion comes before SetUp, which puts the resources back.
    for (const char* made : {"res", "site", "res-packaged"}) io::DeleteFolder(folder.path() / made);
    io::DeleteFile(folder.path() / "base.apk");
    SetUp();
    c.change(request);
    try {
      PublishVersion(request);
      // ADD_FAILURE records the failure without leaving the test, so the check on written files
      // and the remaining cases still run.
      ADD_FAILURE() << "published";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(Written(), std::vector<std::string>{});
  }
  // Near misses of the refused names. A reserved name counts as the whole first part of a path:
  // "VersionTemp/a" is refused above, but "FileListing" and "ui/FileList" pass. A name of 32 hex
  // digits is likewise fine below "ab/".
  for (const char* fine : {"a b.txt", "x#y", "what?", "100%", "ab/0123456789abcdef0123456789abcdef",
                           "FileListing", "ui/FileList"}) {
    EXPECT_EQ(NameRefusal(fine), "") << fine;
  }
  // Plain http is accepted for loopback hosts, by name or by IPv4 or IPv6 address, while the same
  // scheme with cdn.example is refused above. The case of the scheme does not matter.
  for (const char* fine : {"https://cdn.example/1.2.3", "HTTPS://cdn.example",
                           "http://127.0.0.1:8080/c", "http://localhost/c", "http://[::1]:9/c"}) {
    EXPECT_EQ(BaseUrlRefusal(fine), "") << fine;
  }
}

// Names that need escaping in an address are publishable; a relative --out puts the record
// beside it.
TEST_F(PublishTest, ARelativeOutAndNamesThatNeedEscapingArePublished) {
  // The "%41" would become "A" if any step decoded the name, so finding the literal name below
  // shows that it was kept.
  Put(res / "levels" / "level 1#a?b%41.bundle", "odd");
  const fs::path cwd = fs::current_path();
  // The working folder belongs to the whole process. The catch below turns an exception into a
  // recorded failure so that the old folder is restored before later tests run.
  fs::current_path(folder.path());
  request.out = "outA";
  request.package.clear();
  try {
    const ContentSet set = PublishVersion(request);
    EXPECT_EQ(set.files.size(), kSet.files.size() + 1);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  fs::current_path(cwd);
  EXPECT_EQ(io::ReadText(folder.path() / "outA" / "levels" / "level 1#a?b%41.bundle"), "odd");
  EXPECT_NE(launcher::UpdateFileData::FromJson(io::ReadText(folder.path() / "outA" / "FileList"))
                .Files.Find("levels/level 1#a?b%41.bundle"),
            nullptr);
  EXPECT_TRUE(io::IsFile(folder.path() / "version.json"));
}

// A publish replaces an earlier one as a whole and leaves nothing half-written; a folder that is
// not an earlier publish is the user's.
TEST_F(PublishTest, AnEarlierPublishIsReplacedAsAWholeAndNothingElse) {
  Put(res / "old.txt", "old");
  PublishVersion(request);
  io::DeleteFile(res / "old.txt");
  // Only the version changes; out is still site/1.2.3, so the second publish meets the first one's
  // folder.
  request.version = "1.2.4";
  PublishVersion(request);
  EXPECT_FALSE(io::Exists(request.out / "old.txt"));
  EXPECT_EQ(launcher::UpdateFileData::FromJson(io::ReadText(request.out / "FileList")),
            BuildFileList(kSet));
  EXPECT_NE(io::ReadText(site / "version.json").find(R"("v":"1.2.4")"), std::string::npos);
  // The exact list also shows that no temporary file or folder stays behind.
  const std::vector<std::string> published{"base.apk",         "site",
                                           "site/1.2.3",       "site/1.2.3/FileList",
                                           "site/1.2.3/a",     "site/1.2.3/a/one.bundle",
                                           "site/1.2.3/b.txt", "site/1.2.3/empty",
                                           "site/version.json"};
  EXPECT_EQ(Written(), published);

  // A publish that fails on the way (here: the package cannot be written) leaves the last one.
  Put(res / "new.txt", "new");
  request.version = "1.2.5";
  // base.apk is a file by now, so nothing can be created below it and writing the package has to
  // fail.
  request.package = folder.path() / "base.apk" / "inside.apk";
  EXPECT_THROW(PublishVersion(request), std::runtime_error);
  // The same names and the 1.2.4 record show that neither new.txt nor version 1.2.5 got through.
  EXPECT_EQ(Written(), published);
  EXPECT_NE(io::ReadText(site / "version.json").find(R"("v":"1.2.4")"), std::string::npos);
  // With a usable package path again, the next refusal comes from the stray file and not from the
  // package.
  request.package = folder.path() / "base.apk";

  // One file that no publish made is enough for the folder to count as the user's.
  Put(request.out / "notes.txt", "the user's");
  request.version = "1.2.5";
  EXPECT_THROW(PublishVersion(request), std::runtime_error);
  EXPECT_EQ(io::ReadText(request.out / "notes.txt"), "the user's");
  EXPECT_NE(io::ReadText(site / "version.json").find(R"("v":"1.2.4")"), std::string::npos);
}

}  // namespace
}  // namespace launcher_app
