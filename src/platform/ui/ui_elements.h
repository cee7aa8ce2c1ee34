#pragma once
// The retained UI elements the launcher's screens are built from, as components on scene
// objects, so that finding one is the scene's own lookup:
//
//   auto* tips = player.Find("ProgressNode");
//   auto* label = tips->FindChild("bg/confirmtxt")->GetComponent<platform::ui::Text>();
//   label->text = "Loading";
//   obj.GetComponent<platform::ui::Image>()->fillAmount = 0.5f;
//   button->AddListener([] { ... });   // button->Click() runs them, as a tap would
//
// Drawing them (in a terminal) is the program's business; the model only holds the state.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace platform::ui {

// A text element.
class Text : public engine::Component {
 public:
  Text() = default;
  explicit Text(std::string initial) : text(std::move(initial)) {}
  std::string text;
};

// An image; the launcher uses its fill amount (0..1) as a progress bar.
class Image : public engine::Component {
 public:
  float fillAmount = 1;
};

// A button with click listeners, run in the order they were added.
class Button : public engine::Component {
 public:
  using Listener = std::function<void()>;

  void AddListener(Listener listener);
  void RemoveAllListeners();
  std::size_t ListenerCount() const { return listeners_.size(); }
  // A tap: runs every listener, each guarded by the player (an exception becomes a log line and
  // the next listener still runs). Nothing happens when the button's object is inactive or
  // destroyed, or the button is disabled.
  void Click();

 private:
  std::vector<Listener> listeners_;
};

}  // namespace platform::ui
