#pragma once
// QXUIAdapter: fits the loading screen's UI camera and canvas to the device's screen for the
// portrait design of 1080 x 1920. Height-to-width ratios from 16:9 to 2:1 (both included) use
// the whole screen; relatively wider screens get bars left and right (and the canvas matches
// the height), taller ones bars top and bottom.
//
//   QXUIAdapter::AdapterMainScene(rootObject);    // finds "UICamera" and "MainCanvas" below it
//
// The figures are taken from the screen size at first use and kept (a process reset forgets
// them). A screen without a width or height keeps the full viewport, with an error line.

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect.h"

namespace launcher {

class QXUIAdapter {
 public:
  QXUIAdapter() = delete;

  struct Figures {
    float DesignWidth = 1080;
    float DesignHeight = 1920;
    float MatchWidthOrHeight = 0;
    float RealHeight = 0;
    float RealWidth = 0;
    float m_CurAspect = 0;  // screen height / width; 0 when the screen has no size
    float m_MinAspect = 16.0f / 9.0f;
    float m_MaxAspect = 2.0f;
  };
  // The figures in force (computed on first use).
  static Figures& Values();

  // Camera, canvas camera and canvas rule; a missing child or component writes
  // "Connect " + the reason and skips the rest.
  static void AdapterMainScene(platform::engine::GameObject& rootNode);
  static platform::ui::Rect GetAdaptCameraInfo();
  static void AdaptCamera(platform::ui::Camera& camera);
  static void AdaptCanvas(platform::ui::Canvas& canvas);
};

}  // namespace launcher
