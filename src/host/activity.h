#pragma once
// Activity: the engine's current Android activity, simulated, shared by every simulated native
// class that needs a context.
//
// On a phone there is one current activity, held in the static field "currentActivity" of the
// engine's Java player class; the vibrator is reached through its getSystemService and the
// device-tools plug-in takes it as its first argument. Install makes that one object (and the
// player class's static side) the first time and hands back the same object afterwards, so
// the simulated classes installed for one test or one run all see the same activity.
//
//   auto activity = host::Activity::Install();
//   activity->AddSystemService("vibrator", [] { return makeVibrator(); });
//   // Java side: currentActivity.getSystemService("vibrator")
//
// Calls may come from any thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/java_object.h"

namespace host {

class Activity : public platform::java::JavaObject {
 public:
  using ServiceFactory = std::function<std::shared_ptr<platform::java::JavaObject>()>;

  // The activity in the player class's static field, made and set there when it holds none of
  // ours yet.
  static std::shared_ptr<Activity> Install();

  // getSystemService(name) answers with what the factory makes; a later service of the same
  // name replaces the earlier one.
  void AddSystemService(std::string name, ServiceFactory factory);

  const std::string& ClassName() const override { return className_; }
  // getSystemService with the name of a service added; NoSuchMethodError for anything else.
  platform::java::Result Call(std::string_view method,
                              const std::vector<platform::java::Arg>& args) override;

 private:
  std::string className_ = "com.tavrin.engine.player.GameActivity";
  mutable std::mutex mutex_;
  std::map<std::string, ServiceFactory, std::less<>> services_;
};

}  // namespace host
