/*
 * Replaces the local bundle folder with the files packed in the app and proves the result before
 * the update goes on. The steps call each other in order: wipe, space check with extraction, then
 * CopyAssetsEnded, which verifies the files, puts the new version file in place and starts step 5.
 * A failed wipe, copy or check opens a dialog whose retry re-enters at StartCopyRes_Step4_1_1, so
 * nothing from the failed run is built upon. MaxVersion is set once on entry and survives the
 * retries until step 5 takes it.
 */
#include "launcher/qx_copy_to_scard_util.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "launcher/file_check_rule.h"
#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher/main_utils.h"
#include "launcher/qx_check_update_util.h"
#include "launcher/qy_update_tips.h"
#include "launcher/sibling.h"
#include "launcher/text_pieces.h"
#include "launcher/update_file_data.h"
#include "platform/engine/player.h"
#include "platform/io/checked_path.h"
#include "platform/io/file_ops.h"

namespace launcher {

namespace {

namespace io = platform::io;

// The search resumes at the place of the cut, so a piece formed there by the joined ends is found
// only if it starts at or after the cut: removing "ab" from "aabb" leaves "ab". The piece must not
// be empty, as find would then match at the same place forever.
std::string RemoveAll(std::string text, std::string_view piece) {
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) {
    text.erase(at, piece.size());
  }
  return text;
}

// The error's message followed by the messages of the errors nested inside it.
std::string FullText(const std::exception& error) {
  std::string text = error.what();
  try {
    // Does nothing when the error carries no nested one, which is what ends the recursion at the
    // innermost cause.
    std::rethrow_if_nested(error);
  } catch (const std::exception& cause) {
    text += " ---> " + FullText(cause);
  } catch (...) {
    text += " ---> unknown error";
  }
  return text;
}

}  // namespace

void QXCopyToScardUtil::StartCopyRes_Step4_1(std::shared_ptr<UpdateVer> mainVersion) {
  LogInfo("Update  StartCopyRes_Step4_1");
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str2, 0, 0, 0);
  // Stored before the wipe because the retries start at the next step, which takes no argument.
  MaxVersion = std::move(mainVersion);
  StartCopyRes_Step4_1_1();
}

void QXCopyToScardUtil::StartCopyRes_Step4_1_1() {
  LogInfo("Update  StartCopyRes_Step4_1_1");
  if (MainIoUtils::DelAllScardRes()) {
    StartCopyRes_Step4_1_2();
  } else {
    QYUpdateTips::ClearAllBundleError(life_.Guard([this] { StartCopyRes_Step4_1_1(); }));
  }
}

void QXCopyToScardUtil::StartCopyRes_Step4_1_2() {
  LogInfo("Update  StartCopyRes_Step4_1_2");
  if (StartCopyRes_Step4_1_3()) {
    CopyAssetsEnded();
  } else {
    // The retry goes back to the wipe, not to the copy, since a broken extraction leaves its
    // finished files behind.
    QYUpdateTips::CopyAssetsFailed(life_.Guard([this] { StartCopyRes_Step4_1_1(); }));
  }
}

bool QXCopyToScardUtil::StartCopyRes_Step4_1_3() {
  LogInfo("Update  StartCopyRes_Step4_1_3");
  // Tested before the package is opened; too little space ends in the same dialog as a failed
  // extraction.
  if (!DiskSpaceEnough()) return false;
  try {
    const platform::zip::ZipArchive archive(MainUtils::GetAppDataPath());
    // Lives for one extraction only. A retry follows a new wipe, so it must not rely on folders
    // remembered from the run before.
    std::set<std::string> createdDirectories;
    for (const platform::zip::ZipEntry& entry : archive.Entries()) {
      if (!entry.isFile) continue;
      if (entry.name.ends_with(META_EXTENSION)) continue;
      // Both tests are needed: the comparison is case-sensitive and anchored at the start, so
      // "tarnAssets/bundle/a" does not match the first prefix.
      if (!entry.name.starts_with(STREAMING_ASSETS_AA_DIR1) &&
          !entry.name.starts_with(STREAMING_ASSETS_AA_DIR2)) {
        continue;
      }
      LogInfo("  zipEntry.Name  " + LogPrefix(entry.name));
      CopyAndroidFile(entry.name, createdDirectories, MainIoUtils::BundlePath(), archive, entry);
    }
  } catch (const std::exception& error) {
    LogError("==== IOException TARN_ANDROID = " + LogPrefix(FullText(error)));
    return false;
  }
  return true;
}

void QXCopyToScardUtil::CopyAndroidFile(const std::string& name,
                                        std::set<std::string>& createdDirectories,
                                        const std::string& targetPath,
                                        const platform::zip::ZipArchive& archive,
                                        const platform::zip::ZipEntry& entry) {
  // Each prefix is cut wherever it occurs, not only in front: "assets/bundle/x/assets/bundle/y"
  // becomes "x/y". The inner call leaves "tarnAssets/bundle/a/b" alone because of the capital A,
  // and the outer one turns it into "a/b".
  const std::string rel =
      RemoveAll(RemoveAll(name, STREAMING_ASSETS_AA_DIR1), STREAMING_ASSETS_AA_DIR2);
  if (rel.empty()) return;
  try {
    const std::optional<std::filesystem::path> target = io::ResolveInside(targetPath, rel);
    // Thrown inside the try, so a refused name reaches the caller wrapped like a read or write
    // error.
    if (!target) throw io::IoError("the entry " + name + " names a place outside " + targetPath);
    const std::string folder = target->parent_path().string();
    // The insert reports true only for a folder not seen before, which saves a CreateFolders call
    // per file. A folder whose creation fails stays in the set, but the exception ends the whole
    // extraction anyway.
    if (createdDirectories.insert(folder).second) io::CreateFolders(folder);
    io::AtomicFileWriter out(*target);
    platform::zip::ZipEntryStream stream = archive.Open(entry);
    // Only the n bytes just read are written, as the last read is usually short: with full reads,
    // 10000 bytes arrive as 4096, 4096 and 1808, and a read of 0 ends the loop. An exception on
    // the way skips Commit.
    std::array<std::uint8_t, 4096> buffer{};
    while (const std::size_t n = stream.Read(buffer)) out.Write({buffer.data(), n});
    out.Commit();
  } catch (const std::exception&) {
    // Has to be raised within the handler, because it attaches the exception being handled;
    // FullText later joins the two messages for the log.
    std::throw_with_nested(std::runtime_error("==== CopyAndroidFile Exception ="));
  }
}

