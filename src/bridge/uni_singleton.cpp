/*
 * Forwards reset registration and the tests' reset-all call to platform::ProcessState, holding no
 * state here.
 */
#include "bridge/uni_singleton.h"

#include "platform/process/process_state.h"

namespace bridge {

void StaticState::OnReset(std::function<void()> reset) {
  platform::ProcessState::OnReset(std::move(reset));
}

void StaticState::ResetAllForTests() { platform::ProcessState::ResetAllForTests(); }

}  // namespace bridge
