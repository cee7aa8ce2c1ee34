#pragma once
// DeviceToolsPlugin: the device-tools Java plug-in as the phone's Java side would present it,
// simulated, together with the engine's current activity.
//
// Install registers the plug-in class "com.tavrin.plugin.tools.TarnPluginTools" with the Java
// class registry and takes the shared current activity (host::Activity, in the engine's player
// class's static "currentActivity") as the one its methods expect. Every object of the class
// shares one state. The methods answer with the desktop's real figures where it has them:
//   getFreeDiskSpace    free space of the current device's data folder, whole MB (int64)
//   getMemorySize       total memory, whole MB (int64)
//   getMemoryAvailable  available memory, whole MB (int64)
//   getCpuInfo          " " + the processor's model name (text)
//   getElapsedRealtime  milliseconds since boot (int64)
//   getBatteryLevel     the first battery's charge as "<n>%", "100%" without a battery
//   checkAssetsFileExist / copyAssetsFile   "assets/<src>" in the device's package
// and keep the rest in memory (clipboard, notch flag false, net state 1, installed packages,
// safe-area offset 0; dialogs, shares and restarts are only recorded). Every method checks its
// arguments as a Java signature would (the activity first where it takes one; Java's null for
// the share image is an empty std::shared_ptr<JavaObject>) and throws JavaException otherwise.
//
//   auto tools = host::DeviceToolsPlugin::Install();
//   tools->Script("getFreeDiskSpace", std::int64_t{50});          // a fixed answer
//   tools->Throw("getNetState", "SecurityException: no permission");
//   ...
//   tools->Calls();        // every call: method and arguments, in order
//
// Scripts and state are locked: calls may come from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/java_object.h"

namespace host {

inline constexpr std::string_view kDeviceToolsClass = "com.tavrin.plugin.tools.TarnPluginTools";

struct PluginCall {
  std::string method;
  std::vector<platform::java::Arg> args;
};

class DeviceToolsPlugin {
 public:
  // Registers the class and the activity; the returned state serves every object of the class.
  static std::shared_ptr<DeviceToolsPlugin> Install();

  // A fixed answer for a method (replacing its real one), or an exception it throws.
  void Script(std::string method, platform::java::Result answer);
  void Throw(std::string method, std::string message);
  void ClearScripts();

  void SetInstalledApps(const std::set<std::string>& packages);
  std::optional<std::string> Clipboard() const;

  std::vector<PluginCall> Calls() const;
  std::vector<PluginCall> CallsTo(std::string_view method) const;
  void ClearCalls();
  int ObjectsCreated() const;
  // The activity object Install put in the static field.
  std::shared_ptr<platform::java::JavaObject> Activity() const { return activity_; }

  // Called by the plug-in objects.
  platform::java::Result Receive(std::string_view method,
                                 const std::vector<platform::java::Arg>& args);
  void NoteObjectCreated();

 private:
  platform::java::Result Answer(std::string_view method,
                                const std::vector<platform::java::Arg>& args);

  mutable std::mutex mutex_;
  std::shared_ptr<platform::java::JavaObject> activity_;
  std::map<std::string, platform::java::Result, std::less<>> scripts_;
  std::map<std::string, std::string, std::less<>> throws_;
  std::vector<PluginCall> calls_;
  std::optional<std::string> clipboard_;
  std::set<std::string, std::less<>> installed_;
  int objects_ = 0;
};

}  // namespace host
