#pragma once
// Camera, Canvas and CanvasScaler: what the screen adaptation sets up.
//
//   camera->viewport = {0.125f, 0, 0.75f, 1};      // normalised viewport rectangle
//   canvas->worldCamera = camera;                   // the camera the canvas renders with
//   scaler->matchWidthOrHeight = 1;                 // 0 matches the width, 1 the height

#include "platform/engine/component.h"
#include "platform/ui/rect.h"

namespace platform::ui {

class Camera : public engine::Component {
 public:
  Rect viewport{0, 0, 1, 1};
};

// The canvas keeps a plain pointer to its camera: both live on the same loading screen, and
// the scene that builds them keeps the camera for as long as the canvas.
class Canvas : public engine::Component {
 public:
  Camera* worldCamera = nullptr;
};

class CanvasScaler : public engine::Component {
 public:
  float referenceWidth = 1080;
  float referenceHeight = 1920;
  float matchWidthOrHeight = 0;
};

}  // namespace platform::ui
