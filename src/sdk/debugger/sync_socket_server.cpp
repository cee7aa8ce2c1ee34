#include "sdk/debugger/sync_socket_server.h"

#include <fmt/format.h>

#include <asio/buffer.hpp>
#include <asio/ip/address.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <utility>

#include "platform/process/process_state.h"
#include "sdk/debugger/channel_log.h"
#include "sdk/debugger/client_state.h"
#include "sdk/debugger/debugger_settings.h"
#include "sdk/debugger/io_thread.h"
#include "sdk/debugger/packet_handler.h"
#include "sdk/debugger/timed_writer.h"

namespace sdk::debugger {

namespace {

constexpr int kSocketBufferSize = 1048576;

using Clock = std::chrono::steady_clock;

struct WriteResult {
  bool written = false;
  std::size_t bytes = 0;
  std::string error;
};

}  // namespace

// One Start: its listener, its connection and the thread that runs them.
struct SyncSocketServer::Run {
  explicit Run(State* serverState) : owner(serverState) {}
  ~Run() {
    isRunning = false;
    thread.Post([this] { CloseAll(); });
    thread.Retire();
    thread.Join();
  }

  // On the thread: the connection and the listener.
  void CloseAll();

  State* owner;
  IoThread thread;  // first: outlives the sockets below
  asio::ip::tcp::acceptor acceptor{thread.io()};
  std::uint16_t port = 0;
  std::chrono::milliseconds sendTimeout{3000};
  // Keeps accepting while set.
  std::atomic<bool> isRunning{true};
  // The current connection; replaced and closed on the thread, looked at from the main
  // thread, so guarded.
  std::mutex connectionLock;
  std::shared_ptr<ClientState> state;
  std::shared_ptr<TimedWriter> writer;  // thread only

  bool Connected() {
    std::lock_guard lock(connectionLock);
    return state != nullptr;
  }
};

struct SyncSocketServer::State {
  std::mutex lock;                // run, finished, callback
  std::shared_ptr<Run> run;       // the recorded listener
  std::shared_ptr<Run> finished;  // a run that stopped itself; joined by the next Start or Stop
  StatusCallback callback;

  std::mutex queueLock;
  std::deque<SdkPacket> msgQueue;

  // Fed and cleared only on a run's thread, or when no run's thread is left.
  PacketHandler packetHandler{PacketRole::SERVER};

  // A test reset or the end of the process: the runs close and join before the state goes.
  ~State() {
    run.reset();
    finished.reset();
  }

  void Report(bool listening) {
    StatusCallback cb;
    {
      std::lock_guard guard(lock);
      cb = callback;
    }
    if (cb) cb(listening);
  }

