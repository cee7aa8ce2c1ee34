/*
 * Installs the vibrator service and the device-tools plug-in in both orders and checks that
 * Java-style calls reach them through one shared activity object. The activity is read from a
 * static field in the class registry, asked for the vibrator by name, and passed as an argument to
 * the plug-in. What gets installed is process-wide state, so it is reset around each test. The
 * later checks cover what the activity refuses: other services, other methods, and a vibrator
 * whose owner has let it go.
 */
#include "host/activity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/device_tools_plugin.h"
#include "host/vibrator_service.h"
#include "platform/engine/application.h"
#include "platform/java/engine_player.h"
#include "platform/java/java_object.h"
#include "platform/process/process_state.h"

namespace {

using host::DeviceToolsPlugin;
using host::VibratorService;
using platform::engine::Application;
using platform::java::ClassRegistry;
using platform::java::JavaException;

class ActivityTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ProcessState::ResetAllForTests(); }
  void TearDown() override { platform::ProcessState::ResetAllForTests(); }
};

// The vibrator and the device-tools plug-in are reached through one current activity, whichever
// is installed first, and the engine's names for its place are the Java side's.
TEST_F(ActivityTest, OneActivityServesEveryInstalledClass) {
  struct Order {
    const char* name;
    bool toolsFirst;
  };
  for (const Order& order : {Order{"tools first", true}, Order{"vibrator first", false}}) {
    // Without this reset the second order would start with the first order's classes still
    // installed, and the order would not be tested.
    platform::ProcessState::ResetAllForTests();
    std::shared_ptr<DeviceToolsPlugin> tools;
    // Both pointers are declared outside the branches so that they live to the end of the round; a
    // vibrator that nobody holds no longer answers getSystemService.
    std::shared_ptr<VibratorService> vibrator;
    if (order.toolsFirst) tools = DeviceToolsPlugin::Install();
    vibrator = VibratorService::Install(26);
    if (!order.toolsFirst) tools = DeviceToolsPlugin::Install();

    auto activity = ClassRegistry::Instance().GetStaticField(Application::kPlayerJavaClass,
                                                             Application::kCurrentActivityField);
    ASSERT_NE(activity, nullptr) << order.name;
    // Comparing pointers rules out a second activity that merely looks the same under the other
    // pair of names.
    EXPECT_EQ(activity,
              ClassRegistry::Instance().GetStaticField(platform::java::kEnginePlayerClass,
                                                       platform::java::kCurrentActivityField))
        << order.name;
    EXPECT_EQ(activity, tools->Activity()) << order.name;
    EXPECT_EQ(activity->ClassName(), "com.tavrin.engine.player.GameActivity") << order.name;

    auto service = activity->CallObject("getSystemService", {std::string("vibrator")});
    ASSERT_NE(service, nullptr) << order.name;
    EXPECT_TRUE(service->CallBool("hasVibrator", {})) << order.name;
    auto plugin = ClassRegistry::Instance().NewObject(host::kDeviceToolsClass);
    EXPECT_EQ(plugin->CallInt("getNetState", {activity}), 1) << order.name;
    EXPECT_NE(ClassRegistry::Instance().FindClass(platform::java::kEnginePlayerClass), nullptr)
        << order.name;
  }
}

TEST_F(ActivityTest, OnlyItsServicesAreReachable) {
  auto activity = host::Activity::Install();
  EXPECT_EQ(host::Activity::Install(), activity);
  struct Row {
    const char* name;
    std::function<void()> call;
    std::string text;
  };
  // A known method with a wrong argument fails like an unknown one: the int32 1 gives the same
  // text as "audio", and that text names the method, not the argument.
  const std::vector<Row> rows = {
      {"no such service", [&] { activity->CallObject("getSystemService", {std::string("audio")}); },
       "NoSuchMethodError: getSystemService"},
      {"not a text", [&] { activity->CallObject("getSystemService", {std::int32_t{1}}); },
       "NoSuchMethodError: getSystemService"},
      {"another method", [&] { activity->CallVoid("finish", {}); }, "NoSuchMethodError: finish"},
  };
  for (const Row& row : rows) {
    try {
      row.call();
      // Records the failure without leaving the test, so the rows after this one still run.
      ADD_FAILURE() << row.name << ": no exception";
    } catch (const JavaException& e) {
      EXPECT_EQ(std::string(e.what()), row.text) << row.name;
    }
  }

  std::weak_ptr<VibratorService> gone;
  {
    auto vibrator = VibratorService::Install(26);
    gone = vibrator;
  }
  // The only strong reference ended with the block, so expiry shows that neither the registry nor
  // the activity keeps the service alive. If something still held it, the lookup below would not
  // be testing a dead service.
  ASSERT_TRUE(gone.expired());
  try {
    activity->CallObject("getSystemService", {std::string("vibrator")});
    ADD_FAILURE() << "a vibrator that is gone answered";
  } catch (const JavaException& e) {
    EXPECT_EQ(std::string(e.what()), "DeadObjectException: the vibrator service is gone");
  }
}

}  // namespace
