/*
 * Simulates the engine's current activity and answers Java-style lookups of system services.
 * Install publishes one Activity through the player class's static field, AddSystemService fills a
 * map of factories, and Call looks a factory up there and runs it. The mutex guards that map,
 * since services may be added and looked up from different threads.
 */
#include "host/activity.h"

#include <utility>

#include "host/java_errors.h"
#include "platform/java/engine_player.h"

namespace host {

namespace {

using platform::java::Arg;
using platform::java::JavaObject;
using platform::java::Result;

// The player class's static side: only its static fields are read, it has no methods.
class PlayerClass : public JavaObject {
 public:
  const std::string& ClassName() const override { return className_; }
  Result Call(std::string_view method, const std::vector<Arg>&) override {
    throw NoSuchMethod(method);
  }

 private:
  std::string className_{platform::java::kEnginePlayerClass};
};

}  // namespace

std::shared_ptr<Activity> Activity::Install() {
  auto& java = platform::java::ClassRegistry::Instance();
  const std::string player(platform::java::kEnginePlayerClass);
  const std::string field(platform::java::kCurrentActivityField);
  // The cast gives null both for an empty field and for an object of another class; either way a
  // new activity is set.
  if (auto existing = std::dynamic_pointer_cast<Activity>(java.GetStaticField(player, field))) {
    return existing;
  }
  auto activity = std::make_shared<Activity>();
  java.RegisterStatics(player, std::make_shared<PlayerClass>());
  java.SetStaticField(player, field, activity);
  return activity;
}

void Activity::AddSystemService(std::string name, ServiceFactory factory) {
  std::lock_guard lock(mutex_);
  services_.insert_or_assign(std::move(name), std::move(factory));
}

Result Activity::Call(std::string_view method, const std::vector<Arg>& args) {
  if (method != "getSystemService" || args.size() != 1 ||
      !std::holds_alternative<std::string>(args[0])) {
    throw NoSuchMethod(method);
  }
  ServiceFactory factory;
  {
    std::lock_guard lock(mutex_);
    auto it = services_.find(std::get<std::string>(args[0]));
    if (it == services_.end()) throw NoSuchMethod(method);
    // Copied so that the factory runs after the lock is released; it may then call
    // AddSystemService without deadlocking.
    factory = it->second;
  }
  return factory();
}

}  // namespace host
