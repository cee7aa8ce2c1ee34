/*
 * Checks the plan that puts downloaded files in place. They wait in the bundle folder under their
 * digests; PlanTidyUp works out the removals, copies and moves that bring them to their listed
 * paths, or refuses with an error, and RunTidyStep carries out one step at a time in the plan's
 * order. For each case the folder is built anew; a plan that succeeds is compared, then run, and
 * the placed files are read back.
 */
#include "launcher/tidy_up.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher_test.h"
#include "platform/io/file_ops.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
namespace io = platform::io;
using Kind = TidyStep::Kind;

// The stored files are named by these digests but hold "new A" and "new B", whose real digests
// differ, so a file is found by its name alone.
constexpr const char* kSumA = "0123456789abcdef0123456789abcdef";
constexpr const char* kSumB = "fedcba9876543210fedcba9876543210";

// A path of short segments longer than a log line's prefix.
std::string LongPath() {
  // The result has 1 + 40 * 101 = 4041 characters, in segments of 100 after the first.
  std::string path = "d";
  for (int i = 0; i < 40; ++i) path += "/" + std::string(100, 'd');
  return path;
}

class TidyUpTest : public launcher_testing::LauncherTest {
 protected:
  fs::path Bundle() const { return MainIoUtils::BundlePath(); }
};

TEST_F(TidyUpTest, StepsClearOnlyWhatTheNewListLeavesUnnamed) {
  struct Existing {
    std::string path;
    bool folder;
  };
  // With two paths for one digest the first gets a copy and the last the move, so the source is
  // there until its final use. Whatever blocks a path is removed first, and once: "d" goes before
  // d/e and d/f move in. If the list still names the blocker, the plan fails instead of deleting
  // it.
  struct Case {
    const char* name;
    std::vector<Existing> existing;                   // besides the stored files kSumA and kSumB
    std::vector<UpdateFileItem> placed;               // in pass order
    std::vector<std::string> alsoListed;              // further paths the new list names
    std::vector<std::pair<Kind, std::string>> steps;  // empty: the plan fails
  } cases[] = {
      {"plain move over an old file", {{"a", false}}, {{"a", kSumA, 1}}, {}, {{Kind::Move, "a"}}},
      {"one stored file for two paths",
       {},
       {{"x/1", kSumA, 1}, {"y/2", kSumA, 1}},
       {},
       {{Kind::Copy, "x/1"}, {Kind::Move, "y/2"}}},
      {"a file where a folder goes",
       {{"d", false}},
       {{"d/e", kSumA, 1}, {"d/f", kSumB, 1}},
       {},
       {{Kind::RemoveFile, "d"}, {Kind::Move, "d/e"}, {Kind::Move, "d/f"}}},
      {"a folder where the file goes",
       {{"levels/one", false}},
       {{"levels", kSumA, 1}},
       {},
       {{Kind::RemoveFolder, "levels"}, {Kind::Move, "levels"}}},
      {"a file in the way that the list still names",
       {{"d", false}},
       {{"d/e", kSumA, 1}},
       {"d"},
       {}},
      {"a folder in the way that the list still fills",
       {{"levels/one", false}},
       {{"levels", kSumA, 1}},
       {"levels/one"},
       {}},
      {"the launcher's own record in the way",
       {{"FileList", false}},
       {{"FileList/x", kSumA, 1}},
       {},
       {}},
      {"no stored file", {}, {{"a", kSumB + std::string("0"), 1}}, {}, {}},
      {"the bundle folder itself", {{"keep", false}}, {{".", kSumA, 1}}, {}, {}},
      {"a folder by its dot", {{"d/keep", false}}, {{"d/.", kSumA, 1}}, {}, {}},
      // The reasons go to the log: names from the list show only their bounded prefix.
      {"a listed digest of a megabyte", {}, {{"a", std::string(1 << 20, 'f'), 1}}, {}, {}},
      {"a deep folder by its dot", {}, {{LongPath() + "/.", kSumA, 1}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    io::DeleteFolder(Bundle());
    io::CreateFolders(Bundle());
    for (const Existing& e : c.existing) {
      io::CreateFolders((Bundle() / e.path).parent_path());
      io::WriteFile(Bundle() / e.path, "old");
    }
    io::WriteFile(Bundle() / kSumA, "new A");
    io::WriteFile(Bundle() / kSumB, "new B");
    UpdateFileData remote;
    std::vector<const UpdateFileItem*> placed;
    // The plan is given pointers to the row's own items, so the loop must take references; a copy
    // would be gone before PlanTidyUp runs.
    for (const UpdateFileItem& item : c.placed) {
      remote.Files.Set(*item.path, item);
      placed.push_back(&item);
    }
    for (const std::string& path : c.alsoListed) remote.Files.Set(path, {path, kSumB, 1});
    std::string error;
    const auto steps = PlanTidyUp(Bundle(), placed, remote, &error);
    if (c.steps.empty()) {
      EXPECT_FALSE(steps);
      EXPECT_FALSE(error.empty());
      EXPECT_LT(error.size(), 2 * kLogPrefixBytes);
      // Planning changes nothing on disk: after a refusal the existing files are still there.
      for (const Existing& e : c.existing) EXPECT_TRUE(io::IsFile(Bundle() / e.path)) << e.path;
      continue;
    }
    ASSERT_TRUE(steps) << error;
    std::vector<std::pair<Kind, std::string>> seen;
    for (const TidyStep& step : *steps) {
      seen.emplace_back(step.kind, fs::relative(step.to, Bundle()).generic_string());
    }
    EXPECT_EQ(seen, c.steps);
    for (const TidyStep& step : *steps) RunTidyStep(step);
    for (const UpdateFileItem& item : c.placed) {
      EXPECT_EQ(io::ReadText(Bundle() / *item.path), *item.md5 == kSumA ? "new A" : "new B")
          << *item.path;
    }
  }
}

}  // namespace
}  // namespace launcher
