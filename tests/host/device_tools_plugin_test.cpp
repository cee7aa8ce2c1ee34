/*
 * Drives the device-tools plug-in the way the engine side does, by method name and argument list
 * on a Java object, and compares the answers with what the host-side handle reports. The fixture
 * installs the plug-in, creates one Java object of its class and reads the current activity; the
 * tests then call through that object. The handle can replace answers, make a method throw, set
 * the installed apps and list the calls made so far. Argument lists are checked strictly, and
 * methods that work on packaged assets read the package of the temporary device.
 */
#include "host/device_tools_plugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/application.h"
#include "platform/io/file_ops.h"
#include "platform/java/java_object.h"
#include "support/bridge_test.h"
#include "support/temp_device.h"
#include "support/zip_builder.h"

namespace {

using host::DeviceToolsPlugin;
using platform::engine::Application;
using platform::java::Arg;
using platform::java::ClassRegistry;
using platform::java::JavaException;
using platform::java::JavaObject;
using ::testing::HasSubstr;
using testing_support::BridgeTest;

class DeviceToolsPluginTest : public BridgeTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, and Install comes before the two registry reads, so that the
    // object and the activity obtained here belong to the plug-in held in tools.
    BridgeTest::SetUp();
    tools = DeviceToolsPlugin::Install();
    plugin = ClassRegistry::Instance().NewObject(host::kDeviceToolsClass);
    activity = ClassRegistry::Instance().GetStaticField(Application::kPlayerJavaClass,
                                                        Application::kCurrentActivityField);
  }

  std::shared_ptr<DeviceToolsPlugin> tools;
  std::shared_ptr<JavaObject> plugin;
  std::shared_ptr<JavaObject> activity;
};

TEST_F(DeviceToolsPluginTest, ActivityComesFirstWhereTheMethodsTakeIt) {
  ASSERT_NE(activity, nullptr);
  EXPECT_EQ(activity, tools->Activity());
  // The one object is the plugin made in SetUp; installing the class does not count as creating
  // one.
  EXPECT_EQ(tools->ObjectsCreated(), 1);
  // A typed null, so that an argument list can hold an object argument with no object in it. It is
  // accepted as the image of shareBySystem but refused as the activity of restartApp.
  const std::shared_ptr<JavaObject> null;
  struct Row {
    std::string method;
    std::vector<Arg> good;
    std::vector<Arg> bad;
  };
  // The bad lists cover an argument too many, a missing activity, a wrong type and a null
  // activity. For shareBySystem the int64 in last place is what fails: the text "{}" is accepted
  // further down with an int32, so integer widths are not converted.
  const std::vector<Row> table = {
      {"getFreeDiskSpace", {}, {activity}},
      {"getBatteryLevel", {}, {activity}},
      {"getCpuInfo", {}, {activity}},
      {"getElapsedRealtime", {}, {activity}},
      {"getMemorySize", {activity}, {}},
      {"getMemoryAvailable", {activity}, {std::string("x")}},
      {"showMessageBox", {activity, std::string("t"), std::string("m")}, {std::string("t")}},
      {"copyToClipboard", {activity, std::string("c")}, {std::string("c")}},
      {"pasteFromClipboard", {activity}, {}},
      {"hasNotchInScreen", {activity}, {}},
      {"shareBySystem",
       {activity, std::string(R"({"text":"","url":""})"), null, std::int32_t{0}},
       {activity, std::string("{}"), null, std::int64_t{0}}},
      {"restartApp", {activity}, {null}},
      {"checkAssetsFileExist", {activity, std::string("a")}, {std::string("a")}},
      {"getNetState", {activity}, {}},
      {"appIsInstall", {activity, std::string("p")}, {activity}},
      {"getOffsetSafeArea", {activity}, {}},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.method);
    EXPECT_NO_THROW(plugin->Call(row.method, row.good));
    EXPECT_THROW(plugin->Call(row.method, row.bad), JavaException);
  }
  EXPECT_THROW(plugin->Call("noSuchMethod", {}), JavaException);
  // A share with an image passes the bytes where the null was.
  EXPECT_NO_THROW(plugin->CallVoid(
      "shareBySystem",
      {activity, std::string("{}"), std::vector<std::uint8_t>{1, 2}, std::int32_t{2}}));
  // Refused calls are recorded too: the good row, the bad row and the share with an image make
  // three.
  EXPECT_EQ(tools->CallsTo("shareBySystem").size(), 3u);
}

