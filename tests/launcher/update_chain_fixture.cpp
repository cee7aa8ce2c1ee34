/*
 * Drives launcher updates from end to end: a simulated device on one side, a loopback HTTP server
 * on the other, and a player that the tests tick by hand. One ResourceSet can feed both sides, as
 * an installed package zip and as a published version, and its digests come from the launcher's
 * own file check. A test writes a package, publishes a set, builds the scene and ticks until a
 * condition holds, then compares the bundle folder with the set. The device folders and the server
 * outlive a simulated process death, while the component pointers do not and must be obtained
 * again from BuildScene.
 */
#include "update_chain_fixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "launcher/file_check_rule.h"
#include "launcher/launcher_resources.h"
#include "launcher/loading_screen.h"
#include "launcher/main_io_utils.h"
#include "launcher/qx_update_confirm.h"
#include "launcher/qx_update_tips.h"
#include "launcher/qy_update_tips.h"
#include "launcher/runtime_settings.h"
#include "launcher/update_file_data.h"
#include "platform/catalog/asset_catalog.h"
#include "platform/io/file_ops.h"
#include "platform/java/java_object.h"
#include "platform/process/process_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_elements.h"
#include "platform/web/web_client.h"

namespace launcher_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using launcher::QYUpdateTips;
using platform::engine::GameObject;
using platform::ui::Text;

namespace {

// Reads at most four characters after the marker, and std::stoi stops at the first non-digit:
// "Error code 1012" gives 1012. A message without the marker gives 0.
int CodeOf(const std::string& message) {
  const std::string marker = "Error code ";
  const std::size_t at = message.find(marker);
  return at == std::string::npos ? 0 : std::stoi(message.substr(at + marker.size(), 4));
}

}  // namespace

std::string ResourceSet::FileListJson() const {
  launcher::UpdateFileData list;
  for (const auto& [path, content] : files) {
    list.Files.Set(
        path, {path, launcher::FileCheckMd5(content), static_cast<std::int64_t>(content.size())});
  }
  return list.ToJson();
}

// An unknown path gives an empty string, which appended to the bundle path would name the folder
// itself, so callers should pass paths of this set.
std::string ResourceSet::Md5Of(std::string_view path) const {
  for (const auto& [name, content] : files) {
    if (name == path) return launcher::FileCheckMd5(content);
  }
  return "";
}

void UpdateChainTest::SetUp() {
  LauncherTest::SetUp();
  Boot();
}

void UpdateChainTest::TearDown() {
  // Answers still held open by a stalled route are let go before the base class takes the player
  // down.
  server.ReleaseStalls();
  root = nullptr;
  LauncherTest::TearDown();
}

// Runs for every launch, so it also undoes what a test changed in these settings: after a
// shortened stall timeout or another version address, the next Kill brings back the values below.
void UpdateChainTest::Boot() {
  platform::web::WebClient::Instance().Configure(
      {.stallTimeout = 5s, .secondLength = 1s, .caFile = ""});
  launcher::AddLauncherTexts(player->Resources());
  player->Resources().AddText("Size", "1");
  launcher::RuntimeSettings::VersionURL = {server.Url("/version")};
  // Read at this moment only: SetUp has already applied the default, so a test that changes useSdk
  // later needs a Kill before it counts.
  launcher::RuntimeSettings::UseSDK = useSdk;
  // The game: a root object the initial catalogue names, no code module to load.
  launcher::RuntimeSettings::HotCodeEnable = false;
  const fs::path catalogue = device->root.path() / "catalog.json";
  platform::io::WriteFile(
      catalogue,
      R"({"catalog":1,"assets":{"PrefabsN/KeepNode.prefab":{"template":"test-game/KeepNode"}}})");
  platform::catalog::AssetCatalog::SetInitialCatalogue(catalogue);
  // The template name must match the one in the catalogue above, and the object's name is what
  // Entries() counts.
  player->Resources().AddTemplate(
      "test-game/KeepNode",
      [](platform::engine::Player& p) -> GameObject& { return p.CreateObject("KeepNode"); });
}

