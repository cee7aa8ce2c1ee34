/*
 * Checks two parts of the launcher's screen: fitting a camera and canvas to the shape of the
 * display, and an overlay that catches logged errors and draws them. The screen tests build a
 * small object tree, call the adapter on its root and read the components back. The overlay tests
 * work in frames: a Tick is what draws the controls, carries out clicks and destruction, and hands
 * over lines written on other threads, so checks of those effects come after one.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "launcher/qx_ui_adapter.h"
#include "launcher/qx_update_error_tips.h"
#include "launcher_test.h"
#include "platform/device/device_info.h"
#include "platform/process/process_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/gui_recorder.h"

namespace launcher {
namespace {

using launcher_testing::LauncherTest;
using platform::ui::Rect;

class ScreenTest : public LauncherTest {
 protected:
  // Root with "UICamera" and "MainCanvas" (and its scaler) below it, as the loading screen has.
  platform::engine::GameObject& Scene(bool withCamera = true, bool withCanvas = true) {
    auto& root = player->CreateObject("Root");
    if (withCamera) {
      auto& cam = player->CreateObject("UICamera");
      cam.SetParent(&root);
      camera = &cam.AddComponent<platform::ui::Camera>();
    }
    if (withCanvas) {
      auto& obj = player->CreateObject("MainCanvas");
      obj.SetParent(&root);
      canvas = &obj.AddComponent<platform::ui::Canvas>();
      scaler = &obj.AddComponent<platform::ui::CanvasScaler>();
    }
    return root;
  }
  platform::ui::Camera* camera = nullptr;
  platform::ui::Canvas* canvas = nullptr;
  platform::ui::CanvasScaler* scaler = nullptr;
};

void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-6);
  EXPECT_NEAR(got.y, want.y, 1e-6);
  EXPECT_NEAR(got.width, want.width, 1e-6);
  EXPECT_NEAR(got.height, want.height, 1e-6);
}

TEST_F(ScreenTest, ViewportAndCanvasMatch) {
  // Shapes from 1:2 to 9:16 fill the screen. A wider one is narrowed to 9:16: 1536x2048 has the
  // ratio 0.75, 0.5625 / 0.75 = 0.75 of the width is used, and the 0.25 left over is halved into x
  // = 0.125. A taller one is cut to 1:2: 1080x2400 keeps 2160 of 2400 lines, so height is 0.9 and
  // y is 0.05. The match value is 1 only where the width was narrowed.
  struct Case {
    int width, height;
    Rect viewport;
    float match;
  } cases[] = {
      {1080, 1920, {0, 0, 1, 1}, 0},        {1080, 2160, {0, 0, 1, 1}, 0},
      {1440, 2560, {0, 0, 1, 1}, 0},        {1536, 2048, {0.125f, 0, 0.75f, 1}, 1},
      {1200, 1920, {0.05f, 0, 0.9f, 1}, 1}, {1080, 2400, {0, 0.05f, 1, 0.9f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    platform::ProcessState::ResetAllForTests();
    platform::device::DeviceInfo::Instance().SetScreenSize(c.width, c.height);
    auto& root = Scene();
    QXUIAdapter::AdapterMainScene(root);
    ExpectRect(camera->viewport, c.viewport);
    EXPECT_EQ(canvas->worldCamera, camera);
    EXPECT_EQ(scaler->matchWidthOrHeight, c.match);
    EXPECT_EQ(QXUIAdapter::Values().MatchWidthOrHeight, c.match);
    EXPECT_NEAR(QXUIAdapter::Values().RealWidth, c.viewport.width * static_cast<float>(c.width),
                1e-3);
    EXPECT_TRUE(Errors().empty());
    // Destruction takes effect in a tick, so the old tree is gone before the next row builds one
    // with the same names.
    player->Destroy(root);
    player->Tick(0);
  }
}

TEST_F(ScreenTest, MissingPartsAndAnEmptyScreen) {
  // This size would turn the match value to 1, so the 0 below shows that a missing camera stops
  // the work before the canvas is touched.
  platform::device::DeviceInfo::Instance().SetScreenSize(1536, 2048);
  auto& noCamera = Scene(false, true);
  QXUIAdapter::AdapterMainScene(noCamera);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Connect UICamera not found"});
  EXPECT_EQ(canvas->worldCamera, nullptr);
  EXPECT_EQ(scaler->matchWidthOrHeight, 0);
  // The first tree stays alive, so it is renamed: only one object called "Root" is left while the
  // second tree is fitted.
  noCamera.SetName("Other");

  log->Clear();
  auto& noCanvas = Scene(true, false);
  QXUIAdapter::AdapterMainScene(noCanvas);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Connect MainCanvas not found"});
  ExpectRect(camera->viewport, {0.125f, 0, 0.75f, 1});

  platform::ProcessState::ResetAllForTests();
  platform::device::DeviceInfo::Instance().SetScreenSize(0, 1920);
  log->Clear();
  ExpectRect(QXUIAdapter::GetAdaptCameraInfo(), {0, 0, 1, 1});
  EXPECT_EQ(Errors(),
            std::vector<std::string>{"Screen size 0x1920: the camera keeps the full viewport"});
}

class OverlayTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    overlay = &player->CreateObject("Root").AddComponent<QXUpdateErrorTips>();
    player->Tick(0.01);
  }
  std::vector<std::string> Drawn() {
    std::vector<std::string> texts;
    for (const auto& control : platform::ui::GuiRecorder::Instance().Controls()) {
      texts.push_back(control.text);
    }
    return texts;
  }
  QXUpdateErrorTips* overlay = nullptr;
};

TEST_F(OverlayTest, CatchesTheFirstErrorOnly) {
  player->Log().Warning("w");
  player->Log().Info("i");
  // An empty error text is passed over like warnings and infos. The first real error fills the
  // list with its text and an empty second entry, and while the list is filled later errors are
  // dropped.
  player->Log().Error("");
  EXPECT_TRUE(overlay->OutputInfos().empty());
  player->Log().Error("A");
  player->Log().Exception("B");
  EXPECT_EQ(overlay->OutputInfos(), (std::vector<std::string>{"A", ""}));

  player->Tick(0.01);
  const auto controls = platform::ui::GuiRecorder::Instance().Controls();
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[0].text, "ErrorClose");
  EXPECT_EQ(controls[0].rect, (Rect{0, 0, 200, 30}));
  EXPECT_EQ(controls[1].text, "ErrorClean");
  EXPECT_EQ(controls[1].rect, (Rect{250, 0, 200, 30}));
  EXPECT_EQ(controls[2].text, "A");
  // Entry i is drawn at y = 30 * (i + 1), below the 30-high buttons: 30 for the text, 60 for the
  // empty entry.
  EXPECT_EQ(controls[2].rect, (Rect{0, 30, 1080, 30}));
  EXPECT_EQ(controls[3].rect, (Rect{0, 60, 1080, 30}));
  EXPECT_EQ(controls[2].style.textColor, (platform::ui::Color{1, 0, 0, 1}));
  EXPECT_EQ(controls[2].style.fontSize, 24);
  EXPECT_TRUE(controls[2].style.wordWrap);
  EXPECT_EQ(controls[2].background, (platform::ui::Color{0.5f, 0.5f, 0.5f, 1}));

  // Clean empties the list and lets the next error be caught again; Close, further down, ends both
  // catching and drawing.
  ASSERT_TRUE(platform::ui::GuiRecorder::Instance().Click("ErrorClean"));
  player->Tick(0.01);
  EXPECT_TRUE(overlay->OutputInfos().empty());
  player->Log().Error("C");
  EXPECT_EQ(overlay->OutputInfos(), (std::vector<std::string>{"C", ""}));

  player->Tick(0.01);
  ASSERT_TRUE(platform::ui::GuiRecorder::Instance().Click("ErrorClose"));
  player->Tick(0.01);
  player->Log().Error("D");
  EXPECT_TRUE(overlay->OutputInfos().empty());
  EXPECT_FALSE(overlay->IsDSPError());
  player->Tick(0.01);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(OverlayTest, ADestroyedOverlayLeavesTheLogAlone) {
  player->Destroy(overlay->gameObject());
  player->Tick(0.01);
  // Under the sanitizers a hook left behind would touch freed memory here.
  player->Log().Error("after");
  EXPECT_EQ(Errors(), std::vector<std::string>{"after"});
}

// Lines written on other threads (a web transfer, a debugging socket) reach the overlay on the
// main thread, in the next frame.
TEST_F(OverlayTest, AnErrorFromAnotherThreadIsCaughtInTheNextFrame) {
  // Joining first makes the line certain to be written before the check, so the empty list shows a
  // hand-over and not a thread still on its way.
  std::thread([this] { player->Log().Error("worker"); }).join();
  EXPECT_TRUE(overlay->OutputInfos().empty());
  player->Tick(0.01);
  EXPECT_EQ(overlay->OutputInfos(), (std::vector<std::string>{"worker", ""}));
}

TEST_F(OverlayTest, AnErrorHandedOverAsTheOverlayGoesFindsNobody) {
  // In one frame: another thread writes an error (handed to the next frame), then the overlay
  // is destroyed; its memory goes at the end of that frame, before the line is delivered.
  struct Farewell : platform::engine::Component {
    QXUpdateErrorTips* overlay = nullptr;
    void Update(double) override {
      platform::engine::Player& owner = player();
      std::thread([&owner] { owner.Log().Error("late"); }).join();
      owner.Destroy(overlay->gameObject());
      // The component goes too; otherwise its Update would run again in the second tick with a
      // pointer to the destroyed overlay.
      owner.Destroy(gameObject());
    }
  };
  player->CreateObject("Farewell").AddComponent<Farewell>().overlay = overlay;
  player->Tick(0.01);
  player->Tick(0.01);  // under the sanitizers an unguarded hand-over touches freed memory here
  EXPECT_EQ(Errors(), std::vector<std::string>{"late"});
}

}  // namespace
}  // namespace launcher
