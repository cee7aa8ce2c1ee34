#include "platform/process/process_state.h"

#include <utility>
#include <vector>

namespace platform {

namespace {

std::vector<std::function<void()>>& Resets() {
  // Never destroyed: resets may be registered from other static objects' lifetimes.
  static auto* resets = new std::vector<std::function<void()>>();
  return *resets;
}

}  // namespace

void ProcessState::OnReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ProcessState::ResetAllForTests() {
  // Index rather than iterators: a reset may register a further one (a destructor touching
  // state that was never made), which lands at the end and runs next time.
  const std::size_t count = Resets().size();
  for (std::size_t i = count; i-- > 0;) {
    std::function<void()> reset = Resets()[i];
    reset();
  }
}

}  // namespace platform
