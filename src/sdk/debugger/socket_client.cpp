/*
 * Runs one process-wide client connection, split between the calling thread and an I/O thread that
 * owns the socket. Connect resets the shared state and posts the socket work; its completion fires
 * an event and starts a chain of reads, each of which starts the next. Send encodes on the
 * caller's thread, queues under writeLock and posts a writer only for the first message in an
 * empty queue. Stale completions are told apart by comparing socket pointers. Listeners are copied
 * under listenerLock and run without it, on whichever thread fires them.
 */
#include "sdk/debugger/socket_client.h"

#include <fmt/format.h>

#include <array>
#include <asio/buffer.hpp>
#include <asio/ip/address.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/engine/player.h"
#include "platform/process/process_state.h"
#include "sdk/debugger/channel_log.h"
#include "sdk/debugger/io_thread.h"
#include "sdk/debugger/send_queue.h"

namespace sdk::debugger {

namespace {

// How long a hand-over to the client's thread may wait, as long as a write may.
constexpr std::chrono::milliseconds kHandOverBound{3000};

double EngineTime() {
  auto* player = platform::engine::Player::CurrentOrNull();
  return player == nullptr ? 0.0 : player->Time();
}

// Listeners under one key, in the order they were added.
template <class Fn>
using ListenerList = std::vector<std::pair<SocketClient::ListenerId, Fn>>;

}  // namespace

struct SocketClient::State {
  // The socket is built on the thread's io context, so it must be destroyed before the thread, and
  // on it, where its completions run.
  ~State() {
    if (thread) {
      thread->Call([this] { socket.reset(); }, kHandOverBound);
      thread.reset();
    }
  }

  // The client's thread, made at the first Connect; socket, readBuff, buffcount and
  // headSocket belong to it.
  std::unique_ptr<IoThread> thread;
  std::unique_ptr<asio::ip::tcp::socket> socket;
  std::array<std::uint8_t, BuffTotalCount> readBuff{};
  std::int32_t buffcount = 0;

  std::mutex writeLock;
  std::deque<std::vector<std::uint8_t>> writeQueue;
  std::mutex msgLock;
  std::deque<std::unique_ptr<MsgBase>> msgList;
  std::atomic<std::int32_t> msgCount{0};

  std::atomic<bool> isConnecting{false};
  std::atomic<bool> isClosing{false};
  std::atomic<bool> connected{false};

  // Main thread.
  bool isUsePing = true;
  std::int32_t pingInterval = 30;
  double lastPingTime = 0;
  double lastPongTime = 0;

  // Guards both dictionaries and nextListener; one counter serves both, so an event listener and a
  // message listener never share an id.
  std::mutex listenerLock;
  std::map<NetEvent, ListenerList<EventListener>> EventListenerDic;
  std::map<std::string, ListenerList<MsgListener>, std::less<>> MsgListenerDic;
  ListenerId nextListener = 1;

  // On the thread: closes the socket without an event.
  void CloseSocket() {
    // Dropped before the close: the read that the close cancels then finds it false in
    // ReciveCallBack and returns without firing Close.
    connected = false;
    if (socket && socket->is_open()) {
      asio::error_code ignored;
      socket->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
      socket->close(ignored);
    }
  }

