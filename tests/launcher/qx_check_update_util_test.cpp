// Update steps 5 to 9: the remote version request, the decision and the file lists.
#include "launcher/qx_check_update_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "launcher/main_io_utils.h"
#include "launcher/runtime_settings.h"
#include "platform/io/file_ops.h"
#include "platform/ui/ui_elements.h"
#include "platform/web/web_client.h"
#include "update_chain_fixture.h"

namespace launcher {
namespace {

using namespace std::chrono_literals;
using launcher_testing::ResourceSet;

// Starts the chain at step 5 with a local version chosen by the test, while the server's answer
// for "/version" plays the remote side. A test then sees which way the decision went: a store
// dialog, an error dialog, a request for the file list, or entry into the game.
class RemoteVersionTest : public launcher_testing::UpdateChainTest {
 protected:
  void SetUp() override {
    UpdateChainTest::SetUp();
    WritePackage(ResourceSet{"1.2.9", {{"a", "alpha"}}});
    BuildScene(false);
  }
  // For "1.2.9" the record is loaded from {"v":"1.2.9"}, so it is filled by the launcher's own
  // parser.
  std::shared_ptr<UpdateVer> Local(const std::string& v) {
    auto local = std::make_shared<UpdateVer>();
    local->LoadVersion(R"({"v":")" + v + R"("})");
    return local;
  }
  // The argument is the inside of a JSON object without its braces. The data address added here is
  // the folder below which the launcher asks for "FileList", so tests serve "/cdn/r/FileList".
  std::string Remote(const std::string& members) const {
    return "{" + members + R"(,"data":{"url":")" + server.Url("/cdn/r") + R"("}})";
  }
  // Compares whole lines, and counts them so that a step which ran twice is noticed.
  std::size_t Logged(const std::string& line) const {
    const std::vector<std::string> infos = Infos();
    return static_cast<std::size_t>(std::count(infos.begin(), infos.end(), line));
  }
  // The dialog without an error code (a store dialog), or nullptr.
  platform::engine::GameObject* StoreDialog() const {
    // Destroyed objects can still be in the list and are passed over. Error dialogs carry the same
    // object name, so the text alone tells a store dialog from them.
    for (platform::engine::GameObject* obj : player->Objects()) {
      if (obj->Name() != "ConfirmCommonUI" || obj->Destroyed()) continue;
      const auto* text = obj->FindChild("bg/confirmtxt")->GetComponent<platform::ui::Text>();
      if (text->text.find("Error code") == std::string::npos) return obj;
    }
    return nullptr;
  }
};

TEST_F(RemoteVersionTest, TheDecision) {
  enum Outcome { kForced, kResource, kOptional, kEnter };
  // "1.2.10" counts as newer than "1.2.9" because the parts are compared as numbers; as text it
  // would be the older. An older remote such as "1.2.8" changes nothing, and "miniV" above the
  // local version forces the store even when "v" is equal.
  struct Case {
    const char* local;
    std::string remote;
    Outcome outcome;
  } cases[] = {
      {"1.2.9", Remote(R"("v":"1.3.0")"), kForced},
      {"1.2.9", Remote(R"("v":"1.2.10")"), kResource},
      {"1.2.9", Remote(R"("v":"1.2.9","tipsV":"1.3")"), kOptional},
      {"1.2.9", Remote(R"("v":"1.2.8")"), kEnter},
      {"1.2.9", Remote(R"("v":"1.2.9","miniV":"1.3")"), kForced},
      {"1.2.9", "not a record", kEnter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    // Every case gets a scene of its own, so that no dialog or entry of the previous case is
    // counted.
    Kill();
    BuildScene(false);
    server.ServeText("/version", c.remote);
    // With no file list to be had, a resource update goes on into the game, so this outcome needs
    // no files to download.
    server.ServeStatus("/cdn/r/FileList", 404);
    // The server's count runs on through the cases, so each one compares with its own starting
    // value.
    const std::size_t lists = server.RequestCount("/cdn/r/FileList");
    check->StartResourceUpdate_Step5(Local(c.local));
    ASSERT_TRUE(RunUntil([&] { return Entries() > 0 || StoreDialog() != nullptr; }));
    // Two more frames let a wrong second effect, such as a dialog after the entry, come to light.
    Frames(2);
    EXPECT_EQ(server.RequestCount("/cdn/r/FileList") - lists, c.outcome == kResource ? 1u : 0u);
    EXPECT_EQ(RuntimeSettings::Update, c.outcome == kResource);
    EXPECT_EQ(Entries() > 0, c.outcome == kResource || c.outcome == kEnter);
    platform::engine::GameObject* dialog = StoreDialog();
    ASSERT_EQ(dialog != nullptr, c.outcome == kForced || c.outcome == kOptional);
    if (dialog != nullptr) {
      // Only the forced dialog offers to quit.
      EXPECT_EQ(dialog->FindChild("bg/QuitBtn")->ActiveSelf(), c.outcome == kForced);
    }
  }
}

TEST_F(RemoteVersionTest, CancellingTheOptionalStoreDialogEntersTheGame) {
  // With the SDK on, a store call would be recorded by the host, which gives the empty call list
  // below its meaning.
  RuntimeSettings::UseSDK = true;
  server.ServeText("/version", Remote(R"("v":"1.2.9","tipsV":"1.3")"));
  check->StartResourceUpdate_Step5(Local("1.2.9"));
  ASSERT_TRUE(RunUntil([&] { return StoreDialog() != nullptr; }));
  Frames(1);
  platform::engine::GameObject* dialog = StoreDialog();
  platform::engine::GameObject* cancel = dialog->FindChild("bg/CancelBtn");
  ASSERT_TRUE(cancel->ActiveSelf());
  cancel->GetComponent<platform::ui::Button>()->Click();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  // One frame more, so that a second entry or a dialog that stayed open would be seen.
  Frames(1);
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(StoreDialog(), nullptr);
  EXPECT_TRUE(host->CallsTo("VelmoTool", "trn_openAppStore").empty()) << "no store opened";
  EXPECT_FALSE(RuntimeSettings::Update);
}

TEST_F(RemoteVersionTest, AResourceUpdateWithoutAFileListEntersTheGameWithTheRemoteInForce) {
  server.ServeText("/version", Remote(R"("v":"1.2.10")"));
  // A 404 means that there is no list, and the game starts. A 500 is treated differently and opens
  // dialog 1009, as a later test shows.
  server.ServeStatus("/cdn/r/FileList", 404);
  check->StartResourceUpdate_Step5(Local("1.2.9"));
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  EXPECT_TRUE(RuntimeSettings::Update);
  // Compares the pointers: the record in force is the very one that was downloaded, not an equal
  // copy.
  EXPECT_EQ(RuntimeSettings::CurResVersion, check->RomateResVersion);
  EXPECT_EQ(RuntimeSettings::CurResVersion->MainVersionData.v, "1.2.10");
}

TEST_F(RemoteVersionTest, EachRunOfStep7TakesItsOwnFirstAnswer) {
  // The third address answers only once the second answer has been taken (the web worker
  // keeps no order between addresses), and then a forced store update it must not cause.
  server.ServeStatus("/v1", 500);
  server.ServeText("/v2", Remote(R"("v":"1.2.8","country":"JP")"));
  server.ServeStalled("/v3", Remote(R"("v":"1.3.0")"), std::nullopt);
  RuntimeSettings::VersionURL = {server.Url("/v1"), server.Url("/v2"), server.Url("/v3")};
  check->StartResourceUpdate_Step5(Local("1.2.9"));
  // Waiting for the request to "/v3" as well makes sure that the release below answers a transfer
  // that is under way.
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0 && server.RequestCount("/v3") == 1; }));
  server.ReleaseStalls();
  ASSERT_TRUE(RunUntilWebIdle());
  // The comparison ran for the second address only: the first failed and the third came too late.
  EXPECT_EQ(Logged("MainApp   CompareRomateVersion 18  ------"), 1u);
  EXPECT_EQ(StoreDialog(), nullptr) << "the third answer is ignored";

