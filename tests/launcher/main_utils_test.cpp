/*
 * Checks the launcher's static helpers: store and package paths, the address configuration read
 * from a text resource, the choice among split packages, event names, free disk space and the
 * tester list. The tests run on the fixture's simulated device, so expected paths are derived from
 * that device and files are really written below its folders. Results are judged by return values,
 * by calls recorded on the bridge host and by exact log lines, so the wording and spacing of
 * launcher messages are pinned here too.
 */
#include "launcher/main_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher/main_io_utils.h"
#include "launcher/runtime_settings.h"
#include "launcher_test.h"
#include "platform/io/device.h"
#include "platform/io/file_ops.h"
#include "platform/process/process_state.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using launcher_testing::LauncherTest;

class MainUtilsTest : public LauncherTest {
 protected:
  std::string Data() const { return device->device.DataFolder().string(); }
};

TEST_F(MainUtilsTest, StorePathsAndTheBundleFolder) {
  player->Resources().AddText("UrlPath", R"({"CdnHttp":{"a":{"QAPath":"q","ReleasePath":"r"}}})");
  const std::string bundle = Data() + "/bundle/";
  EXPECT_EQ(MainIoUtils::BundlePath(), bundle);
  // The folder must exist once BundlePath has been asked for; no step of this test creates it.
  EXPECT_TRUE(fs::is_directory(bundle));
  EXPECT_EQ(MainIoUtils::FileListBundlePath(), bundle + "FileList");
  EXPECT_EQ(MainIoUtils::VersionBundlePath(), bundle + "Version");
  EXPECT_EQ(MainIoUtils::UpdateRecordPath(), bundle + "UpdateRecordMMM");
  EXPECT_EQ(MainIoUtils::KeepNodeBundlePath(), bundle + "keepnode");
  // Unlike its neighbours this path is relative: neither the data folder nor the package address
  // stands in front.
  EXPECT_EQ(MainIoUtils::GameDLLBundlePath(), "SData/logo_36_ct.bytes");
  const std::string assets = device->device.PackagedAssetsAddress();
  EXPECT_EQ(MainIoUtils::StreamAssetsPath(), assets + "/bundle/");
  EXPECT_EQ(MainIoUtils::VersionStreamPath(), assets + "/bundle/VersionTemp");
  EXPECT_EQ(MainUtils::StreamAssetsPath(), assets);
  EXPECT_EQ(MainIoUtils::MainHttpCfg().CdnHttp.at("a").ReleasePath, "r");
  // The resource names CdnHttp only, and a section left out reads as empty without an error line.
  EXPECT_TRUE(MainIoUtils::MainHttpCfg().VersionHttp.empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MainUtilsTest, MissingOrBrokenUrlPathLeavesThePathsWorking) {
  // In turn: no resource at all, an array where a map is wanted, and an entry whose value is a
  // number instead of an object.
  for (const char* text : {static_cast<const char*>(nullptr), "[1]", R"({"CdnHttp":{"a":1}})"}) {
    platform::ProcessState::ResetAllForTests();
    // The reset covers process-wide state, so the device is installed again before a path is asked
    // for.
    platform::io::Device::Install(device->device);
    player->Resources().Remove("UrlPath");
    if (text != nullptr) player->Resources().AddText("UrlPath", text);
    log->Clear();
    EXPECT_EQ(MainIoUtils::BundlePath(), Data() + "/bundle/");
    EXPECT_TRUE(MainIoUtils::MainHttpCfg().CdnHttp.empty());
    // One error for both calls above: a bad text is reported once and not again by the second
    // reader.
    EXPECT_EQ(Errors().size(), 1u) << (text ? text : "missing");
  }
}

TEST_F(MainUtilsTest, RemoveDic) {
  const fs::path bundle = MainIoUtils::BundlePath();
  platform::io::CreateFolders(bundle / "sub/deeper");
  platform::io::WriteFile(bundle / "sub/deeper/f", "x");
  EXPECT_TRUE(MainIoUtils::DelAllScardRes());
  EXPECT_TRUE(fs::is_directory(bundle));
  // The contents go, nested folders included, but the bundle folder itself has to remain.
  EXPECT_TRUE(fs::is_empty(bundle));
  EXPECT_EQ(Infos().back(), "MainApp  ClearAllBundle  11 ------");

  fs::remove_all(bundle);
  EXPECT_TRUE(MainIoUtils::DelAllScardRes()) << "a missing folder is created";
  EXPECT_TRUE(fs::is_directory(bundle));

  // Below a regular file no folder can be made, even as root.
  platform::io::WriteFile(fs::path(Data()) / "plain", "x");
  EXPECT_FALSE(MainIoUtils::RemoveDic(Data() + "/plain/bundle/"));
}

TEST_F(MainUtilsTest, ApplicationPackageAmongTheSplits) {
  struct Case {
    std::vector<const char*> splits;
    const char* expected;  // nullptr: the base package
  } cases[] = {
      {{}, nullptr},
      {{"split_base_assets.apk"}, "split_base_assets.apk"},
      {{"split_base_assets.apk", "split_tarnAssets.apk"}, "split_tarnAssets.apk"},
      {{"tarnAssets.apk"}, "tarnAssets.apk"},
      {{"split_tarnAssets.apk", "tarnAssets.apk", "split_base_assets.apk"}, "split_tarnAssets.apk"},
  };
  const fs::path folder = device->device.PackageFolder();
  for (const Case& c : cases) {
    for (const char* name : {"split_base_assets.apk", "tarnAssets.apk", "split_tarnAssets.apk"}) {
      // Clears what the previous case left; removing a file that does not exist is no error for
      // fs::remove.
      fs::remove(folder / name);
    }
    // Empty files will do, since the expected choice rests on which names are present.
    for (const char* name : c.splits) platform::io::WriteFile(folder / name, "");
    const std::string expected =
        c.expected ? (folder / c.expected).string() : device->device.PackagePath().string();
    log->Clear();
    EXPECT_EQ(MainUtils::GetAppDataPath(), expected);
    // The first line names the base package even when a split is chosen; with no split both lines
    // show the same path.
    EXPECT_EQ(Infos(), (std::vector<std::string>{" MainUpdate ==== appDataPath 11 = " +
                                                     device->device.PackagePath().string(),
                                                 " MainUpdate ==== appDataPath 22 = " + expected}));
  }
}

TEST_F(MainUtilsTest, FunnelEventsGoToEventReportingOnlyWithTheSdk) {
  MainUtils::VLMReportEvent(FunnelEvent::Created);
  MainUtils::VLMReportEvent(FunnelEvent::EnterGame, platform::json::Map{{"k", 1}});
  auto calls = host->CallsTo("VelmoEventReport", "trn_VLMReportEvent");
  ASSERT_EQ(calls.size(), 2u);
  // An event reported without parameters still carries an empty map, so the receiver finds the
  // member either way.
  EXPECT_EQ(*calls[0].Params(),
            testing_support::ValueOf(R"({"eventName":"1010101","parameters":{}})"));
  EXPECT_EQ(*calls[1].Params(),
            testing_support::ValueOf(R"({"eventName":"1010210","parameters":{"k":1}})"));
  RuntimeSettings::UseSDK = false;
  MainUtils::VLMReportEvent(FunnelEvent::UpdateStep1);
  // The count stays at the two earlier calls: with UseSDK off nothing more reaches the host.
  EXPECT_EQ(host->CallsTo("VelmoEventReport", "trn_VLMReportEvent").size(), 2u);
  // Keep these in ascending order of their numbers, because the loop derives each expected name
  // from its index.
  const std::string_view names[] = {
      FunnelEvent::Created,        FunnelEvent::FirstInstall,      FunnelEvent::SdkStart,
      FunnelEvent::SdkInitialised, FunnelEvent::SdkInitialisedAck, FunnelEvent::FurtherSdks,
      FunnelEvent::UpdateStep1,    FunnelEvent::CopyPackaged,      FunnelEvent::RemoteVersion,
      FunnelEvent::StoreUpdate,    FunnelEvent::ResourceUpdate,    FunnelEvent::EnterGame};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    // The first step is 9 and the later ones are 10: index 0 gives 1010101, index 1 gives 1010110,
    // index 2 gives 1010120 and index 11 gives 1010210.
    const int expected = 1010101 + (i == 0 ? 0 : 9 + static_cast<int>(i - 1) * 10);
    EXPECT_EQ(names[i], std::to_string(expected));
  }
}

