/*
 * Tests coroutines that a component starts and the player resumes. StartRoutine runs a body up to
 * its first co_await; after that, the routine phase of each Tick resumes those whose wait is over.
 * A routine ends by finishing, by throwing, by StopAllRoutines or with its component, and its
 * frame is destroyed with its locals. The tests follow this through strings and times that the
 * routine bodies and Sentinel destructors append to vectors.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine_fixture.h"

namespace platform::engine {
namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::EngineTest;

class Host : public Component {
 public:
  // Lets a test run code in the update phase of a tick, ahead of that tick's routine phase. Left
  // empty, Update does nothing.
  std::function<void(Host&)> onUpdate;
  void Update(double) override {
    if (onUpdate) onUpdate(*this);
  }
};

// Notes when the frame it lives in is destroyed (the locals of a routine frame).
struct Sentinel {
  // Held by reference, so the vector has to outlive the coroutine frame that contains the
  // sentinel.
  std::vector<std::string>& out;
  ~Sentinel() { out.push_back("frame destroyed"); }
};

// Calling this only makes the coroutine; "begin" is noted once StartRoutine accepts it. That is
// why a rejected start leaves the trace empty.
Routine WaitThenNote(std::vector<std::string>& out, double seconds) {
  out.push_back("begin");
  co_await WaitSeconds{seconds};
  out.push_back("at " + std::to_string(Player::Current().Time()));
}

class RoutineTest : public EngineTest {
 protected:
  // Has to be declared before host, whose initialiser uses it.
  GameObject& obj = player.CreateObject("obj");
  Host& host = obj.AddComponent<Host>();
};

TEST_F(RoutineTest, BodyRunsInsideStartRoutineUpToFirstAwait) {
  host.StartRoutine(WaitThenNote(trace, 1.0));
  EXPECT_THAT(trace, ElementsAre("begin"));
  EXPECT_EQ(host.RoutineCount(), 1u);
}

TEST_F(RoutineTest, WaitSecondsResumesAtFirstRoutinePhaseWhereTimeIsDue) {
  std::vector<double> resumedAt;
  // The vector is a parameter, not a capture, on purpose. Parameters are kept in the coroutine
  // frame, while captures live in the lambda object, which is gone at the end of this statement
  // with the routine still suspended.
  host.StartRoutine([](std::vector<double>& at) -> Routine {
    co_await WaitSeconds{1.0};
    at.push_back(Player::Current().Time());
    co_await WaitSeconds{0.25};
    at.push_back(Player::Current().Time());
  }(resumedAt));
  // Time goes 0.5, 0.75, 1.0, so the third tick is the first one where the wait is due.
  player.Tick(0.5);
  EXPECT_THAT(resumedAt, IsEmpty());
  player.Tick(0.25);
  EXPECT_THAT(resumedAt, IsEmpty());
  player.Tick(0.25);
  EXPECT_THAT(resumedAt, ElementsAre(DoubleEq(1.0)));
  // The second wait counts from the resume at 1.0 and is due at 1.25. Time 1.125 is too early, and
  // the next tick lands on 1.625, which is the time the routine sees.
  player.Tick(0.125);
  EXPECT_THAT(resumedAt, ElementsAre(DoubleEq(1.0)));
  player.Tick(0.5);
  EXPECT_THAT(resumedAt, ElementsAre(DoubleEq(1.0), DoubleEq(1.625)));
  EXPECT_EQ(host.RoutineCount(), 0u);
}

TEST_F(RoutineTest, WaitSecondsCountsSummedSmallTicks) {
  host.StartRoutine(WaitThenNote(trace, 1.0));
  // Nine ticks reach about 0.9. A bare comparison of the ten-tick sum with 1.0 would resume the
  // routine one tick late.
  for (int i = 0; i < 9; ++i) player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("begin"));
  player.Tick(0.1);  // 0.1 summed ten times is a hair below 1.0
  EXPECT_EQ(trace.size(), 2u);
}

TEST_F(RoutineTest, NextFrameFromUpdateSkipsThatFramesRoutinePhase) {
  std::vector<std::int64_t> frames;
  host.onUpdate = [&](Host& self) {
    // Update runs on every tick; without this check each one would start another routine.
    if (player.FrameCount() != 1) return;
    self.StartRoutine([](std::vector<std::int64_t>& out) -> Routine {
      out.push_back(Player::Current().FrameCount());
      co_await NextFrame{};
      out.push_back(Player::Current().FrameCount());
      co_await NextFrame{};
      out.push_back(Player::Current().FrameCount());
    }(frames));
  };
  // The routine starts during Update of frame 1, and that frame's routine phase must pass it over,
  // or 1 would be noted twice.
  player.Tick(0.1);
  EXPECT_THAT(frames, ElementsAre(1));
  player.Tick(0.1);
  EXPECT_THAT(frames, ElementsAre(1, 2));
  // A tick of zero length still counts as a frame, so NextFrame goes by frames and not by elapsed
  // time.
  player.Tick(0.0);
  EXPECT_THAT(frames, ElementsAre(1, 2, 3));
}

TEST_F(RoutineTest, WaitUntilResumesOnceReady) {
  bool ready = false;
  int checks = 0;
  host.StartRoutine([](bool& flag, int& count, std::vector<std::string>& out) -> Routine {
    co_await WaitUntil{[&] {
      ++count;
      return flag;
    }};
    out.push_back("ready");
  }(ready, checks, trace));
  player.Tick(0.1);
  player.Tick(0.1);
  EXPECT_THAT(trace, IsEmpty());
  // Two ticks give two calls: the condition runs once per routine phase, and the start adds none.
  EXPECT_EQ(checks, 2);
  ready = true;
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("ready"));
  player.Tick(0.1);
  EXPECT_EQ(checks, 3);  // finished routines are no longer polled
}

TEST_F(RoutineTest, ExceptionsEndTheRoutineAndAreLogged) {
  host.StartRoutine([]() -> Routine {
    throw std::runtime_error("before first wait");
    // Never reached, but it makes the lambda a coroutine. Without it the throw would leave the
    // plain call and hit the test before StartRoutine got a routine.
    co_return;
  }());
  host.StartRoutine([]() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("after a wait");
  }());
  host.StartRoutine([]() -> Routine {
    co_await WaitUntil{[]() -> bool { throw std::runtime_error("bad condition"); }};
  }());
  host.StartRoutine(WaitThenNote(trace, 0.1));
  // Only the first routine has thrown by now, inside StartRoutine, which logs the exception and
  // does not pass it on to the caller.
  EXPECT_THAT(log.Errors(), ElementsAre("before first wait"));
  player.Tick(0.1);
  // A failed routine that was kept would log a second time here.
  player.Tick(0.1);
  EXPECT_THAT(log.Texts(LogLevel::kException),
              ElementsAre("before first wait", "after a wait", "bad condition"));
  EXPECT_EQ(trace.size(), 2u);  // the healthy routine finished in the same frames
  EXPECT_EQ(host.RoutineCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheObjectDestroysRoutinesUnresumed) {
  host.StartRoutine([](std::vector<std::string>& out) -> Routine {
    Sentinel sentinel{out};
    co_await WaitSeconds{10};
    out.push_back("resumed");
  }(trace));
  player.Tick(1);
  // Destroy only marks the object, so the routine's frame is still there on the next line.
  player.Destroy(obj);
  EXPECT_THAT(trace, IsEmpty());
  player.Tick(1);  // not due yet; the end phase of this frame destroys the object
  EXPECT_THAT(trace, ElementsAre("frame destroyed"));
  // Time reaches 22, past the due time of 10, so a surviving routine would add "resumed".
  player.Tick(20);
  EXPECT_THAT(trace, ElementsAre("frame destroyed"));
}

TEST_F(RoutineTest, LoadSceneDestroysRoutinesAtOnce) {
  host.StartRoutine([](std::vector<std::string>& out) -> Routine {
    Sentinel sentinel{out};
    co_await NextFrame{};
    out.push_back("resumed");
  }(trace));
  // Unlike Destroy, this does not wait for the end phase of a tick: the frame is gone when the
  // call returns.
  player.LoadScene();
  EXPECT_THAT(trace, ElementsAre("frame destroyed"));
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("frame destroyed"));
}

TEST_F(RoutineTest, StopAllRoutinesFromInsideARoutine) {
  host.StartRoutine([](std::vector<std::string>& out) -> Routine {
    Sentinel sentinel{out};
    co_await WaitSeconds{5};
    out.push_back("never");
  }(trace));
  host.StartRoutine([](Host& self, std::vector<std::string>& out) -> Routine {
    co_await NextFrame{};
    // The other routine is suspended, so its frame is destroyed inside this call. The caller's own
    // frame is still executing and cannot go yet; it runs on to its next co_await and is dropped
    // there.
    self.StopAllRoutines();
    out.push_back("stopper goes on to its next wait");
    co_await NextFrame{};
    out.push_back("never");
  }(host, trace));
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("frame destroyed", "stopper goes on to its next wait"));
  EXPECT_EQ(host.RoutineCount(), 0u);
  player.Tick(10);
  EXPECT_EQ(trace.size(), 2u);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnComponentMidRun) {
  host.StartRoutine([](std::vector<std::string>& out) -> Routine {
    Sentinel sentinel{out};
    co_await NextFrame{};
    // This destroys the component that owns the running routine. The frame has to last until its
    // next co_await, so the sentinel's note comes after the line below.
    Player::Current().LoadScene();
    out.push_back("still running after LoadScene");
    co_await NextFrame{};
    out.push_back("never");
  }(trace));
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("still running after LoadScene", "frame destroyed"));
  player.Tick(0.1);
  EXPECT_EQ(trace.size(), 2u);
}

TEST_F(RoutineTest, RoutineStartedFromRoutineWaitsForNextPhase) {
  host.StartRoutine([](Host& self, std::vector<std::string>& out) -> Routine {
    co_await NextFrame{};
    self.StartRoutine([](std::vector<std::string>& o) -> Routine {
      o.push_back("child begins");
      // A wait of zero is due at once, yet the child, started during the routine phase of frame 1,
      // is resumed only in frame 2. Taking it up in the same phase could keep that phase going for
      // as long as routines start others.
      co_await WaitSeconds{0};
      o.push_back("child resumed at frame " + std::to_string(Player::Current().FrameCount()));
    }(out));
  }(host, trace));
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("child begins"));
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("child begins", "child resumed at frame 2"));
}

TEST_F(RoutineTest, BadStartsAreRejectedOrDropped) {
  // A default-made Routine holds no coroutine to run.
  EXPECT_THROW(host.StartRoutine(Routine{}), std::invalid_argument);
  Host loose;  // never attached
  EXPECT_THROW(loose.StartRoutine(WaitThenNote(trace, 1)), std::logic_error);
  EXPECT_THAT(trace, IsEmpty());

  // Destroys obj and its host. Unlike the two starts above, the one that follows does not throw;
  // the routine is dropped before its body begins.
  player.LoadScene();
  host.StartRoutine(WaitThenNote(trace, 0));  // destroyed component: never runs
  EXPECT_THAT(trace, IsEmpty());
}

}  // namespace
}  // namespace platform::engine
