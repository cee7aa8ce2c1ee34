// Update benchmarks, each launcher case beside what a user would pick instead:
//   FirstRunCopy/launcher/<files>  the first-run copy of the installed package (the wipe, the
//                                  extraction and the file check of every listed file)
//   FirstRunCopy/unzip/<files>     the unzip program extracting the same entries, then the same
//                                  check
//   UpdateSmall/launcher/<files>   the download steps of an update of many small files from a
//   UpdateLarge/launcher/<files>   loopback content server: lock-step batches of five, the check
//                                  of every body, the tidy-up and the file list written
//   UpdateSmall/curl/<files>       the curl program fetching the same files five at a time,
//   UpdateLarge/curl/<files>       then the same check of every file
//   FileListDiff/launcher/<n>      parse of a local and a remote file list of n entries and their
//                                  difference (with the update record it writes)
//   FileListDiff/simdjson/<n>      simdjson parsing the same two texts, nothing more
//
// Inputs are generated at start in a temporary folder: a package of 2,000 files (200 MB,
// deflated compressible files and stored random ones in turn), 1,000 small files (about 8 MB)
// and 20 large ones (200 MB). UPDATE_BENCH_SCALE (a factor, e.g. 0.05) shrinks every count and
// size for a quick run; UPDATE_BENCH_ENTRIES sets n alone (default 100000).
//
// The copy and update cases run on several threads or processes, so they report wall time. The
// launcher's frames run back to back (the engine's frame pacing is left out: a phone at 60
// frames a second would add up to a frame per batch).

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/device_tools_plugin.h"
#include "host/sdk_host.h"
#include "launcher/content_server.h"
#include "launcher/content_tool.h"
#include "launcher/file_check_rule.h"
#include "launcher/game_entry.h"
#include "launcher/launcher_resources.h"
#include "launcher/loading_screen.h"
#include "launcher/main_io_utils.h"
#include "launcher/qx_check_update_util.h"
#include "launcher/qx_copy_to_scard_util.h"
#include "launcher/runtime_settings.h"
#include "launcher/update_file_data.h"
#include "launcher/update_ver.h"
#include "platform/engine/player.h"
#include "platform/io/device.h"
#include "platform/io/file_ops.h"
#include "platform/process/process_state.h"

namespace {

namespace fs = std::filesystem;
namespace io = platform::io;
using Clock = std::chrono::steady_clock;

double Scale() {
  const char* value = std::getenv("UPDATE_BENCH_SCALE");
  if (value == nullptr) return 1.0;
  const double scale = std::atof(value);
  return scale > 0 && scale <= 1 ? scale : 1.0;
}

std::int64_t Scaled(std::int64_t n) {
  return std::max<std::int64_t>(1, std::llround(static_cast<double>(n) * Scale()));
}

std::int64_t Entries() {
  const char* value = std::getenv("UPDATE_BENCH_ENTRIES");
  return value != nullptr ? std::max<std::int64_t>(1, std::atoll(value)) : Scaled(100000);
}

// The benchmark's own folder below the system's temporary folder, removed at exit.
const fs::path& Workspace() {
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("update_bench_" + std::to_string(::getpid()));
    Folder() { io::CreateFolders(path); }
    ~Folder() { io::DeleteFolder(path); }
  };
  static Folder folder;
  return folder.path;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string RandomBytes(std::mt19937_64& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t word = random();
    for (std::size_t j = 0; j < 8 && i + j < size; ++j) {
      bytes[i + j] = static_cast<char>(word >> (8 * j));
    }
  }
  return bytes;
}

// Text-like bytes that deflate to about a third.
std::string CompressibleBytes(std::mt19937_64& random, std::size_t size) {
  static constexpr const char* kWords[] = {"atlas ",  "sprite ", "mesh ",  "bone ",
                                           "shader ", "level ",  "sound ", "font ",
                                           "glyph ",  "frame ",  "curve ", "key "};
  std::string bytes;
  bytes.reserve(size + 8);
  while (bytes.size() < size) {
    bytes += kWords[random() % std::size(kWords)];
    if (random() % 4 == 0) bytes += std::to_string(random() % 100000);
  }
  bytes.resize(size);
  return bytes;
}

// --- The first-run copy ---------------------------------------------------------------------

struct Package {
  fs::path zip;         // the installed package
  fs::path dataFolder;  // <unzip target>/assets: unzip puts assets/bundle/ where the store is
  fs::path unzipTarget;
  std::int64_t files = 0;
  std::int64_t bytes = 0;
};

void AddEntry(zip_t* archive, const std::string& name, const std::string& data, bool deflate) {
  zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    throw std::runtime_error("cannot add " + name + ": " + zip_strerror(archive));
  }
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                           deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
}

