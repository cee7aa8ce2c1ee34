/*
 * Gives the update steps static calls for the tip line, the progress and the dialogs, so they need
 * no pointer to the scene. Tip and progress calls look up the QXUpdateTips component on each call
 * and hand the values on. Error dialogs take their log line and text from one table by code, while
 * store dialogs bring their own text; both end in OpenConfirmUI, which creates the instance and
 * stores the action. Language follows the package type: Chinese for CN, English for the others.
 * Actions passed in run later, from a button press, so callers must guard whatever they capture.
 */
#include "launcher/qy_update_tips.h"

#include <fmt/core.h>

#include <stdexcept>
#include <utility>

#include "launcher/launcher_log.h"
#include "launcher/qx_update_confirm.h"
#include "launcher/qx_update_tips.h"
#include "launcher/runtime_settings.h"
#include "platform/engine/player.h"
#include "platform/ui/canvas.h"

namespace launcher {

namespace {

// Decides tip and dialog texts; the button captions follow RuntimeSettings::CNChannel in
// QXUpdateConfirm instead.
bool Chinese() { return RuntimeSettings::PackageType == PackageType::CN; }

// The codes are literals in this file, so a missing row is a programming error and throws instead
// of showing a dialog without text. The reference stays valid because the table is static.
const DialogRow& RowOf(std::int32_t code) {
  for (const DialogRow& row : QYUpdateTips::DialogTable()) {
    if (row.code == code) return row;
  }
  throw std::logic_error("no dialog row for code " + std::to_string(code));
}

// The row's line (and logDetail) to the error log, then its text (and textDetail) in a dialog
// that closes on confirm.
QXUpdateConfirm* ErrorDialog(std::int32_t code, QYUpdateTips::Action onRetry,
                             const std::string& logDetail = "",
                             const std::string& textDetail = "") {
  const DialogRow& row = RowOf(code);
  // The detail is cut to a prefix for the log, while textDetail below goes into the dialog at full
  // length.
  LogError(std::string(row.logLine) + LogPrefix(logDetail));
  const std::string text = std::string(Chinese() ? row.chinese : row.english) + textDetail;
  // Closing on confirm suits a retry: the action runs first and the dialog is destroyed after it,
  // so a retry that fails at once opens its new dialog before the old one goes.
  return QYUpdateTips::OpenConfirmUI(text, std::move(onRetry), true);
}

QXUpdateConfirm* StoreDialog(const std::string& text, const std::string& title,
                             QYUpdateTips::Action onRetry) {
  // The dialog stays open on confirm, so a player who comes back without a new version still faces
  // it and can press again.
  QXUpdateConfirm* dialog = QYUpdateTips::OpenConfirmUI(text, std::move(onRetry), false);
  if (dialog != nullptr) dialog->UpTitle(title);
  return dialog;
}

}  // namespace

// Rows are found by code, so their order is free. The array size must grow with the rows: too
// small does not compile, too large leaves trailing rows with code 0.
const std::array<DialogRow, 13>& QYUpdateTips::DialogTable() {
  // The blanks at the ends belong to the texts.
  static constexpr std::array<DialogRow, 13> table{{
      {1001, "CopyAssetsFailed", "CopyAssetsFailed  ",
       "There is insufficient memory or storage space on your mobile phone.. Error code 1001, try "
       "again? ",
       "您的手机内存或存储空间不足。错误代码1001，请再试一次?"},
      {1002, "NetError", "NetError  ",
       "Network error, please check your network connectivity and retry. Error code 1002, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1002，请再试一次?"},
      {1003, "SownAssetDiskSizeNotEnough", "SownAssetDiskSizeNotEnough  ",
       "Network error, please check your network connectivity and retry. Error code 1003, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1003，请再试一次?"},
      {1004, "DownDiskEnoughFailed", "DownDiskEnoughFailed  ",
       "Network error, please check your network connectivity and retry. Error code 1004, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1004，请再试一次?"},
      {1005, "ClearAllBundleError", "ClearAllBundleError  ",
       "Network error, please check your network connectivity and retry. Error code 1005, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1005，请再试一次?"},
      {1006, "LoadStreamVersionFailed", "LoadStreamVersionFailed  ",
       "Network error, please check your network connectivity and retry. Error code 1006, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1006，请再试一次?"},
      {1007, "EnterGameFailed", "EnterGameFailed  ",
       "Network error, please check your network connectivity and retry. Error code 1007, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1007，请再试一次?"},
      {1008, "AOTLoadError", "Assets LoadError  ",
       "Network error, please check your network connectivity and retry. Error code 1008, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1008，请再试一次?"},
      {1009, "GetRomateFileListError", "GetRomateFileListError",
       "Network error, please check your network connectivity and retry. Error code 1009, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1009，请再试一次? "},
      {1010, "GetRomateVersionError", "GetRomateVersionError",
       "Network error, please check your network connectivity and retry. Error code 1010, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1010，请再试一次? "},
      {1011, "GetLocalFileListError", "GetLocalFileListError",
       "Network error, please check your network connectivity and retry. Error code 1011, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1011，请再试一次?  "},
      {1012, "ReTryDownFiles", "ReTryDownFiles",
       "Network error, please check your network connectivity and retry. Error code 1012, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1012，请再试一次?  "},
      {1020, "GetRomateVersionErrorForCMP", "GetRomateVersionErrorForCMP",
       "Network error, please check your network connectivity and retry. Error code 1020, "
       "try again?  ",
       "网络错误，请检查您的网络连接并重试。错误码1020，请再试一次? "},
  }};
  return table;
}

// Built at the first call and kept for the run, so references to its texts stay valid.
const std::map<std::int32_t, std::string>& QYUpdateTips::TipsIds() {
  static const std::map<std::int32_t, std::string> table{
      {NoneStr, ""},
      {Str1, "Loading Local Assets(does not consume any data)"},
      {Str2, "Unzip Local Files(does not consume any data)"},
      {Str3, "Unzip Local Assets Sucess "},
      {Str4, "Resource Update "},
      {Str5, "App Is Initializing(does not consume any data) "},
      {Str6, "Loading Version(does not consume any data) "},
      {Str7, "Please wait for down version file "},
      {Str8, "Please wait for down file list "},
  };
  return table;
}

// Needs the same ids as TipsIds: an id that only one table has leaves the previous tip standing in
// the other language.
const std::map<std::int32_t, std::string>& QYUpdateTips::TipsIdsCN() {
  static const std::map<std::int32_t, std::string> table{
      {NoneStr, ""},
      {Str1, "正在加载本地资源(此过程不消耗流量)"},
      {Str2, "正在解压本地资源(此过程不消耗流量)"},
      {Str3, "解压本地资源成功"},
      {Str4, "资源开始更新"},
      {Str5, "游戏正在安装(此过程不消耗流量)"},
      {Str6, "加载版本信息(此过程不消耗流量)"},
      {Str7, "正在下载版本文件"},
      {Str8, "正在下载文件列表"},
  };
  return table;
}

// Nothing is cached, so a rebuilt scene cannot leave a stale pointer here. The result is also null
// when the node exists without the component, in that case with no log line.
QXUpdateTips* QYUpdateTips::FindTips() {
  platform::engine::GameObject* node = platform::engine::Player::Current().Find("ProgressNode");
  if (node == nullptr) {
    LogError("ProgressNode not found: the tip and progress stay as they are");
    return nullptr;
  }
  return node->GetComponent<QXUpdateTips>();
}

// Each half does its own lookup, so a missing node writes the error line twice. The tip changes
// even when the progress is below the current target and is ignored.
void QYUpdateTips::FreshTipsUI(std::int32_t tipsId, float progress, double size, double maxSize) {
  FreshTips(tipsId);
  FreshProgress(progress, size, maxSize);
}

void QYUpdateTips::FreshTips(std::int32_t tipsId) {
  QXUpdateTips* tips = FindTips();
  if (tips == nullptr) return;
  const auto& table = Chinese() ? TipsIdsCN() : TipsIds();
  const auto it = table.find(tipsId);
  // An unknown id keeps the current tip.
  if (it == table.end()) return;
  tips->FreshTips(it->second);
}

void QYUpdateTips::FreshProgress(float progress, double curSize, double maxSize) {
  // The sizes go through unchanged and are printed with "MB", so callers pass megabytes, not
  // bytes.
  if (QXUpdateTips* tips = FindTips()) tips->FreshProgress(progress, curSize, maxSize);
}

// Each call creates a new instance and none is tracked, so two calls give two dialogs. On null no
// usable dialog was set up and onConfirm will not run; callers that add a title or a cancel action
// must check for it.
QXUpdateConfirm* QYUpdateTips::OpenConfirmUI(const std::string& tipsStr, Action onConfirm,
                                             bool confirmCloseUI) {
  auto& player = platform::engine::Player::Current();
  platform::engine::GameObject* canvas = player.Find("MainCanvas");
  // The canvas is checked before anything is created because it becomes the dialog's parent.
  if (canvas == nullptr || canvas->GetComponent<platform::ui::Canvas>() == nullptr) {
    LogError("MainCanvas not found: the dialog cannot open");
    return nullptr;
  }
  platform::engine::GameObject* dialog = player.Resources().Instantiate(ConfirmPath, canvas);
  if (dialog == nullptr) {
    LogError(fmt::format("{} not found: the dialog cannot open", ConfirmPath));
    return nullptr;
  }
  auto* confirm = dialog->GetComponent<QXUpdateConfirm>();
  // Message and action are in place before the pointer is returned, so callers only add to a
  // complete dialog. With an empty action, confirm quits the application.
  if (confirm != nullptr) confirm->Init(tipsStr, std::move(onConfirm), confirmCloseUI);
  return confirm;
}

// Like the other named openers, this only ties a code to its table row; a null result means the
// dialog could not be opened.
QXUpdateConfirm* QYUpdateTips::CopyAssetsFailed(Action onRetry) {
  return ErrorDialog(1001, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::NetError(Action onRetry) {
  return ErrorDialog(1002, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::SownAssetDiskSizeNotEnough(Action onRetry,
                                                          const std::string& errorStr) {
  // The detail goes to both places: "120MB" ends the log line as "SownAssetDiskSizeNotEnough
  // 120MB" and also follows "try again?  " in the dialog.
  return ErrorDialog(1003, std::move(onRetry), errorStr, errorStr);
}

QXUpdateConfirm* QYUpdateTips::DownDiskEnoughFailed(Action onRetry) {
  return ErrorDialog(1004, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::ClearAllBundleError(Action onRetry) {
  return ErrorDialog(1005, std::move(onRetry));
}

// QXUpdateUtil passes a restart of its step 1 here, so confirming reads the packaged version
// again.
QXUpdateConfirm* QYUpdateTips::LoadStreamVersionFailed(Action onRetry) {
  return ErrorDialog(1006, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::EnterGameFailed(Action onRetry) {
  return ErrorDialog(1007, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::AOTLoadError(const std::string& error) {
  // No action means that confirm quits: this error offers no retry despite its text. The detail
  // reaches only the log, as in "Assets LoadError  " followed by the error; the player sees just
  // code 1008.
  return ErrorDialog(1008, nullptr, error);
}

QXUpdateConfirm* QYUpdateTips::GetRomateFileListError(Action onRetry) {
  return ErrorDialog(1009, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::GetRomateVersionError(Action onRetry) {
  return ErrorDialog(1010, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::GetLocalFileListError(Action onRetry) {
  return ErrorDialog(1011, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::ReTryDownFiles(Action onRetry) {
  return ErrorDialog(1012, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::GetRomateVersionErrorForCMP(Action onRetry) {
  // The text matches that of 1010 except for the number, so the code is what tells the two version
  // failures apart.
  return ErrorDialog(1020, std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::JumpAppStore(Action onRetry) {
  // Only the chosen branch is evaluated, so onRetry is moved once although it appears twice.
  // Unlike the error dialogs, this one writes no log line of its own when it opens.
  return Chinese() ? StoreDialog("检测到新版本。请到应用商店下载最新的正式版本！", "提示",
                                 std::move(onRetry))
                   : StoreDialog(
                         "A new version has been detected. Please download the latest "
                         "official version from the app store.!",
                         "Notice", std::move(onRetry));
}

QXUpdateConfirm* QYUpdateTips::TryJumpAppStore(Action onRetry, Action OnCacel) {
  QXUpdateConfirm* dialog =
      Chinese() ? StoreDialog("请到应用商店下载最新的正式版本", "提示", std::move(onRetry))
                : StoreDialog("Please download new app", "Notice", std::move(onRetry));
  // Swaps the quit button for cancel, which makes this the store dialog a player can decline:
  // cancel runs OnCacel and closes, while confirm leaves the dialog open. This has to follow the
  // opening, since it works on the instance's own children.
  if (dialog != nullptr) dialog->SetCancelCal(std::move(OnCacel));
  return dialog;
}

}  // namespace launcher
