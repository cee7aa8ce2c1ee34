#pragma once
// Application: the facts about the running application that the system sets or reads.
//
//   auto& app = player.App();
//   app.SetRunInBackground(false);
//   app.SetSleepTimeout(platform::engine::Application::kNeverSleep);
//   app.SetCulture("en-US");
//   app.Quit();                 // the program's frame loop sees QuitRequested() and ends
//
// On a phone the engine's Java player class holds the current activity in a static field;
// the simulated native side sets it under these names (platform::java::ClassRegistry). They
// are the Java side's names, kept once in platform/java/engine_player.h.
//
// Main thread only.

#include <string>
#include <string_view>

#include "platform/java/engine_player.h"

namespace platform::engine {

class Application {
 public:
  static constexpr std::string_view kPlayerJavaClass = platform::java::kEnginePlayerClass;
  static constexpr std::string_view kCurrentActivityField = platform::java::kCurrentActivityField;

  // Sleep time-outs: never dim the screen, or follow the system setting (the default).
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;

  bool RunInBackground() const { return runInBackground_; }
  void SetRunInBackground(bool run) { runInBackground_ = run; }
  int SleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int timeout) { sleepTimeout_ = timeout; }

  // Asks the program to end after the current frame. Only the first request's code is kept.
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return quitRequests_ > 0; }
  int QuitRequests() const { return quitRequests_; }
  int ExitCode() const { return exitCode_; }

  // The culture that numbers and texts are formatted in. Only "en-US" is supported (it makes the
  // process-wide C and C++ locales the classic ones: "." as decimal point, no grouping); any
  // other name throws std::invalid_argument.
  void SetCulture(std::string_view name);
  const std::string& Culture() const { return culture_; }

 private:
  bool runInBackground_ = true;
  int sleepTimeout_ = kSystemSetting;
  int quitRequests_ = 0;
  int exitCode_ = 0;
  std::string culture_;
};

}  // namespace platform::engine