  // An answer of an earlier run counts for nothing in the next one, not even after the next
  // run's own addresses have all failed.
  Kill();
  BuildScene(false);
  server.ServeStalled("/slow", Remote(R"("v":"1.3.0")"), std::nullopt);
  RuntimeSettings::VersionURL = {server.Url("/slow")};
  check->StartResourceUpdate_Step5(Local("1.2.9"));
  ASSERT_TRUE(server.WaitForRequests("/slow", 1));
  // The second run gets one address that fails at once, while the request of the first run is
  // still held open.
  RuntimeSettings::VersionURL = {server.ResettingUrl("/version")};
  // Step 7 is called directly, so a new run begins in the same scene without a relaunch.
  check->DownLoadRemateVersionByHttp_Step7();
  // The dialog opens although the older request is unanswered, so only a run's own addresses count
  // towards "all failed".
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(1010); }));
  server.ReleaseStalls();
  ASSERT_TRUE(RunUntilWebIdle());
  // Held against the forced update in the late answer: had it been taken, it would have been
  // compared and would have opened a store dialog.
  EXPECT_EQ(Logged("MainApp   CompareRomateVersion 18  ------"), 0u);
  EXPECT_EQ(StoreDialog(), nullptr);
  EXPECT_EQ(OpenDialogs(), std::vector<int>{1010});
}

TEST_F(RemoteVersionTest, AnEmptyAnswerIsTakenAndEntersTheGame) {
  // An empty body is still a successful answer. It ends the race, so the forced update held at
  // "/v2" must have no effect.
  server.ServeText("/v1", "");
  server.ServeStalled("/v2", Remote(R"("v":"1.3.0")"), std::nullopt);
  RuntimeSettings::VersionURL = {server.Url("/v1"), server.Url("/v2")};
  check->StartResourceUpdate_Step5(Local("1.2.9"));
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0 && server.RequestCount("/v2") == 1; }));
  server.ReleaseStalls();
  ASSERT_TRUE(RunUntilWebIdle());
  EXPECT_EQ(Logged("MainApp   CompareRomateVersion 18  ------"), 1u);
  EXPECT_EQ(StoreDialog(), nullptr);
}

