/*
 * Checks that the callback registry and the session agent end the process when they are called
 * from a thread other than the main one. The guarded calls are rows of a table, and each runs on a
 * fresh thread inside a death test whose message must name the method. Taking a session number is
 * the exception and works from another thread.
 */
#include "platform/engine/main_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "bridge/call_method_info.h"
#include "bridge/native_agent_manager.h"
#include "bridge/tarn_agent.h"
#include "support/bridge_test.h"

namespace {

using bridge::NativeAgentManager;
using bridge::RegisterType;
using bridge::TarnAgent;
using testing_support::BridgeTest;

class MainThreadTest : public BridgeTest {};

TEST_F(MainThreadTest, RegistryAndSessionAgentAbortOffTheMainThread) {
  if (!platform::engine::kMainThreadChecks) GTEST_SKIP() << "checks are compiled out";
  // This style starts the test program anew for the child process instead of going on from a plain
  // fork, which suits a test that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"NativeAgentManager::AddNativeCallback",
       [] {
         NativeAgentManager::Instance().AddNativeCallback(
             101, std::make_shared<bridge::CallMethodInfoA>([] {}));
       }},
      {"NativeAgentManager::RemoveNativeCallback", [] { NativeAgentManager::RemoveCallback(101); }},
      {"NativeAgentManager::OnNativeCallback",
       [] { NativeAgentManager::Instance().OnNativeCallback(101, nullptr); }},
      {"TarnAgent::Tarn2SDK",
       [] {
         TarnAgent::Instance().Tarn2SDK("VelmoAd", "trn_show", nullptr, nullptr,
                                        RegisterType::AsyncCallback);
       }},
      {"TarnAgent::Unregister", [] { TarnAgent::Instance().Unregister(0); }},
      {"TarnAgent::HandleNativeCallback",
       [] { TarnAgent::Instance().HandleNativeCallback(platform::json::Map{}); }},
  };
  // Made here, on the main thread: only the call itself runs elsewhere.
  NativeAgentManager::Instance();
  TarnAgent::Instance();
  for (const Case& c : cases) {
    EXPECT_DEATH(std::thread(c.call).join(), std::string(c.what) + " called off the main thread")
        << c.what;
  }
  // The session counter is locked, and any thread may take a number.
  std::int64_t taken = -1;
  std::thread([&taken] { taken = TarnAgent::Instance().Session(); }).join();
  // The Tarn2SDK row ran only in a death test's child process, so this process has taken no number
  // yet.
  EXPECT_EQ(taken, 0);
}

}  // namespace
