// The file check rule against what a user would otherwise run: OpenSSL's MD5 over bytes that
// are already in UTF-8. Both report the file's own size as bytes processed, so the figures
// compare the time to check one file. The files are random bytes, like the compressed bundles
// the resource store mostly holds.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>

#include "launcher/file_check_rule.h"

namespace {

std::string RandomFile(std::size_t size) {
  std::mt19937_64 random(12345);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

void FileCheckLauncher(benchmark::State& state) {
  const std::string file = RandomFile(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(launcher::FileCheckMd5(file));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void FileCheckOpenssl(benchmark::State& state) {
  const std::string file = RandomFile(static_cast<std::size_t>(state.range(0)));
  const std::string utf8 = launcher::Utf16LeToUtf8(file);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    EVP_Digest(utf8.data(), utf8.size(), digest, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(FileCheckLauncher)->Name("FileCheck/launcher")->Arg(4 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(FileCheckOpenssl)->Name("FileCheck/openssl")->Arg(4 << 10)->Arg(1 << 20)->Arg(64 << 20);

}  // namespace

BENCHMARK_MAIN();