// The server is left alone, so its request counts run on across launches: a file fetched once
// before the kill still counts 1 after it if the next launch does not fetch it.
void UpdateChainTest::Kill() {
  root = nullptr;
  entrance = nullptr;
  update = nullptr;
  copy = nullptr;
  check = nullptr;
  platform::ProcessState::ResetAllForTests();
  // The capture listens to the player's log, so it goes before the player does.
  log.reset();
  player.reset();
  platform::java::ClassRegistry::Instance().Clear();
  // The next launch: the same device folders, everything else new.
  platform::io::Device::Install(device->device);
  player = std::make_unique<platform::engine::Player>();
  log = std::make_unique<platform::engine::LogCapture>(player->Log());
  host = host::SdkHost::Install();
  tools = host::DeviceToolsPlugin::Install();
  player->Prefs().Open(device->device.PreferencesFile());
  Boot();
}

// The pointers are borrowed from the player's objects. Without the entrance a test starts the
// chain itself, at step 1 or at a later step.
GameObject& UpdateChainTest::BuildScene(bool withEntrance) {
  root = &launcher_app::BuildLoadingScreen(*player);
  if (withEntrance) entrance = &root->AddComponent<launcher::QXMainEntrance>();
  update = &root->AddComponent<launcher::QXUpdateUtil>();
  copy = &root->AddComponent<launcher::QXCopyToScardUtil>();
  check = &root->AddComponent<launcher::QXCheckUpdateUtil>();
  return *root;
}

int UpdateChainTest::Entries() const {
  int count = 0;
  for (GameObject* obj : player->Objects()) count += obj->Name() == "KeepNode" ? 1 : 0;
  return count;
}

testing_support::ZipBuilder UpdateChainTest::PackageZip(const ResourceSet& packaged) const {
  testing_support::ZipBuilder zip;
  for (const auto& [path, content] : packaged.files) {
    zip.AddDeflated("assets/bundle/" + path, content);
  }
  zip.AddStored("assets/bundle/FileList", packaged.FileListJson());
  zip.AddStored("assets/bundle/VersionTemp", VersionJson(packaged));
  return zip;
}

void UpdateChainTest::WritePackage(const ResourceSet& packaged) {
  PackageZip(packaged).Write(device->device.PackagePath());
}

// Version "1.0.1" with "a.txt" gives "/cdn/1.0.1/a.txt"; without a file it gives the base address
// that the version record hands out.
std::string UpdateChainTest::CdnPath(const ResourceSet& set, std::string_view file) const {
  std::string path = "/cdn/" + set.version;
  if (!file.empty()) path += "/" + std::string(file);
  return path;
}

// Joined as plain text without JSON escaping, so the version must not contain quotes or
// backslashes.
std::string UpdateChainTest::VersionJson(const ResourceSet& set) const {
  return R"({"v":")" + set.version + R"(","data":{"url":")" + server.Url(CdnPath(set)) + R"("}})";
}

// Call it before setting up a fault, since it serves all these paths anew; calling it again is how
// a test takes the fault away.
void UpdateChainTest::Publish(const ResourceSet& remote) {
  server.ServeJson("/version", VersionJson(remote));
  server.ServeText(CdnPath(remote, "FileList"), remote.FileListJson());
  for (const auto& [path, content] : remote.files) {
    server.ServeBytes(CdnPath(remote, path), {content.begin(), content.end()});
  }
}

