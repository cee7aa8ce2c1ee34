#pragma once
// SocketServer: the select-loop server of the general socket stack.
//
// StartLoop listens on the loopback address and, until Stop, runs a loop on the calling
// thread: it waits up to 1000 µs for any of its sockets (the listener first, then every
// client) to become readable, serves the readable ones from the last to the first (accepting
// a new client, or receiving into a client's read buffer), then checks the ping. Every
// receive hands the client's record to the queue that StartHandleMsg, on a thread of its
// own, passes to its handler one by one.
//
//   std::thread loop([] { SocketServer::StartLoop(9527, false, 30); });
//   std::thread worker([] { SocketServer::StartHandleMsg([](ClientState& c) { ... }); });
//   SocketServer::Stop();
//   loop.join(); worker.join();
//
// A record's bytes are received and handled under the queue's lock, so a handler never sees
// them change under it. With pinging on, a client not heard from for four ping intervals is
// closed, at most one per pass; every receive counts as hearing from it.
//
// Nothing in the system calls the general socket stack: the debugging channel runs on
// SyncSocketServer and SyncSocketClient. Its tests are its only callers.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "sdk/debugger/client_state.h"
#include "sdk/debugger/msg_base.h"

namespace sdk::debugger {

class SocketServer {
 public:
  using Handler = std::function<void(ClientState&)>;
  using MsgHandler = std::function<void(std::span<const std::uint8_t>)>;

  // Blocks until Stop. A port that cannot be listened on is logged and returns at once.
  static void StartLoop(std::int32_t port, bool isPing, std::int32_t pingTime);
  // Blocks until Stop, passing each record with received bytes to handler.
  static void StartHandleMsg(const Handler& handler);
  // The oldest record with received bytes, or nullptr.
  static std::shared_ptr<ClientState> GetMsg();
  // Queues msg for the client and writes the queue in order; from any thread.
  static void SendMsg(std::shared_ptr<ClientState> state, MsgBase& msg);
  // Closes and forgets the client; on the loop's thread, or handed to it.
  static void Close(std::shared_ptr<ClientState> state);
  // Ends both loops; the loop closes every client and the listener on its way out.
  static void Stop();
  // Seconds since 1970-01-01 00:00:00 UTC, to the nearest second.
  static std::int64_t GetTimeSpan();

  // The port the loop listens on (0 when it does not), and its clients.
  static std::uint16_t ListeningPort();
  static std::size_t ClientCount();
  // Replaces the clock behind GetTimeSpan (nullptr: the system clock), so that ping
  // expiry can be tested without waiting for it.
  static void SetClockForTests(std::function<std::int64_t()> clock);

  struct State;

 private:
  static State& TheState();
};

}  // namespace sdk::debugger
