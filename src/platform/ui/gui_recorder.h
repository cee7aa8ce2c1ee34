#pragma once
// GuiRecorder: what the immediate-mode GUI drew in the last frame, and taps on its buttons.
//
//   player.Tick(dt);                                  // the overlay draws in OnGUI
//   auto& gui = platform::ui::GuiRecorder::Instance();
//   gui.Controls();                                   // the controls of that frame, in order
//   gui.Click("ErrorClean");                          // Gui::Button returns true next frame
//   player.Tick(dt);
//
// One recorder per process (a test reset clears it). Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/gui.h"
#include "platform/ui/rect.h"

namespace platform::engine {
class Player;
}

namespace platform::ui {

struct GuiControl {
  enum class Kind { kButton, kLabel };
  Kind kind = Kind::kLabel;
  Rect rect;
  std::string text;
  GuiStyle style;    // labels
  Color background;  // the background colour in force when it was drawn
};

class GuiRecorder {
 public:
  static GuiRecorder& Instance();

  // The controls drawn in the current player's latest frame (empty when it drew none).
  std::vector<GuiControl> Controls() const;
  // Taps the first button with this text that the latest frame drew: that button's Gui::Button
  // returns true in the next frame. False (and no tap) when the latest frame drew no such button.
  bool Click(std::string_view buttonText);

  Color background{0.9f, 0.9f, 0.9f, 1};

  // Used by Gui.
  bool RecordButton(const Rect& rect, std::string_view text);
  void RecordLabel(const Rect& rect, std::string_view text, const GuiStyle& style);

 private:
  void BeginRecord();
  bool Latest() const;

  const engine::Player* player_ = nullptr;
  std::int64_t frame_ = -1;
  std::vector<GuiControl> controls_;
  std::string pendingClick_;
  std::int64_t clickFrame_ = -1;
  bool hasClick_ = false;
};

}  // namespace platform::ui
