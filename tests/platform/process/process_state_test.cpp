/*
 * Checks how process-wide state is made and reset: a ProcessWide holder builds its object on the
 * first Get, and ResetAllForTests destroys it and runs the registered hooks. Tracked writes each
 * construction and destruction to g_trace, which the first test compares as a whole.
 */
#include "platform/process/process_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ProcessState;
using platform::ProcessWide;

std::vector<std::string> g_trace;

struct Tracked {
  Tracked() { g_trace.push_back("made " + std::to_string(++made)); }
  ~Tracked() { g_trace.push_back("gone"); }
  int value = 0;
  static inline int made = 0;
};

ProcessWide<Tracked> g_tracked;

static_assert(std::is_trivially_destructible_v<ProcessWide<Tracked>>,
              "process-wide holders outlive every exit-time destructor");

TEST(ProcessStateTest, ProcessWideIsMadeLazilyAndFreshAfterAReset) {
  ProcessState::ResetAllForTests();
  g_trace.clear();
  EXPECT_FALSE(g_tracked.Has());
  EXPECT_EQ(g_tracked.IfMade(), nullptr);
  g_tracked.Get().value = 7;
  EXPECT_EQ(&g_tracked.Get(), g_tracked.IfMade());
  EXPECT_EQ(g_tracked.Get().value, 7);

  ProcessState::ResetAllForTests();
  EXPECT_FALSE(g_tracked.Has());
  EXPECT_EQ(g_tracked.Get().value, 0);
  ProcessState::ResetAllForTests();
  ProcessState::ResetAllForTests();  // nothing made since: nothing to destroy
  // The counter is never set back, so the expected numbers are worked out from its end value: two
  // objects were made here, and the first has the number one below it.
  const int first = Tracked::made - 1;
  EXPECT_EQ(g_trace, (std::vector<std::string>{"made " + std::to_string(first), "gone",
                                               "made " + std::to_string(first + 1), "gone"}));
}

TEST(ProcessStateTest, ResetsRunNewestFirst) {
  static std::vector<int> order;
  // Being static, this registers the hooks once even if the test is repeated in the same process.
  static const bool registered = [] {
    ProcessState::OnReset([] { order.push_back(1); });
    ProcessState::OnReset([] { order.push_back(2); });
    return true;
  }();
  ASSERT_TRUE(registered);
  order.clear();
  ProcessState::ResetAllForTests();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

}  // namespace