bool QXCopyToScardUtil::DiskSpaceEnough() {
  LogInfo("Update  DiskSpaceEnough");
  const std::int64_t free = MainUtils::FreeDiskSize();
  // Stands when there is no size resource. A resource that is there but does not parse gives 0
  // instead, so any positive free space then passes.
  std::int64_t need = 100;
  if (const std::optional<std::string> size =
          player().Resources().LoadText(MainIoUtils::SizePath)) {
    need = ParseInt64(*size).value_or(0);
  }
  LogInfo(" Update Disp size " + std::to_string(free) + "  File size " + std::to_string(need));
  // Strictly less: a need of 100 with 100 free fails, with 101 free it passes.
  return need < free;
}

void QXCopyToScardUtil::CopyAssetsEnded() {
  LogInfo("Update  CopyAssetsEnded");
  auto retry = life_.Guard([this] { StartCopyRes_Step4_1_1(); });
  // Comes before the version file is touched, so a bad file leaves the local version as it was.
  if (!AllFilesLegal()) {
    QYUpdateTips::CopyAssetsFailed(retry);
    return;
  }
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str3, 0, 0, 0);
  const std::string& version = MainIoUtils::VersionBundlePath();
  const std::string temp = version + std::string(MainIoUtils::VersionTempStr);
  // Checked before the delete below, which would otherwise remove the old version file with
  // nothing to replace it.
  if (!io::IsFile(temp)) {
    LogError("bundleVerPathTemp not ext" + temp);
    QYUpdateTips::CopyAssetsFailed(retry);
    return;
  }
  try {
    io::DeleteFile(version);
    io::Move(temp, version);
  } catch (const io::IoError& error) {
    LogError(std::string("CopyAssetsEnded ") + error.what());
    QYUpdateTips::CopyAssetsFailed(retry);
    return;
  }
  if (auto* check = Sibling<QXCheckUpdateUtil>(*this, "QXCheckUpdateUtil")) {
    check->StartResourceUpdate_Step5(MaxVersion);
  }
}

// The list drives the check: the first listed file that is missing or differs ends it, files in
// the folder that are not listed go unnoticed, and an empty list passes.
bool QXCopyToScardUtil::AllFilesLegal() {
  LogInfo("Update  AllFilesLegal");
  const std::string& listPath = MainIoUtils::FileListBundlePath();
  if (!io::IsFile(listPath)) {
    LogError("fileListPath not exit" + listPath);
    return false;
  }
  // An unreadable packaged list cannot vouch for any file.
  const std::optional<UpdateFileData> list = UpdateFileData::ReadFile("AllFilesLegal", listPath);
  if (!list) return false;
  const std::string& bundle = MainIoUtils::BundlePath();
  for (const auto& [key, item] : list->Files) {
    const std::string path = bundle + std::string(key);
    // The checked path is the one opened; the plain joined string above serves only the log lines.
    const std::optional<std::filesystem::path> checked = CheckedKeyPath(bundle, key);
    if (!checked || !io::IsFile(*checked)) {
      LogError("BundleFilesLegal filePath not exit" + LogPrefix(path));
      return false;
    }
    const std::optional<std::string> computed = FileCheckMd5OfFile("BundleFilesLegal", *checked);
    if (!computed) return false;
    const std::string& md5 = *computed;
    const std::string listed = item.md5.value_or("");
    // The listed value may be longer than the computed one, so "ab12_7" accepts "ab12", but not
    // the other way round. A missing value is tested on its own, as the empty string in its place
    // is only meant for the log.
    if (!item.md5 || !listed.starts_with(md5)) {
      LogError("BundleFilesLegal Mdt not Match" + LogPrefix(path) + " confire md5  " +
               LogPrefix(listed) + "  calcMd5 " + md5);
      return false;
    }
  }
  LogInfo("CheckFileExit + md5 Sucess");
  return true;
}

void QXCopyToScardUtil::CopyWinOrIOSFolder(const std::string& sourceFolder,
                                           const std::string& destFolder) {
  // A missing source is not an error, and the destination is then not created either.
  if (!io::IsDirectory(sourceFolder)) return;
  try {
    io::CreateFolders(destFolder);
    for (const std::string& name : io::ListFiles(sourceFolder)) {
      if (name.ends_with(META_EXTENSION)) continue;
      io::CopyFile(std::filesystem::path(sourceFolder) / name,
                   std::filesystem::path(destFolder) / name);
    }
  } catch (const io::IoError&) {
    // This handler must stay ahead of the general one, which would otherwise take I/O errors too.
    // The first error ends the copy and leaves the files already copied.
    std::throw_with_nested(std::runtime_error("==== CopyWinAndIOSFolder IOException = "));
  } catch (const std::exception&) {
    std::throw_with_nested(std::runtime_error("==== CopyWinAndIOSFolder Exception = "));
  }
}

}  // namespace launcher
