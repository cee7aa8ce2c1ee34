#pragma once
// SyncSocketServer: the connection layer of the device-side debug server.
//
// Start listens on the loopback address (or the local address the development settings
// name) and runs one background thread that accepts one desktop tool at a time and reads
// its frames; every packet the reassembler completes waits in a locked queue until the
// engine's main thread takes it with GetMsg. SendMsg writes an answer to whichever
// connection is current, within the settings' send time-out. While a tool is served, a
// second one waits in the listener's backlog until the first is gone.
//
//   SyncSocketServer::Start(9527, [](bool listening) { ... });
//   if (std::optional<SdkPacket> request = SyncSocketServer::GetMsg()) { ...; SendMsg(answer); }
//   SyncSocketServer::Stop();
//
// The server only listens when DebuggerSettings::serverEnabled is set: whoever connects can
// drive the native SDK. Each Start owns its listener, its connection and its thread; Stop
// joins that thread, so a later Start never meets a thread of an earlier one. All socket
// work happens on that thread (through its io context); the main thread only posts to it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "sdk/debugger/sdk_packet.h"
#include "sdk/debugger/status_callback.h"

namespace sdk::debugger {

class SyncSocketServer {
 public:
  // Stores callback (replacing an earlier one) and starts listening on port. With a
  // listener already recorded it reports true and starts nothing. A failure (the server is
  // switched off, the address or port cannot be listened on) is logged and reported false.
  static bool Start(std::int32_t port, StatusCallback callback);
  // Reports false, closes the connection, empties the queue, stops the listener and joins
  // the background thread.
  static void Stop();
  // The oldest received packet, if any.
  static std::optional<SdkPacket> GetMsg();
  // Writes packet (a packet without a session gets a new one) to the current connection, or
  // logs "tcpclient is null" when there is none. A failed write is logged and closes the
  // connection; the listener stays up.
  static void SendMsg(SdkPacket& packet);
  // Closes the current connection, if any, and clears the reassembler.
  static void CloseClient();

  // True while a listener is recorded; its port (the one picked when started on port 0).
  static bool IsListening();
  static std::uint16_t ListeningPort();
  // True while a tool is connected.
  static bool HasClient();
  // Received packets not taken yet.
  static std::size_t PendingCount();

  struct Run;
  struct State;

 private:
  static State& TheState();
  static void StartReceiving(Run* run);
};

}  // namespace sdk::debugger
