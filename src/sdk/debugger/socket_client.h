#pragma once
// SocketClient: the asynchronous client of the general socket stack.
//
// Connect starts a connection and returns at once; the outcome comes as a ConnectSucc or
// ConnectFail event. Send queues an encoded message and the queue is written in order,
// partial writes continued. Update, run once per frame on the main thread, hands queued
// received messages to their listeners (at most MAX_MESSAGE_FIRE per frame) and keeps the
// ping going: a MsgPing every pingInterval seconds of engine time, and the connection is
// dropped when no pong came for four intervals.
//
//   SocketClient::AddListener(NetEvent::ConnectSucc, [](const std::string&) { ... });
//   SocketClient::Connect("127.0.0.1", 9527);
//   MsgSdkClient request(body);
//   SocketClient::Send(request);
//   SocketClient::Update();   // every frame
//
// Socket completions and the events they fire run on the client's own thread; Connect,
// Send, Close and Update are main-thread calls. A receive of 0 bytes (the peer closed) closes
// the connection and fires Close. Nothing parses received bytes on this stack: the read
// buffer is emptied when it fills up, so the connection stays readable.
//
// Nothing in the system calls the general socket stack: the debugging channel runs on
// SyncSocketServer and SyncSocketClient. Its tests are its only callers.

#include <cstdint>
#include <functional>
#include <string>

#include "sdk/debugger/msg_base.h"

namespace sdk::debugger {

enum class NetEvent : std::int32_t {
  ConnectSucc = 1,
  ConnectFail = 2,
  Close = 3,
};

using EventListener = std::function<void(const std::string&)>;
using MsgListener = std::function<void(MsgBase&)>;

class SocketClient {
 public:
  // Names a listener for its removal (listeners are functions, which cannot be compared).
  using ListenerId = std::int64_t;

  static constexpr std::int32_t BuffTotalCount = 2048;
  static constexpr std::int32_t MAX_MESSAGE_FIRE = 10;

  static void Connect(const std::string& ip, std::int32_t port);
  static void Send(MsgBase& msg);
  static void Close();
  static void Update();
  static void MsgUpdate();
  static void PingUpdate();

  static ListenerId AddListener(NetEvent netEvent, EventListener listener);
  static void RemoveListener(NetEvent netEvent, ListenerId id);
  static ListenerId AddMsgListener(const std::string& msgName, MsgListener listener);
  static void RemoveMsgListener(const std::string& msgName, ListenerId id);
  static void FireEvent(NetEvent netEvent, const std::string& err);
  static void FireMsg(const std::string& msgName, MsgBase& msg);

  // Pinging on or off (on by default) and its interval in seconds (30 by default).
  static void SetPing(bool isUsePing, std::int32_t pingInterval);
  static bool IsConnected();
  static bool IsClosing();

  struct State;

 private:
  static State& TheState();
  static void InitState();
};

}  // namespace sdk::debugger
