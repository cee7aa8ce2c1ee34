/*
 * Checks the two stages that keep a relative name within a folder. IsSafeRelativeName judges the
 * text alone, and ResolveInside also looks at links on disk, giving no path when the result would
 * leave the folder.
 */
#include "platform/io/checked_path.h"

#include <gtest/gtest.h>

#include "platform/io/file_ops.h"
#include "support/temp_device.h"

namespace platform::io {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

TEST(CheckedPathTest, NameRules) {
  using namespace std::string_literals;
  // Two dots matter only as a whole path part, so "..a/b.." passes while "a/.." fails although it
  // stays inside. The s suffix on the last name keeps its zero byte; a plain literal would end at
  // "a" and be accepted.
  const std::vector<std::pair<std::string, bool>> table = {
      {"a", true},       {"ui/atlas.bundle", true}, {"a/./b", true},  {"a//b", true},
      {"..a/b..", true}, {"a/...", true},           {"", false},      {"..", false},
      {"../x", false},   {"a/../b", false},         {"a/..", false},  {"/etc/passwd", false},
      {"a\\b", false},   {"..\\x", false},          {"a\0b"s, false},
  };
  for (const auto& [name, safe] : table) {
    EXPECT_EQ(IsSafeRelativeName(name), safe) << '"' << name << '"';
  }
}

TEST(CheckedPathTest, ResolveInsideKeepsToTheFolderThroughLinks) {
  TempFolder root;
  const fs::path bundle = root.path() / "bundle";
  const fs::path outside = root.path() / "outside";
  CreateFolders(bundle / "sub");
  CreateFolders(outside);
  fs::create_directory_symlink(outside, bundle / "escape");
  fs::create_directory_symlink(bundle / "sub", bundle / "alias");

  EXPECT_EQ(ResolveInside(bundle, "sub/x"), bundle / "sub/x");
  EXPECT_EQ(ResolveInside(bundle, "new/deeper/x"), bundle / "new/deeper/x");
  // The result keeps the link's own name instead of the folder it points to.
  EXPECT_EQ(ResolveInside(bundle, "alias/x"), bundle / "alias/x");
  EXPECT_EQ(ResolveInside(bundle, "escape/x"), std::nullopt);
  EXPECT_EQ(ResolveInside(bundle, "escape"), std::nullopt);
  EXPECT_EQ(ResolveInside(bundle, "../outside/x"), std::nullopt);
  // The base folder itself need not exist yet.
  EXPECT_EQ(ResolveInside(root.path() / "not-yet", "a"), root.path() / "not-yet" / "a");
}

}  // namespace
}  // namespace platform::io
