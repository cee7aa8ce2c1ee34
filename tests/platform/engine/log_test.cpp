/*
 * Checks how log lines travel from writers through a hub to its hooks. WriteLog hands a line to
 * the current player's hub, or drops it when there is no player; LogCapture hooks itself to a hub
 * and keeps the lines for queries. The hub tests cover hooks that throw, write or remove
 * themselves, echo to stderr, and writers on several threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine_log.h"
#include "platform/engine/log_capture.h"
#include "platform/engine/log_hub.h"
#include "platform/engine/player.h"

namespace platform::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(WriteLogTest, WritesToTheCurrentPlayerAndNowhereWithoutOne) {
  EXPECT_NO_THROW(WriteLog(LogLevel::kError, "before any player"));
  {
    Player player;
    LogCapture capture(player.Log());
    WriteLog(LogLevel::kWarning, "careful");
    WriteLog(LogLevel::kException, "thrown");
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_THAT(capture.Texts(LogLevel::kWarning), ElementsAre("careful"));
    EXPECT_THAT(capture.Texts(LogLevel::kException), ElementsAre("thrown"));
  }
  EXPECT_NO_THROW(WriteLog(LogLevel::kInfo, "after the player"));
  Player next;
  LogCapture capture(next.Log());
  WriteLog(LogLevel::kInfo, "to the next player");
  EXPECT_THAT(capture.Texts(LogLevel::kInfo), ElementsAre("to the next player"))
      << "a line written without a player is not kept for the next one";
}

TEST(LogCaptureTest, RecordsAndQueriesLines) {
  LogHub hub;
  LogCapture capture(hub);
  hub.Info("starting");
  hub.Warning("careful");
  hub.Error("bad thing");
  hub.Exception("thrown");
  hub.Write(LogLevel::kInfo, "done");

  ASSERT_EQ(capture.Lines().size(), 5u);
  EXPECT_EQ(capture.Lines()[2].level, LogLevel::kError);
  EXPECT_THAT(capture.Texts(LogLevel::kInfo), ElementsAre("starting", "done"));
  // Errors joins the error and exception levels, in the order written.
  EXPECT_THAT(capture.Errors(), ElementsAre("bad thing", "thrown"));
  EXPECT_EQ(capture.Count(LogLevel::kWarning), 1u);
  EXPECT_TRUE(capture.Contains("d thi"));
  EXPECT_FALSE(capture.Contains("absent"));
  capture.Clear();
  EXPECT_THAT(capture.Lines(), IsEmpty());
}

TEST(LogCaptureTest, StopsRecordingWhenDestroyed) {
  LogHub hub;
  std::vector<std::string> seen;
  // This second hook stays on, proving the hub still delivers after the capture is gone.
  hub.AddHook([&](const LogLine& line) { seen.push_back(line.text); });
  {
    LogCapture capture(hub);
    hub.Info("inside");
    EXPECT_EQ(capture.Count(LogLevel::kInfo), 1u);
  }
  hub.Info("after");  // would write into a dead capture if its hook stayed
  EXPECT_THAT(seen, ElementsAre("inside", "after"));
}

TEST(LogHubTest, ThrowingHookDoesNotBreakLoggingOrOtherHooks) {
  LogHub hub;
  // Added first, so the capture behind it only gets lines if the hub goes on after the throw.
  hub.AddHook([](const LogLine&) { throw std::runtime_error("hook broke"); });
  LogCapture capture(hub);
  hub.Error("one");
  hub.Error("two");
  EXPECT_THAT(capture.Errors(), ElementsAre("one", "two"));
}

TEST(LogHubTest, RemovedHookGetsNothing) {
  LogHub hub;
  int calls = 0;
  int id = hub.AddHook([&](const LogLine&) { ++calls; });
  hub.Info("a");
  hub.RemoveHook(id);
  hub.RemoveHook(id);  // unknown ids are ignored
  hub.Info("b");
  EXPECT_EQ(calls, 1);
}

TEST(LogHubTest, HookMayWriteAndRemoveItselfWithoutDeadlock) {
  LogHub hub;
  LogCapture capture(hub);
  int id = 0;
  // id is captured by reference because the hook runs only after AddHook has returned and set it.
  // A nested write from a hook must wait until the current line has reached the others: delivered
  // at once, the overlay line would reach late before crash. The hook removes itself on the first
  // error, so again causes no overlay line and the total is 3.
  id = hub.AddHook([&](const LogLine& line) {
    if (line.level == LogLevel::kError) {
      hub.Info("overlay saw: " + line.text);
      hub.RemoveHook(id);
    }
  });
  LogCapture late(hub);  // registered after the writing hook: must still see the lines in order
  hub.Error("crash");
  hub.Error("again");
  EXPECT_THAT(late.Lines().size(), 3u);
  EXPECT_THAT(capture.Texts(LogLevel::kInfo), ElementsAre("overlay saw: crash"));
  std::vector<std::string> order;
  for (const auto& line : late.Lines()) order.push_back(line.text);
  EXPECT_THAT(order, ElementsAre("crash", "overlay saw: crash", "again"));
}

TEST(LogHubTest, EchoWritesLevelPrefixedLinesToStderr) {
  LogHub hub;
  ::testing::internal::CaptureStderr();
  // Echo is off until switched on, so this line must be absent from stderr.
  hub.Info("quiet");
  hub.SetEcho(true);
  hub.Warning("w");
  hub.Exception("e");
  hub.SetEcho(false);
  hub.Error("quiet again");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[warning] w\n[exception] e\n");
}

TEST(LogHubTest, ConcurrentWritersLoseNothing) {
  LogHub hub;
  LogCapture capture(hub);
  constexpr int kThreads = 4;
  constexpr int kLines = 2000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop changes it while the threads run.
    writers.emplace_back([&hub, t] {
      for (int i = 0; i < kLines; ++i) hub.Info(std::to_string(t) + ":" + std::to_string(i));
    });
  }
  for (auto& w : writers) w.join();
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  // Each writer's lines arrive whole and in its own order.
  std::vector<int> next(kThreads, 0);
  // next[t] holds the number writer t should show next. A line "2:17" is right only if 2:0 to 2:16
  // came before it, so gaps, repeats and swaps all fail.
  for (const auto& line : lines) {
    const auto colon = line.text.find(':');
    ASSERT_NE(colon, std::string::npos);
    const std::size_t t = std::stoul(line.text.substr(0, colon));
    EXPECT_EQ(std::stoi(line.text.substr(colon + 1)), next[t]++);
  }
}

}  // namespace
}  // namespace platform::engine
