// Benchmarks of the headless player's frame: one Tick over a scene of n objects, each with a
// component that counts its updates and GUI passes and runs a routine that waits a frame,
// with one engine message queued for one of them per frame. What is measured is the
// player's own work per frame: the queues, the phases and their guards.
//
//   Tick/<n>   one frame over n objects (items per second: objects per second)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/player.h"
#include "platform/engine/routine.h"
#include "platform/process/process_state.h"

namespace {

using platform::engine::Component;
using platform::engine::NextFrame;
using platform::engine::Player;
using platform::engine::Routine;

class Busy : public Component {
 public:
  void Awake() override {
    OnMessage("Poke", [this](const std::string&) { ++pokes; });
  }
  void Start() override { StartRoutine(EveryFrame()); }
  void Update(double) override { ++updates; }
  void OnGUI() override { ++guis; }

  std::int64_t updates = 0;
  std::int64_t guis = 0;
  std::int64_t pokes = 0;
  std::int64_t resumes = 0;

 private:
  Routine EveryFrame() {
    while (true) {
      co_await NextFrame{};
      ++resumes;
    }
  }
};

void Tick(benchmark::State& state) {
  platform::ProcessState::ResetAllForTests();
  Player player;
  const std::int64_t n = state.range(0);
  for (std::int64_t i = 0; i < n; ++i) {
    player.CreateObject("object" + std::to_string(i)).AddComponent<Busy>();
  }
  player.Tick(0.0);  // starts every component
  for (auto _ : state) {
    player.SendMessage("object0", "Poke", "");
    player.Tick(1.0 / 60.0);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Tick)->Arg(1)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
