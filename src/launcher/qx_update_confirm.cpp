/*
 * Wires the dialog's three buttons to handlers that either run a stored action or quit the
 * application. Init stores the confirm action and closing flag, and SetCancelCal the cancel
 * action. Both are looked up at the moment of a press, so they may be set before or after Start
 * wires the buttons.
 */
#include "launcher/qx_update_confirm.h"

#include <utility>

#include "launcher/runtime_settings.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player.h"
#include "platform/process/stored_call.h"
#include "platform/ui/ui_elements.h"

namespace launcher {

namespace {

void SetText(platform::engine::GameObject* obj, const std::string& text) {
  if (obj == nullptr) return;
  if (auto* element = obj->GetComponent<platform::ui::Text>()) element->text = text;
}

}  // namespace

void QXUpdateConfirm::Start() {
  const bool chinese = RuntimeSettings::CNChannel();
  // A missing child or button is skipped and the others still get wired. Outside the Chinese
  // channel the captions stay as the template has them.
  const auto wire = [&](const char* path, void (QXUpdateConfirm::*handler)(), const char* caption) {
    platform::engine::GameObject* obj = gameObject().FindChild(path);
    if (obj == nullptr) return;
    if (auto* button = obj->GetComponent<platform::ui::Button>()) {
      button->AddListener([this, handler] { (this->*handler)(); });
    }
    if (chinese) SetText(obj->FindChild("text"), caption);
  };
  wire("bg/QuitBtn", &QXUpdateConfirm::OnQuitGame, "退出");
  wire("bg/ConfirmBtn", &QXUpdateConfirm::OnConfirm, "确定");
  wire("bg/CancelBtn", &QXUpdateConfirm::OnCancel, "取消");
}

// Replaces message, action and flag together but leaves title and cancel action as they were.
void QXUpdateConfirm::Init(const std::string& tips, Action onConfirm, bool confirmCloseUI) {
  m_ConfirmCloseUI = confirmCloseUI;
  SetText(gameObject().FindChild("bg/confirmtxt"), tips);
  m_OnConfirm = std::move(onConfirm);
}

void QXUpdateConfirm::UpTitle(const std::string& titleTips) {
  SetText(gameObject().FindChild("bg/titletxt"), titleTips);
}

void QXUpdateConfirm::SetCancelCal(Action onCancelCall) {
  m_CancelConfirm = std::move(onCancelCall);
  if (auto* quit = gameObject().FindChild("bg/QuitBtn")) quit->SetActive(false);
  if (auto* cancel = gameObject().FindChild("bg/CancelBtn")) cancel->SetActive(true);
}

void QXUpdateConfirm::OnQuitGame() { player().App().Quit(); }

void QXUpdateConfirm::OnConfirm() {
  if (!m_OnConfirm) {
    OnQuitGame();
    return;
  }
  // The action may open another dialog or re-initialise this one.
  platform::CallStored(m_OnConfirm);
  // With the flag off the dialog stays open and keeps its action, so confirm can be pressed again.
  if (m_ConfirmCloseUI) {
    m_OnConfirm = nullptr;
    player().Destroy(gameObject());
  }
}

void QXUpdateConfirm::OnCancel() {
  if (!m_CancelConfirm) {
    OnQuitGame();
    return;
  }
  // The action runs while the dialog still exists; closing comes after it.
  platform::CallStored(m_CancelConfirm);
  player().Destroy(gameObject());
}

}  // namespace launcher
