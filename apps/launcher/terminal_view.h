#pragma once
// TerminalView: draws the loading screen's UI model in a terminal after every frame: the tip
// line, the progress bar with its percentage and megabyte figures, and every dialog, which it
// answers by pressing one of the dialog's buttons.
//
//   TerminalView view(std::cout, std::cin, {.interactive = true, .inPlace = true});
//   sample_game::Register(view.Others(), ...);   // whatever else writes to the same output
//   player.Tick(dt);
//   view.Draw(player);
//
// On a terminal the progress is one line redrawn in place; otherwise each change is a plain
// line. A dialog is answered from the input when interactive ("c" confirms, "q" quits or
// cancels), else with the preset answer. A dialog that stays open after its answer (a store
// dialog keeps its confirm) is offered again at the next draw, so every answer is counted and
// the run can always be ended.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <streambuf>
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
  // Dialogs shown so far, every offer of one that stays open counted.
  std::size_t DialogsShown() const { return dialogsShown_; }
  // Ends an in-place line so that later output starts on a fresh one.
  void Finish();
  // The same output for other writers (the game): each write first ends an in-place line.
  std::ostream& Others() { return others_; }

 private:
  // Forwards to the view's output, ending an open progress line before the first byte.
  class OthersBuffer : public std::streambuf {
   public:
    explicit OthersBuffer(TerminalView& view) : view_(view) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    TerminalView& view_;
  };

  void DrawProgress(platform::engine::Player& player);
  void ShowDialog(platform::engine::GameObject& dialog, bool again);
  DialogAnswer Ask();

  std::ostream& out_;
  std::istream& in_;
  Settings settings_;
  std::string lastLine_;
  bool lineOpen_ = false;
  // Open dialogs answered before, with the frame of their last answer.
  std::map<const platform::engine::GameObject*, std::int64_t> answeredIn_;
  std::size_t dialogsShown_ = 0;
  OthersBuffer othersBuffer_{*this};
  std::ostream others_{&othersBuffer_};
};

}  // namespace launcher_app
