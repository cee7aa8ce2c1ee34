/*
 * Pins down the order of a player's frame and what happens to objects changed in the middle of it.
 * The tests put recording or hooked components on objects, call Tick, and compare the shared
 * trace: posted tasks, messages, Starts, Updates, routines, GUI, then destruction. Awake stands
 * outside this order because it runs inside AddComponent, which is why several tests clear the
 * trace before ticking. Other tests cover scaled time, exceptions caught per callback, and the
 * rule of one live player at a time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine_fixture.h"

namespace platform::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::EngineTest;
using testing_support::Recorder;

// Runs a callback from inside a chosen lifecycle step.
class Hooked : public Component {
 public:
  // Each hook gets the component itself, so a callback can reach its object and player; an unset
  // hook is skipped, since calling an empty std::function throws.
  std::function<void(Hooked&)> onStart, onUpdate, onGui, onDestroy;
  int updates = 0;
  void Start() override {
    if (onStart) onStart(*this);
  }
  void Update(double) override {
    ++updates;
    if (onUpdate) onUpdate(*this);
  }
  void OnGUI() override {
    if (onGui) onGui(*this);
  }
  void OnDestroy() override {
    if (onDestroy) onDestroy(*this);
  }
};

TEST_F(EngineTest, LifecycleRunsAwakeAtAddThenStartUpdateGuiAndDestroyAtFrameEnd) {
  GameObject& obj = player.CreateObject("hero");
  auto& rec = obj.AddComponent<Recorder>(trace, "A");
  EXPECT_THAT(trace, ElementsAre("A:Awake"));
  EXPECT_EQ(&rec.gameObject(), &obj);
  EXPECT_EQ(&rec.player(), &player);

  player.Tick(0.25);
  EXPECT_THAT(trace, ElementsAre("A:Awake", "A:Start", "A:Update", "A:OnGUI"));
  EXPECT_DOUBLE_EQ(rec.lastDt, 0.25);
  EXPECT_DOUBLE_EQ(player.Time(), 0.25);
  EXPECT_DOUBLE_EQ(player.DeltaTime(), 0.25);
  EXPECT_EQ(player.FrameCount(), 1);

  trace.clear();
  player.Tick(0.5);
  EXPECT_THAT(trace, ElementsAre("A:Update", "A:OnGUI"));
  EXPECT_DOUBLE_EQ(player.Time(), 0.75);
  EXPECT_EQ(player.FrameCount(), 2);

  // Requested outside a frame: done in the end phase of the next one, after that frame's callbacks.
  trace.clear();
  player.Destroy(obj);
  EXPECT_THAT(trace, IsEmpty());
  EXPECT_EQ(player.Find("hero"), &obj);
  player.Tick(0.5);
  EXPECT_THAT(trace, ElementsAre("A:Update", "A:OnGUI", "A:OnDestroy"));
  EXPECT_EQ(player.Find("hero"), nullptr);
  EXPECT_THAT(player.Objects(), IsEmpty());
}

// Frame time is the given time multiplied by the scale: 0.25 at scale 0.5 gives 0.125, and
// components get that scaled value. A scale of 0 stops scaled time while the unscaled time goes
// on.
TEST_F(EngineTest, TimeScaleScalesTheFrameTimeButNotTheUnscaledOne) {
  auto& rec = player.CreateObject("o").AddComponent<Recorder>(trace, "A");
  player.SetTimeScale(0.5);
  player.Tick(0.25);
  EXPECT_DOUBLE_EQ(rec.lastDt, 0.125);
  EXPECT_DOUBLE_EQ(player.DeltaTime(), 0.125);
  EXPECT_DOUBLE_EQ(player.UnscaledDeltaTime(), 0.25);
  player.SetTimeScale(0);
  player.Tick(0.5);
  EXPECT_DOUBLE_EQ(player.DeltaTime(), 0);
  EXPECT_DOUBLE_EQ(player.UnscaledDeltaTime(), 0.5);
  EXPECT_THROW(player.SetTimeScale(-1), std::invalid_argument);
  // NaN fails every ordered comparison, so a plain test for negative values would let it through.
  EXPECT_THROW(player.SetTimeScale(std::nan("")), std::invalid_argument);
  EXPECT_DOUBLE_EQ(player.TimeScale(), 0);
}

TEST_F(EngineTest, FramePhasesRunInOrder) {
  GameObject& obj = player.CreateObject("stage");
  auto& c = obj.AddComponent<Hooked>();
  struct Receiver : Component {
    std::vector<std::string>* out = nullptr;
    void Awake() override {
      // Awake runs inside AddComponent, before the caller sets out, so the pointer is still null
      // here. Only the handler, run later, may use it.
      OnMessage("Ping", [this](const std::string&) { out->push_back("message"); });
    }
  };
  obj.AddComponent<Receiver>().out = &trace;
  c.onStart = [this](Hooked& self) {
    trace.push_back("start");
    // The trace is passed as a parameter because a coroutine keeps its parameters in its frame,
    // while captures stay in the lambda object, a temporary that is gone before the routine
    // resumes in the next frame.
    self.StartRoutine([](std::vector<std::string>& t) -> Routine {
      co_await NextFrame{};
      t.push_back("routine");
    }(trace));
  };
  c.onUpdate = [this](Hooked& self) {
    trace.push_back("update");
    // The first Tick is only a warm-up that runs Start and parks the routine, so the frame under
    // test is the second, where updates is 2.
    if (self.updates == 2) self.player().Destroy(self.gameObject());
  };
  c.onGui = [this](Hooked&) { trace.push_back("gui"); };
  c.onDestroy = [this](Hooked&) { trace.push_back("destroy"); };

  player.Tick(0.1);
  trace.clear();
  player.Post([this] { trace.push_back("task"); });
  player.SendMessage("stage", "Ping", "");
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("task", "message", "update", "routine", "gui", "destroy"));
}

TEST_F(EngineTest, ComponentAddedDuringFrameStartsNextFrameBeforeItsFirstUpdate) {
  GameObject& obj = player.CreateObject("spawner");
  auto& spawner = obj.AddComponent<Hooked>();
  spawner.onUpdate = [this](Hooked& self) {
    if (self.updates == 1) {
      // Awake runs at once, even mid-frame, but Start and Update wait for the next frame. The
      // check on updates keeps the second Tick from adding more.
      self.gameObject().AddComponent<Recorder>(trace, "late");
      self.player().CreateObject("made-in-frame").AddComponent<Recorder>(trace, "other");
    }
  };
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("late:Awake", "other:Awake"));
  trace.clear();
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("late:Start", "other:Start", "late:Update", "other:Update",
                                 "late:OnGUI", "other:OnGUI"));
}

// Messages are delivered before the Start phase of the same frame, so a component added by a
// handler could be started right away; it must still wait a frame, as one added in Update does.
TEST_F(EngineTest, ComponentAddedByQueuedMessageStillWaitsForNextFrame) {
  struct Adder : Component {
    std::vector<std::string>* out = nullptr;
    void Awake() override {
      OnMessage("Add",
                [this](const std::string& tag) { gameObject().AddComponent<Recorder>(*out, tag); });
    }
  };
  player.CreateObject("host").AddComponent<Adder>().out = &trace;
  player.SendMessage("host", "Add", "B");
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("B:Awake"));
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("B:Awake", "B:Start", "B:Update", "B:OnGUI"));
}

TEST_F(EngineTest, DisabledComponentsAndInactiveObjectsAreSkipped) {
  GameObject& parent = player.CreateObject("parent");
  GameObject& child = player.CreateObject("child");
  child.SetParent(&parent);
  auto& onChild = child.AddComponent<Recorder>(trace, "child");
  auto& disabled = parent.AddComponent<Recorder>(trace, "off");
  disabled.SetEnabled(false);
  // Inactivity is inherited: the child keeps ActiveSelf true, but IsActive is false while its
  // parent is off. The disabled component sits on the parent itself, so it needs both switches
  // before it runs.
  parent.SetActive(false);
  trace.clear();

  player.Tick(0.1);
  EXPECT_THAT(trace, IsEmpty());
  EXPECT_FALSE(child.IsActive());
  EXPECT_TRUE(child.ActiveSelf());

  parent.SetActive(true);
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("child:Start", "child:Update", "child:OnGUI"));

  trace.clear();
  disabled.SetEnabled(true);
  onChild.SetEnabled(false);
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("off:Start", "off:Update", "off:OnGUI"));
}

// An exception escaping any lifecycle callback becomes one kException line with its what(); the
// component that threw stays, and the components after it still run in the same frame.
class LifecycleExceptionTest : public EngineTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(LifecycleExceptionTest, IsLoggedAndFrameGoesOn) {
  const std::string phase = GetParam();
  GameObject& obj = player.CreateObject("obj");
  // With phase Awake the throw happens inside this call and must not come out of it, or the test
  // would end here.
  auto& bad = obj.AddComponent<Recorder>(trace, "bad", phase);
  obj.AddComponent<Recorder>(trace, "good");
  player.Tick(0.1);
  player.Tick(0.1);
  // Requested before the third Tick, so that frame still runs Update and OnGUI: hence counts of 3,
  // with one OnDestroy.
  player.Destroy(obj);
  player.Tick(0.1);

  // Update and OnGUI throw in each of the three frames, the others once.
  const bool perFrame = phase == "Update" || phase == "OnGUI";
  EXPECT_THAT(log.Texts(LogLevel::kException),
              ::testing::Each(::testing::Eq("boom in bad " + phase)));
  EXPECT_EQ(log.Count(LogLevel::kException), perFrame ? 3u : 1u);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "good:Update"), 3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "good:OnGUI"), 3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "good:OnDestroy"), 1);
  // The thrower is not dropped: it keeps getting its callbacks (Start only once).
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "bad:Start"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "bad:Update"), 3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "bad:OnDestroy"), 1);
  static_cast<void>(bad);
}

INSTANTIATE_TEST_SUITE_P(EachCallback, LifecycleExceptionTest,
                         ::testing::Values("Awake", "Start", "Update", "OnGUI", "OnDestroy"));

TEST_F(EngineTest, AwakeExceptionKeepsComponentAttached) {
  GameObject& obj = player.CreateObject("obj");
  auto& rec = obj.AddComponent<Recorder>(trace, "r", "Awake");
  EXPECT_EQ(obj.GetComponent<Recorder>(), &rec);
  EXPECT_THAT(log.Errors(), ElementsAre("boom in r Awake"));
}

TEST_F(EngineTest, PostedTaskExceptionsAreLoggedIncludingUnknownOnes) {
  int ran = 0;
  player.Post([] { throw std::runtime_error("task failed"); });
  player.Post([] { throw 42; });
  player.Post([&] { ++ran; });
  player.Tick(0.1);
  EXPECT_EQ(ran, 1);
  EXPECT_THAT(log.Texts(LogLevel::kException), ElementsAre("task failed", "unknown exception"));
  EXPECT_THROW(player.Post(nullptr), std::invalid_argument);
}

TEST_F(EngineTest, DestroyDuringUpdateIsDeferredToFrameEnd) {
  GameObject& first = player.CreateObject("first");
  GameObject& second = player.CreateObject("second");
  auto& killer = first.AddComponent<Hooked>();
  second.AddComponent<Recorder>(trace, "victim");
  int killerUpdates = 0;
  killer.onUpdate = [&](Hooked& self) {
    ++killerUpdates;
    self.player().Destroy(second);
    self.player().Destroy(self.gameObject());
    self.player().Destroy(self.gameObject());  // twice is harmless
  };
  trace.clear();
  player.Tick(0.1);
  // The victim still had its whole frame; both are gone afterwards.
  EXPECT_THAT(trace,
              ElementsAre("victim:Start", "victim:Update", "victim:OnGUI", "victim:OnDestroy"));
  EXPECT_THAT(player.Objects(), IsEmpty());
  player.Tick(0.1);
  EXPECT_EQ(killerUpdates, 1);
}

TEST_F(EngineTest, DestroyRequestedInOnDestroyHappensInSameEndPhase) {
  GameObject& a = player.CreateObject("a");
  GameObject& b = player.CreateObject("b");
  b.AddComponent<Recorder>(trace, "b");
  // b is marked only while a is being destroyed, so the end phase has to pick up requests made
  // during it rather than work from a list fixed at its start.
  a.AddComponent<Hooked>().onDestroy = [&](Hooked& self) { self.player().Destroy(b); };
  player.Destroy(a);
  trace.clear();
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("b:Start", "b:Update", "b:OnGUI", "b:OnDestroy"));
  EXPECT_THAT(player.Objects(), IsEmpty());
}

TEST_F(EngineTest, LoadSceneFromUpdateDestroysCallerAtOnceWithoutCrash) {
  GameObject& obj = player.CreateObject("loader");
  auto& loader = obj.AddComponent<Hooked>();
  obj.AddComponent<Recorder>(trace, "sibling");
  loader.onUpdate = [](Hooked& self) {
    // Unlike Destroy, LoadScene takes effect inside the call: the objects count as destroyed here
    // already and get no more Updates, though this callback is still running on one of them.
    self.player().LoadScene();
    // Still safe to touch: memory goes only at the end of the frame.
    EXPECT_TRUE(self.Destroyed());
    EXPECT_TRUE(self.gameObject().Destroyed());
  };
  trace.clear();
  player.Tick(0.1);
  // The sibling started but got no Update or GUI after its object was destroyed mid-frame.
  EXPECT_THAT(trace, ElementsAre("sibling:Start", "sibling:OnDestroy"));
  EXPECT_THAT(player.Objects(), IsEmpty());
  player.Tick(0.1);
}

TEST_F(EngineTest, TickRejectsBadTimesAndNesting) {
  EXPECT_THROW(player.Tick(-0.1), std::invalid_argument);
  EXPECT_THROW(player.Tick(std::nan("")), std::invalid_argument);
  EXPECT_EQ(player.FrameCount(), 0);
  // The nested Tick throws inside the task, so the error ends up in the log as one exception line,
  // and the outer frame still counts.
  player.Post([this] { player.Tick(0.1); });
  player.Tick(0.1);
  EXPECT_EQ(log.Count(LogLevel::kException), 1u);
  EXPECT_EQ(player.FrameCount(), 1);
  // Zero is a valid frame time: only the negative and NaN times above are refused.
  player.Tick(0.0);
  EXPECT_EQ(player.FrameCount(), 2);
}

TEST(PlayerSingleton, OnePlayerAtATimeAndDestructorDestroysEverything) {
  EXPECT_EQ(Player::CurrentOrNull(), nullptr);
  EXPECT_THROW(Player::Current(), std::logic_error);
  // Declared outside the block so that it outlives the player, whose destructor still writes to
  // it.
  std::vector<std::string> trace;
  {
    Player player;
    EXPECT_EQ(&Player::Current(), &player);
    // The failed constructor must not replace or clear the current player, which the next check
    // confirms.
    EXPECT_THROW(Player second, std::logic_error);
    EXPECT_EQ(&Player::Current(), &player);

    GameObject& kept = player.CreateObject("kept");
    // The mark guards against scene loads only; shutdown destroys the object too.
    player.DontDestroyOnLoad(kept);
    GameObject& child = player.CreateObject("child");
    child.SetParent(&kept);
    child.AddComponent<Recorder>(trace, "child");
    kept.AddComponent<Recorder>(trace, "kept");
    GameObject& plain = player.CreateObject("plain");
    // Creating objects during shutdown is refused (logged), so the shutdown cannot run forever.
    plain.AddComponent<Hooked>().onDestroy = [](Hooked& self) {
      self.player().CreateObject("zombie");
    };
    trace.clear();
  }
  // The child's callback comes before its parent's, although the parent object was created first.
  EXPECT_THAT(trace, ElementsAre("child:OnDestroy", "kept:OnDestroy"));
  EXPECT_EQ(Player::CurrentOrNull(), nullptr);
  Player again;
  EXPECT_EQ(Player::CurrentOrNull(), &again);
}

}  // namespace
}  // namespace platform::engine
