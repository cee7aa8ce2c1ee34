#pragma once
// TerminalView: draws the loading screen's UI model in a terminal after every frame: the tip
// line, the progress bar with its percentage and megabyte figures, and every dialog, which it
// answers by pressing one of the dialog's buttons.
//
//   TerminalView view(std::cout, std::cin, {.interactive = true, .inPlace = true});
//   player.Tick(dt);
//   view.Draw(player);
//
// On a terminal the progress is one line redrawn in place; otherwise each change is a plain
// line. A dialog is answered from the input when interactive ("c" confirms, "q" quits or
// cancels), else with the preset answer.

#include <cstddef>
#include <istream>
#include <ostream>
#include <set>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/player.h"

namespace launcher_app {

enum class DialogAnswer { kConfirm, kQuit };

class TerminalView {
 public:
  struct Settings {
    bool interactive = false;  // ask on the input
    bool inPlace = false;      // the output is a terminal
    DialogAnswer preset = DialogAnswer::kQuit;
  };

  TerminalView(std::ostream& out, std::istream& in, Settings settings)
      : out_(out), in_(in), settings_(settings) {}

  void Draw(platform::engine::Player& player);
  // Dialogs shown so far.
  std::size_t DialogsShown() const { return dialogsShown_; }
  // Ends an in-place line so that later output starts on a fresh one.
  void Finish();

 private:
  void DrawProgress(platform::engine::Player& player);
  void ShowDialog(platform::engine::GameObject& dialog);
  DialogAnswer Ask();

  std::ostream& out_;
  std::istream& in_;
  Settings settings_;
  std::string lastLine_;
  bool lineOpen_ = false;
  std::set<const platform::engine::GameObject*> answered_;
  std::size_t dialogsShown_ = 0;
};

}  // namespace launcher_app
