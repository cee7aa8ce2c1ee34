/*
 * Runs the file operations against a real temporary folder and checks contents, leftovers and
 * error texts. Writes go to a temporary name beside the target and replace it on commit, so
 * readers see the old or the new content. Failures arrive as IoError, though deleting something
 * absent just returns false. The last test covers Device, whose installed layout is process state
 * and supplies the paths for package, data and preferences.
 */
#include "platform/io/file_ops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/io/device.h"
#include "platform/process/process_state.h"
#include "support/temp_device.h"

namespace platform::io {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::TempFolder;

// googletest builds a new fixture object for each test, so tests do not see one another's files.
class FileOpsTest : public ::testing::Test {
 protected:
  TempFolder temp;
  fs::path Path(const std::string& name) const { return temp.path() / name; }
};

TEST_F(FileOpsTest, WriteReplacesThroughATemporaryNameInTheSameFolder) {
  const fs::path target = Path("Version");
  EXPECT_EQ(TemporaryNameFor(target), Path("Version.~partial"));
  WriteFile(target, "first");
  // The explicit length 6 keeps the zero byte and the "nd" after it; without it the string would
  // stop at "sec".
  WriteFile(target, std::string("sec\0nd", 6));
  EXPECT_EQ(ReadText(target), std::string("sec\0nd", 6));
  EXPECT_FALSE(Exists(TemporaryNameFor(target)));
}

TEST_F(FileOpsTest, UncommittedWriterLeavesTheOldFileAndNoTemporary) {
  const fs::path target = Path("FileList");
  WriteFile(target, "old");
  {
    // Leaving this scope without Commit runs the destructor, which must drop the temporary file
    // and leave the target alone.
    AtomicFileWriter writer(target);
    writer.Write("half of the n");
    EXPECT_TRUE(Exists(TemporaryNameFor(target)));
    EXPECT_EQ(ReadText(target), "old");
  }
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_FALSE(Exists(TemporaryNameFor(target)));

  AtomicFileWriter writer(target);
  writer.Write("new ");
  writer.Write(std::vector<std::uint8_t>{'l', 'i', 's', 't'});
  writer.Commit();
  EXPECT_EQ(ReadText(target), "new list");
  // A commit ends the writer: neither a second commit nor another write is accepted.
  EXPECT_THROW(writer.Commit(), IoError);
  EXPECT_THROW(writer.Write("more"), IoError);
}

TEST_F(FileOpsTest, ErrorsNameTheOperationThePathAndTheReason) {
  const fs::path missing = Path("none/x");
  struct Row {
    std::string name;
    std::function<void()> op;
    std::string message;
  };
  // Each message is the operation, the path and the system's reason, so the texts follow the
  // platform's wording. A folder can be opened but not read on Linux, hence "cannot read" there
  // and "cannot open" for a missing file. A failed write names the temporary path, since that is
  // the file being opened.
  const std::vector<Row> table = {
      {"read", [&] { ReadBytes(missing); },
       "cannot open " + missing.string() + ": No such file or directory"},
      {"read a folder", [&] { ReadText(temp.path()); },
       "cannot read " + temp.path().string() + ": Is a directory"},
      {"write into a missing folder", [&] { WriteFile(missing, "x"); },
       "cannot open for writing " + missing.string() + ".~partial: No such file or directory"},
      {"copy a missing file", [&] { CopyFile(missing, Path("copy")); },
       "cannot open " + missing.string() + ": No such file or directory"},
      {"move a missing file", [&] { Move(missing, Path("moved")); },
       "cannot move " + missing.string() + " to " + Path("moved").string() +
           ": No such file or directory"},
      {"delete a folder as a file", [&] { DeleteFile(temp.path()); },
       "cannot delete " + temp.path().string() + ": Is a directory"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    try {
      row.op();
      ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
      EXPECT_EQ(std::string(e.what()), row.message);
    }
  }
  // The failed copy must not leave its temporary file behind.
  EXPECT_FALSE(Exists(Path("copy.~partial")));
}

TEST_F(FileOpsTest, CopyMoveAndDeleteReplaceOrReport) {
  WriteFile(Path("a"), "alpha");
  WriteFile(Path("b"), "beta");
  CopyFile(Path("a"), Path("b"));
  EXPECT_EQ(ReadText(Path("b")), "alpha");
  WriteFile(Path("c"), "gamma");
  // Moving onto an existing file replaces it, just as the copy above does.
  Move(Path("c"), Path("a"));
  EXPECT_EQ(ReadText(Path("a")), "gamma");
  EXPECT_FALSE(Exists(Path("c")));
  EXPECT_TRUE(DeleteFile(Path("a")));
  // A file already gone is reported by the result, whereas a folder in its place throws.
  EXPECT_FALSE(DeleteFile(Path("a")));
}

TEST_F(FileOpsTest, DeleteFolderRemovesLinksWithoutFollowingThem) {
  const fs::path bundle = Path("bundle");
  CreateFolders(bundle / "x/y");
  WriteFile(bundle / "x/y/z", "deep");
  CreateFolders(Path("keep"));
  WriteFile(Path("keep/precious"), "stays");
  // The link sits inside the folder to be deleted and points outside it; following it would
  // destroy the file in "keep".
  fs::create_directory_symlink(Path("keep"), bundle / "link");
  EXPECT_TRUE(DeleteFolder(bundle));
  EXPECT_FALSE(Exists(bundle));
  EXPECT_EQ(ReadText(Path("keep/precious")), "stays");
  EXPECT_FALSE(DeleteFolder(bundle));
  WriteFile(Path("plain"), "");
  // A plain file is refused rather than deleted, unlike a missing folder, which gives false.
  EXPECT_THROW(DeleteFolder(Path("plain")), IoError);
}

TEST_F(FileOpsTest, CreateFoldersAndListFiles) {
  CreateFolders(Path("d/e/f"));
  // Repeating the call on existing folders is not an error.
  CreateFolders(Path("d/e/f"));
  EXPECT_TRUE(IsDirectory(Path("d/e/f")));
  WriteFile(Path("d/zeta"), "");
  WriteFile(Path("d/alpha"), "");
  WriteFile(Path("d/e/not-direct"), "");
  // The names come back sorted although "zeta" was written first, and the subfolder "e" and the
  // file in it are left out.
  EXPECT_THAT(ListFiles(Path("d")), ElementsAre("alpha", "zeta"));
  EXPECT_TRUE(IsFile(Path("d/alpha")));
  EXPECT_FALSE(IsFile(Path("d/e")));
  EXPECT_THROW(ListFiles(Path("nothing")), IoError);
  WriteFile(Path("file"), "");
  EXPECT_THROW(CreateFolders(Path("file/sub")), IoError);
}

TEST_F(FileOpsTest, FreeSpaceIsThatOfTheNearestExistingFolder) {
  const std::uint64_t here = FreeSpaceBytes(temp.path());
  EXPECT_GT(here, 0u);
  // The same file system: the figures differ only by what others wrote meanwhile.
  const std::uint64_t below = FreeSpaceBytes(Path("not/yet/made"));
  // The values are unsigned, so the smaller is taken from the larger to avoid wrapping. The
  // allowed drift is 64 * 2^20 bytes, or 64 MiB.
  EXPECT_LT(here > below ? here - below : below - here, std::uint64_t{64} << 20);
}

TEST(DeviceTest, LayoutAddressesAndReset) {
  // This test has no fixture, so it clears any device installed earlier by itself.
  ProcessState::ResetAllForTests();
  EXPECT_FALSE(Device::Installed());
  EXPECT_THROW(Device::Current(), std::logic_error);
  TempFolder root;
  Device::Install(Device::Layout(root.path()));
  const Device& device = Device::Current();
  EXPECT_EQ(device.PackagePath(), root.path() / "package/base.apk");
  EXPECT_EQ(device.PackageFolder(), root.path() / "package");
  EXPECT_EQ(device.DataFolder(), root.path() / "data");
  // The temporary folder started out empty, so setting up the device has created the data folder.
  EXPECT_TRUE(IsDirectory(device.DataFolder()));
  EXPECT_EQ(device.PreferencesFile(), root.path() / "data/prefs.json");
  EXPECT_EQ(device.PackagedAssetsAddress(),
            "jar:file://" + (root.path() / "package/base.apk").string() + "!/assets");
  // The shift drops the remainder: 5,000,000 bytes would count as 4 MB. Both readings are taken
  // moments apart on a live disk.
  EXPECT_EQ(static_cast<std::uint64_t>(device.FreeSpaceMB()),
            FreeSpaceBytes(device.DataFolder()) >> 20);
  ProcessState::ResetAllForTests();
  EXPECT_FALSE(Device::Installed());
}

}  // namespace
}  // namespace platform::io
