// Update steps 5 to 9: the version in force, the remote version, the decision and the file
// lists. The downloads (steps 10 to 13) are in qx_check_update_download.cpp.
#include "launcher/qx_check_update_util.h"

#include <utility>

#include "launcher/game_entry.h"
#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher/main_utils.h"
#include "launcher/qx_update_util.h"
#include "launcher/qy_update_tips.h"
#include "launcher/runtime_settings.h"
#include "launcher/sibling.h"
#include "platform/io/file_ops.h"
#include "sdk/core/velmo_sdk.h"
#include "sdk/core/velmo_support.h"
#include "sdk/core/velmo_tool.h"

namespace launcher {

// Only ApplyUpdate decides whether the server is asked at all: when it is off, the game starts on
// the given version without a single request.
void QXCheckUpdateUtil::StartResourceUpdate_Step5(std::shared_ptr<UpdateVer> validVersion) {
  LogInfo("MainApp   StartRomateUpdate 16  ------");
  // Copied before the move on the next line empties the parameter; both pointers then share one
  // record.
  AppValidVersion = validVersion;
  RuntimeSettings::CurResVersion = std::move(validVersion);
  if (RuntimeSettings::ApplyUpdate) {
    GetRemateVersion_Step6();
  } else {
    EnterGame();
  }
}

void QXCheckUpdateUtil::GetRemateVersion_Step6() {
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str6, 0, 0, 0);
  LogInfo("MainApp   StartRomateUpdate 16*1  ------");
  DownLoadRemateVersionByHttp_Step7();
}

// Also the retry of the version dialogs, so each run begins with a zero count and a blank remote
// record, and nothing from a failed run leaks into the comparison.
void QXCheckUpdateUtil::DownLoadRemateVersionByHttp_Step7() {
  MainUtils::VLMReportEvent(FunnelEvent::RemoteVersion);
  m_LoadVerTimes = 0;
  RomateResVersion = std::make_shared<UpdateVer>();
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str6, 0, 0, 0);
  LogInfo("MainApp   StartRomateUpdate 17  ------");
  // The loop walks its own copy, so a change to VersionURL meanwhile cannot upset it.
  const std::vector<std::string> addresses = RuntimeSettings::VersionURL;
  // Without a run number no request goes out; the dialog's retry comes back to this method.
  const std::optional<std::int64_t> attempt = m_VersionAttempts.Begin(addresses.size());
  if (!attempt) {
    QYUpdateTips::GetRomateVersionError(
        life_.Guard([this] { DownLoadRemateVersionByHttp_Step7(); }));
    return;
  }
  for (const std::string& address : addresses) {
    // All addresses are asked side by side, not in turn. Each callback carries its run number by
    // value, so an answer that arrives after a retry has begun is dropped. Capturing plain this is
    // enough, because destroying the component ends its fetches without a callback.
    Load(
        MainIoUtils::GetVersionHttpPath(address, *AppValidVersion),
        [this, run = *attempt](const std::string& txt, bool result, std::int64_t code) {
          if (m_VersionAttempts.IsCurrent(run))
            OnDownLoadRemateVersionByIp_Step7(txt, result, code);
        },
        5);
  }
}

void QXCheckUpdateUtil::OnDownLoadRemateVersionByIp_Step7(const std::string& txt, bool result,
                                                          std::int64_t code) {
  // Just two outcomes move the update on: Take goes to the comparison and AllFailed opens the
  // retry dialog. A single failure shows nothing, since another address may still answer.
  switch (m_VersionAttempts.OnAnswer(result, m_LoadVerTimes)) {
    case VersionAttempts::Answer::Take:
      OnGetRemoteVersion_Step7(txt, result, code);
      return;
    case VersionAttempts::Answer::AllFailed:
      QYUpdateTips::GetRomateVersionError(
          life_.Guard([this] { DownLoadRemateVersionByHttp_Step7(); }));
      return;
    case VersionAttempts::Answer::Ignore:
    case VersionAttempts::Answer::Failed:
      return;
  }
}

// An empty answer skips the parsing and leaves the blank record from step 7, and the comparison
// then runs on that record's versions.
void QXCheckUpdateUtil::OnGetRemoteVersion_Step7(const std::string& txt, bool result,
                                                 std::int64_t code) {
  static_cast<void>(result);
  static_cast<void>(code);
  LogInfo("MainApp   CompareRomateVersion 18  ------");
  if (!txt.empty()) {
    // Parsed first, because the label below and the comparison both read this record.
    RomateResVersion->LoadRemoteVersion(txt);
    RuntimeSettings::LoadRemoteVersion(txt, *AppValidVersion);
    FreshVersion("R", RomateResVersion->MainVersionData.v);
    if (RuntimeSettings::UseSDK) sdk::core::VelmoSDK::setGameReviewing(RuntimeSettings::IsAudit);
  }
  CompareAppVersion_Step8();
}

