#pragma once
// QYUpdateTips: the tip texts (English and Chinese) and every operation the update steps call
// to change the tip line or the progress, or to open an error or store dialog.
//
// clang-format off
//   QYUpdateTips::FreshTipsUI(QYUpdateTips::Str6, 0, 0, 0);   // "Loading Version(...) "
//   QYUpdateTips::GetRomateVersionError(
//       life_.Guard([this] { DownLoadRemateVersionByHttp_Step7(); }));         // 1010
//   QYUpdateTips::SownAssetDiskSizeNotEnough(retry, "spaceSize 3 fileSize 12");  // 1003
// clang-format on
//
// Chinese tips and dialog texts are shown for the CN package only; the confirm dialog's
// Chinese captions follow RuntimeSettings::CNChannel. Each error operation writes its engine
// error line first. Without "ProgressNode" the tip and progress calls change nothing; without
// "MainCanvas" or the dialog template a dialog call changes nothing; both write an error line.
// Main thread only.
//
// The tip line and the bar themselves belong to the QXUpdateTips component on "ProgressNode"
// (qx_update_tips.h), which the tip and progress calls here find and hand on to.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace launcher {

class QXUpdateConfirm;
class QXUpdateTips;

// One error dialog: its code, the operation that opens it, the engine error line written
// first, and its English and Chinese texts (the blanks at the end belong to the texts).
struct DialogRow {
  std::int32_t code;
  std::string_view operation;
  std::string_view logLine;
  std::string_view english;
  std::string_view chinese;
};

class QYUpdateTips {
 public:
  QYUpdateTips() = delete;

  using Action = std::function<void()>;

  static constexpr std::int32_t NoneStr = 1;
  static constexpr std::int32_t Str1 = 2;
  static constexpr std::int32_t Str2 = 3;
  static constexpr std::int32_t Str3 = 4;
  static constexpr std::int32_t Str4 = 5;
  static constexpr std::int32_t Str5 = 6;
  static constexpr std::int32_t Str6 = 7;
  static constexpr std::int32_t Str7 = 8;
  static constexpr std::int32_t Str8 = 9;

  static constexpr const char* ConfirmPath = "PrefabsN/ConfirmCommonUI";

  static const std::map<std::int32_t, std::string>& TipsIds();
  static const std::map<std::int32_t, std::string>& TipsIdsCN();

  static void FreshTipsUI(std::int32_t tipsId, float progress, double size, double maxSize);
  static void FreshTips(std::int32_t tipsId);
  static void FreshProgress(float progress, double curSize, double maxSize);

  // The new dialog's component, or nullptr.
  static QXUpdateConfirm* OpenConfirmUI(const std::string& tipsStr, Action onConfirm,
                                        bool confirmCloseUI);

  // Every error dialog, by code. 1003 adds its detail to the line and the text; 1008 adds the
  // failed path to the line only and quits on confirm.
  static const std::array<DialogRow, 13>& DialogTable();

  static QXUpdateConfirm* CopyAssetsFailed(Action onRetry);           // 1001
  static QXUpdateConfirm* NetError(Action onRetry);                   // 1002
  static QXUpdateConfirm* SownAssetDiskSizeNotEnough(Action onRetry,  // 1003
                                                     const std::string& errorStr);
  static QXUpdateConfirm* DownDiskEnoughFailed(Action onRetry);         // 1004
  static QXUpdateConfirm* ClearAllBundleError(Action onRetry);          // 1005
  static QXUpdateConfirm* LoadStreamVersionFailed(Action onRetry);      // 1006
  static QXUpdateConfirm* EnterGameFailed(Action onRetry);              // 1007
  static QXUpdateConfirm* AOTLoadError(const std::string& error);       // 1008: confirm quits
  static QXUpdateConfirm* GetRomateFileListError(Action onRetry);       // 1009
  static QXUpdateConfirm* GetRomateVersionError(Action onRetry);        // 1010
  static QXUpdateConfirm* GetLocalFileListError(Action onRetry);        // 1011
  static QXUpdateConfirm* ReTryDownFiles(Action onRetry);               // 1012
  static QXUpdateConfirm* GetRomateVersionErrorForCMP(Action onRetry);  // 1020

  // Forced store update: the dialog stays after confirm; quit quits.
  static QXUpdateConfirm* JumpAppStore(Action onRetry);
  // Optional store update: cancel instead of quit.
  static QXUpdateConfirm* TryJumpAppStore(Action onRetry, Action OnCacel);

  // The component on "ProgressNode", or nullptr.
  static QXUpdateTips* FindTips();
};

}  // namespace launcher
