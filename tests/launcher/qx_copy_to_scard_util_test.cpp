// Update step 4_1: the first-run copy of the packaged resources and its check.
#include "launcher/qx_copy_to_scard_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher/file_check_rule.h"
#include "launcher/main_io_utils.h"
#include "launcher/runtime_settings.h"
#include "platform/io/file_ops.h"
#include "support/hostile_zip.h"
#include "update_chain_fixture.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
namespace io = platform::io;
using launcher_testing::ResourceSet;

// One file sits in a subfolder, so the copy also has to create folders.
const ResourceSet kPackaged{"1.0.0", {{"a", "alpha"}, {"sub/d", "deeper"}}};

// Runs the copy step on its own, from package files that each test writes. A good copy shows in
// Entries rising above zero, a bad one in dialog 1001.
class CopyTest : public launcher_testing::UpdateChainTest {
 protected:
  void SetUp() override {
    UpdateChainTest::SetUp();
    // With this off, a copy that passes its check leads straight to the game entry the tests wait
    // for. The loops below set it again after each Kill and before the scene is built.
    RuntimeSettings::ApplyUpdate = false;
    BuildScene(false);
  }
  void StartCopy() {
    auto version = std::make_shared<UpdateVer>();
    version->LoadVersion(VersionJson(kPackaged));
    copy->StartCopyRes_Step4_1(version);
  }
  // Each start of the copy logs this line once, so the count is the number of attempts.
  std::size_t Wipes() const {
    const std::vector<std::string> infos = Infos();
    return static_cast<std::size_t>(
        std::count(infos.begin(), infos.end(), "Update  StartCopyRes_Step4_1_1"));
  }
};

TEST_F(CopyTest, CopiesThePackagedFolderOnlyAndHandsOnTheRecord) {
  // Adds the edge cases to a normal package: ".meta" files are left out but ".META" is kept, other
  // folders are ignored, a bare folder entry does no harm, and "tarnAssets/bundle" feeds the same
  // target as "assets/bundle".
  PackageZip(kPackaged)
      .AddStored("assets/bundle/a.meta", "meta")
      .AddStored("assets/bundle/b.META", "kept: the ending is compared exactly")
      .AddStored("assets/other/x", "elsewhere")
      .AddFolder("assets/bundle/")
      .AddStored("tarnAssets/bundle/c", "from the split folder")
      .Write(device->device.PackagePath());
  // A leftover and an older version file: the first must vanish and the second must be replaced.
  platform::io::WriteFile(MainIoUtils::BundlePath() + "stale", "old");
  platform::io::WriteFile(MainIoUtils::VersionBundlePath(), R"({"v":"0.9.0"})");
  StartCopy();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  std::map<std::string, std::string> expected{{"a", "alpha"},
                                              {"sub/d", "deeper"},
                                              {"b.META", "kept: the ending is compared exactly"},
                                              {"c", "from the split folder"},
                                              {"FileList", kPackaged.FileListJson()},
                                              {"Version", VersionJson(kPackaged)}};
  // The whole folder is compared, so anything extra fails too. "VersionTemp" must not remain: its
  // content ends up under "Version".
  EXPECT_EQ(BundleFiles(), expected);
  // Compares pointers, so the record in force must be the same object that the copy step holds.
  EXPECT_EQ(RuntimeSettings::CurResVersion, copy->MaxVersion) << "the packaged record in force";
  const std::vector<std::string> infos = Infos();
  EXPECT_NE(std::find(infos.begin(), infos.end(), "CheckFileExit + md5 Sucess"), infos.end());
}

TEST_F(CopyTest, FreeSpaceAgainstTheSizeText) {
  // Free space must be strictly greater than the size: without a text the bound is 100, so 100
  // fails and 101 passes. Spaces around the number are ignored, "abc" does not block the copy, and
  // a negative size passes even with nothing free.
  struct Case {
    std::optional<std::string> size;
    std::int64_t free;
    bool enough;
  } cases[] = {
      {std::nullopt, 100, false}, {std::nullopt, 101, true}, {"abc", 1, true},
      {" 50 ", 50, false},        {" 50 ", 51, true},        {"-5", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.value_or("none") + " free " + std::to_string(c.free));
    if (c.size) {
      player->Resources().AddText("Size", *c.size);
    } else {
      player->Resources().Remove("Size");
    }
    tools->Script("getFreeDiskSpace", c.free);
    EXPECT_EQ(copy->DiskSpaceEnough(), c.enough);
  }
  // Free space equal to the size is not enough, so the copy stops at the dialog, which is already
  // open when StartCopy returns.
  tools->Script("getFreeDiskSpace", std::int64_t{1});
  player->Resources().AddText("Size", "1");
  WritePackage(kPackaged);
  StartCopy();
  EXPECT_TRUE(DialogOpen(1001));
}

