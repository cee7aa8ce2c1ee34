#pragma once
// QXUpdateErrorTips: the on-screen overlay of non-release builds that catches the first error
// the engine logs and shows it with two buttons: "ErrorClose" (stop catching for the rest of
// the run) and "ErrorClean" (drop it, so the next error is caught).
//
//   if (!RuntimeSettings::Release) root.AddComponent<QXUpdateErrorTips>();
//
// Only error and exception lines with a text are caught (never warnings or info). The log hook
// is added at creation and removed when the component is destroyed. A line written on the
// main thread is caught at once; one written on another thread (a web transfer, a socket) is
// handed to the main thread (Player::Poster) and caught at the start of the next frame, so the
// overlay's state is the main thread's alone. The engine's log lines carry no stack trace
// here, so the second row stays empty.

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/life_token.h"
#include "platform/engine/component.h"
#include "platform/engine/log_hub.h"
#include "platform/ui/gui.h"

namespace launcher {

class QXUpdateErrorTips : public platform::engine::Component {
 public:
  static constexpr std::int32_t lineHeight = 30;

  void Awake() override;
  void OnGUI() override;
  void OnDestroy() override;

  void DebugHandle(const std::string& logString, const std::string& stackTrace,
                   platform::engine::LogLevel type);
  void AppendLogDSP(const std::string& logString, const std::string& stackTrace,
                    platform::engine::LogLevel type);
  void DisplayError();

  // What the overlay holds (the message and its stack trace, or nothing).
  std::vector<std::string> OutputInfos() const;
  bool IsDSPError() const;
  const platform::ui::GuiStyle& errorStyle() const { return errorStyle_; }

 private:
  void InitDSPStyle();

  std::vector<std::string> outputInfos_;
  bool isDSPError_ = true;
  platform::ui::GuiStyle normalStyle_;
  platform::ui::GuiStyle errorStyle_;
  int hookId_ = 0;
  LifeToken life_;  // a line handed over after the overlay is gone finds nobody
};

}  // namespace launcher
