/*
 * Implements the shared fixture: it builds and tears down the player, log capture and simulated
 * host around a test, and offers filtered views of what they recorded. Facade calls reach the
 * host, whose envelopes are read back through Keyed, Sessions and OnlyParams, while log lines come
 * from the capture and callback counts from the process-wide registry. Because that registry and
 * other state outlive a test, process state is reset on both sides of it.
 */
#include "support/bridge_test.h"

#include "bridge/bridge_error.h"
#include "bridge/native_agent_manager.h"
#include "platform/java/java_object.h"
#include "platform/json/strict_json.h"
#include "platform/process/process_state.h"

namespace testing_support {

void BridgeTest::SetUp() {
  // The reset comes first so that the player and host start from clean process state; the capture
  // comes after the player because it is built on the player's log.
  platform::ProcessState::ResetAllForTests();
  player = std::make_unique<platform::engine::Player>();
  log = std::make_unique<platform::engine::LogCapture>(player->Log());
  host = host::SdkHost::Install();
}

void BridgeTest::TearDown() {
  platform::ProcessState::ResetAllForTests();
  // The capture goes before the player whose log it was built on.
  log.reset();
  player.reset();
  host.reset();
}

void BridgeTest::ReplacePlayer() {
  log.reset();
  // Releasing the old player first means it is gone before the new one is built; a plain
  // assignment would have both alive for a moment. Lines captured so far are lost with the old
  // capture, while the host and its calls stay.
  player.reset();
  player = std::make_unique<platform::engine::Player>();
  log = std::make_unique<platform::engine::LogCapture>(player->Log());
}

void BridgeTest::Frames(int n, double dt) {
  for (int i = 0; i < n; ++i) player->Tick(dt);
}

std::vector<host::Envelope> BridgeTest::Keyed() const {
  std::vector<host::Envelope> out;
  for (auto& e : host->Calls()) {
    if (e.path == host::Path::kKeyed) out.push_back(e);
  }
  return out;
}

std::vector<host::Envelope> BridgeTest::Sessions() const {
  std::vector<host::Envelope> out;
  for (auto& e : host->Calls()) {
    if (e.path == host::Path::kSession) out.push_back(e);
  }
  return out;
}

std::optional<platform::json::Value> BridgeTest::OnlyParams(std::string_view module,
                                                            std::string_view method) const {
  auto calls = host->CallsTo(module, method);
  EXPECT_EQ(calls.size(), 1u) << module << "." << method;
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded above
  // and the function leaves here before indexing.
  if (calls.size() != 1) return std::nullopt;
  const platform::json::Value* params = calls[0].Params();
  if (params == nullptr) return std::nullopt;
  // Returned as a copy, because params points into the local list of calls.
  return *params;
}

JavaFailureRow ClassNotRegistered() {
  return {"class not registered",
          [] { platform::java::ClassRegistry::Instance().Unregister(host::kBridgeClass); },
          "ClassNotFoundException: " + std::string(host::kBridgeClass)};
}

void BridgeTest::ExpectJavaFailures(std::span<const JavaFailureRow> rows,
                                    const std::function<void()>& call) {
  for (const JavaFailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a new host, since the previous row left its own broken. The player and log
    // capture are kept.
    platform::ProcessState::ResetAllForTests();
    host = host::SdkHost::Install();
    row.breakHost();
    try {
      call();
      ADD_FAILURE() << "no error reached the caller";
    } catch (const bridge::ConversionError& e) {
      ADD_FAILURE() << "a conversion error: " << e.what();
    } catch (const bridge::BridgeError& e) {
      EXPECT_EQ(std::string(e.what()), "Java exception: " + row.javaText);
    }
  }
}

std::vector<std::string> BridgeTest::Infos() const {
  return log->Texts(platform::engine::LogLevel::kInfo);
}
std::vector<std::string> BridgeTest::Errors() const { return log->Errors(); }
std::vector<std::string> BridgeTest::Warnings() const {
  return log->Texts(platform::engine::LogLevel::kWarning);
}
std::vector<std::string> BridgeTest::FromJsonErrors() const {
  std::vector<std::string> out;
  for (const std::string& line : Infos()) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (line.rfind("FromJson error: ", 0) == 0) out.push_back(line);
  }
  return out;
}

std::size_t BridgeTest::Records(std::int32_t key) const {
  return bridge::NativeAgentManager::Instance().CallbackCount(key);
}

platform::json::Map MapOf(std::string_view json) {
  return platform::json::ParseStrict(json).AsMap();
}

platform::json::Value ValueOf(std::string_view json) { return platform::json::ParseStrict(json); }

}  // namespace testing_support
