#pragma once
// QXCopyToScardUtil: update step 4_1, the copy of the packaged resources over the local store
// when its big version differs from the packaged one (always on the first launch).
//
// It wipes the bundle folder, checks the free space against the built-in "Size" figure,
// extracts every file below "assets/bundle/" or "tarnAssets/bundle/" of the package (a zip
// archive; ".meta" files excepted) into the bundle folder, tests every file the packaged file
// list names by the file check rule, makes the packaged "VersionTemp" the local "Version" and
// hands on to update step 5 with the packaged record.
//
//   root.GetComponent<QXCopyToScardUtil>()->StartCopyRes_Step4_1(packagedVersion);
//
// Entries below sub-folders are copied with their folders. An entry whose name would leave
// the bundle folder (absolute, "..", a backslash) fails the copy like any extraction error:
// dialog 1001, whose retry starts again from the wipe. Main thread only; the extraction and
// the check run within one call.

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "launcher/life_token.h"
#include "launcher/qx_base_mono.h"
#include "launcher/update_ver.h"
#include "platform/zip/zip_archive.h"

namespace launcher {

class QXCopyToScardUtil : public QXBaseMono {
 public:
  static constexpr std::string_view META_EXTENSION = ".meta";
  static constexpr std::string_view STREAMING_ASSETS_AA_DIR1 = "assets/bundle/";
  static constexpr std::string_view STREAMING_ASSETS_AA_DIR2 = "tarnAssets/bundle/";

  std::shared_ptr<UpdateVer> MaxVersion = std::make_shared<UpdateVer>();

  void StartCopyRes_Step4_1(std::shared_ptr<UpdateVer> mainVersion);
  // The wipe; also the retry of dialogs 1001 and 1005.
  void StartCopyRes_Step4_1_1();
  void StartCopyRes_Step4_1_2();
  // The extraction; false after too little space or any extraction error (files copied so
  // far stay).
  bool StartCopyRes_Step4_1_3();
  bool DiskSpaceEnough();
  // Copies one entry to targetPath + its name without the packaged folder's prefix, creating
  // the folders below targetPath it needs (remembered in createdDirectories). Errors are
  // raised as "==== CopyAndroidFile Exception =" with the cause nested inside.
  void CopyAndroidFile(const std::string& name, std::set<std::string>& createdDirectories,
                       const std::string& targetPath, const platform::zip::ZipArchive& archive,
                       const platform::zip::ZipEntry& entry);
  void CopyAssetsEnded();
  bool AllFilesLegal();
  // Copies the files directly in sourceFolder (not below it, ".meta" excepted) to destFolder.
  static void CopyWinOrIOSFolder(const std::string& sourceFolder, const std::string& destFolder);

 private:
  LifeToken life_;
};

}  // namespace launcher
