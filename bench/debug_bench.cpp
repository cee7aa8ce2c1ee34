// Frame reassembly of the debugging channel against the plain copy of the same bytes.
//
// A stream of 4 KiB frames is fed to the reassembler in chunks of 1 B, 100 B and 64 KiB, as
// socket reads would bring it; the comparison copies the same bytes in the same chunks with
// memcpy, the least any reader of a stream must do. Both report the stream's bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/debugger/packet_handler.h"
#include "sdk/debugger/sdk_packet.h"

namespace {

constexpr std::size_t kFrameSize = 4096;
constexpr std::size_t kFrames = 256;  // a 1 MiB stream

std::vector<std::uint8_t> Stream() {
  std::vector<std::uint8_t> stream;
  sdk::debugger::SdkPacket packet;
  packet.session = "0f8fad5b-d9cb-469f-a165-70867728950e";
  packet.body = std::string(kFrameSize - 12 - packet.session->size(), 'x');
  const std::vector<std::uint8_t> frame = packet.Encode();
  for (std::size_t i = 0; i < kFrames; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
  return stream;
}

void ReassembleDebugger(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = Stream();
  const auto chunk = static_cast<std::size_t>(state.range(0));
  sdk::debugger::PacketHandler handler(sdk::debugger::PacketRole::SERVER);
  std::vector<sdk::debugger::SdkPacket> packets;
  packets.reserve(kFrames);
  for (auto _ : state) {
    packets.clear();
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
      handler.HandlePackets(stream.data() + pos, std::min(chunk, stream.size() - pos), packets);
    }
    benchmark::DoNotOptimize(packets.data());
    if (packets.size() != kFrames) state.SkipWithError("lost frames");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void ReassembleMemcpy(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = Stream();
  const auto chunk = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> copy(stream.size());
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
      std::memcpy(copy.data() + pos, stream.data() + pos, std::min(chunk, stream.size() - pos));
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

BENCHMARK(ReassembleDebugger)->Name("Reassemble/debugger")->Arg(1)->Arg(100)->Arg(65536);
BENCHMARK(ReassembleMemcpy)->Name("Reassemble/memcpy")->Arg(1)->Arg(100)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
