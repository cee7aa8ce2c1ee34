#pragma once
// SdkDebuggerClient: the engine component of the desktop-side debug client.
//
// A desktop tool uses it to drive a device's SDK bridge over the debugging channel: Connect
// opens the connection and starts the per-frame pump, send forwards one bridge request and
// returns the device's answer text, and every message the device pushes is handed, one per
// frame, to both callback entries of the local bridge (the keyed one and the session one;
// each drops what is not meant for it).
//
//   SdkDebuggerClient& client = SdkDebuggerClient::GetInstance();
//   client.Connect("127.0.0.1", 9527, nullptr);
//   std::string answer = client.send(request);   // "" when no answer came
//
// It lives on the scene object "SdkDebuggerClient", kept across scene loads; destroying it
// closes the connection.

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "sdk/debugger/sdk_packet.h"
#include "sdk/debugger/status_callback.h"

namespace sdk::debugger {

class SdkDebuggerClient : public platform::engine::Component {
 public:
  // The component in use; finds or makes the object "SdkDebuggerClient" when there is none.
  // Main thread only.
  static SdkDebuggerClient& GetInstance();

  void Connect(const std::string& host, std::int32_t port, StatusCallback callback);
  void close();
  // The answer body of the device, or "" when there is no connection or no answer came in
  // time. Blocks the caller for the write and the wait.
  std::string send(SdkPacket packet);

  // The pump: waits a frame, hands one pushed message to the bridge, and goes on.
  platform::engine::Routine StartHandleMsg();
  // One pass of the pump; a callback entry that fails is logged, and the pump goes on.
  void HandleMsg();

  void Awake() override;
  void OnDestroy() override;

  bool isRunning = true;

 private:
  bool pumping_ = false;
};

}  // namespace sdk::debugger
