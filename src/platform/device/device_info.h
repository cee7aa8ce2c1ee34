#pragma once
// Facts about the device the system runs on. On a phone the engine reads them from the
// graphics driver and the screen; here they are settable values with desktop defaults.
// The headless player stands in for an Android phone, so Java interop is available unless a
// test switches it off. The engine's plain device vibration is Handheld::Vibrate.
// A process-wide object: platform::ProcessState::ResetAllForTests() puts the defaults back.

#include <string>
#include <utility>

namespace platform::device {

struct GraphicsDevice {
  std::string name = "Headless Software Renderer";
  std::string version = "OpenGL ES 3.2 (headless)";
  std::string vendor = "Headless";
};

class DeviceInfo {
 public:
  static DeviceInfo& Instance();

  const GraphicsDevice& Graphics() const { return graphics_; }
  void SetGraphics(GraphicsDevice graphics) { graphics_ = std::move(graphics); }

  int ScreenWidth() const { return screen_width_; }
  int ScreenHeight() const { return screen_height_; }
  void SetScreenSize(int width, int height) {
    screen_width_ = width;
    screen_height_ = height;
  }

  bool JavaInteropAvailable() const { return java_interop_; }
  void SetJavaInteropAvailable(bool available) { java_interop_ = available; }

 private:
  GraphicsDevice graphics_;
  int screen_width_ = 1080;
  int screen_height_ = 1920;
  bool java_interop_ = true;
};

}  // namespace platform::device