TEST_F(DeviceToolsPluginTest, DesktopFiguresWhereThereAreAny) {
  testing_support::TempDevice device;
  const std::int64_t free = plugin->CallLong("getFreeDiskSpace", {});
  // The two readings are taken at different moments and other processes may write to the disk in
  // between, so they may differ by up to 63 in either direction.
  EXPECT_LT(std::llabs(free - device.device.FreeSpaceMB()), 64);
  const std::int64_t total = plugin->CallLong("getMemorySize", {activity});
  const std::int64_t available = plugin->CallLong("getMemoryAvailable", {activity});
  EXPECT_GT(total, 0);
  EXPECT_GT(available, 0);
  EXPECT_LE(available, total);
  const std::int64_t since = plugin->CallLong("getElapsedRealtime", {});
  EXPECT_GT(since, 0);
  // Equality is allowed because both calls can fall within the same tick of the clock.
  EXPECT_GE(plugin->CallLong("getElapsedRealtime", {}), since);
  const std::optional<std::string> battery = plugin->CallText("getBatteryLevel", {});
  ASSERT_TRUE(battery.has_value());
  EXPECT_EQ(battery->back(), '%');
}

TEST_F(DeviceToolsPluginTest, ScriptsAndThrowsReplaceTheAnswers) {
  tools->Script("getFreeDiskSpace", std::int64_t{50});
  // An empty optional scripts a Java null, which CallText hands back as nullopt, distinct from an
  // empty text.
  tools->Script("getCpuInfo", std::optional<std::string>());
  tools->Throw("getNetState", "SecurityException: no permission");
  EXPECT_EQ(plugin->CallLong("getFreeDiskSpace", {}), 50);
  EXPECT_EQ(plugin->CallText("getCpuInfo", {}), std::nullopt);
  try {
    plugin->CallInt("getNetState", {activity});
    ADD_FAILURE() << "no exception";
  } catch (const JavaException& e) {
    EXPECT_STREQ(e.what(), "SecurityException: no permission");
  }
  tools->ClearScripts();
  EXPECT_EQ(plugin->CallInt("getNetState", {activity}), 1);
  // ClearScripts drops the scripted answers and the throw but keeps the record. The call that
  // threw counts as well: one for the disk space, one for the CPU text and two for the net state.
  EXPECT_EQ(tools->Calls().size(), 4u);
}

TEST_F(DeviceToolsPluginTest, ClipboardAndInstalledApps) {
  // An untouched clipboard gives an empty text, not null; nullopt would not compare equal to "".
  EXPECT_EQ(plugin->CallText("pasteFromClipboard", {activity}), "");
  EXPECT_TRUE(plugin->CallBool("copyToClipboard", {activity, std::string("复制")}));
  EXPECT_EQ(plugin->CallText("pasteFromClipboard", {activity}), "复制");
  EXPECT_EQ(tools->Clipboard(), "复制");
  tools->SetInstalledApps({"com.example.chat"});
  EXPECT_TRUE(plugin->CallBool("appIsInstall", {activity, std::string("com.example.chat")}));
  EXPECT_FALSE(plugin->CallBool("appIsInstall", {activity, std::string("com.example.none")}));
}

TEST_F(DeviceToolsPluginTest, PackagedAssetsComeFromTheDevicePackage) {
  testing_support::TempDevice device;
  // The package is written after the plug-in was installed, so the answers below depend on what
  // the package holds at the time of the call.
  testing_support::ZipBuilder()
      .AddDeflated("assets/bundle/FileList", "{}")
      .AddFolder("assets/bundle/")
      .Write(device.device.PackagePath());
  // Callers give names relative to the assets folder: "bundle/FileList" finds the entry
  // "assets/bundle/FileList".
  EXPECT_TRUE(plugin->CallBool("checkAssetsFileExist", {activity, std::string("bundle/FileList")}));
  // The folder has an entry of its own in the package, yet it does not count as a file.
  EXPECT_FALSE(plugin->CallBool("checkAssetsFileExist", {activity, std::string("bundle/")}));
  EXPECT_FALSE(plugin->CallBool("checkAssetsFileExist", {activity, std::string("bundle/x")}));
  const auto dest = device.device.DataFolder() / "FileList";
  plugin->CallVoid("copyAssetsFile", {activity, std::string("bundle/FileList"), dest.string()});
  EXPECT_EQ(platform::io::ReadText(dest), "{}");
  try {
    plugin->CallVoid("copyAssetsFile", {activity, std::string("bundle/x"), dest.string()});
    ADD_FAILURE() << "no exception";
  } catch (const JavaException& e) {
    // The message carries the full entry name, with the "assets/" prefix the caller left out.
    EXPECT_STREQ(e.what(), "java.io.FileNotFoundException: assets/bundle/x");
  }
}

}  // namespace
