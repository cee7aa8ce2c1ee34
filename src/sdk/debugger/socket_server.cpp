/*
 * Runs a select-style server loop on one thread and a message handler on another, over one shared
 * State. Each pass snapshots the handles, arms readiness waits, runs the io context briefly, then
 * serves what became readable. The sockets, clients and handle sets belong to the loop thread
 * while it runs; other threads reach them by posting to the io context, which the loop runs in
 * WaitReadable. Received records pass to the handler through packetList under packetLock, which
 * also covers reading into their buffers. Stop clears isRunning, which ends both loops, and wakes
 * a waiting handler.
 */
#include "sdk/debugger/socket_server.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <asio/buffer.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/address.hpp>
#include <asio/post.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/process/process_state.h"
#include "platform/process/stored_call.h"
#include "sdk/debugger/channel_log.h"
#include "sdk/debugger/send_queue.h"

namespace sdk::debugger {

using Handle = asio::ip::tcp::socket::native_handle_type;

struct SocketServer::State {
  asio::io_context io;
  std::unique_ptr<asio::ip::tcp::acceptor> listenfd;
  std::map<Handle, std::shared_ptr<ClientState>> clients;
  std::vector<Handle> checkRead;
  // Loop-thread bookkeeping of the readiness waits.
  std::set<Handle> armed;
  std::set<Handle> readable;

  // Recursive, since a handler runs with it held and may call GetMsg or Stop, which lock it again.
  // Waiting on such a mutex takes a condition_variable_any.
  std::recursive_mutex packetLock;
  std::condition_variable_any packetReady;
  std::deque<std::shared_ptr<ClientState>> packetList;

  std::int32_t pingInterval = 30;
  bool isUsePing = false;
  std::atomic<bool> isRunning{true};
  std::atomic<bool> looping{false};
  std::atomic<std::uint16_t> port{0};
  std::function<std::int64_t()> clock;

