#include "platform/ui/ui_elements.h"

#include "platform/engine/game_object.h"
#include "platform/engine/player.h"

namespace platform::ui {

void Button::AddListener(Listener listener) {
  if (listener) listeners_.push_back(std::move(listener));
}

void Button::RemoveAllListeners() { listeners_.clear(); }

void Button::Click() {
  if (Destroyed() || !enabled() || !gameObject().IsActive() || gameObject().Destroyed()) return;
  // A copy: a listener may add listeners or destroy the dialog the button belongs to.
  const std::vector<Listener> listeners = listeners_;
  engine::Player& p = player();
  for (const Listener& listener : listeners) p.RunGuarded(listener);
}

}  // namespace platform::ui
