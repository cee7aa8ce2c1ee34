// The bridge's singletons and the scene objects they receive callbacks on live and die
// together: a test reset with a player alive, a player that goes before the reset, and a new
// player after an old one must all leave exactly one receiver that reaches a live agent.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/native_agent_manager.h"
#include "bridge/tarn_agent.h"
#include "host/sdk_host.h"
#include "platform/engine/player.h"
#include "platform/process/process_state.h"

namespace {

using bridge::NativeAgentManager;
using bridge::RegisterType;
using bridge::TarnAgent;
using host::Delivery;
using platform::engine::Player;
using platform::json::Map;

class LifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ProcessState::ResetAllForTests();
    host = host::SdkHost::Install();
    player = std::make_unique<Player>();
  }
  void TearDown() override {
    player.reset();
    platform::ProcessState::ResetAllForTests();
  }

  // Live objects of the player named name.
  int CountNamed(const std::string& name) const {
    int n = 0;
    for (auto* obj : player->Objects()) n += obj->Name() == name && obj->IsActive() ? 1 : 0;
    return n;
  }

  void ExpectKeyedCallbackReachesTheRegistry() {
    int runs = 0;
    NativeAgentManager::RemoveCallback(101);  // a record of an earlier check refers to its stack
    NativeAgentManager::RegisterCallback(101, [&runs] { ++runs; });
    host->PostKeyed(101, std::nullopt, Delivery::kNow);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(CountNamed("NativeCallbackManager"), 1);
    EXPECT_EQ(&NativeAgentManager::Instance().GetCallbackManager()->gameObject(),
              player->Find("NativeCallbackManager"));
  }

  void ExpectSessionCallbackReachesTheAgent() {
    int runs = 0;
    TarnAgent::Instance().UnregisterAllNativeCallbacks();
    TarnAgent::Instance().Tarn2SDK(
        "VelmoAd", "trn_show", nullptr, [&runs](const Map*) { ++runs; }, RegisterType::Listener);
    const std::int64_t session = host->Calls().back().map.Find("session")->AsInt();
    host->PostSession(session, 1, std::nullopt, Delivery::kNow);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(CountNamed("SDK2TarnManager"), 1);
    EXPECT_EQ(&TarnAgent::Instance().GetCallbackManager()->gameObject(),
              player->Find("SDK2TarnManager"));
  }

  std::shared_ptr<host::SdkHost> host;
  std::unique_ptr<Player> player;
};

TEST_F(LifetimeTest, ResetWhileThePlayerLivesLeavesOneLiveReceiver) {
  NativeAgentManager::Instance();
  TarnAgent::Instance();
  platform::ProcessState::ResetAllForTests();
  host = host::SdkHost::Install();  // the reset emptied the class registry too
  EXPECT_EQ(player->Find("NativeCallbackManager"), nullptr);
  EXPECT_EQ(player->Find("SDK2TarnManager"), nullptr);
  ExpectKeyedCallbackReachesTheRegistry();
  ExpectSessionCallbackReachesTheAgent();
  player->Tick(0);  // the old receivers' destruction runs in this frame's end phase
  ExpectKeyedCallbackReachesTheRegistry();
  ExpectSessionCallbackReachesTheAgent();
}

TEST_F(LifetimeTest, APlayerThatGoesTakesTheAgentsWithIt) {
  NativeAgentManager::RegisterCallback(101, [] { ADD_FAILURE() << "a record of the old player"; });
  TarnAgent::Instance().Tarn2SDK(
      "VelmoAd", "trn_show", nullptr, [](const Map*) {}, RegisterType::Listener);
  player.reset();
  EXPECT_FALSE(NativeAgentManager::HasInstance());
  EXPECT_FALSE(TarnAgent::HasInstance());

  player = std::make_unique<Player>();
  ExpectKeyedCallbackReachesTheRegistry();
  ExpectSessionCallbackReachesTheAgent();
}

TEST_F(LifetimeTest, AResetAfterThePlayerWentIsHarmless) {
  NativeAgentManager::Instance();
  TarnAgent::Instance();
  player.reset();
  platform::ProcessState::ResetAllForTests();
  host = host::SdkHost::Install();
  player = std::make_unique<Player>();
  ExpectKeyedCallbackReachesTheRegistry();
  ExpectSessionCallbackReachesTheAgent();
}

TEST_F(LifetimeTest, ADestroyedReceiverTakesItsAgentWithIt) {
  NativeAgentManager::RegisterCallback(101, [] { ADD_FAILURE() << "a record of the old agent"; });
  player->Destroy(*player->Find("NativeCallbackManager"));
  player->Tick(0);
  EXPECT_FALSE(NativeAgentManager::HasInstance());
  ExpectKeyedCallbackReachesTheRegistry();
}

}  // namespace