  void ResetCheckRead();
  void WaitReadable();
  void ReadListenfd();
  void ReadClientfd(const std::shared_ptr<ClientState>& state);
  void OnReciveData(const std::shared_ptr<ClientState>& state);
  void OnTimer();
  void CloseClient(const std::shared_ptr<ClientState>& state);
  void CloseAll();
};

SocketServer::State& SocketServer::TheState() {
  // The loop and the handler each run on a thread of their own and may be the first to ask.
  static std::mutex made;
  static platform::ProcessWide<State> state;
  std::lock_guard lock(made);
  return state.Get();
}

std::int64_t SocketServer::GetTimeSpan() {
  State& st = TheState();
  if (st.clock) return platform::CallStored(st.clock);
  return std::chrono::round<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void SocketServer::SetClockForTests(std::function<std::int64_t()> clock) {
  TheState().clock = std::move(clock);
}

void SocketServer::State::ResetCheckRead() {
  checkRead.clear();
  // First in the list and so served last by the backward walk: a client accepted in a pass, even
  // one given a just-closed client's handle number, is not read until a later pass.
  checkRead.push_back(listenfd->native_handle());
  for (auto& [handle, state] : clients) checkRead.push_back(handle);
}

void SocketServer::State::WaitReadable() {
  // Asio's reactor stands in for select: a readiness wait stays armed on every socket until
  // it fires, and a pass takes what fired within the time-out.
  const auto arm = [this](auto& socket, Handle handle) {
    // The insert fails while a wait is pending, so a socket has one wait at a time however many
    // passes go by.
    if (!armed.insert(handle).second) return;
    socket.async_wait(asio::socket_base::wait_read, [this, handle](const asio::error_code& ec) {
      armed.erase(handle);
      if (!ec) readable.insert(handle);
    });
  };
  arm(*listenfd, listenfd->native_handle());
  for (auto& [handle, state] : clients) arm(state->socket, handle);
  // A context that ran out of work stays stopped until restarted. run_one_for waits for the first
  // completion; poll then runs the others that are ready, posted SendMsg and Close work among
  // them.
  io.restart();
  io.run_one_for(std::chrono::microseconds(1000));
  io.poll();
}

void SocketServer::State::ReadListenfd() {
  asio::error_code ec;
  asio::ip::tcp::socket socket = listenfd->accept(ec);
  if (ec) {
    std::cout << "Accept Fail:" << ec.message() << std::endl;
    return;
  }
  socket.non_blocking(true, ec);
  auto state = std::make_shared<ClientState>(std::move(socket));
  ChannelLog::Info("Accept :" + state->peer);
  state->lastPingTime = SocketServer::GetTimeSpan();
  clients[state->socket.native_handle()] = state;
}

void SocketServer::State::ReadClientfd(const std::shared_ptr<ClientState>& state) {
  {
    std::lock_guard lock(packetLock);
    // Nothing in this class takes bytes out, so the handler has to lower buffCount. Once room is 0
    // the read returns 0 bytes and the client is closed.
    const auto room = static_cast<std::size_t>(state->capacity - state->buffCount);
    asio::error_code ec;
    const std::size_t count =
        state->socket.read_some(asio::buffer(state->readBuff.data() + state->buffCount, room), ec);
    if (ec && ec != asio::error::eof) {
      ChannelLog::Info("Recive Exception:" + ec.message());
      CloseClient(state);
    } else if (count == 0) {
      if (room == 0) ChannelLog::Info("Recive Exception:the read buffer is full");
      CloseClient(state);
    } else {
      state->buffCount += static_cast<std::int32_t>(count);
      state->lastPingTime = SocketServer::GetTimeSpan();
    }
  }
  // Also reached after CloseClient, so a handler can be given a record whose socket is closed.
  OnReciveData(state);
}

void SocketServer::State::OnReciveData(const std::shared_ptr<ClientState>& state) {
  std::lock_guard lock(packetLock);
  ChannelLog::Info(fmt::format("Recv:{}", state->buffCount));
  // A record is queued once per receive: after receives of 10 and 20 bytes with no handling
  // between, it stands twice and the first handler call sees all 30 bytes.
  packetList.push_back(state);
  packetReady.notify_all();
}

void SocketServer::State::OnTimer() {
  if (!isUsePing) return;
  const std::int64_t now = SocketServer::GetTimeSpan();
  for (auto& [handle, state] : clients) {
    // With an interval of 30, a client silent for 120 seconds stays and one silent for 121 is
    // closed; the 64-bit product cannot overflow.
    if (now - state->lastPingTime > std::int64_t{pingInterval} * 4) {
      ChannelLog::Info("Ping Close:" + state->peer);
      CloseClient(state);
      // CloseClient erased the entry the walk stands on, so the walk cannot go on.
      return;
    }
  }
}

void SocketServer::State::CloseClient(const std::shared_ptr<ClientState>& state) {
  std::cout << "Close EventHandler Fun null:OnDisconnect" << std::endl;
  if (!state->socket.is_open()) return;
  const Handle handle = state->socket.native_handle();
  asio::error_code ignored;
  state->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  state->socket.close(ignored);
  // Comes last, because state may refer to the very map entry that this destroys.
  clients.erase(handle);
}

void SocketServer::State::CloseAll() {
  // CloseClient erases from clients, so the closing walk goes over a copy.
  std::vector<std::shared_ptr<ClientState>> all;
  for (auto& [handle, state] : clients) all.push_back(state);
  for (auto& state : all) {
    try {
      CloseClient(state);
    } catch (const std::exception& e) {
      ChannelLog::Info(e.what());
    }
  }
  if (listenfd) {
    asio::error_code ec;
    listenfd->close(ec);
    if (ec) ChannelLog::Info(ec.message());
  }
  // Let the cancelled waits and sends finish, so that nothing refers to a closed socket.
  io.restart();
  io.poll();
  listenfd.reset();
  clients.clear();
  checkRead.clear();
  // The system reuses handle numbers; one left in armed would keep a later socket from being
  // waited on.
  armed.clear();
  readable.clear();
  port = 0;
}

void SocketServer::StartLoop(std::int32_t port, bool isPing, std::int32_t pingTime) {
  State& st = TheState();
  st.isUsePing = isPing;
  st.pingInterval = pingTime;
  st.isRunning = true;
  try {
    // Tested before the cast, which would turn 70000 into 4464. Port 0 is allowed: the system
    // picks one, and local_endpoint gives the real number below.
    if (port < 0 || port > 65535) throw std::invalid_argument(fmt::format("bad port {}", port));
    st.listenfd = std::make_unique<asio::ip::tcp::acceptor>(st.io);
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"),
                                           static_cast<std::uint16_t>(port));
    st.listenfd->open(endpoint.protocol());
    st.listenfd->bind(endpoint);
    st.listenfd->listen(0);
    st.listenfd->non_blocking(true);
    st.port = st.listenfd->local_endpoint().port();
  } catch (const std::exception& e) {
    ChannelLog::Info(e.what());
    st.listenfd.reset();
    return;
  }
  ChannelLog::Info(
      fmt::format("服务器启动成功:{:%Y-%m-%d %H:%M:%S}", fmt::localtime(std::time(nullptr))));
  st.looping = true;
  while (st.isRunning.load(std::memory_order_seq_cst)) {
    st.ResetCheckRead();
    st.WaitReadable();
    for (auto it = st.checkRead.rbegin(); it != st.checkRead.rend(); ++it) {
      if (st.readable.count(*it) == 0) continue;
      if (*it == st.listenfd->native_handle()) {
        st.ReadListenfd();
      } else if (auto client = st.clients.find(*it); client != st.clients.end()) {
        st.ReadClientfd(std::shared_ptr<ClientState>(client->second));
      }
    }
    st.readable.clear();
    st.OnTimer();
  }
  // Done before looping turns false, since until then Stop and ClientCount leave the sockets to
  // this thread.
  st.CloseAll();
  st.looping = false;
}

void SocketServer::StartHandleMsg(const Handler& handler) {
  State& st = TheState();
  ChannelLog::Info("StartHandleMsg");
  while (st.isRunning.load(std::memory_order_seq_cst)) {
    // Taken anew for each record and held through the handler, so the loop can receive only
    // between two handler calls.
    std::unique_lock lock(st.packetLock);
    ChannelLog::Info(fmt::format("StartHandleMsg{}", st.packetList.size()));
    if (st.packetList.empty()) {
      ChannelLog::Info("StartHandleMsg waiting");
      st.packetReady.wait(lock, [&st] {
        return !st.packetList.empty() || !st.isRunning.load(std::memory_order_seq_cst);
      });
      continue;
    }
    std::shared_ptr<ClientState> state = std::move(st.packetList.front());
    st.packetList.pop_front();
    try {
      if (handler) handler(*state);
    } catch (const std::exception& e) {
      ChannelLog::Info(e.what());
    }
  }
}

// Takes from the same queue as StartHandleMsg, so each queued entry goes to one or the other. The
// caller holds no lock afterwards, unlike a handler.
std::shared_ptr<ClientState> SocketServer::GetMsg() {
  State& st = TheState();
  std::lock_guard lock(st.packetLock);
  if (st.packetList.empty()) return nullptr;
  std::shared_ptr<ClientState> state = std::move(st.packetList.front());
  st.packetList.pop_front();
  return state;
}

void SocketServer::SendMsg(std::shared_ptr<ClientState> state, MsgBase& msg) {
  State& st = TheState();
  std::vector<std::uint8_t> bytes = msg.Encode();
  asio::post(st.io, [state = std::move(state), bytes = std::move(bytes)]() mutable {
    if (!state->socket.is_open()) return;
    {
      std::lock_guard lock(state->sendQueueLock);
      state->sendQueue.push_back(std::move(bytes));
      if (state->sendQueue.size() != 1) return;
    }
    SendHooks hooks;
    hooks.failed = [](const asio::error_code& ec) {
      std::cout << "OnSendCallBack Fail:" << ec.message() << std::endl;
    };
    hooks.owner = state;
    SendQueued(state->socket, state->sendQueue, state->sendQueueLock, 0, std::move(hooks));
  });
}

void SocketServer::Close(std::shared_ptr<ClientState> state) {
  State& st = TheState();
  State* s = &st;
  // True only inside a completion that the io context is running; for other callers, the handler
  // thread included, the close is posted.
  if (st.io.get_executor().running_in_this_thread()) {
    s->CloseClient(state);
    return;
  }
  asio::post(st.io, [s, state = std::move(state)] { s->CloseClient(state); });
}

void SocketServer::Stop() {
  State& st = TheState();
  st.isRunning.store(false, std::memory_order_seq_cst);
  {
    // The handler tests isRunning under this lock; taking it before the notify keeps the wake-up
    // from falling between that test and the wait. Records still queued are dropped.
    std::lock_guard lock(st.packetLock);
    st.packetList.clear();
    st.packetReady.notify_all();
  }
  // A loop that runs closes everything on its way out; without one, nothing else touches
  // the sockets.
  if (!st.looping) st.CloseAll();
}

std::uint16_t SocketServer::ListeningPort() { return TheState().port; }

std::size_t SocketServer::ClientCount() {
  State& st = TheState();
  // A stopped server has no loop, and nothing else touches its clients.
  if (!st.looping) return st.clients.size();
  // Shared with the posted lambda, which may still run after the five-second wait has given up and
  // returned 0.
  auto answer = std::make_shared<std::promise<std::size_t>>();
  std::future<std::size_t> result = answer->get_future();
  State* s = &st;
  asio::post(st.io, [s, answer] { answer->set_value(s->clients.size()); });
  if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return 0;
  return result.get();
}

}  // namespace sdk::debugger
