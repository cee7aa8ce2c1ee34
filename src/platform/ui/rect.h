#pragma once
// Rect and Color: plain values of the UI model and the immediate-mode GUI.

namespace platform::ui {

// x, y of the top-left corner, then the size. Camera viewports use 0..1 units, GUI controls
// pixels.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool operator==(const Rect&) const = default;
};

struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  bool operator==(const Color&) const = default;
};

}  // namespace platform::ui