// 2,000 files of 20 to 180 kB (200 MB), every other one deflated, with their file list and
// version record, as the content tool packages them.
const Package& ThePackage() {
  static std::unique_ptr<Package> made;
  if (made) return *made;
  auto package = std::make_unique<Package>();
  const fs::path root = Workspace() / "copy";
  package->zip = root / "package" / "base.apk";
  package->unzipTarget = root / "device";
  package->dataFolder = package->unzipTarget / "assets";
  io::CreateFolders(package->zip.parent_path());
  io::CreateFolders(package->dataFolder);

  std::mt19937_64 random(7);
  launcher_app::ContentSet set{"1.0.0", {}};
  package->files = Scaled(2000);
  const auto meanSize = static_cast<std::size_t>(Scaled(100 * 1024));
  for (std::int64_t i = 0; i < package->files; ++i) {
    const std::size_t size = meanSize / 5 + random() % (meanSize * 8 / 5);
    const bool text = i % 2 == 0;
    set.files.emplace_back("group" + std::to_string(i % 40) + "/asset_" + std::to_string(i) +
                               (text ? ".txt" : ".bundle"),
                           text ? CompressibleBytes(random, size) : RandomBytes(random, size));
    package->bytes += static_cast<std::int64_t>(size);
  }
  const std::string list = launcher_app::BuildFileList(set).ToJson();
  const std::string version = launcher_app::BuildVersionRecord(set, "http://127.0.0.1/cdn");

  int error = 0;
  zip_t* archive = zip_open(package->zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot write " + package->zip.string());
  for (std::size_t i = 0; i < set.files.size(); ++i) {
    AddEntry(archive, "assets/bundle/" + set.files[i].first, set.files[i].second, i % 2 == 0);
  }
  AddEntry(archive, "assets/bundle/FileList", list, true);
  AddEntry(archive, "assets/bundle/VersionTemp", version, false);
  if (zip_close(archive) != 0) throw std::runtime_error("cannot close " + package->zip.string());
  made = std::move(package);
  return *made;
}

// One launch's process-wide pieces on a simulated device: the player with the launcher's
// texts, the native side, the loading screen; the game counts as entered when the chain gets
// there.
class Launch {
 public:
  Launch(const fs::path& package, const fs::path& dataFolder) {
    platform::ProcessState::ResetAllForTests();
    io::Device::Install(io::Device(package, dataFolder));
    player_ = std::make_unique<platform::engine::Player>();
    host_ = host::SdkHost::Install();
    tools_ = host::DeviceToolsPlugin::Install();
    launcher::AddLauncherTexts(player_->Resources());
    player_->Resources().AddText("Size", "1");
    launcher::RuntimeSettings::UseSDK = false;
    launcher::GameEntry::SetHook([this](launcher::QXBaseMono&) { entered_ = true; });
    root_ = &launcher_app::BuildLoadingScreen(*player_);
  }
  ~Launch() {
    player_.reset();
    platform::ProcessState::ResetAllForTests();
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;

  platform::engine::GameObject& Root() { return *root_; }
  void ExpectEntry() { entered_ = false; }
  // Frames back to back until the game is entered; false after a minute (a dialog opened).
  bool RunToEntry() {
    const Clock::time_point end = Clock::now() + std::chrono::minutes(1);
    Clock::time_point last = Clock::now();
    while (!entered_) {
      const Clock::time_point now = Clock::now();
      if (now > end) return false;
      player_->Tick(std::chrono::duration<double>(now - last).count());
      last = now;
      std::this_thread::yield();
    }
    return true;
  }

 private:
  std::unique_ptr<platform::engine::Player> player_;
  std::shared_ptr<host::SdkHost> host_;
  std::shared_ptr<host::DeviceToolsPlugin> tools_;
  platform::engine::GameObject* root_ = nullptr;
  bool entered_ = false;
};

void FirstRunCopyLauncher(benchmark::State& state) {
  const Package& package = ThePackage();
  Launch launch(package.zip, package.dataFolder);
  auto& copy = launch.Root().AddComponent<launcher::QXCopyToScardUtil>();
  auto packaged = std::make_shared<launcher::UpdateVer>();
  for (auto _ : state) {
    copy.StartCopyRes_Step4_1(packaged);
    // The packaged version record becomes the store's only after every file passed the check.
    if (!io::IsFile(launcher::MainIoUtils::VersionBundlePath())) state.SkipWithError("copy");
  }
  state.SetBytesProcessed(state.iterations() * package.bytes);
}

void FirstRunCopyUnzip(benchmark::State& state) {
  const Package& package = ThePackage();
  Launch launch(package.zip, package.dataFolder);
  auto& copy = launch.Root().AddComponent<launcher::QXCopyToScardUtil>();
  const std::string command = "unzip -qq -o " + Quoted(package.zip) + " 'assets/bundle/*' -d " +
                              Quoted(package.unzipTarget);
  for (auto _ : state) {
    launcher::MainIoUtils::DelAllScardRes();
    if (std::system(command.c_str()) != 0) state.SkipWithError("unzip");
    if (!copy.AllFilesLegal()) state.SkipWithError("check");
  }
  state.SetBytesProcessed(state.iterations() * package.bytes);
}

// --- Updates over loopback ------------------------------------------------------------------

struct Site {
  std::unique_ptr<launcher_app::ContentServer> server;
  fs::path package;
  fs::path dataFolder;
  fs::path curlOut;
  std::string versionRecord;
  launcher::UpdateFileData list;
  std::int64_t bytes = 0;
};

// count files of minSize to maxSize random bytes on a content server of their own.
std::unique_ptr<Site> MakeSite(const std::string& name, std::int64_t count, std::size_t minSize,
                               std::size_t maxSize) {
  auto site = std::make_unique<Site>();
  const fs::path root = Workspace() / name;
  const fs::path served = root / "site";
  site->package = root / "package" / "base.apk";
  site->dataFolder = root / "data";
  site->curlOut = root / "curl";
  io::CreateFolders(served);
  io::CreateFolders(site->dataFolder);
  site->server = std::make_unique<launcher_app::ContentServer>(served);

  std::mt19937_64 random(11);
  launcher_app::ContentSet set{"1.0.1", {}};
  for (std::int64_t i = 0; i < count; ++i) {
    const std::size_t size = minSize + random() % (maxSize - minSize + 1);
    set.files.emplace_back(name + "/g" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".ab",
                           RandomBytes(random, size));
    site->bytes += static_cast<std::int64_t>(size);
  }
  const std::string base = site->server->Url("/cdn/" + set.version);
  launcher_app::PublishContent(set, base, served / "cdn" / set.version, served / "version.json");
  site->versionRecord = launcher_app::BuildVersionRecord(set, base);
  site->list = launcher_app::BuildFileList(set);
  return site;
}

const Site& SmallSite() {
  static const std::unique_ptr<Site> site =
      MakeSite("small", Scaled(1000), static_cast<std::size_t>(Scaled(2 * 1024)),
               static_cast<std::size_t>(Scaled(14 * 1024)));
  return *site;
}

const Site& LargeSite() {
  static const std::unique_ptr<Site> site =
      MakeSite("large", 20, static_cast<std::size_t>(Scaled(10 << 20)),
               static_cast<std::size_t>(Scaled(10 << 20)));
  return *site;
}

void UpdateLauncher(benchmark::State& state, const Site& site) {
  Launch launch(site.package, site.dataFolder);
  auto& check = launch.Root().AddComponent<launcher::QXCheckUpdateUtil>();
  auto remote = std::make_shared<launcher::UpdateVer>();
  remote->LoadRemoteVersion(site.versionRecord);
  check.RomateResVersion = remote;
  // A store without any of the files: every one is fetched.
  std::vector<launcher::UpdateFileItem> diff;
  for (const auto& [key, item] : site.list.Files) diff.push_back(item);
  const fs::path bundle = launcher::MainIoUtils::BundlePath();
  for (auto _ : state) {
    state.PauseTiming();
    io::DeleteFolder(bundle);
    io::CreateFolders(bundle);
    launch.ExpectEntry();
    state.ResumeTiming();
    check.StartDownLoadRomateFile_Step10(remote, diff, site.list);
    if (!launch.RunToEntry()) state.SkipWithError("the update did not finish");
  }
  state.SetBytesProcessed(state.iterations() * site.bytes);
}

// The same test of a file's bytes the launcher makes on each body it receives.
bool AllFilesCheck(const fs::path& folder, const launcher::UpdateFileData& list) {
  for (const auto& [key, item] : list.Files) {
    const std::vector<std::uint8_t> bytes = io::ReadBytes(folder / *item.path);
    if (!item.md5 || !item.md5->starts_with(launcher::FileCheckMd5(bytes.data(), bytes.size()))) {
      return false;
    }
  }
  return true;
}

void UpdateCurl(benchmark::State& state, const Site& site) {
  const launcher::UpdateVer remote = [&] {
    launcher::UpdateVer v;
    v.LoadRemoteVersion(site.versionRecord);
    return v;
  }();
  const fs::path config = site.curlOut.parent_path() / "curl.config";
  {
    std::ofstream out(config);
    out << "create-dirs\nfail\n";
    for (const auto& [key, item] : site.list.Files) {
      out << "url = \"" << remote.GetFileUrl(*item.path) << "\"\n"
          << "output = \"" << (site.curlOut / *item.path).string() << "\"\n";
    }
  }
  const std::string command =
      "curl --silent --show-error --no-progress-meter --parallel --parallel-max 5 --config " +
      Quoted(config);
  for (auto _ : state) {
    state.PauseTiming();
    io::DeleteFolder(site.curlOut);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl");
    if (!AllFilesCheck(site.curlOut, site.list)) state.SkipWithError("check");
  }
  state.SetBytesProcessed(state.iterations() * site.bytes);
}

void UpdateSmallLauncher(benchmark::State& state) { UpdateLauncher(state, SmallSite()); }
void UpdateSmallCurl(benchmark::State& state) { UpdateCurl(state, SmallSite()); }
void UpdateLargeLauncher(benchmark::State& state) { UpdateLauncher(state, LargeSite()); }
void UpdateLargeCurl(benchmark::State& state) { UpdateCurl(state, LargeSite()); }

// --- File lists -----------------------------------------------------------------------------

std::string Hex32(std::mt19937_64& random) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(32, '0');
  for (char& c : hex) c = kDigits[random() % 16];
  return hex;
}

// A remote list of n entries and the local list of the version before: a tenth of the files
// changed, a twentieth new, the rest the same.
struct Lists {
  std::string local;
  std::string remote;
};

const Lists& TheLists(std::int64_t n) {
  static std::int64_t made = -1;
  static Lists lists;
  if (made == n) return lists;
  std::mt19937_64 random(42);
  launcher::UpdateFileData local, remote;
  for (std::int64_t i = 0; i < n; ++i) {
    const std::string path =
        "assets/group" + std::to_string(i % 97) + "/bundle_" + std::to_string(i) + ".ab";
    launcher::UpdateFileItem item{path, Hex32(random),
                                  static_cast<std::int64_t>(random() % 4000000)};
    remote.Files.Set(path, item);
    if (i % 20 == 0) continue;  // new in the remote version
    if (i % 10 == 1) item.md5 = Hex32(random);
    local.Files.Set(path, item);
  }
  lists = {local.ToJson(), remote.ToJson()};
  made = n;
  return lists;
}

// The store the difference writes its record to.
class TempStore {
 public:
  TempStore() : root_(Workspace() / "lists") { io::Device::Install(io::Device::Layout(root_)); }
  ~TempStore() {
    io::Device::Uninstall();
    io::DeleteFolder(root_);
  }

 private:
  fs::path root_;
};

void FileListDiffLauncher(benchmark::State& state) {
  const Lists& lists = TheLists(state.range(0));
  TempStore store;
  std::size_t todo = 0;
  for (auto _ : state) {
    const auto local = launcher::UpdateFileData::FromJson(lists.local);
    const auto remote = launcher::UpdateFileData::FromJson(lists.remote);
    todo = launcher::UpdateFileData::CalcResDiffList(local, remote).size();
    benchmark::DoNotOptimize(todo);
  }
  state.counters["to_fetch"] = static_cast<double>(todo);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(lists.local.size() + lists.remote.size()));
}

