#pragma once
// Handheld: the phone's screen clear and its plain vibration, as the engine offers them.
//
// There is no screen or vibrator here, so both are recorded: the program or a test reads
// what was asked for last and how often.
//
//   platform::device::Handheld::ClearScreen({.clearColor = true, .color = {0, 0, 0, 1}});
//   platform::device::Handheld::Vibrate();
//   platform::device::Handheld::Clears();        // how many clears so far
//
// Main thread only; a test reset (platform::ProcessState) forgets the records.

#include <cstdint>

namespace platform::device {

struct Colour {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
  bool operator==(const Colour&) const = default;
};

struct ScreenClear {
  bool clearDepth = false;
  bool clearColor = false;
  Colour color;
  bool operator==(const ScreenClear&) const = default;
};

class Handheld {
 public:
  Handheld() = delete;

  static void ClearScreen(const ScreenClear& clear);
  static std::int64_t Clears();
  // The last clear (a default record before the first).
  static ScreenClear LastClear();

  static void Vibrate();
  static std::int64_t Vibrations();
};

}  // namespace platform::device
