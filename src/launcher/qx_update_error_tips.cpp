/*
 * Catches one logged error and draws it over the screen until a button clears it. Awake hooks the
 * engine's log; lines reach DebugHandle on the main thread, AppendLogDSP filters and stores them,
 * and OnGUI draws what is stored. The two stored strings and the catching flag are the state that
 * the hook and the drawing share.
 */
#include "launcher/qx_update_error_tips.h"

#include "platform/device/device_info.h"
#include "platform/engine/player.h"

namespace launcher {

void QXUpdateErrorTips::Awake() {
  InitDSPStyle();
  platform::engine::Player& owner = player();
  hookId_ = owner.Log().AddHook(
      [this, &owner, poster = owner.Poster()](const platform::engine::LogLine& line) {
        if (owner.IsMainThread()) {
          DebugHandle(line.text, "", line.level);
          return;
        }
        // The line is captured by copy because the posted call runs after this hook has returned,
        // and the guard covers an overlay destroyed in between.
        poster.Post(life_.Guard([this, line] { DebugHandle(line.text, "", line.level); }));
      });
}

void QXUpdateErrorTips::OnDestroy() {
  if (hookId_ != 0) player().Log().RemoveHook(hookId_);
  // Zero means no hook, so a second call removes nothing.
  hookId_ = 0;
}

void QXUpdateErrorTips::InitDSPStyle() {
  normalStyle_.textColor = {0, 1, 0, 1};
  normalStyle_.wordWrap = true;
  normalStyle_.fontSize = 24;
  errorStyle_ = normalStyle_;
  errorStyle_.textColor = {1, 0, 0, 1};
  platform::ui::Gui::SetBackgroundColor({0.5f, 0.5f, 0.5f, 1});
}

void QXUpdateErrorTips::DebugHandle(const std::string& logString, const std::string& stackTrace,
                                    platform::engine::LogLevel type) {
  AppendLogDSP(logString, stackTrace, type);
}

void QXUpdateErrorTips::AppendLogDSP(const std::string& logString, const std::string& stackTrace,
                                     platform::engine::LogLevel type) {
  using platform::engine::LogLevel;
  if (logString.empty() || (type != LogLevel::kError && type != LogLevel::kException)) return;
  // A held error blocks later ones, so the first stays visible instead of its consequences.
  if (!isDSPError_ || !outputInfos_.empty()) return;
  // Text and trace go in as a pair; DisplayError reads both indices once the list is not empty.
  outputInfos_.push_back(logString);
  outputInfos_.push_back(stackTrace);
}

void QXUpdateErrorTips::OnGUI() { DisplayError(); }

void QXUpdateErrorTips::DisplayError() {
  if (!isDSPError_ || outputInfos_.empty()) return;
  const std::vector<std::string> infos = outputInfos_;
  using platform::ui::Gui;
  const bool close = Gui::Button({0, 0, 200, lineHeight}, "ErrorClose");
  const bool clean = Gui::Button({250, 0, 200, lineHeight}, "ErrorClean");
  const auto width = static_cast<float>(platform::device::DeviceInfo::Instance().ScreenWidth());
  Gui::Label({0, lineHeight, width, lineHeight}, infos[0], errorStyle_);
  Gui::Label({0, 2 * lineHeight, width, lineHeight}, infos[1], errorStyle_);
  // Close also clears the list, and it wins should both buttons report a press in one pass.
  if (close) {
    outputInfos_.clear();
    isDSPError_ = false;
  } else if (clean) {
    outputInfos_.clear();
  }
}

std::vector<std::string> QXUpdateErrorTips::OutputInfos() const { return outputInfos_; }

bool QXUpdateErrorTips::IsDSPError() const { return isDSPError_; }

}  // namespace launcher
