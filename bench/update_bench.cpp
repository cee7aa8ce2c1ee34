// Update benchmarks, each launcher case beside what a user would pick instead:
//   FileListDiff/launcher/<n>  parse of a local and a remote file list of n entries and their
//                              difference (with the update record it writes)
//   FileListDiff/simdjson/<n>  simdjson parsing the same two texts, nothing more
// Inputs are generated at start in a temporary folder. UPDATE_BENCH_ENTRIES sets n (default
// 100000) for a quick run.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "launcher/update_file_data.h"
#include "platform/io/device.h"
#include "platform/io/file_ops.h"

namespace {

namespace fs = std::filesystem;

std::int64_t Entries() {
  const char* value = std::getenv("UPDATE_BENCH_ENTRIES");
  return value != nullptr ? std::max<std::int64_t>(1, std::atoll(value)) : 100000;
}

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
  TempStore() : root_(fs::temp_directory_path() / ("update_bench_" + std::to_string(::getpid()))) {
    platform::io::Device::Install(platform::io::Device::Layout(root_));
  }
  ~TempStore() {
    platform::io::Device::Uninstall();
    platform::io::DeleteFolder(root_);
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

BENCHMARK(FileListDiffLauncher)
    ->Name("FileListDiff/launcher")
    ->Arg(Entries())
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FileListDiffSimdjson)
    ->Name("FileListDiff/simdjson")
    ->Arg(Entries())
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