  void ClearQueue() {
    std::lock_guard guard(queueLock);
    msgQueue.clear();
  }
};

namespace {

using Run = SyncSocketServer::Run;
using State = SyncSocketServer::State;

// Closes the current connection and clears the reassembler; on the run's thread.
void CloseClientOn(Run* run) {
  std::shared_ptr<ClientState> state;
  {
    std::lock_guard lock(run->connectionLock);
    state = std::move(run->state);
  }
  run->writer.reset();
  if (state) {
    asio::error_code ec;
    state->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    if (ec && ec != asio::error::not_connected) ChannelLog::Info(ec.message());
    state->socket.close(ec);
    if (ec) ChannelLog::Info(ec.message());
  }
  run->owner->packetHandler.Clear();
}

// A stop that the run's own thread decides on (its listener failed): everything but the
// join, which the next Start or Stop does.
void StopFromThread(Run* run) {
  State& st = *run->owner;
  st.Report(false);
  run->isRunning = false;
  CloseClientOn(run);
  st.ClearQueue();
  asio::error_code ignored;
  run->acceptor.close(ignored);
  run->thread.Retire();
  std::lock_guard lock(st.lock);
  if (st.run.get() == run) st.finished = std::move(st.run);
}

void Accept(Run* run);

void Read(Run* run, const std::shared_ptr<ClientState>& state) {
  state->socket.async_read_some(
      asio::buffer(state->readBuff.data(), static_cast<std::size_t>(state->capacity)),
      [run, state](const asio::error_code& ec, std::size_t n) {
        if (ec || n == 0) {
          ChannelLog::Info("断开连接");
          ChannelLog::Info(!ec || ec == asio::error::eof ? std::string("read error")
                                                         : ec.message());
          // Only the connection that failed is closed; a write failure may have closed it
          // already.
          bool current;
          {
            std::lock_guard lock(run->connectionLock);
            current = run->state == state;
          }
          if (current) CloseClientOn(run);
          Accept(run);
          return;
        }
        std::vector<SdkPacket> packets =
            run->owner->packetHandler.HandlePackets(state->readBuff.data(), n);
        if (!packets.empty()) {
          std::lock_guard lock(run->owner->queueLock);
          for (SdkPacket& p : packets) run->owner->msgQueue.push_back(std::move(p));
        }
        Read(run, state);
      });
}

void Accept(Run* run) {
  if (!run->isRunning) return;
  ChannelLog::Info("客户端连接");
  run->acceptor.async_accept([run](const asio::error_code& ec, asio::ip::tcp::socket socket) {
    if (ec) {
      if (!run->isRunning) return;  // our own Stop closed the listener
      ChannelLog::Info("\u0363\u05B9断开连接");
      ChannelLog::Info(ec.message());
      StopFromThread(run);
      return;
    }
    if (!run->isRunning) return;
    ChannelLog::Info("客户端ip:" + PeerText(socket));
    auto state = std::make_shared<ClientState>(std::move(socket));
    asio::error_code optionError;
    state->socket.set_option(asio::ip::tcp::no_delay(true), optionError);
    state->socket.set_option(asio::socket_base::send_buffer_size(kSocketBufferSize), optionError);
    state->socket.set_option(asio::socket_base::receive_buffer_size(kSocketBufferSize),
                             optionError);
    if (optionError) ChannelLog::Info(optionError.message());
    run->writer = std::make_shared<TimedWriter>(
        std::shared_ptr<asio::ip::tcp::socket>(state, &state->socket), run->sendTimeout);
    {
      std::lock_guard lock(run->connectionLock);
      run->state = state;
    }
    Read(run, state);
  });
}

}  // namespace

void SyncSocketServer::Run::CloseAll() {
  CloseClientOn(this);
  asio::error_code ignored;
  acceptor.close(ignored);
}

SyncSocketServer::State& SyncSocketServer::TheState() {
  static platform::ProcessWide<State> state;
  return state.Get();
}

bool SyncSocketServer::Start(std::int32_t port, StatusCallback callback) {
  State& st = TheState();
  std::shared_ptr<Run> old;
  bool listening;
  {
    std::lock_guard lock(st.lock);
    st.callback = std::move(callback);
    listening = st.run != nullptr;
    if (!listening) old = std::move(st.finished);
  }
  if (listening) {
    st.Report(true);
    return true;
  }
  // A run that stopped itself has ended its thread, or is about to: join it.
  old.reset();

  const DebuggerSettings& settings = DebuggerSettings::Current();
  if (!settings.serverEnabled) {
    ChannelLog::Info(
        "SDK debug server not started: it is switched off (DebuggerSettings::serverEnabled)");
    st.Report(false);
    return false;
  }
  try {
    if (port < 0 || port > 65535) throw std::invalid_argument(fmt::format("bad port {}", port));
    auto run = std::make_shared<Run>(&st);
    run->sendTimeout = settings.sendTimeout;
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(settings.listenAddress),
                                           static_cast<std::uint16_t>(port));
    run->acceptor.open(endpoint.protocol());
    run->acceptor.set_option(asio::socket_base::reuse_address(true));
    run->acceptor.bind(endpoint);
    run->acceptor.listen(asio::socket_base::max_listen_connections);
    run->port = run->acceptor.local_endpoint().port();
    {
      std::lock_guard lock(st.lock);
      st.run = run;
    }
    StartReceiving(run.get());
  } catch (const std::exception& e) {
    ChannelLog::Info(e.what());
    st.Report(false);
    return false;
  }
  st.Report(true);
  return true;
}