  void Receive(asio::ip::tcp::socket* current);
  void ConnectCallBack(asio::ip::tcp::socket* current, const asio::error_code& ec);
  void ReciveCallBack(asio::ip::tcp::socket* current, const asio::error_code& ec,
                      std::size_t count);
  void OnReciveData();
  void StartSend();
  void Fire(NetEvent netEvent, const std::string& err);
};

SocketClient::State& SocketClient::TheState() {
  static platform::ProcessWide<State> state;
  return state.Get();
}

void SocketClient::State::ConnectCallBack(asio::ip::tcp::socket* current,
                                          const asio::error_code& ec) {
  if (current != socket.get()) return;  // a later Connect replaced this socket
  isConnecting = false;
  if (ec) {
    ChannelLog::Info("连接失败：" + ec.message());
    Fire(NetEvent::ConnectFail, "");
    return;
  }
  connected = true;
  Fire(NetEvent::ConnectSucc, "");
  ChannelLog::Info("连接成功");
  Receive(current);
}

void SocketClient::State::Receive(asio::ip::tcp::socket* current) {
  // Reads into the free tail: with buffcount 500, up to 1548 bytes from offset 500. OnReciveData
  // keeps buffcount below 2048, because a read of length 0 would complete with count 0, which
  // ReciveCallBack takes for a closed peer.
  socket->async_read_some(asio::buffer(readBuff.data() + buffcount,
                                       static_cast<std::size_t>(BuffTotalCount - buffcount)),
                          [this, current](const asio::error_code& ec, std::size_t count) {
                            ReciveCallBack(current, ec, count);
                          });
}

void SocketClient::State::ReciveCallBack(asio::ip::tcp::socket* current, const asio::error_code& ec,
                                         std::size_t count) {
  if (current != socket.get() || !connected) return;  // closed or replaced on purpose
  if (ec || count == 0) {
    // The peer is gone: receiving again would only read nothing for ever.
    CloseSocket();
    Fire(NetEvent::Close, ec && ec != asio::error::eof ? ec.message() : "");
    return;
  }
  buffcount += static_cast<std::int32_t>(count);
  OnReciveData();
  Receive(current);
}

void SocketClient::State::OnReciveData() {
  if (buffcount < BuffTotalCount) return;
  ChannelLog::Info(
      fmt::format("SocketClient: {} received bytes nobody reads were dropped", buffcount));
  buffcount = 0;
}

// Runs on the thread. The connection may have gone since Send posted this; the messages then stay
// queued until the next Connect clears them.
void SocketClient::State::StartSend() {
  if (!socket || !connected) return;
  SendHooks hooks;
  hooks.failed = [](const asio::error_code& ec) {
    ChannelLog::Info("SocketClient: send failed: " + ec.message());
  };
  hooks.drained = [this] {
    // A close that waited for the queue: now the socket goes, without an event.
    if (isClosing) {
      isClosing = false;
      CloseSocket();
    }
  };
  SendQueued(*socket, writeQueue, writeLock, 0, std::move(hooks));
}

void SocketClient::InitState() {
  State& st = TheState();
  // Stamps from an earlier connection could drop the new one at once: with a pong at 100 and a
  // connect at 300, 200 seconds exceed the default limit of 120.
  st.lastPingTime = EngineTime();
  st.lastPongTime = st.lastPingTime;
  st.isClosing = false;
  {
    std::lock_guard lock(st.writeLock);
    // A leftover message would keep the queue from being empty, and Send posts a writer only for
    // the first message in it.
    st.writeQueue.clear();
  }
  {
    std::lock_guard lock(st.msgLock);
    st.msgList.clear();
    st.msgCount = 0;
  }
  bool hasPong;
  {
    std::lock_guard lock(st.listenerLock);
    // Looked up in a block of its own, because AddMsgListener takes the same mutex, which is not
    // recursive. Without the test each Connect would add another pong listener.
    hasPong = st.MsgListenerDic.count("MsgPong") != 0;
  }
  if (!hasPong) {
    AddMsgListener("MsgPong", [](MsgBase&) { TheState().lastPongTime = EngineTime(); });
  }
}

void SocketClient::Connect(const std::string& ip, std::int32_t port) {
  State& st = TheState();
  if (st.connected) {
    ChannelLog::Info("已连接!!!");
    return;
  }
  if (st.isConnecting) ChannelLog::Info("正在连接.....");
  st.isConnecting = true;
  InitState();
  if (!st.thread) {
    st.thread = std::make_unique<IoThread>();
    st.thread->Start("SocketClient");
  }
  State* s = &st;
  // ip and port are captured by value, since the caller's string may be gone when this runs.
  s->thread->Post([s, ip, port] {
    // A fresh socket for every connect; one still pending is dropped with its old socket.
    if (s->socket) s->CloseSocket();
    s->socket = std::make_unique<asio::ip::tcp::socket>(s->thread->io());
    s->buffcount = 0;
    asio::ip::tcp::socket* current = s->socket.get();
    asio::error_code ec;
    const asio::ip::address address = asio::ip::make_address(ip, ec);
    // The range is tested before the cast, which would turn 65536 into 0. make_address takes
    // numeric addresses only, so a host name fails here too. Both failures go through
    // ConnectCallBack, which clears isConnecting and fires ConnectFail.
    if (ec || port < 0 || port > 65535) {
      s->ConnectCallBack(current, ec ? ec : asio::error::invalid_argument);
      return;
    }
    current->async_connect(
        asio::ip::tcp::endpoint(address, static_cast<std::uint16_t>(port)),
        [s, current](const asio::error_code& error) { s->ConnectCallBack(current, error); });
  });
}

void SocketClient::Send(MsgBase& msg) {
  State& st = TheState();
  if (!st.connected) {
    ChannelLog::Info("发送失败，未连接服务器！");
    return;
  }
  if (st.isConnecting) {
    ChannelLog::Info("发送失败,正在连接服务器。。。。");
    return;
  }
  if (st.isClosing) {
    ChannelLog::Info("发送失败，正在断开连接。。。。");
    return;
  }
  std::vector<std::uint8_t> bytes = msg.Encode();
  {
    std::lock_guard lock(st.writeLock);
    st.writeQueue.push_back(std::move(bytes));
    // A longer queue already has its writer, which goes on to this message; a second one would
    // write to the same socket at the same time.
    if (st.writeQueue.size() != 1) return;
  }
  State* s = &st;
  s->thread->Post([s] { s->StartSend(); });
}

// With messages still queued only the flag is set, and the drained hook in StartSend closes the
// socket later. With an empty queue the socket closes now and Close is fired on the caller's
// thread.
void SocketClient::Close() {
  State& st = TheState();
  if (!st.connected || st.isConnecting) {
    ChannelLog::Info("未能断开连接，原因：未连接服务器");
    return;
  }
  {
    std::lock_guard lock(st.writeLock);
    if (!st.writeQueue.empty()) {
      st.isClosing = true;
      return;
    }
  }
  State* s = &st;
  s->thread->Call([s] { s->CloseSocket(); }, kHandOverBound);
  FireEvent(NetEvent::Close, "");
}

void SocketClient::Update() {
  // Messages go first, so a MsgPong handed out in this frame refreshes lastPongTime before
  // PingUpdate tests it.
  MsgUpdate();
  PingUpdate();
}

void SocketClient::MsgUpdate() {
  State& st = TheState();
  if (st.msgCount == 0) return;
  for (int i = 0; i < MAX_MESSAGE_FIRE; ++i) {
    std::unique_ptr<MsgBase> msg;
    {
      // Held for the pop only, so listeners run without msgLock. With 25 messages queued, three
      // calls hand out 10, 10 and 5.
      std::lock_guard lock(st.msgLock);
      if (st.msgList.empty()) return;
      msg = std::move(st.msgList.front());
      st.msgList.pop_front();
      --st.msgCount;
    }
    FireMsg(msg->protoName, *msg);
  }
}

void SocketClient::PingUpdate() {
  State& st = TheState();
  if (!st.isUsePing || !st.connected) return;
  const double now = EngineTime();
  if (now - st.lastPingTime > st.pingInterval) {
    MsgPing ping("MsgPing");
    Send(ping);
    // Moves even when Send refused the ping, so the next try comes a full interval later.
    st.lastPingTime = now;
  }
  // With an interval of 30 the limit is 120 seconds, and exactly 120 still passes. The factor 4.0
  // makes the product a double, so a large interval cannot overflow.
  if (now - st.lastPongTime > st.pingInterval * 4.0) {
    State* s = &st;
    s->thread->Call([s] { s->CloseSocket(); }, kHandOverBound);
  }
}

SocketClient::ListenerId SocketClient::AddListener(NetEvent netEvent, EventListener listener) {
  State& st = TheState();
  std::lock_guard lock(st.listenerLock);
  const ListenerId id = st.nextListener++;
  st.EventListenerDic[netEvent].emplace_back(id, std::move(listener));
  return id;
}

SocketClient::ListenerId SocketClient::AddMsgListener(const std::string& msgName,
                                                      MsgListener listener) {
  State& st = TheState();
  std::lock_guard lock(st.listenerLock);
  const ListenerId id = st.nextListener++;
  st.MsgListenerDic[msgName].emplace_back(id, std::move(listener));
  return id;
}

namespace {

// Takes listener id out of the list under key; the key goes when its list is empty.
template <class Dic, class Key>
void RemoveFrom(Dic& dic, const Key& key, SocketClient::ListenerId id) {
  auto it = dic.find(key);
  if (it == dic.end()) return;
  std::erase_if(it->second, [id](const auto& entry) { return entry.first == id; });
  // An empty list must not stay: InitState counts the key MsgPong to decide whether a pong
  // listener exists.
  if (it->second.empty()) dic.erase(it);
}

// The listeners under key, copied, so that they run without the lock.
template <class Dic, class Key>
auto ListenersOf(std::mutex& lock, Dic& dic, const Key& key) {
  std::lock_guard guard(lock);
  auto it = dic.find(key);
  // An unknown key gets an empty list and no new entry. The copy is a snapshot: a listener may add
  // or remove listeners, and one removed meanwhile still runs in this round.
  return it == dic.end() ? typename Dic::mapped_type{} : it->second;
}

}  // namespace

void SocketClient::RemoveListener(NetEvent netEvent, ListenerId id) {
  State& st = TheState();
  std::lock_guard lock(st.listenerLock);
  RemoveFrom(st.EventListenerDic, netEvent, id);
}

void SocketClient::RemoveMsgListener(const std::string& msgName, ListenerId id) {
  State& st = TheState();
  std::lock_guard lock(st.listenerLock);
  RemoveFrom(st.MsgListenerDic, msgName, id);
}

void SocketClient::State::Fire(NetEvent netEvent, const std::string& err) {
  for (auto& [id, listener] : ListenersOf(listenerLock, EventListenerDic, netEvent)) {
    listener(err);
  }
}

void SocketClient::FireEvent(NetEvent netEvent, const std::string& err) {
  TheState().Fire(netEvent, err);
}

void SocketClient::FireMsg(const std::string& msgName, MsgBase& msg) {
  State& st = TheState();
  for (auto& [id, listener] : ListenersOf(st.listenerLock, st.MsgListenerDic, msgName)) {
    listener(msg);
  }
}

void SocketClient::SetPing(bool isUsePing, std::int32_t pingInterval) {
  State& st = TheState();
  st.isUsePing = isUsePing;
  st.pingInterval = pingInterval;
}

bool SocketClient::IsConnected() { return TheState().connected; }
bool SocketClient::IsClosing() { return TheState().isClosing; }

}  // namespace sdk::debugger
