#pragma once
// Gui: the immediate-mode GUI that components draw with in their OnGUI pass (the error overlay).
// Every control is recorded by the GuiRecorder, which is also how a tap reaches a button.
//
//   void OnGUI() override {
//     if (platform::ui::Gui::Button({0, 0, 200, 30}, "ErrorClose")) { ... }
//     platform::ui::Gui::Label({0, 30, width, 30}, message, style);
//   }
//
// Main thread only, inside a frame.

#include <string_view>

#include "platform/ui/rect.h"

namespace platform::ui {

struct GuiStyle {
  Color textColor{0, 0, 0, 1};
  bool wordWrap = false;
  int fontSize = 0;  // 0: the default size
  bool operator==(const GuiStyle&) const = default;
};

class Gui {
 public:
  // Draws a button; true in the pass after a tap on it (GuiRecorder::Click).
  static bool Button(const Rect& rect, std::string_view text);
  static void Label(const Rect& rect, std::string_view text, const GuiStyle& style = {});
  // The background colour of every control drawn from now on (grey-ish white by default).
  static void SetBackgroundColor(const Color& color);
  static Color BackgroundColor();
};

}  // namespace platform::ui
