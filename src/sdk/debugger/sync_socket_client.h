#pragma once
// SyncSocketClient: the connection layer of the desktop-side debug client.
//
// Connect opens one connection to a device's debug server and starts a background thread
// that reads it. send writes a request and blocks until the answer with the same session
// arrives, or the settings' answer time-out passes; each request waits for its own session,
// so concurrent requests answered out of order each get their own answer. A packet that no
// request waits for (a message the device pushes) waits in a locked queue for GetMsg, up to
// kMaxQueuedPushes of them.
//
//   SyncSocketClient::Connect("127.0.0.1", 9527, [](bool connected) { ... });
//   SdkPacket request;
//   request.body = R"({"method_class":"VelmoTool","method_name":"trn_carrier"})";
//   SdkPacket reply = SyncSocketClient::send(request);   // the answer, or request itself
//   SyncSocketClient::close();
//
// All socket work runs on the connection's thread (through its io context); callers post to
// it and wait. A close ends the requests still waiting (they return without an answer) and a
// later Connect opens a fresh connection with a fresh thread; a connection that goes is
// reported once. A frame that cannot be read closes the connection; one that is only too
// large is skipped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sdk/debugger/sdk_packet.h"
#include "sdk/debugger/status_callback.h"

namespace sdk::debugger {

class SyncSocketClient {
 public:
  // At most this many pushed packets wait for GetMsg; a later one is dropped and logged.
  static constexpr std::size_t kMaxQueuedPushes = 1000;

  // Stores callback (replacing an earlier one); returns at once, without a report, when
  // connected. Otherwise connects (blocking the caller) and reports whether it worked.
  static void Connect(const std::string& host, std::int32_t port, StatusCallback callback);
  static bool IsConnected();
  // The answer to packet (same session as the request, which Encode gives one when it has
  // none), or packet itself when no answer came in time; an empty packet at once when there
  // is no connection. Raises DebugChannelError for a packet without a body or one whose
  // session is still waiting for its answer.
  static SdkPacket send(SdkPacket packet);
  // The same request without the convention of returning the request: false when there is
  // no connection; otherwise answer holds the answer, or nothing when none came in time.
  static bool Exchange(SdkPacket& packet, std::optional<SdkPacket>& answer);
  // The oldest pushed packet, if any.
  static std::optional<SdkPacket> GetMsg();
  // Reports false, closes the connection and clears the reassembler. Safe from any thread,
  // a status callback included; without a connection (a second close) it does nothing.
  static void close();

  // Requests waiting for their answers.
  static std::size_t WaitingCount();
};

}  // namespace sdk::debugger
