// Update steps 10 to 13 of QXCheckUpdateUtil and the download item QYUpdateResItemContent: the
// disk check, the downloads in lock-step batches of five with their retries, the tidy-up and
// the final file list and version file.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "launcher/file_check_rule.h"
#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher/main_utils.h"
#include "launcher/qx_check_update_util.h"
#include "launcher/qy_update_res_item_content.h"
#include "launcher/qy_update_tips.h"
#include "launcher/tidy_up.h"
#include "platform/digest/md5_text.h"
#include "platform/io/file_ops.h"

namespace launcher {

namespace io = platform::io;

namespace {

// A download may run past its listed size by this much before it fails: room for a list whose
// sizes were taken a little apart from the files, never room for a body without end.
constexpr std::uint64_t kDownloadSlack = 64 << 10;

std::uint64_t DownloadLimit(const UpdateFileItem& item) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(item.size, 0)) + kDownloadSlack;
}

}  // namespace

std::filesystem::path DownloadTemporaryPath(const std::filesystem::path& stored,
                                            std::string_view path) {
  return io::TemporaryNameFor(stored.string() + "." + platform::digest::Md5Text::Of(path));
}

void QYUpdateResItemContent::StartDownLoadRemoteFile() {
  LogInfo("Update StartDownLoadRemoteFile  " + PathText());
  const std::string& bundle = MainIoUtils::BundlePath();
  const std::optional<std::filesystem::path> stored = UpdateFileItem.CheckedMd5Path(bundle);
  const std::optional<std::filesystem::path> target = UpdateFileItem.CheckedPath(bundle);
  if (!stored || !target) {
    // The entry would name a place outside the bundle folder: nothing is fetched or written.
    LogError("Update StartDownLoadRemoteFile unsafe entry path " + PathText() + " md5 " +
             LogPrefix(UpdateFileItem.md5.value_or("")));
    ToolsUI->OnDownLoadFile(shared_from_this(), false);
    return;
  }
  if (io::IsFile(*stored)) {
    ToolsUI->OnDownLoadFile(shared_from_this(), true);
    return;
  }
  // The body goes to a temporary name as it arrives and takes the MD5 name only once checked:
  // a file cut short by the process dying, or a wrong one, never carries the MD5 name, which a
  // later launch would take as finished.
  std::filesystem::path received = DownloadTemporaryPath(*stored, *UpdateFileItem.path);
  ToolsUI->LoadItemFile(
      ToolsUI->RemoveVersionData->GetFileUrl(*UpdateFileItem.path), received.string(),
      [self = shared_from_this(), received](bool result, std::int64_t code) {
        self->OnDownRemonteFile(received, result, code);
      },
      DownloadLimit(UpdateFileItem));
}

void QYUpdateResItemContent::OnDownRemonteFile(const std::filesystem::path& received, bool result,
                                               std::int64_t code) {
  static_cast<void>(code);
  if (!result) {
    ToolsUI->OnDownLoadFile(shared_from_this(), false);
    return;
  }
  const std::optional<std::string> md5 = FileCheckMd5OfFile("OnDownRemonteFile", received);
  const std::string listed = UpdateFileItem.md5.value_or("");
  if (!md5 || !UpdateFileItem.md5 || !listed.starts_with(*md5)) {
    LogError("Md5 Error " + PathText() + " curMd5 " + md5.value_or("") + "  recordMd5 " +
             LogPrefix(listed));
    try {
      io::DeleteFile(received);
    } catch (const io::IoError& error) {
      LogError(LogPrefix(error.what()));
    }
    ToolsUI->OnDownLoadFile(shared_from_this(), false);
    return;
  }
  bool written = false;
  if (const auto stored = UpdateFileItem.CheckedMd5Path(MainIoUtils::BundlePath())) {
    try {
      io::Move(received, *stored);
      written = io::IsFile(*stored);
    } catch (const io::IoError& error) {
      LogError(LogPrefix(error.what()));
    }
  }
  if (written) {
    LogInfo("FileWriteBytes sucess " + PathText());
  } else {
    LogError("FileWriteBytes failed" + PathText());
  }
  ToolsUI->OnDownLoadFile(shared_from_this(), written);
}

