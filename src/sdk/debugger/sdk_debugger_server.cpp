/*
 * Takes requests from SyncSocketServer on the frame loop, runs each as a bridge call and sends the
 * result back over the connection it came from. StartServer begins a pump generation, and
 * StopServer clears the flag that the pump tests after each pass. The request's packet is reused
 * for the answer, which is how the session stays paired.
 */
#include "sdk/debugger/sdk_debugger_server.h"

#include <exception>
#include <optional>
#include <string_view>

#include "bridge/json_codec.h"
#include "bridge/native_agent_manager.h"
#include "bridge/tarn_agent.h"
#include "platform/process/process_state.h"
#include "sdk/debugger/channel_log.h"
#include "sdk/debugger/sdk_packet.h"
#include "sdk/debugger/sync_socket_server.h"

namespace sdk::debugger {

namespace {

SdkDebuggerServer*& Instance() {
  static SdkDebuggerServer* instance = [] {
    platform::ProcessState::OnReset([] { Instance() = nullptr; });
    return nullptr;
  }();
  return instance;
}

}  // namespace

SdkDebuggerServer* SdkDebuggerServer::GetInstance() { return Instance(); }

void SdkDebuggerServer::Awake() {
  Instance() = this;
  // Requests on the session path need the agent and its receiver object; make them now.
  bridge::TarnAgent::Instance();
  ChannelLog::Info("init tarn agent:bridge::TarnAgent");
}

void SdkDebuggerServer::OnDestroy() {
  ChannelLog::Info("SdkDebuggerServer destroyed");
  StopServer();
  // A component that woke later has already replaced the pointer, and destroying this one must not
  // clear it.
  if (Instance() == this) Instance() = nullptr;
}

void SdkDebuggerServer::StartServer(std::int32_t listenPort, StatusCallback callback) {
  // StartListen reads the port from the member, and the new pump copies the generation, so both
  // are set before those calls.
  port = listenPort;
  isRunning = true;
  ++pumpGeneration_;
  StartListen(std::move(callback));
  StartRoutine(StartHandleMsg());
}

bool SdkDebuggerServer::StartListen(StatusCallback callback) {
  return SyncSocketServer::Start(port, std::move(callback));
}

void SdkDebuggerServer::StopServer() {
  SyncSocketServer::Stop();
  isRunning = false;
  ChannelLog::Info("已停止调试服务器");
}

platform::engine::Routine SdkDebuggerServer::StartHandleMsg() {
  const std::int64_t generation = pumpGeneration_;
  for (;;) {
    co_await platform::engine::NextFrame{};
    // After a stop and a restart within one frame, isRunning is true again and cannot end the old
    // pump. The generation can: a pump holding 1 wakes, finds 2, and leaves before taking a
    // request.
    if (generation != pumpGeneration_) co_return;
    HandleMsg();
    if (!isRunning) co_return;
  }
}

void SdkDebuggerServer::HandleMsg() {
  std::optional<SyncSocketServer::Request> request;
  try {
    request = SyncSocketServer::TakeRequest();
  } catch (const std::exception& e) {
    ChannelLog::Info(e.what());
  }
  if (!request) return;
  SdkPacket* packet = &request->packet;
  // A request without a body uses up this frame's pass and gets no answer.
  if (!packet->body || packet->body->empty()) return;
  const std::string& body = *packet->body;
  const std::string session = packet->session.value_or("");
  ChannelLog::Info("reqData:" + session);
  ChannelLog::Info("requestParams:" + ChannelLog::Masked(body));

  std::optional<platform::json::Map> answer;
  try {
    // The text is searched, not parsed, so the word counts anywhere: {"a":"isRpcCall"} takes the
    // session path too.
    answer = body.find("isRpcCall") != std::string::npos
                 ? bridge::TarnAgent::CallNative(body)
                 : bridge::NativeAgentManager::CallNative(std::string_view(body));
  } catch (const std::exception& e) {
    // The bridge gave no answer map; the tool still hears back at once.
    ChannelLog::Error(std::string("SDK debug request failed in the bridge: ") + e.what());
  }
  if (!answer) {
    answer.emplace();
    answer->Set("code", 0);
  }
  // Overwrites the request text that body refers to, so body must not be read as the request from
  // here on.
  packet->body = bridge::EncodeJson(*answer);
  ChannelLog::Info("rspData:" + ChannelLog::Masked(*packet->body));
  ChannelLog::Info("rspData:" + session);
  // An exception here stops the whole server, and the pump then ends at its isRunning test right
  // after this pass.
  try {
    SyncSocketServer::SendAnswer(*packet, request->connection);
  } catch (const std::exception& e) {
    ChannelLog::Error(e.what());
    StopServer();
  }
}

void SdkDebuggerServer::Send(std::string data) {
  SdkPacket packet;
  packet.body = std::move(data);
  try {
    SyncSocketServer::SendMsg(packet);
  } catch (const std::exception& e) {
    ChannelLog::Error(e.what());
    StopServer();
  }
}

}  // namespace sdk::debugger
