/*
 * Records the controls drawn in a frame and carries a tap from one frame to the next. The list is
 * cleared lazily, by a frame's first control, so a frame that draws nothing leaves the old ones
 * stored. Controls and Click therefore check Latest before they read it.
 */
#include "platform/ui/gui_recorder.h"

#include "platform/engine/player.h"
#include "platform/process/process_state.h"

namespace platform::ui {

GuiRecorder& GuiRecorder::Instance() {
  static ProcessWide<GuiRecorder> recorder;
  return recorder.Get();
}

void GuiRecorder::BeginRecord() {
  const engine::Player& player = engine::Player::Current();
  if (&player != player_) {
    // Another player: nothing of the last one's frames applies.
    player_ = &player;
    // Without this, a new player at the same frame count would keep the old controls.
    frame_ = -1;
    hasClick_ = false;
  }
  if (player.FrameCount() != frame_) {
    frame_ = player.FrameCount();
    controls_.clear();
  }
}

bool GuiRecorder::Latest() const {
  const engine::Player* player = engine::Player::CurrentOrNull();
  return player && player == player_ && player->FrameCount() == frame_;
}

bool GuiRecorder::RecordButton(const Rect& rect, std::string_view text) {
  BeginRecord();
  controls_.push_back(
      GuiControl{GuiControl::Kind::kButton, rect, std::string(text), {}, background});
  // A tap lands only in the frame right after the one it was made on.
  if (hasClick_ && frame_ == clickFrame_ + 1 && pendingClick_ == text) {
    // Spent here, so a second button with the same text in this frame returns false.
    hasClick_ = false;
    return true;
  }
  return false;
}

void GuiRecorder::RecordLabel(const Rect& rect, std::string_view text, const GuiStyle& style) {
  BeginRecord();
  controls_.push_back(
      GuiControl{GuiControl::Kind::kLabel, rect, std::string(text), style, background});
}

std::vector<GuiControl> GuiRecorder::Controls() const {
  if (!Latest()) return {};
  return controls_;
}

bool GuiRecorder::Click(std::string_view buttonText) {
  if (!Latest()) return false;
  for (const GuiControl& control : controls_) {
    if (control.kind == GuiControl::Kind::kButton && control.text == buttonText) {
      pendingClick_ = std::string(buttonText);
      // A tap made after frame 7 works in frame 8 only; if the button isn't drawn then, the tap is
      // lost.
      clickFrame_ = frame_;
      hasClick_ = true;
      return true;
    }
  }
  return false;
}

}  // namespace platform::ui
