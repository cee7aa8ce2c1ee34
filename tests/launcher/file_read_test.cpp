#include "launcher/file_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "launcher/file_check_rule.h"
#include "launcher/launcher_log.h"
#include "launcher/update_file_data.h"
#include "launcher_test.h"
#include "platform/io/file_ops.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
namespace io = platform::io;
using launcher_testing::LauncherTest;

class FileReadTest : public LauncherTest {};

// Every reader of a launcher file fails the same way: no result and one error line
// "<what> cannot <open|read> <path>: <reason>", whatever the reader makes of the text.
TEST_F(FileReadTest, EveryReaderLogsAFailureInOneWording) {
  const fs::path folder = device->device.DataFolder();
  io::WriteFile(folder / "list", R"({"Files":{"a":{"path":"a","md5":"m","size":1}}})");
  io::WriteFile(folder / "bad", R"({"Files":{"a":{"path":"a","md5":"m","size":1.0}}})");
  io::CreateFolders(folder / "folder");
  using Reader = std::function<bool(const fs::path&)>;  // true: the read gave a result
  const Reader text = [](const fs::path& path) { return ReadFileLogged("Step", path).has_value(); };
  const Reader list = [](const fs::path& path) {
    return UpdateFileData::ReadFile("Step", path).has_value();
  };
  const Reader digest = [](const fs::path& path) {
    return FileCheckMd5OfFile("Step", path).has_value();
  };
  struct Case {
    const char* reader;
    const Reader* read;
    const char* file;
    const char* line;  // after "Step "; "" when the read succeeds
  } cases[] = {
      {"text", &text, "absent", "cannot open {}: No such file or directory"},
      {"text", &text, "folder", "cannot read {}: Is a directory"},
      {"text", &text, "bad", ""},
      {"list", &list, "absent", "cannot open {}: No such file or directory"},
      {"list", &list, "folder", "cannot read {}: Is a directory"},
      {"list", &list, "bad", "cannot read {}: Files.a.size: expected an integer"},
      {"list", &list, "list", ""},
      {"digest", &digest, "absent", "cannot open {}: No such file or directory"},
      {"digest", &digest, "folder", "cannot read {}: Is a directory"},
      {"digest", &digest, "bad", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reader) + " of " + c.file);
    log->Clear();
    const fs::path path = folder / c.file;
    const bool read = (*c.read)(path);
    if (*c.line == '\0') {
      EXPECT_TRUE(read);
      EXPECT_TRUE(Errors().empty()) << Errors().front();
      continue;
    }
    EXPECT_FALSE(read);
    std::string expected = "Step " + std::string(c.line);
    expected.replace(expected.find("{}"), 2, path.string());
    EXPECT_EQ(Errors(), std::vector<std::string>{expected});
  }
}

TEST_F(FileReadTest, TheTextComesAsItIsAndALongFailureIsCut) {
  const fs::path folder = device->device.DataFolder();
  const std::string bytes("\xEF\xBB\xBFline\r\n\0end", 13);
  io::WriteFile(folder / "text", bytes);
  EXPECT_EQ(ReadFileLogged("Step", folder / "text"), bytes);
  // A reason from outside (a file list's key in a parse error) runs as long as the list's key.
  LogFileReadFailure("Step", "read", folder / "text", std::string(5000, 'k'));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], LogPrefix("Step cannot read " + (folder / "text").string() + ": " +
                                   std::string(5000, 'k')));
  EXPECT_LT(Errors()[0].size(), 1100u);
}

}  // namespace
}  // namespace launcher
