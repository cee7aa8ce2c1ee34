#pragma once
// VibratorService: the phone's vibrator as its Java side presents it, simulated.
//
// Installing it adds "vibrator" to the system services of the shared current activity
// (host::Activity, in the engine's player class's static "currentActivity"), and registers,
// with the Java class registry, "SDK_INT" of "android.os.Build$VERSION", and from API level 26
// the static side of "android.os.VibrationEffect" ("DEFAULT_AMPLITUDE", "createOneShot",
// "createWaveform"). Every call on the vibrator and on the effect class is recorded with its
// arguments; effects are objects that keep what they were made from.
//
//   auto vibrator = host::VibratorService::Install(26);
//   ...play something...
//   const host::VibrationEffect* effect = vibrator->Calls().back().Effect();

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/java_object.h"

namespace host {

inline constexpr std::int32_t kDefaultAmplitude = -1;

// What an effect was made from.
struct EffectData {
  int id = 0;        // 1 for the first effect made, 2 for the second, ...
  std::string kind;  // the method that made it
  std::vector<std::int64_t> timings;
  std::optional<std::vector<std::int32_t>> amplitudes;
  std::int32_t repeat = -1;
};

// An effect made by "createOneShot" or "createWaveform".
class VibrationEffect : public platform::java::JavaObject {
 public:
  const std::string& ClassName() const override { return className_; }
  platform::java::Result Call(std::string_view method,
                              const std::vector<platform::java::Arg>& args) override;

  EffectData data;

 private:
  std::string className_ = "android.os.VibrationEffect";
};

// One call as received. The record keeps no Java object alive: object arguments are kept as
// nullptr and an effect as a copy of its data.
struct VibratorCall {
  std::string target;  // "vibrator" or "VibrationEffect"
  std::string method;
  std::vector<platform::java::Arg> args;
  // The effect argument of vibrate(effect), or the effect made by a create call.
  std::optional<EffectData> effect;
};

class VibratorService {
 public:
  static std::shared_ptr<VibratorService> Install(std::int32_t sdkInt);

  void SetHasVibrator(bool has);
  void SetHasAmplitudeControl(bool has);
  // The next calls of that method (on the vibrator or the effect class) raise a JavaException.
  void FailOn(std::string method);

  std::vector<VibratorCall> Calls() const;
  void ClearCalls();
  // Effects made so far that something still holds.
  int LiveEffects() const;

  platform::java::Result Receive(std::string_view target, std::string_view method,
                                 const std::vector<platform::java::Arg>& args);

 private:
  platform::java::Result Dispatch(std::string_view target, std::string_view method,
                                  const std::vector<platform::java::Arg>& args, VibratorCall& call);

  mutable std::mutex mutex_;
  bool hasVibrator_ = true;
  bool hasAmplitudeControl_ = true;
  std::vector<std::string> failing_;
  std::vector<VibratorCall> calls_;
  std::vector<std::weak_ptr<VibrationEffect>> effects_;
};

}  // namespace host
