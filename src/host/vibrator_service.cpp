/*
 * Simulates the Android vibrator as Java objects whose calls all end in one VibratorService.
 * Install hands the activity and the class registry Forwarder objects, which pass each call on
 * with a target name. Receive then takes the lock, applies scripted failures, lets Dispatch answer
 * by target, method name and argument types, and records the call once it has succeeded. Tests
 * script and inspect the same state through the setters and Calls, under the same mutex.
 */
#include "host/vibrator_service.h"

#include <algorithm>
#include <utility>

#include "host/activity.h"
#include "host/java_errors.h"

namespace host {

namespace {

using platform::java::Arg;
using platform::java::JavaException;
using platform::java::JavaObject;
using platform::java::Result;

// An object whose calls go to the service under a target name.
class Forwarder : public JavaObject {
 public:
  Forwarder(std::weak_ptr<VibratorService> service, std::string target, std::string className)
      : service_(std::move(service)),
        target_(std::move(target)),
        className_(std::move(className)) {}

  const std::string& ClassName() const override { return className_; }
  // The locked pointer keeps the service alive until the call returns, even if its last outside
  // owner lets go meanwhile.
  Result Call(std::string_view method, const std::vector<Arg>& args) override {
    auto service = service_.lock();
    if (!service) throw JavaException("DeadObjectException: the vibrator service is gone");
    return service->Receive(target_, method, args);
  }

 private:
  // Weak, so neither the activity nor the registry owns the service: it lives as long as the
  // pointer Install returned, or a copy of it, is held.
  std::weak_ptr<VibratorService> service_;
  std::string target_;
  std::string className_;
};

// Matches the exact variant type without converting, as a Java signature would: an int32 where an
// int64 is expected raises NoSuchMethod. The reference points into args and lives no longer than
// it.
template <typename T>
const T& ArgAs(const std::vector<Arg>& args, std::size_t i, std::string_view method) {
  if (i >= args.size() || !std::holds_alternative<T>(args[i])) throw NoSuchMethod(method);
  return std::get<T>(args[i]);
}

}  // namespace

Result VibrationEffect::Call(std::string_view method, const std::vector<Arg>&) {
  throw NoSuchMethod(method);
}

std::shared_ptr<VibratorService> VibratorService::Install(std::int32_t sdkInt) {
  auto service = std::make_shared<VibratorService>();
  std::weak_ptr<VibratorService> weak = service;
  Activity::Install()->AddSystemService("vibrator", [weak]() -> std::shared_ptr<JavaObject> {
    // Checked here when the object is requested and again in Forwarder::Call, since the service
    // may go away in between.
    if (weak.expired()) throw JavaException("DeadObjectException: the vibrator service is gone");
    return std::make_shared<Forwarder>(weak, "vibrator", "android.os.SystemVibrator");
  });
  auto& java = platform::java::ClassRegistry::Instance();
  java.SetStaticInt("android.os.Build$VERSION", "SDK_INT", sdkInt);
  if (sdkInt >= 26) {
    java.RegisterStatics(
        "android.os.VibrationEffect",
        std::make_shared<Forwarder>(service, "VibrationEffect", "android.os.VibrationEffect"));
    java.SetStaticInt("android.os.VibrationEffect", "DEFAULT_AMPLITUDE", kDefaultAmplitude);
  }
  return service;
}

void VibratorService::SetHasVibrator(bool has) {
  std::lock_guard lock(mutex_);
  hasVibrator_ = has;
}

void VibratorService::SetHasAmplitudeControl(bool has) {
  std::lock_guard lock(mutex_);
  hasAmplitudeControl_ = has;
}

// Matches by name alone, whatever the target or arguments. Names are never removed, so the method
// fails for the rest of the service's life.
void VibratorService::FailOn(std::string method) {
  std::lock_guard lock(mutex_);
  failing_.push_back(std::move(method));
}

std::vector<VibratorCall> VibratorService::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void VibratorService::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

int VibratorService::LiveEffects() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(effects_.begin(), effects_.end(), [](const auto& e) { return !e.expired(); }));
}

Result VibratorService::Receive(std::string_view target, std::string_view method,
                                const std::vector<Arg>& args) {
  // Held throughout Dispatch. The mutex is not recursive, so Dispatch must not call the public
  // methods that lock it.
  std::lock_guard lock(mutex_);
  if (std::find(failing_.begin(), failing_.end(), method) != failing_.end()) {
    throw JavaException("java.lang.RuntimeException: " + std::string(method) + " failed");
  }
  VibratorCall call{std::string(target), std::string(method), args, std::nullopt};
  Result result = Dispatch(target, method, args, call);
  // Only the recorded copy is blanked. Otherwise the log itself would keep effects alive and raise
  // LiveEffects; the empty pointer still shows that an object was passed in that position.
  for (Arg& arg : call.args) {
    if (std::holds_alternative<std::shared_ptr<JavaObject>>(arg))
      arg = std::shared_ptr<JavaObject>();
  }
  calls_.push_back(std::move(call));
  return result;
}

Result VibratorService::Dispatch(std::string_view target, std::string_view method,
                                 const std::vector<Arg>& args, VibratorCall& call) {
  if (target == "VibrationEffect") {
    auto effect = std::make_shared<VibrationEffect>();
    EffectData& data = effect->data;
    data.kind = std::string(method);
    if (method == "createOneShot" && args.size() == 2) {
      data.timings = {ArgAs<std::int64_t>(args, 0, method)};
      data.amplitudes = std::vector<std::int32_t>{ArgAs<std::int32_t>(args, 1, method)};
    } else if (method == "createWaveform" && (args.size() == 2 || args.size() == 3)) {
      data.timings = ArgAs<std::vector<std::int64_t>>(args, 0, method);
      if (args.size() == 3) data.amplitudes = ArgAs<std::vector<std::int32_t>>(args, 1, method);
      // The repeat index comes last in both forms: argument 1 of two, or argument 2 of three,
      // where amplitudes take position 1.
      data.repeat = ArgAs<std::int32_t>(args, args.size() - 1, method);
    } else {
      throw NoSuchMethod(method);
    }
    // Reached only with valid arguments, so a rejected create uses up no id. Expired entries stay
    // in the list, which keeps ids unique: the third effect gets 3 even if the first two are gone.
    effects_.push_back(effect);
    data.id = static_cast<int>(effects_.size());
    call.effect = data;
    return std::shared_ptr<JavaObject>(effect);
  }
  if (method == "hasVibrator" && args.empty()) return hasVibrator_;
  if (method == "hasAmplitudeControl" && args.empty()) return hasAmplitudeControl_;
  if (method == "cancel" && args.empty()) return std::monostate{};
  if (method == "vibrate") {
    if (args.size() == 1 && std::holds_alternative<std::shared_ptr<JavaObject>>(args[0])) {
      const auto* effect = dynamic_cast<const VibrationEffect*>(
          std::get<std::shared_ptr<JavaObject>>(args[0]).get());
      // A null object or one of another class ends here, as the cast gives nullptr for both.
      if (effect == nullptr) throw NoSuchMethod(method);
      call.effect = effect->data;
      return std::monostate{};
    }
    if (args.size() == 1) {
      // Called only for its type check; the value is already in the recorded arguments.
      ArgAs<std::int64_t>(args, 0, method);
      return std::monostate{};
    }
    if (args.size() == 2) {
      ArgAs<std::vector<std::int64_t>>(args, 0, method);
      ArgAs<std::int32_t>(args, 1, method);
      return std::monostate{};
    }
  }
  throw NoSuchMethod(method);
}

}  // namespace host
