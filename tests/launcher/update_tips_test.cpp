/*
 * Drives the update tips, the progress bar and the error and store dialogs through the static
 * QYUpdateTips calls, then reads the resulting scene objects back as text. The calls look their
 * targets up by name in the scene that SetUp builds, so a renamed object is enough to make them
 * fail. RuntimeSettings::PackageType is shared state that picks the language, and it has to be set
 * before the call whose text is checked. Progress moves and buttons become usable as frames run,
 * which is why Frames stands between a call and many of the checks. Error lines collect in the
 * fixture's log until it is cleared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "launcher/loading_screen.h"
#include "launcher/qx_update_confirm.h"
#include "launcher/qx_update_tips.h"
#include "launcher/qy_update_tips.h"
#include "launcher/runtime_settings.h"
#include "launcher_test.h"
#include "platform/ui/ui_elements.h"

namespace launcher {
namespace {

using launcher_testing::LauncherTest;
using platform::engine::GameObject;
using platform::ui::Text;

class TipsTest : public LauncherTest {
 protected:
  // The program's loading screen and dialog template, as every launch has them.
  void SetUp() override {
    // The base set-up runs before the scene is built, because the build needs the inherited
    // player.
    LauncherTest::SetUp();
    GameObject& root = launcher_app::BuildLoadingScreen(*player);
    // A borrowed pointer: the component belongs to the scene object, and the fixture never deletes
    // it. The path starts below root, so root's own name is not part of it.
    tips = root.FindChild("MainCanvas/ProgressNode")->GetComponent<QXUpdateTips>();
  }

  static std::string TextOf(GameObject& dialog, const char* path) {
    return dialog.FindChild(path)->GetComponent<Text>()->text;
  }
  static void Press(GameObject& dialog, const char* button) {
    dialog.FindChild(button)->GetComponent<platform::ui::Button>()->Click();
  }
  // Joins the percentage and the sizes with one space, so that a single comparison such as "50%
  // 3.25MB/12.00MB" checks both texts together.
  std::string Shown() const { return tips->Progress->text + " " + tips->SizeTips->text; }

  QXUpdateTips* tips = nullptr;
};

TEST_F(TipsTest, TipLinesInBothLanguages) {
  struct Case {
    PackageType type;
    std::int32_t id;
    const char* text;
  } cases[] = {
      {PackageType::EN, QYUpdateTips::Str1, "Loading Local Assets(does not consume any data)"},
      {PackageType::EN, QYUpdateTips::Str3, "Unzip Local Assets Sucess "},
      {PackageType::EN, QYUpdateTips::Str5, "App Is Initializing(does not consume any data) "},
      {PackageType::EN, QYUpdateTips::Str8, "Please wait for down file list "},
      {PackageType::CNVX, QYUpdateTips::Str6, "Loading Version(does not consume any data) "},
      {PackageType::CN, QYUpdateTips::Str2, "正在解压本地资源(此过程不消耗流量)"},
      {PackageType::CN, QYUpdateTips::Str5, "游戏正在安装(此过程不消耗流量)"},
      {PackageType::CN, QYUpdateTips::Str7, "正在下载版本文件"},
      {PackageType::CN, QYUpdateTips::NoneStr, ""},
      {PackageType::EN, 0, ""},  // unknown: the line keeps the previous text
  };
  // The rows run in order on one scene and depend on it. The last row expects an empty line only
  // because NoneStr, just before it, left the line empty; moved elsewhere, it would see the text
  // of whichever row came before.
  for (const Case& c : cases) {
    RuntimeSettings::PackageType = c.type;
    QYUpdateTips::FreshTipsUI(c.id, 0, 0, 0);
    EXPECT_EQ(tips->Tips->text, c.text) << c.id;
  }
  EXPECT_EQ(QYUpdateTips::TipsIds().size(), 9u);
  // The Chinese table is read directly, so it does not matter that the last row left the package
  // type at EN.
  EXPECT_EQ(QYUpdateTips::TipsIdsCN().at(QYUpdateTips::Str4), "资源开始更新");
}

TEST_F(TipsTest, ProgressRulesOnExactFrameTimes) {
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str4, 0, 0, 0);
  Frames(1);
  EXPECT_FALSE(tips->UpdateProgressNode->ActiveSelf()) << "hidden while the progress is 0";

  // The sizes are passed as 3.25 and 12.0 and shown with two decimals and the unit, so 12.0 reads
  // "12.00MB".
  QYUpdateTips::FreshProgress(0.5f, 3.25, 12.0);
  Frames(1, 0.2);  // 10 x 0.2 clamps to 1: the target in one frame
  EXPECT_TRUE(tips->UpdateProgressNode->ActiveSelf());
  EXPECT_EQ(Shown(), "50% 3.25MB/12.00MB");
  EXPECT_FLOAT_EQ(tips->UpdateProgress->fillAmount, 0.5f);

  QYUpdateTips::FreshProgress(0.4f, 9, 99);  // lower: ignored with its sizes
  // This call passes a progress of 0 along with the new tip. The tip changes, while the bar and
  // sizes stay at the earlier 50%, since the lower value is ignored here as well.
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str6, 0, 0, 0);
  Frames(1);
  EXPECT_EQ(Shown(), "50% 3.25MB/12.00MB");
  EXPECT_EQ(tips->Tips->text, "Loading Version(does not consume any data) ");

  // A smoothed step from 0.5 would add a sixth of the remaining half in one default frame and show
  // about 58%. Reading 100% after that single frame proves the jump. The two zero sizes do not
  // overwrite 3.25 and 12.00.
  QYUpdateTips::FreshProgress(1, 0, 0);  // the end: no smoothing, sizes kept
  Frames(1);
  EXPECT_EQ(Shown(), "100% 3.25MB/12.00MB");
}

TEST_F(TipsTest, SmoothingApproachesATargetFromBelow) {
  tips->FreshProgress(0.5f, 1, 2);
  // 10 x dt while far away, 2 x dt for the last tenth: 0.5 * 1/6 after the first frame.
  Frames(1);
  // A default frame lasts 1/60 s, so the step is 10/60 of the distance from 0 to 0.5, about 0.083,
  // shown as 8%.
  EXPECT_FLOAT_EQ(tips->m_CurProgress, 0.5f / 6);
  EXPECT_EQ(tips->Progress->text, "8%");
  Frames(600);
  EXPECT_LT(tips->m_CurProgress, 0.5f);
  // Near the target each frame closes 2/60 of the gap, so after 600 frames the value is just under
  // 0.5. Rounding would show 50%; 49% means the fraction is cut off.
  EXPECT_EQ(tips->Progress->text, "49%");
}

TEST_F(TipsTest, ErrorDialogTextsAndLogLines) {
  struct Case {
    // Kept as a function so that the dialog opens inside the loop, after the row's package type is
    // set. Opened while the table is built, every dialog would use the language in force at that
    // moment.
    std::function<QXUpdateConfirm*()> open;
    PackageType type;
    // The full error line, trailing spaces included. The detail given to
    // SownAssetDiskSizeNotEnough ends up in both the log and the dialog, whereas the path given to
    // AOTLoadError is expected in the log alone.
    const char* log;
    const char* text;
  } cases[] = {
      {[] { return QYUpdateTips::CopyAssetsFailed([] {}); }, PackageType::EN, "CopyAssetsFailed  ",
       "There is insufficient memory or storage space on your mobile phone.. Error code 1001, "
       "try again? "},
      {[] { return QYUpdateTips::CopyAssetsFailed([] {}); }, PackageType::CN, "CopyAssetsFailed  ",
       "您的手机内存或存储空间不足。错误代码1001，请再试一次?"},
      {[] { return QYUpdateTips::NetError([] {}); }, PackageType::CNVX, "NetError  ",
       "Network error, please check your network connectivity and retry. Error code 1002, try "
       "again?  "},
      {[] { return QYUpdateTips::SownAssetDiskSizeNotEnough([] {}, "spaceSize 12"); },
       PackageType::EN, "SownAssetDiskSizeNotEnough  spaceSize 12",
       "Network error, please check your network connectivity and retry. Error code 1003, try "
       "again?  spaceSize 12"},
      {[] { return QYUpdateTips::SownAssetDiskSizeNotEnough([] {}, "x"); }, PackageType::CN,
       "SownAssetDiskSizeNotEnough  x",
       "网络错误，请检查您的网络连接并重试。错误码1003，请再试一次?x"},
      {[] { return QYUpdateTips::DownDiskEnoughFailed([] {}); }, PackageType::CN,
       "DownDiskEnoughFailed  ", "网络错误，请检查您的网络连接并重试。错误码1004，请再试一次?"},
      {[] { return QYUpdateTips::ClearAllBundleError([] {}); }, PackageType::EN,
       "ClearAllBundleError  ",
       "Network error, please check your network connectivity and retry. Error code 1005, try "
       "again?  "},
      {[] { return QYUpdateTips::LoadStreamVersionFailed([] {}); }, PackageType::CN,
       "LoadStreamVersionFailed  ", "网络错误，请检查您的网络连接并重试。错误码1006，请再试一次?"},
      {[] { return QYUpdateTips::EnterGameFailed([] {}); }, PackageType::CN, "EnterGameFailed  ",
       "网络错误，请检查您的网络连接并重试。错误码1007，请再试一次?"},
      {[] { return QYUpdateTips::AOTLoadError("/x/a.bytes"); }, PackageType::CN,
       "Assets LoadError  /x/a.bytes",
       "网络错误，请检查您的网络连接并重试。错误码1008，请再试一次?"},
      {[] { return QYUpdateTips::GetRomateFileListError([] {}); }, PackageType::CN,
       "GetRomateFileListError", "网络错误，请检查您的网络连接并重试。错误码1009，请再试一次? "},
      {[] { return QYUpdateTips::GetRomateVersionError([] {}); }, PackageType::CN,
       "GetRomateVersionError", "网络错误，请检查您的网络连接并重试。错误码1010，请再试一次? "},
      {[] { return QYUpdateTips::GetLocalFileListError([] {}); }, PackageType::CN,
       "GetLocalFileListError", "网络错误，请检查您的网络连接并重试。错误码1011，请再试一次?  "},
      {[] { return QYUpdateTips::ReTryDownFiles([] {}); }, PackageType::CN, "ReTryDownFiles",
       "网络错误，请检查您的网络连接并重试。错误码1012，请再试一次?  "},
      {[] { return QYUpdateTips::ReTryDownFiles([] {}); }, PackageType::EN, "ReTryDownFiles",
       "Network error, please check your network connectivity and retry. Error code 1012, try "
       "again?  "},
      {[] { return QYUpdateTips::GetRomateVersionErrorForCMP([] {}); }, PackageType::CN,
       "GetRomateVersionErrorForCMP",
       "网络错误，请检查您的网络连接并重试。错误码1020，请再试一次? "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    RuntimeSettings::PackageType = c.type;
    // The check below wants exactly one error line, so the lines of earlier rows have to go first.
    log->Clear();
    QXUpdateConfirm* dialog = c.open();
    // Stops the test on null, because the following lines dereference the dialog. Using the
    // returned pointer also ties the checks to this row's dialog rather than to one found by name.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog->gameObject(), "bg/confirmtxt"), c.text);
    EXPECT_EQ(Errors(), std::vector<std::string>{c.log});
    EXPECT_EQ(dialog->gameObject().Parent(), player->Find("MainCanvas"));
  }
}

TEST_F(TipsTest, ConfirmRunsTheActionAndClosesOrQuits) {
  int runs = 0;
  QXUpdateConfirm* dialog = QYUpdateTips::GetRomateVersionError([&] { ++runs; });
  GameObject& obj = dialog->gameObject();
  Frames(1);  // the buttons are wired when the component starts
  EXPECT_EQ(TextOf(obj, "bg/ConfirmBtn/text"), "Confirm") << "English captions stay";
  Press(obj, "bg/ConfirmBtn");
  // The action has already run inside the click, before another frame. The removal of the dialog
  // is checked one frame later, and obj is not used after that.
  EXPECT_EQ(runs, 1);
  Frames(1);
  EXPECT_EQ(player->Find("ConfirmCommonUI"), nullptr);
  EXPECT_FALSE(player->App().QuitRequested());

  // This dialog is opened without an action from the caller, and confirming it asks the
  // application to quit. It can be found by name because the earlier dialog of that name is gone.
  QYUpdateTips::AOTLoadError("p");
  Frames(1);
  Press(*player->Find("ConfirmCommonUI"), "bg/ConfirmBtn");
  EXPECT_TRUE(player->App().QuitRequested());
}

TEST_F(TipsTest, StoreDialogs) {
  RuntimeSettings::PackageType = PackageType::CNVX;
  int store = 0;
  int cancelled = 0;
  QXUpdateConfirm* forced = QYUpdateTips::JumpAppStore([&] { ++store; });
  GameObject& forcedObj = forced->gameObject();
  Frames(1);
  EXPECT_EQ(TextOf(forcedObj, "bg/titletxt"), "Notice");
  EXPECT_EQ(TextOf(forcedObj, "bg/confirmtxt"),
            "A new version has been detected. Please download the latest official version from "
            "the app store.!");
  // With CNVX the title and message are English, yet the three captions of a store dialog are
  // Chinese.
  EXPECT_EQ(TextOf(forcedObj, "bg/QuitBtn/text"), "退出");
  EXPECT_EQ(TextOf(forcedObj, "bg/ConfirmBtn/text"), "确定");
  EXPECT_EQ(TextOf(forcedObj, "bg/CancelBtn/text"), "取消");
  Press(forcedObj, "bg/ConfirmBtn");
  // A frame between the presses gives a closing dialog time to disappear. The second press still
  // reaches the button and raises the count to 2, so confirming did not close it.
  Frames(1);
  Press(forcedObj, "bg/ConfirmBtn");
  EXPECT_EQ(store, 2) << "the forced dialog stays and opens the store again";
  EXPECT_TRUE(Errors().empty()) << "store dialogs write no log line";

  RuntimeSettings::PackageType = PackageType::CN;
  // Opened while the forced dialog is still up, so the checks below also show that cancelling one
  // leaves the other active.
  QXUpdateConfirm* optional = QYUpdateTips::TryJumpAppStore([&] { ++store; }, [&] { ++cancelled; });
  GameObject& optionalObj = optional->gameObject();
  Frames(1);
  EXPECT_EQ(TextOf(optionalObj, "bg/titletxt"), "提示");
  EXPECT_EQ(TextOf(optionalObj, "bg/confirmtxt"), "请到应用商店下载最新的正式版本");
  EXPECT_FALSE(optionalObj.FindChild("bg/QuitBtn")->ActiveSelf());
  EXPECT_TRUE(optionalObj.FindChild("bg/CancelBtn")->ActiveSelf());
  Press(optionalObj, "bg/CancelBtn");
  EXPECT_EQ(cancelled, 1);
  Frames(1);
  EXPECT_TRUE(forcedObj.IsActive());
  // A null action is accepted when the dialog opens; the button is not pressed here.
  EXPECT_EQ(QYUpdateTips::JumpAppStore(nullptr)
                ->gameObject()
                .FindChild("bg/confirmtxt")
                ->GetComponent<Text>()
                ->text,
            "检测到新版本。请到应用商店下载最新的正式版本！");
}

TEST_F(TipsTest, MissingScenePartsWriteAnErrorLineAndChangeNothing) {
  // Renaming breaks the lookup by name, while the tips pointer taken in SetUp still reaches the
  // component. That is how the test can see that its text and target progress were left alone.
  player->Find("ProgressNode")->SetName("Elsewhere");
  tips->Tips->text = "kept";
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str5, 0.5f, 1, 2);
  EXPECT_EQ(tips->Tips->text, "kept");
  EXPECT_EQ(tips->m_DstProgress, 0);
  EXPECT_EQ(Errors().size(), 2u);

  log->Clear();
  player->Resources().Remove(QYUpdateTips::ConfirmPath);
  EXPECT_EQ(QYUpdateTips::NetError([] {}), nullptr);
  // The order matters: the call first logs its own line, then the reason why no dialog could open.
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{
                "NetError  ", "PrefabsN/ConfirmCommonUI not found: the dialog cannot open"}));
  log->Clear();
  player->Find("MainCanvas")->SetName("Gone");
  // The template removed above is still missing, yet the one line names MainCanvas, so the canvas
  // is looked up before the template. Calling OpenConfirmUI directly adds no line of an error
  // call.
  EXPECT_EQ(QYUpdateTips::OpenConfirmUI("x", nullptr, true), nullptr);
  EXPECT_EQ(Errors(), std::vector<std::string>{"MainCanvas not found: the dialog cannot open"});
}

}  // namespace
}  // namespace launcher