TEST_F(CopyTest, AFailedCheckOpensDialog1001AndEveryRetryStartsFromTheWipe) {
  const std::string md5 = FileCheckMd5(std::string("alpha"));
  // Builds a list with a single file; the size of 5 is the length of "alpha".
  auto listOf = [](const std::string& key, const std::string& sum) {
    return R"({"Files":{")" + key + R"(":{"path":")" + key + R"(","md5":")" + sum +
           R"(","size":5}}})";
  };
  std::string upper = md5;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  // The sum is compared with regard to case, so the same digits in capitals fail. A listed sum
  // that continues after the computed one still passes.
  struct Case {
    const char* name;
    std::optional<std::string> list;
    const char* error;  // "" when the check passes
  } cases[] = {
      {"no list", std::nullopt, "fileListPath not exit"},
      {"file missing", listOf("zzz", md5), "BundleFilesLegal filePath not exit"},
      {"content changed", listOf("a", FileCheckMd5(std::string("alpha!"))),
       "BundleFilesLegal Mdt not Match"},
      {"upper case", listOf("a", upper), "BundleFilesLegal Mdt not Match"},
      {"unreadable", std::string("{\"Files\":["), "AllFilesLegal cannot read "},
      {"longer md5", listOf("a", md5 + "ab"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kill();
    RuntimeSettings::ApplyUpdate = false;
    BuildScene(false);
    // The version file is always present, so the list is the only thing that differs between the
    // cases.
    testing_support::ZipBuilder zip;
    zip.AddStored("assets/bundle/a", "alpha")
        .AddStored("assets/bundle/VersionTemp", VersionJson(kPackaged));
    if (c.list) zip.AddStored("assets/bundle/FileList", *c.list);
    zip.Write(device->device.PackagePath());
    StartCopy();
    if (*c.error == '\0') {
      ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
      continue;
    }
    ASSERT_TRUE(DialogOpen(1001));
    // The last error is the general failure line, and the one before it gives the reason.
    EXPECT_TRUE(Errors().at(Errors().size() - 2).starts_with(c.error)) << Errors().at(0);
    EXPECT_EQ(Errors().back(), "CopyAssetsFailed  ");
    Confirm();
    // One attempt from StartCopy and one from the confirm. The package is unchanged, so the retry
    // fails as well and the game must not start.
    EXPECT_EQ(Wipes(), 2u);
    EXPECT_EQ(Entries(), 0);
  }
}

TEST_F(CopyTest, AMissingPackagedVersionFileOpensDialog1001) {
  // File and list agree here, so the absent version file is the only possible cause of the
  // failure.
  testing_support::ZipBuilder()
      .AddStored("assets/bundle/a", "alpha")
      .AddStored("assets/bundle/FileList", ResourceSet{"1", {{"a", "alpha"}}}.FileListJson())
      .Write(device->device.PackagePath());
  StartCopy();
  ASSERT_TRUE(DialogOpen(1001));
  EXPECT_EQ(Errors().at(Errors().size() - 2),
            "bundleVerPathTemp not ext" + MainIoUtils::BundlePath() + "VersionTemp");
  // Several frames more, to show that the game does not start behind the open dialog.
  Frames(10);
  EXPECT_EQ(Entries(), 0);
}

TEST_F(CopyTest, APackageWhoseEntriesOverlapOpensDialog1001) {
  // Complete but for the overlap: "b" lies inside the data of "a", and the list vouches for both
  // as they read.
  const std::string inner = "deeper";
  const std::string outer = testing_support::OverlappingOuterContent("assets/bundle/b", inner);
  const ResourceSet listed{"1.0.0", {{"a", outer}, {"b", inner}}};
  io::WriteFile(
      device->device.PackagePath(),
      testing_support::OverlappingZip("assets/bundle/a", "assets/bundle/b", inner,
                                      {{"assets/bundle/FileList", listed.FileListJson()},
                                       {"assets/bundle/VersionTemp", VersionJson(listed)}}));
  StartCopy();
  ASSERT_TRUE(DialogOpen(1001));
  // Searched for as part of the line, because other text may surround the reason.
  EXPECT_NE(Errors().at(Errors().size() - 2).find("the archive has entries that overlap"),
            std::string::npos)
      << Errors().at(Errors().size() - 2);
  // Neither of the overlapping files may be left in the store, although the list names both with
  // matching sums.
  EXPECT_FALSE(fs::exists(MainIoUtils::BundlePath() + "a"));
  EXPECT_FALSE(fs::exists(MainIoUtils::BundlePath() + "b"));
  Frames(10);
  EXPECT_EQ(Entries(), 0);
}

TEST_F(CopyTest, HostileEntriesWriteNothingOutsideTheBundle) {
  // Each fails the copy: the first three name a place outside, the NUL name is refused as it
  // is stored, and the repeated name replaces a listed file, which the check then rejects.
  struct Case {
    const char* name;
    // A std::string, so that a name can contain a NUL; the explicit length carries the "nul" name
    // past it, where a plain literal would end.
    std::string entry;
  } cases[] = {
      {"parent", "assets/bundle/../../evil"},
      {"absolute", "assets/bundle/" + (device->root.path() / "evil").string()},
      {"backslash", "assets/bundle/..\\..\\evil"},
      {"nul", std::string("assets/bundle/x\0/../../../evil", 31)},
      {"duplicate", "assets/bundle/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kill();
    RuntimeSettings::ApplyUpdate = false;
    BuildScene(false);
    // Written by hand (stored entries), so that any name goes in as it is.
    testing_support::ZipBuilder zip;
    for (const auto& [path, content] : kPackaged.files) {
      zip.AddWithDescriptor("assets/bundle/" + path, content);
    }
    zip.AddWithDescriptor("assets/bundle/FileList", kPackaged.FileListJson())
        .AddWithDescriptor("assets/bundle/VersionTemp", VersionJson(kPackaged))
        .AddWithDescriptor(c.entry, "evil")
        .Write(device->device.PackagePath());
    // Taken after the package is written and before the copy starts, so that the package itself is
    // in both lists and any difference comes from the copy.
    const std::vector<std::string> before = FilesOutsideBundle();
    StartCopy();
    Frames(3);
    EXPECT_TRUE(DialogOpen(1001));
    EXPECT_EQ(FilesOutsideBundle(), before);
    // This is the very path named by the "absolute" case.
    EXPECT_FALSE(fs::exists(device->root.path() / "evil"));
    EXPECT_FALSE(fs::exists(device->device.DataFolder() / "evil"));
  }
}

}  // namespace
}  // namespace launcher
