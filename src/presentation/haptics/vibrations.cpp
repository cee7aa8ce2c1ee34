/*
 * Chooses a back end once, in the constructor, and passes requests on to it: AndroidVibrations
 * when Java interop is available, otherwise DefaultVibrationsAsLog, which plays nothing. Vibrate
 * catches the standard exceptions a back end throws, such as a refused pattern, and logs them;
 * HasVibrator, HasAmplitudes and Stop let them through to the caller.
 */
#include "presentation/haptics/vibrations.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/device/device_info.h"
#include "platform/engine/engine_log.h"
#include "platform/process/process_state.h"

namespace Brask::VibrationSystem {

namespace {

using platform::engine::LogLevel;
using platform::engine::WriteLog;

}  // namespace

Vibrations& Vibrations::instance() {
  static platform::ProcessWide<Vibrations> s_instance;
  return s_instance.Get();
}

Vibrations::Vibrations() {
  try {
    if (platform::device::DeviceInfo::Instance().JavaInteropAvailable()) {
      mVibro = std::make_unique<AndroidVibrations>();
    }
  } catch (...) {
    // Keeps the original exception nested inside the new one, so the real cause, such as a missing
    // activity, can still be read.
    std::throw_with_nested(std::runtime_error(
        "Vibrations constructor must be called after the Player is initialized"));
  }
  // mVibro is null here only without Java interop; a failure while making the Android back end has
  // already thrown above.
  if (mVibro == nullptr) mVibro = std::make_unique<DefaultVibrationsAsLog>();
}

bool Vibrations::HasVibrator() { return mVibro->HasVibrator(); }

bool Vibrations::HasAmplitudes() { return mVibro->HasAmplituideControl(); }

void Vibrations::Vibrate(const Vibe& v) {
  try {
    mVibro->Play(v);
  } catch (const std::exception& e) {
    WriteLog(LogLevel::kError, std::string(" vibrate error ") + e.what());
  }
}

void Vibrations::Vibrate(const Pattern& p) {
  try {
    mVibro->Play(p);
  } catch (const std::exception& e) {
    WriteLog(LogLevel::kError, std::string(" vibrate error ") + e.what());
  }
}

void Vibrations::Vibrate30ms() { Vibrate(mVibe30ms); }
void Vibrations::Vibrate500ms() { Vibrate(mVibe500ms); }
void Vibrations::Vibrate1ms() { Vibrate(mVibe1ms); }
void Vibrations::Stop() { mVibro->Cancel(); }

// The vibe keeps its class's start values, amplitude 255 and no pause.
Vibe Vibrations::Buzz(std::int64_t durationMs) { return Vibe(durationMs); }

Pattern Vibrations::MakePattern(std::vector<Vibe> vibes) { return Pattern(std::move(vibes)); }

bool Vibrations::DefaultVibrationsAsLog::HasVibrator() {
  WriteLog(LogLevel::kInfo, "Check HasVibrator");
  return false;
}

bool Vibrations::DefaultVibrationsAsLog::HasAmplituideControl() {
  WriteLog(LogLevel::kInfo, "Checked amplitude");
  return false;
}

void Vibrations::DefaultVibrationsAsLog::Play(const Pattern& p) {
  WriteLog(LogLevel::kInfo, "Played " + p.ToString());
}

// A single vibe leaves no log line, unlike a pattern.
void Vibrations::DefaultVibrationsAsLog::Play(const Vibe&) {}

void Vibrations::DefaultVibrationsAsLog::Cancel() {
  WriteLog(LogLevel::kInfo, "Stopped vibrations");
}

}  // namespace Brask::VibrationSystem
