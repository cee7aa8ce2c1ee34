#include "sdk/core/facade_paired.h"

#include <array>

#include "bridge/native_agent_manager.h"

namespace sdk::core {

namespace {

// The two records of one request. It holds them weakly: the records own the callbacks that
// own this, so a strong hold would keep an answered pair alive for ever.
struct Pair {
  std::array<std::int32_t, 2> keys{};
  std::array<std::weak_ptr<bridge::CallMethodInfo<>>, 2> records;

  // The record at `ran` has answered the request: its partner goes.
  void Settle(std::size_t ran) {
    const std::size_t partner = 1 - ran;
    if (auto record = records[partner].lock())
      bridge::NativeAgentManager::Instance().RemoveNativeCallbackRecord(keys[partner], record);
    records = {};
  }
};

}  // namespace

void RegisterPairedOnce(OnceRecord first, OnceRecord second) {
  if (first.silent_ && second.silent_) return;
  auto pair = std::make_shared<Pair>();
  pair->keys = {first.key_, second.key_};
  std::array<detail::RecordPtr, 2> made;
  std::array<OnceRecord*, 2> sides{&first, &second};
  for (std::size_t i = 0; i < sides.size(); ++i) {
    made[i] = sides[i]->make_([pair, i] { pair->Settle(i); });
    pair->records[i] = made[i];
  }
  for (std::size_t i = 0; i < sides.size(); ++i) {
    detail::Append(sides[i]->key_, std::move(made[i]), true);
  }
}

}  // namespace sdk::core