void QXCheckUpdateUtil::CompareAppVersion_Step8() {
  const std::int64_t remoteBig = RomateResVersion->GetBigVersion();
  const std::int64_t localBig = AppValidVersion->GetBigVersion();
  if (remoteBig > localBig) {
    MainUtils::VLMReportEvent(FunnelEvent::StoreUpdate);
    LogInfo("ComVersion remote  " + std::to_string(remoteBig) + "  local " +
            std::to_string(localBig));
    QYUpdateTips::JumpAppStore(life_.Guard([this] { JumpAppStore(); }));
    return;
  }
  // Small versions count only within the same big version. With local big 3 and small 7, remote 3
  // and 8 starts a resource update, while remote 2 and 9 falls through to the tips check.
  if (remoteBig == localBig &&
      RomateResVersion->GetSmallVersion() > AppValidVersion->GetSmallVersion()) {
    MainUtils::VLMReportEvent(FunnelEvent::ResourceUpdate);
    // From here the settings and this component share the remote record, already before its file
    // list is fetched.
    RuntimeSettings::CurResVersion = RomateResVersion;
    RuntimeSettings::Update = true;
    DownLoadRemoteFileData_Step8();
    return;
  }
  // Reached only when neither update above applies, so a resource update takes precedence over a
  // suggested store visit. The tips version is measured against the local big version: tips 4 over
  // local 3 asks, tips 3 does not.
  const std::int64_t tips = RomateResVersion->GetTipsVersion();
  if (tips > localBig) {
    LogInfo("ComVersion rotateTips  " + std::to_string(tips) + "  local " +
            std::to_string(localBig));
    // Unlike the forced dialog, this one also gets a way on into the game.
    QYUpdateTips::TryJumpAppStore(life_.Guard([this] { JumpAppStore(); }),
                                  life_.Guard([this] { EnterGame(); }));
    return;
  }
  EnterGame();
}

// Whether the page opened is not checked, and no update step follows from here.
void QXCheckUpdateUtil::JumpAppStore() {
  const std::string address = RomateResVersion->GetUrl();
  if (RuntimeSettings::PackageType == PackageType::CN) {
    static_cast<void>(sdk::core::VelmoSupport::openLinkInBrowser(address));
  } else {
    static_cast<void>(sdk::core::VelmoTool::openAppStore(address));
  }
}

void QXCheckUpdateUtil::DownLoadRemoteFileData_Step8() {
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str8, 0, 0, 0);
  LogInfo("MainApp   TryLoadRemoteFileList 19  ------");
  Load(
      RomateResVersion->GetFileUrl(MainIoUtils::HttpFileListName),
      [this](const std::string& txt, bool result, std::int64_t code) {
        OnDownLoadRemoteFileData_Step8(txt, result, code);
      },
      30);
}

void QXCheckUpdateUtil::OnDownLoadRemoteFileData_Step8(const std::string& txt, bool result,
                                                       std::int64_t code) {
  LogInfo(std::string(" MainUpdate LoadRemoveFileList ") + (result ? "True" : "False"));
  LogInfo("MainApp   OnLoadRemoteFileList 20  ------");
  // One guarded retry serves both failure dialogs below and repeats only the list request, not the
  // version check.
  auto retry = life_.Guard([this] { DownLoadRemoteFileData_Step8(); });
  if (result) {
    std::string error;
    std::optional<UpdateFileData> remote = UpdateFileData::TryParse(txt, &error);
    if (!remote) {
      // A list nobody can read is as good as none arriving: the request is asked again.
      LogError("LoadRemoveFileList unreadable " + LogPrefix(error));
      QYUpdateTips::GetRomateFileListError(retry);
      return;
    }
    // Replaced only after a successful parse, so an unreadable answer leaves the earlier list
    // untouched.
    RomateFileList = std::move(*remote);
    OnDownLoadRemoteFileData_Step9();
    return;
  }
  // A missing list means there is nothing to download, so the game starts. Other failures, such as
  // code 0 or 500, open the retry dialog instead.
  if (code == MissFileCode) {
    EnterGame();
    return;
  }
  QYUpdateTips::GetRomateFileListError(retry);
}

void QXCheckUpdateUtil::OnDownLoadRemoteFileData_Step9() {
  LogInfo("MainApp   LoadLocalFileList 21  ------");
  const std::string& path = MainIoUtils::FileListBundlePath();
  std::optional<UpdateFileData> local;
  // An unreadable local list says no more than a missing one.
  if (platform::io::IsFile(path)) local = UpdateFileData::ReadFile("LoadLocalFileList", path);
  // With no local list there is nothing to compare against, so the dialog leads to a full reset
  // rather than to another read.
  if (!local) {
    QYUpdateTips::GetLocalFileListError(life_.Guard([this] { RestartFromScratch(); }));
    return;
  }
  AppValidFileList = std::move(*local);
  const std::vector<UpdateFileItem> diff =
      UpdateFileData::CalcResDiffList(AppValidFileList, RomateFileList);
  // An empty difference is passed on too: step 10 then goes straight to step 13, which still
  // writes the new list and version.
  StartDownLoadRomateFile_Step10(RomateResVersion, diff, RomateFileList);
}

// Shared by the missing local list and a failed tidy-up in step 13; without the sibling component
// it does nothing.
void QXCheckUpdateUtil::RestartFromScratch() {
  if (auto* update = Sibling<QXUpdateUtil>(*this, "QXUpdateUtil")) update->DelAllResAndUpRes();
}

void QXCheckUpdateUtil::EnterGame() { GameEntry::Enter(*this); }

}  // namespace launcher
