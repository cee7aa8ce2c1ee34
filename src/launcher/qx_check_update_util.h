#pragma once
// QXCheckUpdateUtil: update steps 5 to 13. Step 5 records the version in force; steps 6 to 8
// ask every version-service address for the current record and decide: a forced store update
// when the application is too old, a resource update when the resources are, an optional
// store update when the service suggests one, or the game. A resource update fetches the
// remote file list (step 8), computes the difference to the local one (step 9), checks the
// free space (step 10), downloads the changed files in lock-step batches of five with
// automatic and dialog retries (steps 11 and 12), moves them to their paths and writes the
// local file list and version file (step 13), and enters the game.
//
//   root.GetComponent<QXCheckUpdateUtil>()->StartResourceUpdate_Step5(versionInForce);
//
// Each run of step 7 takes its own first successful answer (an empty one counts) and ignores
// the rest and every answer of an earlier run. Downloaded files wait in the bundle folder
// under their MD5 text until the tidy-up, so an interrupted update resumes without fetching
// them again; files that share one MD5 text are copied to every path of the group but the
// last and moved to the last. The tidy-up replaces each file in one rename (launcher/tidy_up.h),
// so a path holds its old or its new file at every moment, and the local version is written
// only once the new file list is in place. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/download_pass.h"
#include "launcher/life_token.h"
#include "launcher/qx_base_mono.h"
#include "launcher/qy_update_res_item_content.h"
#include "launcher/update_file_data.h"
#include "launcher/update_ver.h"
#include "launcher/version_attempts.h"

namespace launcher {

class QXCheckUpdateUtil : public QXBaseMono {
 public:
  using Item = std::shared_ptr<QYUpdateResItemContent>;

  static constexpr std::int32_t MaxRetryDownFileTimes = DownloadPass::MaxRetryDownFileTimes;
  static constexpr std::int32_t MBSize = 1048576;

  std::shared_ptr<UpdateVer> AppValidVersion = std::make_shared<UpdateVer>();
  UpdateFileData AppValidFileList;
  UpdateFileData RomateFileList;
  std::shared_ptr<UpdateVer> RomateResVersion = std::make_shared<UpdateVer>();
  std::int32_t m_LoadVerTimes = 0;

  std::vector<Item> m_DownLoadFailedFiles;
  std::vector<Item> m_DownLoadSucessFiles;
  std::vector<Item> m_DownLoadingFiles;
  std::int32_t m_DownLoadFileCount = 1;
  std::int32_t m_DownLoadFileIndex = 0;
  std::int32_t m_CurRetryDownTimes = 0;
  UpdateFileData RomateFilesData;
  std::shared_ptr<UpdateVer> RemoveVersionData = std::make_shared<UpdateVer>();
  double m_MaxDownSize = 0;
  double m_CurDownSize = 0;

  // Steps 5 to 9.
  void StartResourceUpdate_Step5(std::shared_ptr<UpdateVer> validVersion);
  void GetRemateVersion_Step6();
  void DownLoadRemateVersionByHttp_Step7();
  void OnDownLoadRemateVersionByIp_Step7(const std::string& txt, bool result, std::int64_t code);
  void OnGetRemoteVersion_Step7(const std::string& txt, bool result, std::int64_t code);
  void CompareAppVersion_Step8();
  void JumpAppStore();
  void DownLoadRemoteFileData_Step8();
  void OnDownLoadRemoteFileData_Step8(const std::string& txt, bool result, std::int64_t code);
  void OnDownLoadRemoteFileData_Step9();

  // Steps 10 to 13.
  void StartDownLoadRomateFile_Step10(std::shared_ptr<UpdateVer> remoteVerdata,
                                      const std::vector<UpdateFileItem>& differFileList,
                                      const UpdateFileData& remoteFileData);
  void ConvertDonwFileToDownFileContent(const std::vector<UpdateFileItem>& differFileList);
  // The disk check; also the retry of dialog 1003.
  void StartDownLoadRemoteRes_Step10();
  // Megabytes needed: the sum of the sizes (saturating, never overflowing) / MBSize + 10.
  std::int64_t GetResDiskSize() const;
  void StartDownLoadRemoteRes_Step11();
  // Starts the next batch of at most five items. Items that end at once (already stored) may
  // ask for the next batch from inside this call; that batch then starts here, in this
  // loop, instead of nesting, so no more than five requests are ever open.
  void DownLoadRemoteRes_Step12();
  void OnDownLoadFile(const Item& mainFileDTOItem, bool result);
  // Runs the failed items again; also the retry of dialog 1012.
  void RectryDownLeftRes();
  void DownLoadResSucess_Step13();
  // Moves the stored files to their paths; false after dialog 1011.
  bool TidyRes();
  // False (with an error line) when the list could not be written.
  bool WriteFileListFile();
  void WriteFileVersion();

  // Requests of the current pass that have started and not yet ended.
  std::size_t OpenRequests() const { return m_OpenRequests; }
  // An item's fetch into the file at path, counted among the open requests until its callback
  // has run.
  void LoadItemFile(std::string url, std::string path, FileCallback OnResult,
                    std::uint64_t maxBytes);

 private:
  // The counters of step 12 as the pass rules read them.
  DownloadPass Pass() const;

  void EnterGame();
  void RestartFromScratch();
  // Step 13 after the tidy-up: the file list, then the version, then the game; a list that
  // cannot be written opens dialog 1011, whose retry comes back here.
  void FinishRecords();

  // Which answers of step 7 count.
  VersionAttempts m_VersionAttempts;

  bool m_InStep12 = false;
  bool m_Step12Again = false;
  std::size_t m_OpenRequests = 0;
  LifeToken life_;
};

}  // namespace launcher
