/*
 * Drives the vibrator of an Android phone through Java calls. The constructor fetches the
 * activity, the vibrator service and the SDK version, and by that version points VibrateOnce and
 * VibratePattern at either the haptic or the basic pair of methods; both Play overloads only call
 * through these pointers. The four methods chosen from check their input first and throw
 * std::invalid_argument before any Java call, so a refused vibe or pattern never reaches the
 * vibrator.
 */
#include <string>

#include "platform/device/handheld.h"
#include "platform/engine/engine_log.h"
#include "platform/java/engine_player.h"
#include "presentation/haptics/vibrations.h"

namespace Brask::VibrationSystem {

namespace {

using platform::java::Arg;
using platform::java::ClassRegistry;

constexpr int kMaxAmplitude = 255;

using platform::engine::LogLevel;
using platform::engine::WriteLog;

[[noreturn]] void Refuse(const std::string& what) { throw std::invalid_argument(what); }

// The phone's vibrator refuses negative timings and a repeat index outside the timings; we
// refuse them first so that a bad pattern plays nothing at all.
const std::vector<std::int64_t>& CheckedTimings(const Pattern& p) {
  // A default-made Pattern has no arrays and is refused here. The returned reference points into
  // p, so it must not outlive the pattern.
  if (!p.timings) Refuse("pattern has no timings");
  const std::vector<std::int64_t>& timings = *p.timings;
  for (std::size_t i = 0; i < timings.size(); ++i) {
    if (timings[i] < 0) {
      Refuse("timings must not be negative (timings[" + std::to_string(i) +
             "]=" + std::to_string(timings[i]) + ")");
    }
  }
  // The index counts entries of timings, not vibes: with 4 timings, -1 and 0 to 3 pass and 4 is
  // refused. With no timings only -1 passes.
  if (p.repeatIndex != -1 &&
      (p.repeatIndex < 0 || static_cast<std::size_t>(p.repeatIndex) >= timings.size())) {
    Refuse("repeat index must be -1 or inside the pattern (index=" + std::to_string(p.repeatIndex) +
           ", timings=" + std::to_string(timings.size()) + ")");
  }
  return timings;
}

// Waveform amplitudes: 0 (off) to 255, or the default amplitude.
void CheckWaveformAmplitudes(const std::vector<std::int32_t>& amplitudes, std::size_t timings,
                             int defaultAmplitude) {
  if (amplitudes.size() != timings) Refuse("timings and amplitudes must have the same length");
  for (std::size_t i = 0; i < amplitudes.size(); ++i) {
    const std::int32_t a = amplitudes[i];
    // The default is compared first because it may lie outside 0 to 255. 0 is valid here, as it
    // marks the off phases that Pattern writes before each buzz.
    if (a != defaultAmplitude && (a < 0 || a > kMaxAmplitude)) {
      Refuse("amplitudes must be the default amplitude or between 0 and 255 (amplitudes[" +
             std::to_string(i) + "]=" + std::to_string(a) + ")");
    }
  }
}

// A single buzz must last: the vibrator refuses one of 0 ms as it refuses a negative one.
void CheckDuration(std::int64_t durationMs) {
  if (durationMs <= 0)
    Refuse("duration must be positive (durationMs=" + std::to_string(durationMs) + ")");
}

}  // namespace

// The argument vectors get their two and three slots here, because HapticPattern assigns to them
// by index.
Vibrations::AndroidVibrations::AndroidVibrations() : parameters2(2), parameters3(3) {
  SDK_ver = NotSet;
  ClassRegistry& java = ClassRegistry::Instance();
  tarnPlayer = java.FindClass(platform::java::kEnginePlayerClass);
  currentActivity = java.GetStaticField(platform::java::kEnginePlayerClass,
                                        platform::java::kCurrentActivityField);
  if (currentActivity == nullptr) {
    throw platform::java::JavaException(
        "NullPointerException: " + std::string(platform::java::kCurrentActivityField) + " is null");
  }
  vibrator = currentActivity->CallObject("getSystemService", {std::string("vibrator")});
  if (vibrator == nullptr) {
    throw platform::java::JavaException("NullPointerException: no vibrator service");
  }
  // Has to be read before HasAmplituideControl is called below, which compares it with the minimum
  // version.
  SDK_ver = java.GetStaticInt(androidBuildClassName, sdkVersionFieldName);
  if (SDK_ver < minHapticSDKVersion) {
    WriteLog(LogLevel::kInfo, "Vibrations: basics only");
    VibrateOnce = &AndroidVibrations::BasicOnce;
    VibratePattern = &AndroidVibrations::BasicPattern;
  } else {
    WriteLog(LogLevel::kInfo, "Vibrations: has haptic sdk version");
    WriteLog(LogLevel::kInfo, std::string("Vibrations: has amplitude control - ") +
                                  (HasAmplituideControl() ? "True" : "False"));
    // Only the haptic methods need the class and its default amplitude, so an older SDK is never
    // asked for them.
    vibrationEffectClass = java.FindClass("android.os.VibrationEffect");
    defaultAmplitude = java.GetStaticInt("android.os.VibrationEffect", "DEFAULT_AMPLITUDE");
    VibrateOnce = &AndroidVibrations::HapticOnce;
    VibratePattern = &AndroidVibrations::HapticPattern;
  }
  WriteLog(LogLevel::kWarning, "SDK Version : " + std::to_string(SDK_ver) + " !");
}

bool Vibrations::AndroidVibrations::HasVibrator() {
  return vibrator->CallBool(hasVibratorMethodName, {});
}

bool Vibrations::AndroidVibrations::HasAmplituideControl() {
  if (SDK_ver < minHapticSDKVersion) return false;
  return vibrator->CallBool(hasAmplitudeControlMethodName, {});
}

void Vibrations::AndroidVibrations::Play(const Pattern& p) { (this->*VibratePattern)(p); }

void Vibrations::AndroidVibrations::Play(const Vibe& p) { (this->*VibrateOnce)(p); }

void Vibrations::AndroidVibrations::Cancel() { vibrator->CallVoid(cancelVibrationMethodName, {}); }

void Vibrations::AndroidVibrations::Fallback(const Vibe&) { platform::device::Handheld::Vibrate(); }

void Vibrations::AndroidVibrations::HapticOnce(const Vibe& v) {
  // A negative amplitude asks for the default, so -5 becomes defaultAmplitude. Unlike in a
  // waveform, 0 is then refused unless it is the default; 1 to 255 play as given.
  const std::int32_t amplitude = v.amplitude < 0 ? defaultAmplitude : v.amplitude;
  CheckDuration(v.durationMs);
  if (amplitude != defaultAmplitude && (amplitude < 1 || amplitude > kMaxAmplitude)) {
    Refuse("amplitude must be the default amplitude or between 1 and 255 (amplitude=" +
           std::to_string(amplitude) + ")");
  }
  // The effect is released when this call returns (the last reference goes).
  auto effect = vibrationEffectClass->CallObject(vibrateOnceMethod, {v.durationMs, amplitude});
  vibrator->CallVoid(vibrateMethod, {effect});
}

void Vibrations::AndroidVibrations::HapticPattern(const Pattern& p) {
  const std::vector<std::int64_t>& timings = CheckedTimings(p);
  std::shared_ptr<platform::java::JavaObject> effect;
  // Pattern leaves amplitudes empty when no vibe has one of 0 or more; the two-argument form then
  // lets the phone choose the strength.
  if (p.amplitudes) {
    CheckWaveformAmplitudes(*p.amplitudes, timings.size(), defaultAmplitude);
    // The slots follow the order of the Java parameters. The vector is a member overwritten at
    // each call, so two patterns must not be prepared at the same time.
    parameters3[0] = timings;
    parameters3[1] = *p.amplitudes;
    parameters3[2] = std::int32_t{p.repeatIndex};
    effect = vibrationEffectClass->CallObject(waveformVibrationMethod, parameters3);
  } else {
    parameters2[0] = timings;
    parameters2[1] = std::int32_t{p.repeatIndex};
    effect = vibrationEffectClass->CallObject(waveformVibrationMethod, parameters2);
  }
  vibrator->CallVoid(vibrateMethod, {effect});
}

// The basic call takes no amplitude, so v.amplitude is ignored, even a value that HapticOnce would
// refuse.
void Vibrations::AndroidVibrations::BasicOnce(const Vibe& v) {
  CheckDuration(v.durationMs);
  vibrator->CallVoid(vibrateMethod, {v.durationMs});
}

// Amplitudes are dropped here too. Timings alternate pause and buzz: {0, 100, 50, 200} buzzes at
// once for 100 ms, rests 50 ms and buzzes for 200 ms.
void Vibrations::AndroidVibrations::BasicPattern(const Pattern& p) {
  const std::vector<std::int64_t>& timings = CheckedTimings(p);
  vibrator->CallVoid(vibrateMethod, {timings, std::int32_t{p.repeatIndex}});
}

}  // namespace Brask::VibrationSystem
