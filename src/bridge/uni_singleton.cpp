#include "bridge/uni_singleton.h"

#include <utility>
#include <vector>

namespace bridge {

namespace {

std::vector<std::function<void()>>& Resets() {
  static auto* resets = new std::vector<std::function<void()>>();
  return *resets;
}

}  // namespace

void StaticState::OnReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void StaticState::ResetAllForTests() {
  // Index rather than iterators: a reset may register a further one (a destructor touching a
  // singleton that was never made), which lands at the end and runs next time.
  const std::size_t count = Resets().size();
  for (std::size_t i = count; i-- > 0;) {
    std::function<void()> reset = Resets()[i];
    reset();
  }
}

}  // namespace bridge
