/*
 * Checks ZipArchive against archives that ZipBuilder and the hostile-zip helpers write into a
 * temporary folder. A test writes the file, opens it, which reads the list of entries, and then
 * reads content either through a stream or with ReadAll. Structural faults such as overlapping
 * entries must show on opening, while wrong content or a false size shows only when the entry is
 * read. Failures are reported as ZipError.
 */
#include "platform/zip/zip_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "platform/io/file_ops.h"
#include "support/hostile_zip.h"
#include "support/temp_device.h"
#include "support/zip_builder.h"

namespace platform::zip {
namespace {

using ::testing::HasSubstr;
using testing_support::TempFolder;
using testing_support::ZipBuilder;

std::string ReadInChunks(const ZipArchive& archive, const ZipEntry& entry) {
  ZipEntryStream stream = archive.Open(entry);
  std::string out;
  // Much smaller than the big test entry, so that one needs many reads. Read returns 0 at the end
  // of the entry, which ends the loop.
  std::uint8_t buffer[4096];
  while (std::size_t n = stream.Read(buffer)) out.append(reinterpret_cast<char*>(buffer), n);
  return out;
}

class ZipArchiveTest : public ::testing::Test {
 protected:
  // Must stand before file, whose initialiser uses it. The fixture only makes the path; a test has
  // to write the archive itself.
  TempFolder temp;
  std::filesystem::path file = temp.path() / "base.apk";
};

TEST_F(ZipArchiveTest, EntriesInArchiveOrderWithTheirContent) {
  std::string big;
  // The numbers jump about (0, 7919, 5831 and so on), which gives deflate varied input of at least
  // 20000 bytes.
  for (int i = 0; i < 20000; ++i) big += std::to_string(i * 7919 % 10007);
  ZipBuilder()
      .AddStored("assets/bundle/Version", R"({"v":"1.0.0"})")
      .AddFolder("assets/bundle/sub/")
      .AddDeflated("assets/bundle/sub/big", big)
      .AddStored("assets/bundle/empty", "")
      .AddDeflated("tarnAssets/bundle/c", "ccc")
      .Write(file);
  ZipArchive archive(file);
  struct Row {
    std::string name;
    bool isFile;
    std::string content;
  };
  const std::vector<Row> expected = {
      {"assets/bundle/Version", true, R"({"v":"1.0.0"})"},
      {"assets/bundle/sub/", false, ""},
      {"assets/bundle/sub/big", true, big},
      {"assets/bundle/empty", true, ""},
      {"tarnAssets/bundle/c", true, "ccc"},
  };
  ASSERT_EQ(archive.Entries().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ZipEntry& entry = archive.Entries()[i];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.name, expected[i].name);
    EXPECT_EQ(entry.isFile, expected[i].isFile);
    // An entry's index is its place in the archive, and folders are counted too.
    EXPECT_EQ(entry.index, i);
    EXPECT_EQ(entry.size, expected[i].content.size());
    if (entry.isFile) {
      EXPECT_EQ(ReadInChunks(archive, entry), expected[i].content);
    }
  }
  // Find returns a pointer, null for an unknown name as checked below, so it may be dereferenced
  // only for a name known to exist.
  const std::vector<std::uint8_t> version = archive.ReadAll(*archive.Find("assets/bundle/Version"));
  EXPECT_EQ(std::string(version.begin(), version.end()), R"({"v":"1.0.0"})");
  EXPECT_EQ(archive.Find("assets/bundle/none"), nullptr);
}

TEST_F(ZipArchiveTest, EntriesWithDataDescriptors) {
  // A data descriptor puts the checksum and sizes behind the content. The second entry shows that
  // the reader still finds what follows it.
  ZipBuilder()
      .AddWithDescriptor("assets/bundle/streamed", "written without sizes up front")
      .AddStored("assets/bundle/after", "next")
      .Write(file);
  ZipArchive archive(file);
  ASSERT_EQ(archive.Entries().size(), 2u);
  EXPECT_EQ(ReadInChunks(archive, archive.Entries()[0]), "written without sizes up front");
  EXPECT_EQ(ReadInChunks(archive, archive.Entries()[1]), "next");
}

TEST_F(ZipArchiveTest, HostileNamesAreKeptRawForTheCallerToCheck) {
  ZipBuilder()
      .AddStored("assets/bundle/../../evil", "1")
      .AddStored("/abs/path", "2")
      .AddStored("assets\\bundle\\win", "3")
      .AddStored("assets/bundle/dup", "first")
      .AddStored("assets/bundle/dup", "second")
      .Write(file);
  ZipArchive archive(file);
  std::vector<std::string> names;
  for (const ZipEntry& entry : archive.Entries()) names.push_back(entry.name);
  EXPECT_THAT(names,
              ::testing::ElementsAre("assets/bundle/../../evil", "/abs/path", "assets\\bundle\\win",
                                     "assets/bundle/dup", "assets/bundle/dup"));
  EXPECT_FALSE(IsSafeEntryName(names[0]));
  EXPECT_FALSE(IsSafeEntryName(names[1]));
  EXPECT_FALSE(IsSafeEntryName(names[2]));
  EXPECT_TRUE(IsSafeEntryName(names[3]));
  // With two entries of one name, Find gives the first; the second can be reached only through the
  // entry list.
  EXPECT_EQ(ReadInChunks(archive, *archive.Find("assets/bundle/dup")), "first");
  EXPECT_EQ(ReadInChunks(archive, archive.Entries()[4]), "second");
}

TEST_F(ZipArchiveTest, CorruptContentFailsTheRead) {
  const std::string content(1000, 'k');
  std::vector<std::uint8_t> bytes = ZipBuilder().AddStored("assets/bundle/k", content).Bytes();
  // Flip one byte inside the stored data: the entry's CRC no longer matches.
  auto at = std::search(bytes.begin(), bytes.end(), content.begin(), content.begin() + 16);
  ASSERT_NE(at, bytes.end());
  // The search finds the first run of 16 letters k, which the entry's name with its single k
  // cannot match. Offset 500 therefore lies within the 1000 content bytes, and the headers stay
  // intact.
  at[500] = 'X';
  io::WriteFile(file, bytes);
  ZipArchive archive(file);
  EXPECT_THROW(ReadInChunks(archive, archive.Entries()[0]), ZipError);
}

TEST_F(ZipArchiveTest, ReadAllTrustsOnlyTheBytesReallyInflated) {
  const std::string content = "twelve bytes";
  struct Row {
    std::uint64_t declared;
    std::uint64_t limit;
    std::string error;  // "" when the read succeeds
  };
  const std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
  // The limit is applied to the declared size and to the real bytes. A claim of 1 << 40 fails at
  // 100 although only 12 bytes exist, and a claim of 5 passes a limit of 8 but the 12 inflated
  // bytes do not. With no limit, a claim that is too high or too low is still an error.
  const Row table[] = {
      {12, kNoLimit, ""},
      {12, 12, ""},
      {std::uint64_t{1} << 63, kNoLimit, "holds 12 bytes, its directory says 9223372036854775808"},
      {std::uint64_t{1} << 40, kNoLimit, "holds 12 bytes, its directory says 1099511627776"},
      {13, kNoLimit, "holds 12 bytes, its directory says 13"},
      {11, kNoLimit, "its directory says 11"},
      {0, kNoLimit, "its directory says 0"},
      {std::uint64_t{1} << 40, 100, "is larger than 100 bytes"},
      {5, 8, "is larger than 8 bytes"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.declared);
    SCOPED_TRACE(row.limit);
    io::WriteFile(
        file, testing_support::LyingSizeZip("assets/bundle/VersionTemp", content, row.declared));
    ZipArchive archive(file);
    ASSERT_EQ(archive.Entries().size(), 1u);
    // Opening takes the declared size as it stands, so entry.size alone does not tell how much
    // content there is.
    EXPECT_EQ(archive.Entries()[0].size, row.declared);
    try {
      const std::vector<std::uint8_t> bytes = archive.ReadAll(archive.Entries()[0], row.limit);
      EXPECT_EQ(row.error, "") << "read " << bytes.size() << " bytes";
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    } catch (const ZipError& e) {
      EXPECT_NE(row.error, "") << e.what();
      EXPECT_THAT(e.what(), HasSubstr(row.error));
    }
  }
}

TEST_F(ZipArchiveTest, EntriesThatShareBytesAreRefused) {
  io::WriteFile(file, testing_support::OverlappingZip("assets/bundle/a", "assets/bundle/b", "in"));
  try {
    ZipArchive archive(file);
    ADD_FAILURE() << "opened an archive whose entries overlap";
  } catch (const ZipError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot open " + file.string() + ": the archive has entries that overlap");
  }
}

TEST_F(ZipArchiveTest, MissingOrForeignFilesAreErrors) {
  try {
    // No test step has written the file yet, so the path leads nowhere.
    ZipArchive archive(file);
    ADD_FAILURE() << "opened a missing file";
  } catch (const ZipError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot open " + file.string()));
  }
  io::WriteFile(file, "not a zip at all, just text");
  // The braces matter: with parentheses the statement would declare a new variable called file
  // instead of opening the archive.
  EXPECT_THROW(ZipArchive{file}, ZipError);
}

}  // namespace
}  // namespace platform::zip
