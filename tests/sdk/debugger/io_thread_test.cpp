// The socket thread's hand-over: bounded, and never running work its caller gave up on.

#include "sdk/debugger/io_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using sdk::debugger::IoThread;

// The work may use the caller's locals, so once the caller has given up it must not run.
TEST(IoThreadTest, ACallGivesUpOnAStuckThreadAndItsWorkNeverRuns) {
  IoThread thread;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  thread.Post([released] { released.wait(); });
  thread.Start("stuck");
  bool ran = false;
  EXPECT_FALSE(thread.Call([&ran] { ran = true; }, 20ms));
  release.set_value();
  thread.Retire();
  thread.Join();
  EXPECT_FALSE(ran);
}

TEST(IoThreadTest, ACallRunsOnTheThreadAndPassesOnWhatItThrows) {
  IoThread thread;
  thread.Start("free");
  bool onThread = false;
  EXPECT_TRUE(thread.Call([&] { onThread = thread.OnThread(); }, 5s));
  EXPECT_TRUE(onThread);
  EXPECT_THROW(thread.Call([] { throw std::runtime_error("failed"); }, 5s), std::runtime_error);
  thread.Retire();
  EXPECT_FALSE(thread.Call([] {}, 5s));
  thread.Join();
}

}  // namespace