void SyncSocketServer::StartReceiving(Run* run) {
  run->isRunning = true;
  run->thread.Post([run] { Accept(run); });
  run->thread.Start("SDK debug server");
}

void SyncSocketServer::Stop() {
  State& st = TheState();
  st.Report(false);
  std::shared_ptr<Run> run;
  std::shared_ptr<Run> finished;
  {
    std::lock_guard lock(st.lock);
    run = std::move(st.run);
    finished = std::move(st.finished);
  }
  if (run && run->thread.OnThread()) {
    // Asked from the run's own thread (a status callback, say): it cannot join itself, so
    // the next Start or Stop does.
    {
      std::lock_guard lock(st.lock);
      st.finished = run;
    }
    StopFromThread(run.get());
    st.ClearQueue();
    return;
  }
  const bool joined = run != nullptr || finished != nullptr;
  run.reset();  // closes, retires and joins
  finished.reset();
  if (joined) st.packetHandler.Clear();
  st.ClearQueue();
}

std::optional<SdkPacket> SyncSocketServer::GetMsg() {
  State& st = TheState();
  std::lock_guard lock(st.queueLock);
  if (st.msgQueue.empty()) return std::nullopt;
  SdkPacket packet = std::move(st.msgQueue.front());
  st.msgQueue.pop_front();
  return packet;
}

void SyncSocketServer::SendMsg(SdkPacket& packet) {
  State& st = TheState();
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(st.lock);
    run = st.run;
  }
  if (!run || !run->Connected()) {
    ChannelLog::Info("tcpclient is null");
    return;
  }
  std::vector<std::uint8_t> frame = packet.Encode();
  const std::size_t size = frame.size();
  auto result = std::make_shared<std::promise<WriteResult>>();
  std::future<WriteResult> written = result->get_future();
  Run* r = run.get();
  const bool posted = r->thread.Call([r, result, &frame] {
    std::shared_ptr<ClientState> state;
    {
      std::lock_guard lock(r->connectionLock);
      state = r->state;
    }
    if (!state || !r->writer) {
      result->set_value(WriteResult{false, 0, "tcpclient is null"});
      return;
    }
    r->writer->Write(std::move(frame),
                     [r, state, result](const asio::error_code& ec, std::size_t bytes) {
                       if (!ec) {
                         result->set_value(WriteResult{true, bytes, {}});
                         return;
                       }
                       result->set_value(WriteResult{false, bytes, ec.message()});
                       bool current;
                       {
                         std::lock_guard lock(r->connectionLock);
                         current = r->state == state;
                       }
                       if (current) CloseClientOn(r);
                     });
  });
  if (!posted) {
    ChannelLog::Info("tcpclient is null");
    return;
  }
  // The writer's own time-out ends every write; the margin only guards against a thread
  // that stopped taking work.
  if (written.wait_for(run->sendTimeout + std::chrono::seconds(2)) != std::future_status::ready) {
    ChannelLog::Info("SDK debug server: a write did not finish");
    return;
  }
  const WriteResult outcome = written.get();
  if (outcome.written) {
    ChannelLog::Info(fmt::format("{} bytes sent", size));
  } else {
    ChannelLog::Info(outcome.error);
  }
}

void SyncSocketServer::CloseClient() {
  State& st = TheState();
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(st.lock);
    run = st.run;
  }
  if (!run) {
    st.packetHandler.Clear();
    return;
  }
  // A run that no longer takes work is stopping, and clears on its own way out.
  Run* r = run.get();
  r->thread.Call([r] { CloseClientOn(r); });
}

bool SyncSocketServer::IsListening() {
  State& st = TheState();
  std::lock_guard lock(st.lock);
  return st.run != nullptr;
}

std::uint16_t SyncSocketServer::ListeningPort() {
  State& st = TheState();
  std::lock_guard lock(st.lock);
  return st.run ? st.run->port : 0;
}

bool SyncSocketServer::HasClient() {
  State& st = TheState();
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(st.lock);
    run = st.run;
  }
  return run && run->Connected();
}

std::size_t SyncSocketServer::PendingCount() {
  State& st = TheState();
  std::lock_guard lock(st.queueLock);
  return st.msgQueue.size();
}

}  // namespace sdk::debugger
