/*
 * Exercises the UI layer on a Player without a real screen: buttons and their listeners, lookup of
 * elements by path, and immediate-mode controls drawn from OnGUI. Player.Tick moves frames
 * forward, and GuiRecorder keeps the controls of the latest frame and passes taps on to the next
 * one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/log_capture.h"
#include "platform/engine/player.h"
#include "platform/process/process_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/gui.h"
#include "platform/ui/gui_recorder.h"
#include "platform/ui/ui_elements.h"

namespace platform::ui {
namespace {

using engine::GameObject;
using engine::Player;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UiTest : public ::testing::Test {
 protected:
  // The player is a member, so it is built before this reset and is still alive during the one in
  // TearDown.
  void SetUp() override { ProcessState::ResetAllForTests(); }
  void TearDown() override { ProcessState::ResetAllForTests(); }
  Player player;
  // Declared after the player because it is built from the player's log; members are destroyed in
  // reverse order, so the capture goes first.
  engine::LogCapture log{player.Log()};
};

TEST_F(UiTest, ButtonRunsListenersInOrderEachGuarded) {
  GameObject& dialog = player.CreateObject("dialog");
  GameObject& confirm = player.CreateObject("ConfirmBtn");
  confirm.SetParent(&dialog);
  auto& button = confirm.AddComponent<Button>();
  std::vector<std::string> ran;
  button.AddListener([&] { ran.push_back("first"); });
  // The exception must stay inside Click: it ends up in the error log, and the third listener
  // still runs.
  button.AddListener([&] { throw std::runtime_error("listener failed"); });
  button.AddListener([&] { ran.push_back("third"); });
  button.Click();
  EXPECT_THAT(ran, ElementsAre("first", "third"));
  EXPECT_THAT(log.Errors(), ElementsAre("listener failed"));

  ran.clear();
  // Only the parent is switched off here, yet the button must ignore the click. The second click
  // below covers a disabled button in an active dialog.
  dialog.SetActive(false);
  button.Click();
  dialog.SetActive(true);
  button.SetEnabled(false);
  button.Click();
  EXPECT_THAT(ran, IsEmpty());
  button.SetEnabled(true);
  button.RemoveAllListeners();
  button.Click();
  EXPECT_THAT(ran, IsEmpty());
}

TEST_F(UiTest, ListenerMayDestroyTheDialogItBelongsTo) {
  GameObject& dialog = player.CreateObject("dialog");
  auto& button = dialog.AddComponent<Button>();
  int ran = 0;
  // The dialog owns the button whose listeners are being run, so Click must still reach the second
  // listener after this one has asked for the destruction.
  button.AddListener([&] { player.Destroy(dialog); });
  button.AddListener([&] { ++ran; });
  button.Click();
  // The lookup comes after a frame has run, so the test does not require the object to be gone as
  // soon as Destroy returns.
  player.Tick(0.016);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(player.Find("dialog"), nullptr);
}

TEST_F(UiTest, ElementsAreFoundByNameAndPath) {
  GameObject& canvasObject = player.CreateObject("MainCanvas");
  auto& canvas = canvasObject.AddComponent<Canvas>();
  auto& scaler = canvasObject.AddComponent<CanvasScaler>();
  GameObject& label = player.CreateObject("Version");
  label.SetParent(&canvasObject);
  label.AddComponent<Text>("S 1.0.0");
  auto& camera = player.CreateObject("UICamera").AddComponent<Camera>();

  // The slash steps from a parent to its child, which works because the label was attached to the
  // canvas object above.
  EXPECT_EQ(player.Find("MainCanvas/Version")->GetComponent<Text>()->text, "S 1.0.0");
  EXPECT_EQ(camera.viewport, (Rect{0, 0, 1, 1}));
  EXPECT_EQ(canvas.worldCamera, nullptr);
  EXPECT_EQ(scaler.matchWidthOrHeight, 0);
  EXPECT_EQ(scaler.referenceWidth, 1080);
  EXPECT_EQ(scaler.referenceHeight, 1920);
}

// Draws what the overlay draws: two buttons and a label, and counts taps.
class Overlay : public engine::Component {
 public:
  bool draw = true;
  int closes = 0;
  void OnGUI() override {
    if (!draw) return;
    Gui::SetBackgroundColor({0.5f, 0.5f, 0.5f, 1});
    // Button returns true in the frame that receives the tap, so closes counts presses, not
    // frames.
    if (Gui::Button({0, 0, 200, 30}, "ErrorClose")) ++closes;
    Gui::Button({250, 0, 200, 30}, "ErrorClean");
    Gui::Label({0, 30, 1080, 30}, "boom", GuiStyle{{1, 0, 0, 1}, true, 24});
  }
};

TEST_F(UiTest, RecorderShowsTheLatestFrameAndTapsLandInTheNext) {
  auto& overlay = player.CreateObject("root").AddComponent<Overlay>();
  auto& gui = GuiRecorder::Instance();
  player.Tick(0.016);  // Start
  player.Tick(0.016);
  const std::vector<GuiControl> controls = gui.Controls();
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(controls[0].kind, GuiControl::Kind::kButton);
  EXPECT_EQ(controls[0].rect, (Rect{0, 0, 200, 30}));
  EXPECT_EQ(controls[0].text, "ErrorClose");
  EXPECT_EQ(controls[0].background, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(controls[1].text, "ErrorClean");
  EXPECT_EQ(controls[2].kind, GuiControl::Kind::kLabel);
  EXPECT_EQ(controls[2].style, (GuiStyle{{1, 0, 0, 1}, true, 24}));

  EXPECT_FALSE(gui.Click("Nothing"));
  EXPECT_TRUE(gui.Click("ErrorClose"));
  // Click only leaves the tap for the next frame. OnGUI has not run since, so the count has not
  // moved yet.
  EXPECT_EQ(overlay.closes, 0);
  player.Tick(0.016);
  EXPECT_EQ(overlay.closes, 1);
  player.Tick(0.016);
  EXPECT_EQ(overlay.closes, 1);  // one tap, one press

  // A tap whose next frame does not draw the button is lost, not kept for later.
  EXPECT_TRUE(gui.Click("ErrorClose"));
  overlay.draw = false;
  player.Tick(0.016);
  EXPECT_THAT(gui.Controls(), IsEmpty());
  // Click looks at the latest recorded frame, which is now empty, so there is no button to tap.
  EXPECT_FALSE(gui.Click("ErrorClose"));
  overlay.draw = true;
  player.Tick(0.016);
  // The button is drawn again, but the count stays at 1 because the tap ended with the frame that
  // did not draw it.
  EXPECT_EQ(overlay.closes, 1);
}

}  // namespace
}  // namespace platform::ui
