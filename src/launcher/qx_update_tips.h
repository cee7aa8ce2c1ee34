#pragma once
// QXUpdateTips: the component on "ProgressNode" that owns the tip line, the progress bar, the
// percentage and the megabyte line of the loading screen, and smooths the bar every frame:
// quickly towards a far target, slowly for the last tenth, at once for the end (0.99999 and
// more).
//
//   tips.FreshProgress(0.4f, 3.25, 12.0);   // target 40 %, "3.25MB/12.00MB"
//   player.Tick(1.0 / 60);                  // the bar moves towards the target
//
// The scene sets the five element pointers; UpdateProgressNode must be an object below
// "ProgressNode", since it is hidden while the progress is 0.
//
// The update steps never call it directly: they go through the static QYUpdateTips
// (qy_update_tips.h), which finds this component and also holds the tip texts and dialogs.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_elements.h"

namespace launcher {

class QXUpdateTips : public platform::engine::Component {
 public:
  // Set by the scene; all live on the loading screen with this component.
  platform::engine::GameObject* UpdateProgressNode = nullptr;
  platform::ui::Image* UpdateProgress = nullptr;
  platform::ui::Text* Tips = nullptr;
  platform::ui::Text* Progress = nullptr;
  platform::ui::Text* SizeTips = nullptr;

  float m_DstProgress = 0;
  float m_CurProgress = 0;
  float m_CurSize = 0;
  float m_MaxSize = 0;

  // Sets the tip line when Tips and UpdateProgressNode are set.
  void FreshTips(const std::string& text);
  // A target below the current one is ignored with its sizes; sizes only grow.
  void FreshProgress(float progress, double curSize, double maxSize);
  void FreshProgressImp(float progress);

  void Update(double dt) override;
};

}  // namespace launcher