void FileListDiffSimdjson(benchmark::State& state) {
  const Lists& lists = TheLists(state.range(0));
  simdjson::dom::parser parser;
  for (auto _ : state) {
    for (const std::string* text : {&lists.local, &lists.remote}) {
      const simdjson::padded_string padded(*text);
      simdjson::dom::element root;
      if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
      benchmark::DoNotOptimize(root);
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(lists.local.size() + lists.remote.size()));
}

}  // namespace

BENCHMARK(FirstRunCopyLauncher)
    ->Name("FirstRunCopy/launcher")
    ->Arg(Scaled(2000))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRunCopyUnzip)
    ->Name("FirstRunCopy/unzip")
    ->Arg(Scaled(2000))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateSmallLauncher)
    ->Name("UpdateSmall/launcher")
    ->Arg(Scaled(1000))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateSmallCurl)
    ->Name("UpdateSmall/curl")
    ->Arg(Scaled(1000))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateLargeLauncher)
    ->Name("UpdateLarge/launcher")
    ->Arg(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateLargeCurl)
    ->Name("UpdateLarge/curl")
    ->Arg(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FileListDiffLauncher)
    ->Name("FileListDiff/launcher")
    ->Arg(Entries())
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FileListDiffSimdjson)
    ->Name("FileListDiff/simdjson")
    ->Arg(Entries())
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
