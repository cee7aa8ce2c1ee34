#pragma once
// SyncSocketServer: the connection layer of the device-side debug server.
//
// Start listens on the loopback address (or the local address the development settings
// name) and runs one background thread that accepts one desktop tool at a time and reads
// its frames; every packet the reassembler completes waits in a locked queue until the
// engine's main thread takes it with GetMsg. At most kMaxQueuedRequests wait: beyond that
// the connection is not read, so a flooding tool is held back by its own socket. SendMsg
// writes to whichever connection is current, within the settings' send time-out, and
// SendAnswer only to the connection the request came on. While a tool is served, a second
// one waits in the listener's backlog until the first is gone; when a tool goes, its
// requests go with it.
//
//   SyncSocketServer::Start(9527, [](bool listening) { ... });
//   if (auto request = SyncSocketServer::TakeRequest()) {
//     ...;
//     SyncSocketServer::SendAnswer(answer, request->connection);
//   }
//   SyncSocketServer::Stop();
//
// The server only listens when DebuggerSettings::serverEnabled is set: whoever connects can
// drive the native SDK. Each Start owns its listener, its connection and its thread; Stop
// joins that thread, so a later Start never meets a thread of an earlier one. All socket
// work happens on that thread (through its io context); the main thread only posts to it.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sdk/debugger/sdk_packet.h"
#include "sdk/debugger/status_callback.h"

namespace sdk::debugger {

class SyncSocketServer {
 public:
  // A connection is not read while this many of its requests wait to be taken.
  static constexpr std::size_t kMaxQueuedRequests = 1000;

  // A received request and the connection it came on (a number never used again).
  struct Request {
    SdkPacket packet;
    std::uint64_t connection = 0;
  };

  // Stores callback (replacing an earlier one) and starts listening on port. With a
  // listener already recorded it reports true and starts nothing. A failure (the server is
  // switched off, the address is not a local one or cannot be listened on) is logged and
  // reported false.
  static bool Start(std::int32_t port, StatusCallback callback);
  // Reports false once, closes the connection (its requests go with it), stops the listener
  // and joins the background thread; with no listener it does nothing.
  static void Stop();
  // The oldest received request, if any, with or without its connection.
  static std::optional<Request> TakeRequest();
  static std::optional<SdkPacket> GetMsg();
  // Writes packet (a packet without a session gets a new one) to the current connection, or
  // logs "tcpclient is null" when there is none. Blocks its caller until the frame is
  // written, up to the settings' send time-out; a failed or timed-out write is logged and
  // closes the connection, the listener stays up. A frame above the reassembler's bound is
  // not written: {"code":0} goes in its place.
  static void SendMsg(SdkPacket& packet);
  // The same for the answer to a request: written only while the request's connection is
  // current, so that no other tool hears it.
  static void SendAnswer(SdkPacket& answer, std::uint64_t connection);
  // Closes the current connection, if any, drops its requests and clears the reassembler.
  static void CloseClient();

  // True while a listener is recorded; its port (the one picked when started on port 0).
  static bool IsListening();
  static std::uint16_t ListeningPort();
  // True while a tool is connected.
  static bool HasClient();
  // Received requests not taken yet.
  static std::size_t PendingCount();
};

}  // namespace sdk::debugger
