#pragma once
// UpdateChainTest: the launcher's first scene on a simulated device, against a real loopback
// version service and content server.
//
//   ResourceSet packaged{"1.0.0", {{"a.txt", "A"}, {"ui/b.bin", "B"}}};
//   WritePackage(packaged);
//   Publish(remote);                      // /version, /cdn/<v>/FileList and every file
//   BuildScene(/*withEntrance=*/false);
//   update->Update_Step1();
//   ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
//   ExpectBundleHolds(remote);
//
// Frames run with exact times (RunUntil ticks 0.02 s each); only the web worker is waited for,
// on a condition with a bound, never on a number of frames: under load an answer may take any
// number of frames to arrive. Request time-outs and the stall rule keep real lengths (a loaded
// machine must not fail a loopback request), and no test here waits one out: a test that needs
// the stall rule shortens it for itself. Kill() is the process dying: the player, its objects
// and all process-wide state go, the device's folders stay; Boot() and BuildScene() start again.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/qx_check_update_util.h"
#include "launcher/qx_copy_to_scard_util.h"
#include "launcher/qx_main_entrance.h"
#include "launcher/qx_update_util.h"
#include "launcher_test.h"
#include "support/test_http_server.h"
#include "support/zip_builder.h"

namespace launcher_testing {

// One resource version: its files and the records that describe them.
struct ResourceSet {
  std::string version;
  std::vector<std::pair<std::string, std::string>> files;  // relative path, content

  // The file list as the content tool writes it (md5 by the file check rule).
  std::string FileListJson() const;
  std::string Md5Of(std::string_view path) const;
};

class UpdateChainTest : public LauncherTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The process-wide pieces a launch stands on: web settings, version addresses, the
  // built-in texts, and a game (a root object in the initial catalogue, no code module).
  void Boot();
  // The process dies here; the device folders stay and Boot() has run again afterwards.
  void Kill();

  // The program's loading screen with QXUpdateUtil, QXCopyToScardUtil and QXCheckUpdateUtil
  // on "Main" (and QXMainEntrance first, when asked).
  platform::engine::GameObject& BuildScene(bool withEntrance);
  // How often the game's root object has been made.
  int Entries() const;

  // The installed package: the packaged set below assets/bundle/ with its FileList and
  // VersionTemp (PackageZip gives the entries for a test to add to).
  testing_support::ZipBuilder PackageZip(const ResourceSet& packaged) const;
  void WritePackage(const ResourceSet& packaged);
  std::string VersionJson(const ResourceSet& set) const;
  std::string CdnPath(const ResourceSet& set, std::string_view file = "") const;
  // Serves the set's version record at /version and its FileList and files below CdnPath.
  void Publish(const ResourceSet& remote);

  // Ticks until done() or a bound of wall time; false when the bound passed.
  bool RunUntil(const std::function<bool()>& done, double dt = 0.02);
  // Ticks until the web worker has no transfer left, then once more, so every answer that was
  // on its way has reached its callback; false when the bound passed.
  bool RunUntilWebIdle();
  // The error code of each open dialog (0 for one without a code), oldest first.
  std::vector<int> OpenDialogs() const;
  bool DialogOpen(int code) const;
  // Runs a frame (the dialog starts), presses the confirm button of the newest dialog, then
  // runs one more (the dialog goes).
  void Confirm();

  // Every file below the bundle folder: relative path -> content.
  std::map<std::string, std::string> BundleFiles() const;
  // The bundle folder holds exactly the set's files (content and file check) plus the
  // launcher's own records.
  void ExpectBundleHolds(const ResourceSet& set) const;
  // Every file below the device's root folder outside the bundle folder (relative to the root).
  std::vector<std::string> FilesOutsideBundle() const;

  testing_support::TestHttpServer server;
  platform::engine::GameObject* root = nullptr;
  launcher::QXMainEntrance* entrance = nullptr;
  launcher::QXUpdateUtil* update = nullptr;
  launcher::QXCopyToScardUtil* copy = nullptr;
  launcher::QXCheckUpdateUtil* check = nullptr;
  // Whether launches talk to the native SDK (Boot applies it; off, the start-up hands straight
  // on to update step 1 and no funnel event is sent).
  bool useSdk = false;
};

}  // namespace launcher_testing
