/*
 * Checks how named messages with a text reach the components of an object. Components register
 * handlers with OnMessage in Awake; SendMessage queues for the next Tick, SendMessageNow delivers
 * inside the call, and the target is looked up by name or path. Trouble goes to the log: a missing
 * target or receiver as a warning, a throwing handler as an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace platform::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::EngineTest;

// Records every "Say" message it receives as "<tag>=<text>"; "Fail" throws the text.
class Listener : public Component {
 public:
  Listener(std::vector<std::string>& trace, std::string tag)
      : trace_(trace), tag_(std::move(tag)) {}
  // Registering in Awake rather than Start makes the component reachable at once, since messages
  // come before Starts in a frame.
  void Awake() override {
    OnMessage("Say", [this](const std::string& text) { trace_.push_back(tag_ + "=" + text); });
    OnMessage("Fail", [](const std::string& text) { throw std::runtime_error(text); });
    OnMessage("Throw42", [](const std::string&) { throw 42; });
  }
  void Start() override { trace_.push_back(tag_ + ":Start"); }

 private:
  std::vector<std::string>& trace_;
  std::string tag_;
};

class Silent : public Component {};

TEST_F(EngineTest, QueuedMessageWaitsForTickWhileNowIsDeliveredInsideTheCall) {
  GameObject& obj = player.CreateObject("ui");
  obj.AddComponent<Listener>(trace, "a");
  // A component without the handler is passed over silently as long as another one on the object
  // takes the message.
  obj.AddComponent<Silent>();
  obj.AddComponent<Listener>(trace, "b");

  player.SendMessage("ui", "Say", "queued");
  EXPECT_THAT(trace, IsEmpty());
  // An immediate message overtakes the queued one, which stays in the queue.
  player.SendMessageNow("ui", "Say", "now");
  EXPECT_THAT(trace, ElementsAre("a=now", "b=now"));

  trace.clear();
  player.Tick(0.1);
  // Messages are delivered before the frame's Starts.
  EXPECT_THAT(trace, ElementsAre("a=queued", "b=queued", "a:Start", "b:Start"));
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(EngineTest, MessageSentFromHandlerDuringTickArrivesNextTick) {
  struct Relay : Component {
    void Awake() override {
      OnMessage("Forward",
                [this](const std::string& text) { player().SendMessage("ui", "Say", text); });
    }
  };
  player.CreateObject("relay").AddComponent<Relay>();
  player.CreateObject("ui").AddComponent<Listener>(trace, "ui");
  player.SendMessage("relay", "Forward", "hello");
  // This frame delivers only what was queued before delivery began, so a message sent from a
  // handler waits; two handlers sending to each other can't hold up a frame.
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("ui:Start"));
  player.Tick(0.1);
  EXPECT_THAT(trace, ElementsAre("ui:Start", "ui=hello"));
}

TEST_F(EngineTest, MissingObjectOrHandlerWritesWarning) {
  GameObject& obj = player.CreateObject("ui");
  obj.AddComponent<Silent>();
  player.CreateObject("hidden").AddComponent<Listener>(trace, "h");
  player.Find("hidden")->SetActive(false);

  player.SendMessageNow("nobody", "Say", "x");
  player.SendMessageNow("ui", "Say", "x");
  player.SendMessageNow("hidden", "Say", "x");  // inactive objects are not found
  // Queued, so its warning is written by Tick and comes last: the target is looked up at delivery,
  // not at sending.
  player.SendMessage("ghost", "OnThing", "x");
  player.Tick(0.1);

  EXPECT_THAT(
      log.Texts(LogLevel::kWarning),
      ElementsAre("SendMessage: object nobody not found", "SendMessage Say has no receiver!",
                  "SendMessage: object hidden not found", "SendMessage: object ghost not found"));
  EXPECT_THAT(trace, IsEmpty());
}

TEST_F(EngineTest, MessageToPathReachesChild) {
  GameObject& root = player.CreateObject("canvas");
  GameObject& child = player.CreateObject("dialog");
  child.SetParent(&root);
  child.AddComponent<Listener>(trace, "dialog");
  player.SendMessageNow("canvas/dialog", "Say", "hi");
  EXPECT_THAT(trace, ElementsAre("dialog=hi"));
}

TEST_F(EngineTest, HandlerExceptionIsLoggedAndOtherReceiversStillRun) {
  GameObject& obj = player.CreateObject("ui");
  obj.AddComponent<Listener>(trace, "a");
  obj.AddComponent<Listener>(trace, "b");
  player.SendMessage("ui", "Fail", "handler broke");
  player.SendMessage("ui", "Say", "after");
  player.Tick(0.1);
  // Each failing message goes to both listeners, so two messages give four exception lines, and
  // the Say queued behind Fail still arrives.
  player.SendMessageNow("ui", "Throw42", "");

  EXPECT_THAT(
      log.Texts(LogLevel::kException),
      ElementsAre("handler broke", "handler broke", "unknown exception", "unknown exception"));
  EXPECT_THAT(trace, ElementsAre("a=after", "b=after", "a:Start", "b:Start"));
}

TEST_F(EngineTest, HandlerMayReplaceItselfAndDestroyItsObject) {
  struct SelfChanging : Component {
    std::vector<std::string>* out = nullptr;
    void Awake() override {
      OnMessage("Say", [this](const std::string& text) {
        // Replaces the handler that is running right now.
        OnMessage("Say", [this](const std::string& t) {
          out->push_back("second " + t);
          // LoadScene destroys the object at once, in the middle of delivery, so later gets 1 but
          // not 2.
          player().LoadScene();
        });
        // This handler has just been replaced but still reads out through its captured this, so
        // the running function must be kept alive until it returns.
        out->push_back("first " + text);
      });
    }
  };
  GameObject& obj = player.CreateObject("obj");
  obj.AddComponent<SelfChanging>().out = &trace;
  obj.AddComponent<Listener>(trace, "later");
  player.SendMessageNow("obj", "Say", "1");
  player.SendMessageNow("obj", "Say", "2");
  // The second handler destroyed the object, so its other component got nothing more.
  EXPECT_THAT(trace, ElementsAre("first 1", "later=1", "second 2"));
  EXPECT_EQ(player.Find("obj"), nullptr);
  player.Tick(0.1);
  EXPECT_THAT(log.Lines(), IsEmpty());
}

}  // namespace
}  // namespace platform::engine
