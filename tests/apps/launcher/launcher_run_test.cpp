#include "launcher/launcher_run.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/command_line.h"
#include "launcher/content_server.h"
#include "launcher/content_tool.h"
#include "launcher/launcher_resources.h"
#include "launcher/sample_content.h"
#include "platform/io/device.h"
#include "platform/io/file_ops.h"
#include "platform/java/java_object.h"
#include "platform/process/process_state.h"
#include "support/temp_device.h"

namespace launcher_app {
namespace {

namespace fs = std::filesystem;

// Each run is one launch of the program: its own player and process-wide state, the device
// folder kept between runs of one test.
class LauncherRunTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    platform::ProcessState::ResetAllForTests();
    platform::java::ClassRegistry::Instance().Clear();
    platform::io::Device::Uninstall();
  }
  int RunOn(const fs::path& device) {
    LauncherOptions options;
    options.device = device;
    return Run(options);
  }
  int Run(LauncherOptions options, const std::string& input = "") {
    if (options.device.empty()) options.device = folder.path();
    std::istringstream in(input);
    out.str("");
    const int code = RunLauncher(options, out, in);
    Clean();
    return code;
  }

  testing_support::TempFolder folder;
  std::ostringstream out;
};

TEST_F(LauncherRunTest, TheBuiltInSampleUpdatesAndRunsTheGame) {
  LauncherOptions onATerminal;
  onATerminal.inPlace = true;
  EXPECT_EQ(Run(onATerminal), kGameRunning) << out.str();
  const std::string first = out.str();
  EXPECT_NE(first.find("Resource Update"), std::string::npos) << first;
  EXPECT_NE(first.find("MB/"), std::string::npos) << first;
  // The progress line redrawn in place is ended before the game writes.
  const std::size_t running = first.find("The game is running.");
  ASSERT_NE(running, std::string::npos) << first;
  EXPECT_EQ(first[running - 1], '\n') << first;
  const fs::path bundle = folder.path() / "data" / "bundle";
  EXPECT_TRUE(platform::io::IsFile(bundle / "levels" / "level1-copy.bundle"));
  EXPECT_TRUE(platform::io::IsFile(bundle / "levels" / "level1.bundle"));

  // The store is up to date now: the next launch enters the game without an update.
  EXPECT_EQ(Run({}), kGameRunning) << out.str();
  EXPECT_EQ(out.str().find("Resource Update"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("The game is running."), std::string::npos);
}

TEST_F(LauncherRunTest, DialogsEndTheRunWithTheirCodes) {
  platform::io::CreateFolders(folder.path() / "package");
  LauncherOptions options;
  options.versionUrls = {"http://127.0.0.1:9/version.json"};
  options.package = folder.path() / "package" / "base.apk";
  EXPECT_EQ(Run(options), kSetupError);
  EXPECT_NE(out.str().find("No package at "), std::string::npos) << out.str();

  // Any package does: the start-up version request fails first.
  platform::io::WriteFile(options.package, "PK");
  EXPECT_EQ(Run(options), kQuitAtDialog) << out.str();
  EXPECT_NE(out.str().find("Error code 1020"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("+-- quit"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Quit at a dialog."), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("The application quit."), std::string::npos) << out.str();

  options.dialog = DialogAnswer::kConfirm;
  options.dialogLimit = 2;
  EXPECT_EQ(Run(options), kDialogLimit) << out.str();
  EXPECT_NE(out.str().find("Giving up after 2 dialogs."), std::string::npos) << out.str();

  // Asked on a terminal: an unknown answer asks again, then quit.
  options.interactive = true;
  EXPECT_EQ(Run(options, "x\nq\n"), kQuitAtDialog) << out.str();
  EXPECT_NE(out.str().find("Please answer c (confirm) or q (quit)."), std::string::npos);
}

// The user's files are input: the sample writes only into places it made and marked, and a
// package named on the command line is only ever read.
TEST_F(LauncherRunTest, TheSampleNeverWritesOrRemovesTheUsersFiles) {
  const fs::path mine = folder.path() / "mine.apk";
  platform::io::WriteFile(mine, "the user's package");
  LauncherOptions options;
  options.device = folder.path() / "device";
  options.package = mine;
  EXPECT_EQ(Run(options), kQuitAtDialog) << out.str();  // no zip: the first-run copy fails
  EXPECT_TRUE(platform::io::ReadText(mine) == "the user's package");

  struct Case {
    const char* what;
    const char* file;  // below the device folder, there before the first run
  };
  for (const Case& c :
       {Case{"a server folder", "server/index.html"}, Case{"a package", "package/base.apk"}}) {
    SCOPED_TRACE(c.what);
    const fs::path device = folder.path() / c.what;
    platform::io::CreateFolders((device / c.file).parent_path());
    platform::io::WriteFile(device / c.file, "the user's");
    EXPECT_EQ(RunOn(device), kSetupError) << out.str();
    EXPECT_NE(out.str().find("did not make"), std::string::npos) << out.str();
    EXPECT_EQ(platform::io::ReadText(device / c.file), "the user's");
  }

  // What the sample made it may replace on the next run.
  const fs::path own = folder.path() / "own";
  EXPECT_EQ(RunOn(own), kGameRunning) << out.str();
  platform::io::WriteFile(own / "server" / "stale.txt", "left by the last run");
  EXPECT_EQ(RunOn(own), kGameRunning) << out.str();
  EXPECT_FALSE(platform::io::IsFile(own / "server" / "stale.txt"));
}

// Both store dialogs stay open after confirm; the run still ends by itself: at the dialog limit,
// by quitting, or (optional update) by cancelling, which enters the game.
TEST_F(LauncherRunTest, AStoreDialogThatStaysOpenEndsTheRun) {
  struct Case {
    const char* what;
    const char* version;
    const char* tipsVersion;
    const char* text;
    int afterCancelOrQuit;
  };
  for (const Case& c :
       {Case{"forced", "2.0.0", "", "A new version has been detected.", kQuitAtDialog},
        Case{"optional", "1.0.0", "2.0.0", "Please download new app", kGameRunning}}) {
    SCOPED_TRACE(c.what);
    const fs::path site = folder.path() / c.what / "site";
    platform::io::CreateFolders(site);
    ContentServer server(site);
    ContentSet remote = SampleRemote();
    remote.version = c.version;
    const std::string base = server.Url(std::string("/cdn/") + c.version);
    PublishContent(remote, base, site / "cdn" / c.version, site / "version.json");
    std::string record = BuildVersionRecord(remote, base);
    const std::string noTips = R"("tipsV":"")";
    record.replace(record.find(noTips), noTips.size(),
                   std::string(R"("tipsV":")") + c.tipsVersion + "\"");
    platform::io::WriteFile(site / "version.json", record);
    LauncherOptions options;
    options.device = folder.path() / c.what / "device";
    options.reset = true;
    options.package = folder.path() / c.what / "base.apk";
    WritePackage(SamplePackaged(), "", options.package, SampleMetadata());
    options.versionUrls = {server.Url("/version.json")};
    options.dialog = DialogAnswer::kConfirm;
    options.dialogLimit = 3;
    EXPECT_EQ(Run(options), kDialogLimit) << out.str();
    EXPECT_NE(out.str().find(c.text), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Notice (still open)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Giving up after 3 dialogs."), std::string::npos) << out.str();

    options.interactive = true;
    EXPECT_EQ(Run(options, "c\nq\n"), c.afterCancelOrQuit) << out.str();
  }
}

// Help is no error; every command line that cannot be read ends with the one documented code.
TEST(LauncherFlagsTest, UsageErrorsEndWithOneDocumentedCode) {
  struct Case {
    std::vector<const char*> args;
    int code;
  };
  for (const Case& c :
       {Case{{"--help"}, 0}, Case{{"--no-such-flag"}, kUsageError},
        Case{{"--dialog-limit", "0"}, kUsageError}, Case{{"--dialog", "maybe"}, kUsageError},
        Case{{"--debug-address", "127.0.0.1"}, kUsageError},
        Case{{"--package-type", "XX"}, kUsageError}}) {
    CLI::App app{"launcher"};
    LauncherOptions options;
    AddLauncherFlags(app, options);
    std::vector<const char*> argv{"launcher"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> code =
        ParseCommandLine(app, static_cast<int>(argv.size()), argv.data());
    const std::string help = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(code.has_value()) << c.args.front();
    EXPECT_EQ(*code, c.code) << c.args.front();
    if (c.code == 0) {
      for (const char* part : {"64  the command line cannot be read", ".launcher-sample",
                               "catalog.json", "WWW1.bytes", "loopback", "1012"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
      }
    }
  }
}

// An installed program finds its texts beside it; one run from the build tree falls back to
// the folder it was built from.
TEST(LauncherTextsTest, AnInstalledProgramFindsItsTextsBesideIt) {
  testing_support::TempFolder prefix;
  const fs::path program = prefix.path() / "bin" / "launcher";
  EXPECT_EQ(DefaultTextsFolder(program), launcher::LauncherResourcesFolder());
  const fs::path installed = prefix.path() / "share" / "velmo" / "launcher";
  platform::io::CreateFolders(installed);
  EXPECT_EQ(DefaultTextsFolder(program), installed);
}

// A game team's own texts replace the built-in ones; a folder that lacks one, or holds more than
// a text should be, is refused before anything is written.
TEST_F(LauncherRunTest, TheBuiltInTextsComeFromTheNamedFolder) {
  const fs::path texts = folder.path() / "texts";
  platform::io::CreateFolders(texts);
  for (const char* name : {"Country.json", "UrlPath.json"}) {
    platform::io::CopyFile(launcher::LauncherResourcesFolder() / name, texts / name);
  }
  LauncherOptions options;
  options.device = folder.path() / "device";
  options.texts = texts;
  EXPECT_EQ(Run(options), kSetupError);
  EXPECT_NE(out.str().find("lacks \"Size\""), std::string::npos) << out.str();
  EXPECT_FALSE(platform::io::Exists(options.device));

  platform::io::WriteFile(texts / "Size.txt", std::string((1 << 20) + 1, '5'));
  EXPECT_EQ(Run(options), kSetupError);
  EXPECT_NE(out.str().find("larger than 1 MiB"), std::string::npos) << out.str();

  platform::io::WriteFile(texts / "Size.txt", "50");
  EXPECT_EQ(Run(options), kGameRunning) << out.str();
}

}  // namespace
}  // namespace launcher_app