TEST_F(RemoteVersionTest, EveryAddressFailingOpensDialog1010Once) {
  for (const char* path : {"/v1", "/v2", "/v3"}) server.ServeStatus(path, 500);
  RuntimeSettings::VersionURL = {server.Url("/v1"), server.Url("/v2"), server.Url("/v3")};
  check->StartResourceUpdate_Step5(Local("1.2.9"));
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(1010); }));
  // Three addresses fail, and the extra frames would reveal a dialog opened for each of them.
  Frames(10);
  EXPECT_EQ(OpenDialogs(), std::vector<int>{1010});
  // From now on one address answers, with a version older than the local one, so the retry leads
  // into the game.
  server.ServeText("/v2", Remote(R"("v":"1.2.8")"));
  Confirm();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  // The game may start before the failing addresses' second requests have been seen.
  ASSERT_TRUE(RunUntilWebIdle());
  // The confirm asks all the addresses again, not just the one that has recovered.
  EXPECT_EQ(server.RequestCount("/v1"), 2u);
}

TEST_F(RemoteVersionTest, FileListFailuresAndAMissingLocalList) {
  server.ServeText("/version", Remote(R"("v":"1.2.10")"));
  server.ServeStatus("/cdn/r/FileList", 500);
  check->StartResourceUpdate_Step5(Local("1.2.9"));
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(1009); }));
  EXPECT_EQ(Errors().back(), "GetRomateFileListError");
  // The list may be empty: the second download only has to succeed for the chain to reach the
  // missing local list.
  server.ServeText("/cdn/r/FileList", ResourceSet{"1.2.10", {}}.FileListJson());
  Confirm();
  // No local list: dialog 1011, whose confirm wipes the store and starts again at step 1.
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(1011); }));
  EXPECT_EQ(server.RequestCount("/cdn/r/FileList"), 2u);
  // A file that belongs to nothing; its absence later proves that the confirm emptied the store.
  platform::io::WriteFile(MainIoUtils::BundlePath() + "stray", "x");
  RuntimeSettings::ApplyUpdate = false;
  Confirm();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  EXPECT_FALSE(platform::io::Exists(MainIoUtils::BundlePath() + "stray"));
  // The test entered at step 5, so the one line from step 1 can only come from the restart.
  EXPECT_EQ(Logged("Update  Update_Step1"), 1u);
}

// A local list that does not read is as good as none: one line says why, then dialog 1011.
TEST_F(RemoteVersionTest, AnUnreadableLocalListIsLoggedAndTakenAsMissing) {
  server.ServeText("/version", Remote(R"("v":"1.2.10")"));
  server.ServeText("/cdn/r/FileList", ResourceSet{"1.2.10", {}}.FileListJson());
  // The text breaks off inside the array, so the file exists but does not parse.
  platform::io::WriteFile(MainIoUtils::FileListBundlePath(), R"({"Files":[)");
  check->StartResourceUpdate_Step5(Local("1.2.9"));
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(1011); }));
  const std::string line =
      "LoadLocalFileList cannot read " + MainIoUtils::FileListBundlePath() + ": ";
  const std::vector<std::string> errors = Errors();
  // Only the start of the line is compared, since the parser's reason follows it. Exactly one
  // match shows that the failure is not reported twice.
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [&](const std::string& error) { return error.starts_with(line); }),
            1)
      << testing::PrintToString(errors);
}

TEST_F(RemoteVersionTest, TheStoreRouteFollowsThePackage) {
  struct Case {
    PackageType type;
    const char* module;
    const char* method;
  } cases[] = {{PackageType::CN, "VelmoSupport", "trn_openLinkInBrowser"},
               {PackageType::CNVX, "VelmoTool", "trn_openAppStore"}};
  for (const Case& c : cases) {
    Kill();
    RuntimeSettings::UseSDK = true;
    RuntimeSettings::PackageType = c.type;
    BuildScene(false);
    server.ServeText("/version", Remote(R"("v":"1.3.0")"));
    check->StartResourceUpdate_Step5(Local("1.2.9"));
    ASSERT_TRUE(RunUntil([&] { return StoreDialog() != nullptr; }));
    Frames(1);
    // The dialog stays open after a press, so the player can come back and try again, and each
    // press calls the store route once more.
    for (int press = 1; press <= 2; ++press) {
      StoreDialog()->FindChild("bg/ConfirmBtn")->GetComponent<platform::ui::Button>()->Click();
      ASSERT_EQ(host->CallsTo(c.module, c.method).size(), static_cast<std::size_t>(press));
    }
    EXPECT_EQ(*host->CallsTo(c.module, c.method)[0].Params()->AsMap().Find("url")->IfText(),
              RuntimeSettings::appUrl);
  }
}

}  // namespace
}  // namespace launcher
