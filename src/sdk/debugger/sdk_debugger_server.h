#pragma once
// SdkDebuggerServer: the engine component of the device-side debug server.
//
// Once started on a port it takes one received request per frame, on the main thread, and
// runs it as a bridge call: a body that contains "isRpcCall" goes unchanged to the session
// path, any other body to the keyed path. The answer map goes back as JSON under the
// request's session ({"code":0} when the bridge gives no answer map, or one too large to
// send), to the tool that asked only: a tool that left takes its requests and their answers
// with it. Nothing in the shell starts it; development tooling puts it on a scene object:
//
//   DebuggerSettings::Current().serverEnabled = true;
//   auto& server = player.CreateObject("SdkDebugger").AddComponent<SdkDebuggerServer>();
//   server.StartServer(9527, [](bool listening) { ... });
//
// Destroying the component stops the server.

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "sdk/debugger/status_callback.h"

namespace sdk::debugger {

class SdkDebuggerServer : public platform::engine::Component {
 public:
  // The component made last, or nullptr; never makes one.
  static SdkDebuggerServer* GetInstance();

  // Records the port, listens (SyncSocketServer::Start) and starts the per-frame pump.
  // Main thread only.
  void StartServer(std::int32_t listenPort, StatusCallback callback);
  bool StartListen(StatusCallback callback);
  void StopServer();
  // The pump: waits a frame, handles one request, and goes on while the server runs.
  platform::engine::Routine StartHandleMsg();
  // One pass of the pump. A bridge call that fails is logged and answered with {"code":0};
  // nothing that goes wrong here ends the pump.
  void HandleMsg();
  // Pushes data to the connected tool under a new session.
  void Send(std::string data);

  void Awake() override;
  void OnDestroy() override;

  std::int32_t port = 0;
  bool isRunning = true;

 private:
  // Counts the starts, so that a pump of an earlier start ends instead of running beside
  // the new one.
  std::int64_t pumpGeneration_ = 0;
};

}  // namespace sdk::debugger
