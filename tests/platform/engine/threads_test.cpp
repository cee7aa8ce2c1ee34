/*
 * Checks what other threads may ask of a player. Post, SendMessage and a MainThreadPoster accept
 * work on any thread and leave it for Tick to run on the thread that made the player. The scene
 * calls listed here abort the process when made elsewhere, so they run as death tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine_fixture.h"

namespace platform::engine {
namespace {

using testing_support::EngineTest;

TEST_F(EngineTest, PostAndSendMessageFromOtherThreadsWhileTicking) {
  struct Counter : Component {
    // Holds the next index expected from each sender, one slot per thread, so the size has to
    // match kThreads. Plain ints will do because the handler runs inside Tick.
    std::vector<int> perThread = std::vector<int>(4, 0);
    bool inOrder = true;
    void Awake() override {
      OnMessage("Count", [this](const std::string& text) {
        // The text is sender, colon, index: "2:17" is message 17 of thread 2 and is in order if 17
        // came before it. Taking one character for the sender limits the test to ten threads.
        const std::size_t t = std::stoul(text.substr(0, 1));
        inOrder = inOrder && std::stoi(text.substr(2)) == perThread[t];
        ++perThread[t];
      });
    }
  };
  auto& counter = player.CreateObject("counter").AddComponent<Counter>();
  const auto mainThread = std::this_thread::get_id();
  std::atomic<int> postedRan{0};
  std::atomic<bool> offMain{false};
  constexpr int kThreads = 4;
  constexpr int kEach = 500;

  std::atomic<int> finished{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        player.SendMessage("counter", "Count", std::to_string(t) + ":" + std::to_string(i));
        player.Post([&] {
          if (std::this_thread::get_id() != mainThread) offMain = true;
          ++postedRan;
        });
      }
      // Raised after the sender's last call, so at 4 everything has been queued.
      ++finished;
    });
  }
  while (finished < kThreads) player.Tick(0.01);
  for (auto& s : senders) s.join();
  // Runs what was queued after the loop's last tick had taken its share.
  player.Tick(0.01);

  EXPECT_EQ(postedRan, kThreads * kEach);
  EXPECT_FALSE(offMain);
  EXPECT_THAT(counter.perThread, ::testing::Each(kEach));
  EXPECT_TRUE(counter.inOrder);
  EXPECT_TRUE(log.Lines().empty());
}

// Runs f on a thread of its own and waits for it.
template <class F>
void OnAnotherThread(F f) {
  std::thread thread(f);
  thread.join();
}

TEST(MainThreadCheckTest, SceneLookupsAndTicksAbortOffTheMainThread) {
  if (!kMainThreadChecks) GTEST_SKIP() << "main-thread checks are compiled out of this build";
  // In this style the child process runs the test binary anew instead of carrying on from a fork,
  // which suits a statement that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    std::function<void(Player&)> call;
  };
  const Case cases[] = {
      {"Player::Tick", [](Player& p) { p.Tick(0.1); }},
      {"Player::Find", [](Player& p) { p.Find("a"); }},
      {"Player::Objects", [](Player& p) { p.Objects(); }},
      {"Player::CreateObject", [](Player& p) { p.CreateObject("b"); }},
      {"Player::SendMessageNow", [](Player& p) { p.SendMessageNow("a", "m", ""); }},
  };
  for (const Case& c : cases) {
    // The player is made inside the statement, so it belongs to the child process and to that
    // process's own main thread.
    EXPECT_DEATH(
        {
          Player player;
          OnAnotherThread([&] { c.call(player); });
        },
        std::string(c.what) + " called off the main thread")
        << c.what;
  }
}

TEST(MainThreadCheckTest, OnlyTheMakingThreadIsTheMainThread) {
  Player player;
  EXPECT_TRUE(player.IsMainThread());
  bool elsewhere = true;
  // The helper joins before it returns, so a plain bool can be read afterwards.
  OnAnotherThread([&] { elsewhere = player.IsMainThread(); });
  EXPECT_FALSE(elsewhere);
}

// The web worker and the socket threads keep a poster that may outlive the player it came from.
TEST(MainThreadPosterTest, PostsIntoTheNextTickAndIntoNothingOnceThePlayerIsGone) {
  int ran = 0;
  MainThreadPoster poster;
  // A poster that came from no player refuses the task.
  EXPECT_FALSE(poster.Post([&] { ++ran; }));
  const auto held = std::make_shared<int>(0);
  {
    Player player;
    poster = player.Poster();
    OnAnotherThread([&] { EXPECT_TRUE(poster.Post([&] { ++ran; })); });
    EXPECT_EQ(ran, 0);
    player.Tick(0.01);
    EXPECT_EQ(ran, 1);
    // Accepted, but no tick follows. The copy of held inside the task shows whether the task is
    // destroyed: the count falls back to 1 only then.
    OnAnotherThread([&] { EXPECT_TRUE(poster.Post([&ran, held] { ++ran; })); });
  }
  EXPECT_EQ(held.use_count(), 1) << "the task left waiting went with its player";
  EXPECT_FALSE(poster.Post([&] { ++ran; }));
  // A later player must not inherit work that was meant for the old one, so ran stays at 1.
  Player next;
  next.Tick(0.01);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace platform::engine
