/*
 * Turns the device's height-to-width ratio into a camera viewport and a canvas scaling rule. A
 * process-wide record reads the screen size once and derives the ratio; GetAdaptCameraInfo
 * computes a normalised viewport from it, AdaptCamera applies that and writes the usable size
 * back, and AdaptCanvas tests the same ratio. AdapterMainScene runs camera before canvas and turns
 * a failed lookup into a log line.
 */
#include "launcher/qx_ui_adapter.h"

#include <fmt/core.h>

#include <stdexcept>

#include "launcher/launcher_log.h"
#include "platform/device/device_info.h"
#include "platform/process/process_state.h"

namespace launcher {

namespace {

// The constructor reads the device once, so a later change of screen size does not reach the
// figures while this record lives.
struct Screen {
  int width = 0;
  int height = 0;
  QXUIAdapter::Figures figures;

  Screen() {
    const auto& device = platform::device::DeviceInfo::Instance();
    width = device.ScreenWidth();
    height = device.ScreenHeight();
    figures.RealWidth = static_cast<float>(width);
    figures.RealHeight = static_cast<float>(height);
    // In float, so that 1080 x 1920 equals the 16:9 bound exactly.
    if (width > 0 && height > 0) {
      figures.m_CurAspect = static_cast<float>(height) / static_cast<float>(width);
    }
  }
};

Screen& TheScreen() {
  static platform::ProcessWide<Screen> screen;
  return screen.Get();
}

template <class T>
T& Need(platform::engine::GameObject* obj, const char* path) {
  // AdapterMainScene catches these; a direct caller of AdaptCanvas gets the exception itself.
  if (obj == nullptr) throw std::runtime_error(fmt::format("{} not found", path));
  T* component = obj->GetComponent<T>();
  if (component == nullptr) throw std::runtime_error(fmt::format("{} has no component", path));
  return *component;
}

}  // namespace

QXUIAdapter::Figures& QXUIAdapter::Values() { return TheScreen().figures; }

platform::ui::Rect QXUIAdapter::GetAdaptCameraInfo() {
  const Screen& screen = TheScreen();
  const Figures& f = screen.figures;
  if (screen.width <= 0 || screen.height <= 0) {
    LogError(fmt::format("Screen size {}x{}: the camera keeps the full viewport", screen.width,
                         screen.height));
    return {0, 0, 1, 1};
  }
  const float a = f.m_CurAspect;
  if (a < f.m_MinAspect) {
    // 1536 x 2048 has ratio 1.333, so width is 1.333 / 1.778 = 0.75 and each side bar takes 0.125.
    const float width = a / f.m_MinAspect;
    return {(1 - width) * 0.5f, 0, width, 1};
  }
  if (a > f.m_MaxAspect) {
    // 1080 x 2400 has ratio 2.222, so height is 2 / 2.222 = 0.9 and the bars take 0.05 each.
    const float height = f.m_MaxAspect / a;
    return {0, (1 - height) * 0.5f, 1, height};
  }
  return {0, 0, 1, 1};
}

void QXUIAdapter::AdaptCamera(platform::ui::Camera& camera) {
  camera.viewport = GetAdaptCameraInfo();
  const Screen& screen = TheScreen();
  Figures& f = Values();
  // The usable size in pixels, without the bars: 0.9 of 2400 gives 2160.
  f.RealHeight = camera.viewport.height * static_cast<float>(screen.height);
  f.RealWidth = camera.viewport.width * static_cast<float>(screen.width);
}

void QXUIAdapter::AdaptCanvas(platform::ui::Canvas& canvas) {
  Figures& f = Values();
  // Ratio 0 means no screen size; the 16:9 bound itself keeps the scaler's setting.
  if (f.m_CurAspect <= 0 || f.m_CurAspect >= f.m_MinAspect) return;
  Need<platform::ui::CanvasScaler>(&canvas.gameObject(), "MainCanvas scaler").matchWidthOrHeight =
      1;
  f.MatchWidthOrHeight = 1;
}

void QXUIAdapter::AdapterMainScene(platform::engine::GameObject& rootNode) {
  try {
    auto& camera = Need<platform::ui::Camera>(rootNode.FindChild("UICamera"), "UICamera");
    AdaptCamera(camera);
    auto& canvas = Need<platform::ui::Canvas>(rootNode.FindChild("MainCanvas"), "MainCanvas");
    canvas.worldCamera = &camera;
    AdaptCanvas(canvas);
  } catch (const std::exception& error) {
    LogError(std::string("Connect ") + error.what());
  }
}

}  // namespace launcher
