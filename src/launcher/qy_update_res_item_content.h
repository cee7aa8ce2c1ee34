#pragma once
// QYUpdateResItemContent: one file of a resource download. It stores the received file under
// its MD5 text in the bundle folder once the file check rule accepts it, and reports its end
// to the QXCheckUpdateUtil that owns it. A file already stored under that name counts as done
// without a request, which is how an interrupted update resumes.
//
//   auto item = std::make_shared<QYUpdateResItemContent>(entry, owner);
//   item->StartDownLoadRemoteFile();     // ends in owner.OnDownLoadFile(item, ok)
//
// An entry whose path is not a safe name inside the bundle folder, or whose md5 does not begin
// with 32 lower-case hexadecimal digits, fails at once and never reaches the network or the
// disk. Main thread only.
//
// Its code is in qx_check_update_download.cpp, beside the download steps 10 to 13 that drive
// it; there is no qy_update_res_item_content.cpp.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/launcher_log.h"
#include "launcher/update_file_item.h"

namespace launcher {

class QXCheckUpdateUtil;

class QYUpdateResItemContent : public std::enable_shared_from_this<QYUpdateResItemContent> {
 public:
  QYUpdateResItemContent(launcher::UpdateFileItem item, QXCheckUpdateUtil& owner)
      : UpdateFileItem(std::move(item)), ToolsUI(&owner) {}

  launcher::UpdateFileItem UpdateFileItem;
  QXCheckUpdateUtil* ToolsUI;

  void StartDownLoadRemoteFile();
  // The checks and the move of a download that went to the file received.
  void OnDownRemonteFile(const std::filesystem::path& received, bool result, std::int64_t code);

  // The entry's path as the log lines show it (a prefix of one that runs long).
  std::string PathText() const { return LogPrefix(UpdateFileItem.path.value_or("")); }
};

// Where the download of the entry path, to be stored as stored, is written as it arrives.
// Entries of one content download side by side, so the name tells them apart by path; the same
// entry's next attempt replaces what an interrupted one left.
std::filesystem::path DownloadTemporaryPath(const std::filesystem::path& stored,
                                            std::string_view path);

}  // namespace launcher
