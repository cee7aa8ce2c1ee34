/*
 * Bridges the static socket client and the engine's frame loop: a single coroutine polls
 * SyncSocketClient once per frame and passes a received body to the keyed callback manager, then
 * to the session one. The connection itself lives in SyncSocketClient, so the component keeps only
 * the flags of its pump. Requests made through send bypass that pump and wait inside Exchange for
 * their own answer.
 */
#include "sdk/debugger/sdk_debugger_client.h"

#include <exception>
#include <optional>

#include "bridge/json_codec.h"
#include "bridge/native_agent_manager.h"
#include "bridge/tarn_agent.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player.h"
#include "platform/process/process_state.h"
#include "sdk/debugger/channel_log.h"
#include "sdk/debugger/sync_socket_client.h"

namespace sdk::debugger {

namespace {

constexpr const char* kObjectName = "SdkDebuggerClient";

// The initializer runs on the first call only, so the reset hook is registered once. The hook has
// to run after that call has returned, because it enters Instance() again.
SdkDebuggerClient*& Instance() {
  static SdkDebuggerClient* instance = [] {
    platform::ProcessState::OnReset([] { Instance() = nullptr; });
    return nullptr;
  }();
  return instance;
}

}  // namespace

SdkDebuggerClient& SdkDebuggerClient::GetInstance() {
  SdkDebuggerClient*& instance = Instance();
  if (instance != nullptr && !instance->Destroyed()) return *instance;
  auto& player = platform::engine::Player::Current();
  // Looks for an existing object, then for an existing component on it, before making either, so
  // losing the cached pointer does not lead to a second client.
  platform::engine::GameObject* object = player.Find(kObjectName);
  if (object == nullptr) object = &player.CreateObject(kObjectName);
  instance = object->GetComponent<SdkDebuggerClient>();
  if (instance == nullptr) instance = &object->AddComponent<SdkDebuggerClient>();
  return *instance;
}

void SdkDebuggerClient::Awake() { player().DontDestroyOnLoad(gameObject()); }

void SdkDebuggerClient::OnDestroy() {
  if (SyncSocketClient::IsConnected()) SyncSocketClient::close();
  if (Instance() == this) Instance() = nullptr;
}

void SdkDebuggerClient::Connect(const std::string& host, std::int32_t port,
                                StatusCallback callback) {
  SyncSocketClient::Connect(host, port, std::move(callback));
  // A second Connect while the pump runs reuses it; two pumps would hand out two messages per
  // frame. The pump is not tied to the connection: close leaves it polling.
  if (!pumping_) {
    pumping_ = true;
    StartRoutine(StartHandleMsg());
  }
}

void SdkDebuggerClient::close() { SyncSocketClient::close(); }

std::string SdkDebuggerClient::send(SdkPacket packet) {
  std::optional<SdkPacket> answer;
  // A failed exchange, a missing answer and an answer without a body all come back as the same
  // empty text.
  if (!SyncSocketClient::Exchange(packet, answer) || !answer) return "";
  return answer->body.value_or("");
}

platform::engine::Routine SdkDebuggerClient::StartHandleMsg() {
  // The flag is read before the wait, so clearing it during a wait still lets one more HandleMsg
  // run. Connect does not set it again: a pump started while it is false ends at once.
  while (isRunning) {
    co_await platform::engine::NextFrame{};
    HandleMsg();
  }
  pumping_ = false;
}

void SdkDebuggerClient::HandleMsg() {
  std::optional<SdkPacket> packet;
  try {
    packet = SyncSocketClient::GetMsg();
  } catch (const std::exception& e) {
    ChannelLog::Info(e.what());
  }
  if (!packet) return;
  const std::string body = packet->body.value_or("");
  ChannelLog::Info("client receive:" + ChannelLog::Masked(body));
  // Each callback entry has its own try block, so a failure in the keyed one does not keep the
  // body from the session one.
  try {
    bridge::NativeAgentManager::Instance().GetCallbackManager()->NativeCallback(body);
  } catch (const std::exception& e) {
    ChannelLog::Error(std::string("pushed debug message failed in the keyed callback entry: ") +
                      e.what());
  }
  // A body that is not a map is not for the session entry, which would refuse it; anything
  // that fails in the session entry (a game's completion, say) is logged.
  if (bridge::DecodeJson(body).IfMap() == nullptr) return;
  try {
    bridge::TarnAgent::Instance().GetCallbackManager()->SDK2Tarn(body);
  } catch (const std::exception& e) {
    ChannelLog::Error(std::string("pushed debug message failed in the session callback entry: ") +
                      e.what());
  }
}

}  // namespace sdk::debugger