void QXCheckUpdateUtil::StartDownLoadRomateFile_Step10(
    std::shared_ptr<UpdateVer> remoteVerdata, const std::vector<UpdateFileItem>& differFileList,
    const UpdateFileData& remoteFileData) {
  LogInfo("Update StartDownLoadRomateFile_Step10 ");
  LogInfo("Update StartDownLoadRomateFile_Step10 differSize " +
          std::to_string(differFileList.size()));
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str4, 0, 0, 0);
  RemoveVersionData = std::move(remoteVerdata);
  RomateFilesData = remoteFileData;
  m_DownLoadingFiles.clear();
  m_DownLoadSucessFiles.clear();
  m_DownLoadFailedFiles.clear();
  m_MaxDownSize = 0;
  m_CurDownSize = 0;
  ConvertDonwFileToDownFileContent(differFileList);
  m_CurRetryDownTimes = 0;
  m_DownLoadFileCount = static_cast<std::int32_t>(m_DownLoadingFiles.size());
  if (m_DownLoadingFiles.empty()) {
    DownLoadResSucess_Step13();
  } else {
    StartDownLoadRemoteRes_Step10();
  }
}

void QXCheckUpdateUtil::ConvertDonwFileToDownFileContent(
    const std::vector<UpdateFileItem>& differFileList) {
  m_DownLoadingFiles.reserve(differFileList.size());
  for (const UpdateFileItem& entry : differFileList) {
    m_DownLoadingFiles.push_back(std::make_shared<QYUpdateResItemContent>(entry, *this));
    m_MaxDownSize += static_cast<double>(entry.size) / MBSize;
  }
}

std::int64_t QXCheckUpdateUtil::GetResDiskSize() const {
  // The sizes come from the content server: a sum past the 64-bit range stays at its end
  // (and asks for more space than any disk has) instead of wrapping round.
  std::int64_t total = 0;
  for (const Item& item : m_DownLoadingFiles) {
    const std::int64_t size = item->UpdateFileItem.size;
    if (__builtin_add_overflow(total, size, &total)) {
      total = size > 0 ? std::numeric_limits<std::int64_t>::max()
                       : std::numeric_limits<std::int64_t>::min();
    }
  }
  return total / MBSize + 10;
}

void QXCheckUpdateUtil::StartDownLoadRemoteRes_Step10() {
  LogInfo("Update StartDownLoadRemoteRes_Step10");
  const std::int64_t need = GetResDiskSize();
  LogInfo("Size" + std::to_string(need));
  const std::int64_t free = MainUtils::FreeDiskSize();
  if (need < free) {
    StartDownLoadRemoteRes_Step11();
    return;
  }
  QYUpdateTips::SownAssetDiskSizeNotEnough(
      life_.Guard([this] { StartDownLoadRemoteRes_Step10(); }),
      "spaceSize " + std::to_string(free) + " fileSize " + std::to_string(need));
}

void QXCheckUpdateUtil::StartDownLoadRemoteRes_Step11() {
  LogInfo("Update StartDownLoadRemoteRes_Step11");
  m_DownLoadFileIndex = 0;
  m_DownLoadFailedFiles.clear();
  DownLoadRemoteRes_Step12();
}

DownloadPass QXCheckUpdateUtil::Pass() const {
  return {.fileCount = m_DownLoadFileCount,
          .passSize = static_cast<std::int32_t>(m_DownLoadingFiles.size()),
          .started = m_DownLoadFileIndex,
          .successes = static_cast<std::int32_t>(m_DownLoadSucessFiles.size()),
          .failures = static_cast<std::int32_t>(m_DownLoadFailedFiles.size()),
          .retries = m_CurRetryDownTimes};
}

void QXCheckUpdateUtil::DownLoadRemoteRes_Step12() {
  if (m_InStep12) {
    // Asked from an item that ended at once inside the loop below: the loop starts the batch.
    m_Step12Again = true;
    return;
  }
  m_InStep12 = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{m_InStep12};
  do {
    m_Step12Again = false;
    for (std::int32_t inBatch = 0; !m_Step12Again && Pass().BatchRoom(inBatch) > 0; ++inBatch) {
      const Item item = m_DownLoadingFiles[static_cast<std::size_t>(m_DownLoadFileIndex)];
      ++m_DownLoadFileIndex;
      item->StartDownLoadRemoteFile();
    }
  } while (m_Step12Again);
}

