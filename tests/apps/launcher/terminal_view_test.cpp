/*
 * Drives a TerminalView over string streams and checks the text it writes and the answers it gives
 * to dialogs. The fixture builds a loading screen in a new player, each test changes the progress
 * tips or opens a dialog, and Draw turns the player's current state into output. A dialog needs a
 * Tick between opening and drawing, because its buttons are wired in that frame.
 */
#include "launcher/terminal_view.h"

#include <gtest/gtest.h>

#include <sstream>

#include "launcher/loading_screen.h"
#include "launcher/qx_update_tips.h"
#include "launcher/qy_update_tips.h"
#include "platform/engine/player.h"
#include "platform/process/process_state.h"
#include "platform/ui/ui_elements.h"

namespace launcher_app {
namespace {

class TerminalViewTest : public ::testing::Test {
 protected:
  // The process state is cleared before the player exists, so nothing left by an earlier test
  // reaches it. The lookup of ProgressNode must follow BuildLoadingScreen, which creates that
  // node.
  void SetUp() override {
    platform::ProcessState::ResetAllForTests();
    player = std::make_unique<platform::engine::Player>();
    BuildLoadingScreen(*player);
    tips = player->Find("ProgressNode")->GetComponent<launcher::QXUpdateTips>();
  }
  // The player goes first, while the process state it was built on is still there. After this tips
  // dangles until SetUp runs again.
  void TearDown() override {
    player.reset();
    platform::ProcessState::ResetAllForTests();
  }
  // Reaches the settled display without running frames. Sizes appear in megabytes with two
  // decimals, so 2.0 of 2.0 ends up as 2.00MB/2.00MB.
  void Show(const char* tip, float progress, double size, double max) {
    tips->FreshTips(tip);
    tips->FreshProgress(progress, size, max);
    tips->m_CurProgress = progress;  // as after the smoothing frames
    tips->FreshProgressImp(progress);
  }

  std::unique_ptr<platform::engine::Player> player;
  // Borrowed from the player, which owns the component.
  launcher::QXUpdateTips* tips = nullptr;
  std::ostringstream out;
  std::istringstream in;
};

// What others write to the same output (the game) starts on a line of its own.
TEST_F(TerminalViewTest, ProgressIsRedrawnInPlaceOnATerminalAndPlainOtherwise) {
  for (const bool inPlace : {false, true}) {
    out.str("");
    TerminalView view(out, in, {.inPlace = inPlace});
    Show("Downloading", 0.5f, 1.0, 2.0);
    view.Draw(*player);
    view.Draw(*player);  // nothing changed: nothing drawn
    Show("Downloading", 1.0f, 2.0, 2.0);
    view.Draw(*player);
    view.Others() << "The game is running." << std::endl;
    view.Finish();
    // The bar has 30 cells, so a progress of 0.5 fills 15 and leaves 15 dots.
    const std::string bar50 = "[" + std::string(15, '#') + std::string(15, '.') + "]";
    const std::string bar100 = "[" + std::string(30, '#') + "]";
    const std::string shown = out.str();
    EXPECT_NE(out.str().find(bar50), std::string::npos) << out.str();
    if (inPlace) {
      EXPECT_TRUE(out.str().starts_with("\r\x1b[KDownloading  " + bar50)) << out.str();
      EXPECT_NE(out.str().find("\r\x1b[KDownloading  " + bar100), std::string::npos);
      EXPECT_TRUE(out.str().ends_with(bar100 + " 100% 2.00MB/2.00MB\nThe game is running.\n"))
          << out.str();
      // One newline closes the bar before the game's text and the other is the game's own; redraws
      // return to the line start instead.
      EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2);
    } else {
      EXPECT_EQ(out.str().find('\r'), std::string::npos);
      // Two distinct progress states and the game's line give three newlines; a fourth would mean
      // the repeated Draw had printed again.
      EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 3) << out.str();
    }
  }
}

TEST_F(TerminalViewTest, EachDialogIsShownOnceAndAnswered) {
  int confirmed = 0;
  launcher::QYUpdateTips::NetError([&] { ++confirmed; });
  player->Tick(0.02);  // the dialog starts and wires its buttons
  // There is input for a single answer, so the second Draw must not ask again.
  in.str("c\n");
  TerminalView view(out, in, {.interactive = true});
  view.Draw(*player);
  view.Draw(*player);
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(view.DialogsShown(), 1u);
  EXPECT_NE(out.str().find("Error code 1002"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("| [c] Confirm   [q] Quit"), std::string::npos) << out.str();

  // Without a terminal the preset answer presses quit.
  player->Tick(0.02);
  launcher::QYUpdateTips::NetError([&] { ++confirmed; });
  player->Tick(0.02);
  // This view is not interactive and takes its answer from preset, so confirmed stays at 1.
  TerminalView preset(out, in, {.preset = DialogAnswer::kQuit});
  preset.Draw(*player);
  EXPECT_EQ(confirmed, 1);
  EXPECT_TRUE(player->App().QuitRequested());
}

// A store dialog stays open after confirm: the view offers it again on every frame until it is
// quit, so a run that keeps confirming can still be counted and ended.
TEST_F(TerminalViewTest, AStoreDialogThatStaysOpenIsOfferedAgain) {
  for (const bool interactive : {false, true}) {
    SCOPED_TRACE(interactive ? "asked" : "preset");
    // Each pass needs its own player, since the dialog of the preset pass is still open when that
    // pass ends.
    TearDown();
    SetUp();
    int opened = 0;
    launcher::QYUpdateTips::JumpAppStore([&] { ++opened; });
    player->Tick(0.02);
    // Replacing the buffer with str does not reset the stream's end-of-file or fail bits, so they
    // are cleared separately.
    in.clear();
    in.str("c\nc\nq\n");
    TerminalView view(out, in, {.interactive = interactive, .preset = DialogAnswer::kConfirm});
    // The limit of three frames ends the preset pass, which would confirm for ever. The asked pass
    // reads c, c and q, so it confirms twice and quits on the third showing.
    for (int frame = 0; frame < 3 && !player->App().QuitRequested(); ++frame) {
      view.Draw(*player);
      player->Tick(0.02);
    }
    EXPECT_EQ(view.DialogsShown(), 3u);
    EXPECT_EQ(opened, interactive ? 2 : 3);
    EXPECT_EQ(player->App().QuitRequested(), interactive);
  }
}

}  // namespace
}  // namespace launcher_app
