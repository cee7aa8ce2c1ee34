#pragma once
// QXUpdateConfirm: the confirm dialog, one fresh instance of the template
// "PrefabsN/ConfirmCommonUI" per dialog. Its children: "bg/confirmtxt" (message),
// "bg/titletxt" (title), and the buttons "bg/QuitBtn", "bg/ConfirmBtn", "bg/CancelBtn", each
// with a child text "text" (its caption).
//
// Confirm runs the stored action, then closes the dialog when it was opened with the closing
// flag; without an action it quits the application. Cancel runs the cancel action and closes;
// without one it quits. The buttons are wired when the engine starts the component.

#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace launcher {

class QXUpdateConfirm : public platform::engine::Component {
 public:
  using Action = std::function<void()>;

  Action m_OnConfirm;
  Action m_CancelConfirm;
  bool m_ConfirmCloseUI = true;

  void Start() override;

  void Init(const std::string& tips, Action onConfirm, bool confirmCloseUI);
  void UpTitle(const std::string& titleTips);
  // Shows the cancel button instead of the quit button.
  void SetCancelCal(Action onCancelCall);

  void OnQuitGame();
  void OnConfirm();
  void OnCancel();
};

}  // namespace launcher