void QXCheckUpdateUtil::OnDownLoadFile(const Item& mainFileDTOItem, bool result) {
  if (result) {
    LogInfo(" Update StartDown Sucess File " + mainFileDTOItem->PathText());
    m_DownLoadSucessFiles.push_back(mainFileDTOItem);
    m_CurDownSize += static_cast<double>(mainFileDTOItem->UpdateFileItem.size) / MBSize;
    QYUpdateTips::FreshTipsUI(
        QYUpdateTips::Str4,
        static_cast<float>(m_DownLoadSucessFiles.size()) / static_cast<float>(m_DownLoadFileCount),
        m_CurDownSize, m_MaxDownSize);
  } else {
    LogInfo(" Update StartDown Sucess Failed " + mainFileDTOItem->PathText());
    m_DownLoadFailedFiles.push_back(mainFileDTOItem);
  }
  const DownloadPass pass = Pass();
  const DownloadPass::Action action = pass.AfterItem();
  m_CurRetryDownTimes = pass.RetriesAfter(action);
  switch (action) {
    case DownloadPass::Action::Wait:
      return;
    case DownloadPass::Action::NextBatch:
      DownLoadRemoteRes_Step12();
      return;
    case DownloadPass::Action::Retry:
      RectryDownLeftRes();
      return;
    case DownloadPass::Action::AskRetry:
      QYUpdateTips::ReTryDownFiles(life_.Guard([this] { RectryDownLeftRes(); }));
      return;
    case DownloadPass::Action::Finish:
      DownLoadResSucess_Step13();
      return;
  }
}

void QXCheckUpdateUtil::LoadItemFile(std::string url, std::string path, FileCallback OnResult,
                                     std::uint64_t maxBytes) {
  ++m_OpenRequests;
  // The fetch ends with this component, so the count it reaches is still there.
  LoadFile(
      std::move(url), std::move(path),
      [this, OnResult = std::move(OnResult)](bool result, std::int64_t code) {
        --m_OpenRequests;
        OnResult(result, code);
      },
      maxBytes);
}

void QXCheckUpdateUtil::RectryDownLeftRes() {
  ++m_CurRetryDownTimes;
  m_DownLoadingFiles = m_DownLoadFailedFiles;
  StartDownLoadRemoteRes_Step11();
}

void QXCheckUpdateUtil::DownLoadResSucess_Step13() {
  LogInfo("Update DownLoadResSucess_Step13");
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str4, 1, m_CurDownSize, m_MaxDownSize);
  if (!TidyRes()) return;
  FinishRecords();
}

void QXCheckUpdateUtil::FinishRecords() {
  // The version says which list is in force: written before its list, a failed list write
  // would leave the next launch comparing equal versions over a stale list.
  if (!WriteFileListFile()) {
    QYUpdateTips::GetLocalFileListError(life_.Guard([this] { FinishRecords(); }));
    return;
  }
  WriteFileVersion();
  EnterGame();
}

bool QXCheckUpdateUtil::TidyRes() {
  std::vector<const launcher::UpdateFileItem*> placed;
  placed.reserve(m_DownLoadSucessFiles.size());
  for (const Item& item : m_DownLoadSucessFiles) placed.push_back(&item->UpdateFileItem);
  std::string error;
  const std::optional<std::vector<TidyStep>> steps =
      PlanTidyUp(MainIoUtils::BundlePath(), placed, RomateFilesData, &error);
  try {
    if (!steps) throw io::IoError(error);
    for (const TidyStep& step : *steps) RunTidyStep(step);
  } catch (const io::IoError& failure) {
    LogError("TidyRes " + LogPrefix(failure.what()));
    QYUpdateTips::GetLocalFileListError(life_.Guard([this] { RestartFromScratch(); }));
    return false;
  }
  return true;
}

bool QXCheckUpdateUtil::WriteFileListFile() {
  try {
    io::WriteFile(MainIoUtils::FileListBundlePath(), RomateFilesData.ToJson());
    return true;
  } catch (const io::IoError& error) {
    LogError(std::string("WriteFileListFile ") + error.what());
    return false;
  }
}

void QXCheckUpdateUtil::WriteFileVersion() {
  if (RomateResVersion->VersionStr.empty()) return;
  try {
    io::WriteFile(MainIoUtils::VersionBundlePath(), RomateResVersion->VersionStr);
  } catch (const io::IoError& error) {
    LogError(std::string("WriteFileVersion ") + error.what());
  }
}

}  // namespace launcher