bool UpdateChainTest::RunUntil(const std::function<bool()>& done, double dt) {
  // Only a bound for a run that has gone wrong: a passing test never comes near it, but a
  // loaded machine (or a sanitizer tree) may take several seconds for a whole update.
  const auto end = std::chrono::steady_clock::now() + 30s;
  // The condition is tested before the first tick, so one that already holds costs no frame.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    player->Tick(dt);
    // Gives the web worker real time to run; game time moves on by dt regardless of how long this
    // takes.
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

bool UpdateChainTest::RunUntilWebIdle() {
  // A transfer leaves the worker's count only after its result is queued for the main thread,
  // so the frame after the count reaches zero hands every result to its routine.
  if (!RunUntil([] { return platform::web::WebClient::Instance().ActiveTransfers() == 0; })) {
    return false;
  }
  // Callbacks run in this frame may start new transfers, so idle describes the moment before it.
  player->Tick(0.02);
  return true;
}

std::vector<int> UpdateChainTest::OpenDialogs() const {
  std::vector<int> codes;
  for (GameObject* obj : player->Objects()) {
    // A closed dialog can still be listed until its frame ends, so destroyed objects are skipped.
    if (obj->Destroyed() || obj->GetComponent<launcher::QXUpdateConfirm>() == nullptr) continue;
    codes.push_back(CodeOf(obj->FindChild("bg/confirmtxt")->GetComponent<Text>()->text));
  }
  return codes;
}

bool UpdateChainTest::DialogOpen(int code) const {
  for (int open : OpenDialogs()) {
    if (open == code) return true;
  }
  return false;
}

void UpdateChainTest::Confirm() {
  player->Tick(0.02);  // a dialog wires its buttons when it starts, in the frame after it opened
  GameObject* newest = nullptr;
  for (GameObject* obj : player->Objects()) {
    if (!obj->Destroyed() && obj->GetComponent<launcher::QXUpdateConfirm>() != nullptr) {
      newest = obj;
    }
  }
  // A fatal assertion leaves only this function; the calling test carries on after it.
  ASSERT_NE(newest, nullptr) << "no dialog open";
  newest->FindChild("bg/ConfirmBtn")->GetComponent<platform::ui::Button>()->Click();
  player->Tick(0.02);  // a closed dialog goes at the end of a frame
}

std::map<std::string, std::string> UpdateChainTest::BundleFiles() const {
  std::map<std::string, std::string> files;
  const fs::path bundle = device->device.DataFolder() / "bundle";
  // The directory iterator would throw on a missing folder, and a launch that stored nothing is a
  // valid state: an empty map.
  if (!fs::exists(bundle)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(bundle)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), bundle).generic_string()] =
        platform::io::ReadText(entry.path());
  }
  return files;
}

// Each file found is struck from the map, so whatever remains is a failure, such as a download
// still under its md5 name.
void UpdateChainTest::ExpectBundleHolds(const ResourceSet& set) const {
  std::map<std::string, std::string> files = BundleFiles();
  for (const auto& [path, content] : set.files) {
    auto found = files.find(path);
    if (found == files.end()) {
      ADD_FAILURE() << "missing " << path;
      continue;
    }
    EXPECT_EQ(found->second, content) << path;
    EXPECT_EQ(launcher::FileCheckMd5(found->second), set.Md5Of(path)) << path;
    files.erase(found);
  }
  // The launcher's records are allowed but not required here; tests that care about them read them
  // separately.
  for (const char* own : {"FileList", "Version", "UpdateRecordMMM"}) files.erase(own);
  for (const auto& [path, content] : files) ADD_FAILURE() << "unexpected file " << path;
}

std::vector<std::string> UpdateChainTest::FilesOutsideBundle() const {
  std::vector<std::string> outside;
  const fs::path top = device->root.path();
  const fs::path bundle = device->device.DataFolder() / "bundle";
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), bundle).generic_string();
    // A path that has to climb out of the bundle folder starts with "..". The fixture's own
    // catalogue is among the results, so tests compare snapshots from before and after rather than
    // expect an empty list.
    if (relative.starts_with("..")) outside.push_back(fs::relative(entry.path(), top).string());
  }
  return outside;
}

}  // namespace launcher_testing