TEST_F(MainUtilsTest, FreeDiskSizeComesFromThePlugIn) {
  tools->Script("getFreeDiskSpace", std::int64_t{123});
  EXPECT_EQ(MainUtils::FreeDiskSize(), 123);
  tools->ClearScripts();
  // Without a script the plug-in answers with the simulated device's own free space.
  EXPECT_EQ(MainUtils::FreeDiskSize(), device->device.FreeSpaceMB());
}

TEST_F(MainUtilsTest, TesterWhiteList) {
  // "bobby" shows that "bob" must match a whole name, and code 2 shows that a failing reply counts
  // for nothing even when it lists the user.
  struct Case {
    const char* reply;
    std::int32_t flag;
    const char* errorStart;  // nullptr: no error line
  } cases[] = {
      {R"({"code":0,"data":{"nameList":["a","bob"]}})", 1, nullptr},
      {R"({"code":0,"data":{"nameList":["bobby"]}})", 0, nullptr},
      {R"({"code":2,"data":{"nameList":["bob"]}})", 0, "load hot 11 list failed 2 data {"},
      {R"({"code":0})", 0, "load hot list 22 error "},
      {"nope", 0, "load hot list 22 error "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Starting from 1 makes an expected 0 prove that LoadData wrote the flag, also when the reply
    // cannot be used.
    player->Prefs().SetInt("IsQAAccount", 1);
    log->Clear();
    MainHotList list;
    list.LoadData(c.reply, "bob");
    // The default of -5 is no valid flag, so a key that had been removed would not pass for 0.
    EXPECT_EQ(player->Prefs().GetInt("IsQAAccount", -5), c.flag);
    EXPECT_EQ(MainHotList::IsHotUser(), c.flag > 0);
    // A usable reply is kept even if the user is not in it; respond stays empty only for the
    // failing ones.
    EXPECT_EQ(list.respond.has_value(), c.errorStart == nullptr);
    if (c.errorStart == nullptr) {
      EXPECT_TRUE(Errors().empty());
    } else {
      ASSERT_EQ(Errors().size(), 1u);
      EXPECT_TRUE(Errors()[0].starts_with(c.errorStart)) << Errors()[0];
      EXPECT_TRUE(Errors()[0].ends_with(std::string(" data ") + c.reply)) << Errors()[0];
    }
  }
}

}  // namespace
}  // namespace launcher
