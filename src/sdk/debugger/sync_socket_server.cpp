#include "sdk/debugger/sync_socket_server.h"

#include <fmt/format.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <asio/buffer.hpp>
#include <asio/ip/address.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/process/process_state.h"
#include "sdk/debugger/channel_log.h"
#include "sdk/debugger/channel_run.h"
#include "sdk/debugger/client_state.h"
#include "sdk/debugger/debugger_settings.h"
#include "sdk/debugger/io_thread.h"
#include "sdk/debugger/packet_handler.h"
#include "sdk/debugger/timed_writer.h"

namespace sdk::debugger {

namespace {

constexpr int kSocketBufferSize = 1048576;

struct WriteResult {
  bool written = false;
  std::size_t bytes = 0;
  std::string error;
};

using Request = SyncSocketServer::Request;
struct ServerRun;

// The device end: its listener runs and the requests they queue.
struct ServerState {
  // Requests of the current connection, in arrival order; taken on the main thread.
  std::mutex queueLock;
  std::deque<Request> msgQueue;

  std::atomic<std::uint64_t> nextConnection{1};

  // Last, so that the runs are ended and joined while the queue they fill still stands.
  RunOwner<ServerRun> runs;

  std::size_t Queued() {
    std::lock_guard guard(queueLock);
    return msgQueue.size();
  }
  // A connection that closed takes its requests with it: no other tool hears their answers.
  void DropRequestsOf(std::uint64_t connection) {
    std::lock_guard guard(queueLock);
    std::erase_if(msgQueue, [connection](const Request& r) { return r.connection == connection; });
  }
};

ServerState& TheState() {
  static platform::ProcessWide<ServerState> state;
  return state.Get();
}

// One Start: its listener, its connection and the thread that runs them.
struct ServerRun final : ChannelRun {
  explicit ServerRun(ServerState* serverState) : owner(serverState) {}

  void CloseOnThread() override {
    CloseClient();
    asio::error_code ignored;
    acceptor.close(ignored);
  }

  void Accept();
  void Read(const std::shared_ptr<ClientState>& client);
  // Reads again once the queue has room; on the thread.
  void Resume();
  // Closes the current connection, drops its requests and clears the reassembler; on the
  // thread.
  void CloseClient();
  // The listener failed: the run ends itself; on the thread.
  void StopFromThread();

  ServerState* owner;
  asio::ip::tcp::acceptor acceptor{thread.io()};
  std::uint16_t port = 0;
  std::chrono::milliseconds sendTimeout{3000};
  // Keeps accepting while set.
  std::atomic<bool> isRunning{true};
  // The current connection and its number; replaced and closed on the thread, looked at
  // from the main thread, so guarded.
  std::mutex connectionLock;
  std::shared_ptr<ClientState> state;
  std::uint64_t connection = 0;
  std::shared_ptr<TimedWriter> writer;              // thread only
  PacketHandler packetHandler{PacketRole::SERVER};  // thread only
  // Set on the thread when the queue is full and the connection is not read; the main
  // thread looks at it after taking a request.
  std::atomic<bool> paused{false};
  // While paused: tells when the tool hangs up, which an unread socket would not show.
  std::optional<asio::posix::stream_descriptor> hangUp;  // thread only

  void WatchHangUp(const std::shared_ptr<ClientState>& client);

  bool Connected() {
    std::lock_guard lock(connectionLock);
    return state != nullptr;
  }
  bool IsCurrent(const std::shared_ptr<ClientState>& s) {
    std::lock_guard lock(connectionLock);
    return state == s;
  }
};

void ServerRun::CloseClient() {
  std::shared_ptr<ClientState> closing;
  std::uint64_t number;
  {
    std::lock_guard lock(connectionLock);
    closing = std::move(state);
    number = connection;
    connection = 0;
  }
  writer.reset();
  paused = false;
  hangUp.reset();
  if (closing) {
    asio::error_code ec;
    closing->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    if (ec && ec != asio::error::not_connected) ChannelLog::Info(ec.message());
    closing->socket.close(ec);
    if (ec) ChannelLog::Info(ec.message());
    owner->DropRequestsOf(number);
  }
  packetHandler.Clear();
}

void ServerRun::StopFromThread() {
  std::shared_ptr<ServerRun> self = owner->runs.Take(this);
  if (!self) return;  // a stop got here first
  owner->runs.Report(false);
  isRunning = false;
  owner->runs.End(std::move(self));
}

void ServerRun::Read(const std::shared_ptr<ClientState>& client) {
  client->socket.async_read_some(
      asio::buffer(client->readBuff.data(), static_cast<std::size_t>(client->capacity)),
      [this, client](const asio::error_code& ec, std::size_t n) {
        if (ec || n == 0) {
          ChannelLog::Info("断开连接");
          ChannelLog::Info(!ec || ec == asio::error::eof ? std::string("read error")
                                                         : ec.message());
          // Only the connection that failed is closed; a write failure may have closed it
          // already.
          if (IsCurrent(client)) CloseClient();
          Accept();
          return;
        }
        std::vector<SdkPacket> packets = packetHandler.HandlePackets(client->readBuff.data(), n);
        std::uint64_t number;
        {
          std::lock_guard lock(connectionLock);
          number = connection;
        }
        std::size_t queued;
        {
          std::lock_guard lock(owner->queueLock);
          for (SdkPacket& p : packets) owner->msgQueue.push_back(Request{std::move(p), number});
          queued = owner->msgQueue.size();
          // Set under the queue's lock, so a request taken now sees it and resumes the reading.
          paused = queued >= SyncSocketServer::kMaxQueuedRequests;
        }
        if (packetHandler.Broken()) {
          // The stream has no known next frame: this tool is done.
          if (IsCurrent(client)) CloseClient();
          Accept();
          return;
        }
        if (queued >= SyncSocketServer::kMaxQueuedRequests) {
          // Not read while the queue is full: the socket then pushes back on the tool.
          ChannelLog::Info(
              fmt::format("SDK debug server: {} requests wait; reading paused", queued));
          WatchHangUp(client);
          return;
        }
        Read(client);
      });
}

void ServerRun::WatchHangUp(const std::shared_ptr<ClientState>& client) {
  // An epoll set of the one socket, ready only when the peer shut its side or the socket
  // failed, never for the bytes that wait in it.
  const int set = ::epoll_create1(EPOLL_CLOEXEC);
  if (set < 0) return;
  epoll_event interest{};
  interest.events = EPOLLRDHUP;
  if (::epoll_ctl(set, EPOLL_CTL_ADD, client->socket.native_handle(), &interest) != 0) {
    ::close(set);
    return;
  }
  hangUp.emplace(thread.io(), set);
  hangUp->async_wait(asio::posix::stream_descriptor::wait_read,
                     [this, client](const asio::error_code& ec) {
                       if (ec || !IsCurrent(client)) return;
                       ChannelLog::Info("断开连接");
                       ChannelLog::Info("read error");
                       CloseClient();
                       Accept();
                     });
}

void ServerRun::Resume() {
  {
    std::lock_guard lock(owner->queueLock);
    if (!paused || owner->msgQueue.size() >= SyncSocketServer::kMaxQueuedRequests) return;
    paused = false;
  }
  hangUp.reset();
  std::shared_ptr<ClientState> client;
  {
    std::lock_guard lock(connectionLock);
    client = state;
  }
  if (client) Read(client);
}

void ServerRun::Accept() {
  if (!isRunning) return;
  ChannelLog::Info("客户端连接");
  acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
    if (ec) {
      if (!isRunning) return;  // our own Stop closed the listener
      ChannelLog::Info("\u0363\u05B9断开连接");
      ChannelLog::Info(ec.message());
      StopFromThread();
      return;
    }
    if (!isRunning) return;
    ChannelLog::Info("客户端ip:" + PeerText(socket));
    auto client = std::make_shared<ClientState>(std::move(socket));
    asio::error_code optionError;
    client->socket.set_option(asio::ip::tcp::no_delay(true), optionError);
    client->socket.set_option(asio::socket_base::send_buffer_size(kSocketBufferSize), optionError);
    client->socket.set_option(asio::socket_base::receive_buffer_size(kSocketBufferSize),
                              optionError);
    if (optionError) ChannelLog::Info(optionError.message());
    writer = std::make_shared<TimedWriter>(
        std::shared_ptr<asio::ip::tcp::socket>(client, &client->socket), sendTimeout);
    {
      std::lock_guard lock(connectionLock);
      state = client;
      connection = owner->nextConnection++;
    }
    Read(client);
  });
}

// Writes packet to the current connection, or only to the given one while it is current.
void Write(SdkPacket& packet, std::optional<std::uint64_t> to) {
  std::shared_ptr<ServerRun> run = TheState().runs.Current();
  if (!run || !run->Connected()) {
    ChannelLog::Info("tcpclient is null");
    return;
  }
  std::vector<std::uint8_t> frame = packet.Encode();
  if (frame.size() > static_cast<std::size_t>(PacketHandler::kMaxFrameLength)) {
    // No reader takes it, and a tool cannot tell a refused frame from no answer.
    ChannelLog::Error(fmt::format(
        "SDK debug server: an answer of {} bytes is too large to send; {{\"code\":0}} goes instead",
        frame.size()));
    packet.body = R"({"code":0})";
    frame = packet.Encode();
  }
  const std::size_t size = frame.size();
  auto result = std::make_shared<std::promise<WriteResult>>();
  std::future<WriteResult> written = result->get_future();
  ServerRun* r = run.get();
  const bool posted = r->thread.Call(
      [r, result, to, &frame] {
        std::shared_ptr<ClientState> client;
        std::uint64_t number;
        {
          std::lock_guard lock(r->connectionLock);
          client = r->state;
          number = r->connection;
        }
        if (to && *to != number) {
          result->set_value(WriteResult{
              false, 0, "SDK debug server: the tool that asked has gone; its answer is dropped"});
          return;
        }
        if (!client || !r->writer) {
          result->set_value(WriteResult{false, 0, "tcpclient is null"});
          return;
        }
        r->writer->Write(std::move(frame),
                         [r, client, result](const asio::error_code& ec, std::size_t bytes) {
                           if (!ec) {
                             result->set_value(WriteResult{true, bytes, {}});
                             return;
                           }
                           result->set_value(WriteResult{false, bytes, ec.message()});
                           if (r->IsCurrent(client)) r->CloseClient();
                         });
      },
      r->sendTimeout);
  if (!posted) {
    ChannelLog::Info("tcpclient is null");
    return;
  }
  // The writer's own time-out ends every write; the margin only guards against a thread
  // that stopped taking work.
  if (written.wait_for(r->sendTimeout + std::chrono::seconds(2)) != std::future_status::ready) {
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

}  // namespace

bool SyncSocketServer::Start(std::int32_t port, StatusCallback callback) {
  ServerState& st = TheState();
  st.runs.SetCallback(std::move(callback));
  if (st.runs.Current()) {
    st.runs.Report(true);
    return true;
  }
  // A run that stopped itself has ended its thread, or is about to: join it.
  st.runs.JoinRetired();

  const DebuggerSettings& settings = DebuggerSettings::Current();
  if (!settings.serverEnabled) {
    ChannelLog::Info(
        "SDK debug server not started: it is switched off (DebuggerSettings::serverEnabled)");
    st.runs.Report(false);
    return false;
  }
  try {
    if (port < 0 || port > 65535) throw std::invalid_argument(fmt::format("bad port {}", port));
    const std::string problem = DebuggerSettings::ListenAddressProblem(settings.listenAddress);
    if (!problem.empty()) throw std::invalid_argument("SDK debug server: " + problem);
    const asio::ip::address address = asio::ip::make_address(settings.listenAddress);
    auto run = std::make_shared<ServerRun>(&st);
    run->sendTimeout = settings.sendTimeout;
    run->handOverBound = settings.sendTimeout;
    const asio::ip::tcp::endpoint endpoint(address, static_cast<std::uint16_t>(port));
    run->acceptor.open(endpoint.protocol());
    run->acceptor.set_option(asio::socket_base::reuse_address(true));
    run->acceptor.bind(endpoint);
    run->acceptor.listen(asio::socket_base::max_listen_connections);
    run->port = run->acceptor.local_endpoint().port();
    st.runs.Install(run);
    run->isRunning = true;
    ServerRun* r = run.get();
    r->thread.Post([r] { r->Accept(); });
    r->thread.Start("SDK debug server");
  } catch (const std::exception& e) {
    ChannelLog::Info(e.what());
    st.runs.Report(false);
    return false;
  }
  st.runs.Report(true);
  return true;
}

void SyncSocketServer::Stop() {
  ServerState& st = TheState();
  std::shared_ptr<ServerRun> run = st.runs.Take(nullptr);
  if (run) {
    st.runs.Report(false);
    run->isRunning = false;
  }
  // Closes the connection (its requests go with it) and the listener, and joins, or on the
  // run's own thread leaves the join to the next Start or Stop.
  st.runs.End(std::move(run));
}

std::optional<SyncSocketServer::Request> SyncSocketServer::TakeRequest() {
  ServerState& st = TheState();
  std::shared_ptr<ServerRun> run = st.runs.Current();
  std::optional<Request> request;
  bool resume;
  {
    std::lock_guard lock(st.queueLock);
    if (st.msgQueue.empty()) return std::nullopt;
    request = std::move(st.msgQueue.front());
    st.msgQueue.pop_front();
    resume = run && run->paused && st.msgQueue.size() < kMaxQueuedRequests;
  }
  if (resume) {
    ServerRun* r = run.get();
    r->thread.Post([r] { r->Resume(); });
  }
  return request;
}

std::optional<SdkPacket> SyncSocketServer::GetMsg() {
  std::optional<Request> request = TakeRequest();
  if (!request) return std::nullopt;
  return std::move(request->packet);
}

void SyncSocketServer::SendMsg(SdkPacket& packet) { Write(packet, std::nullopt); }

void SyncSocketServer::SendAnswer(SdkPacket& answer, std::uint64_t connection) {
  Write(answer, connection);
}

void SyncSocketServer::CloseClient() {
  std::shared_ptr<ServerRun> run = TheState().runs.Current();
  if (!run) return;
  // A run that no longer takes work is stopping, and closes on its own way out.
  ServerRun* r = run.get();
  r->thread.Call([r] { r->CloseClient(); }, r->sendTimeout);
}

bool SyncSocketServer::IsListening() { return TheState().runs.Current() != nullptr; }

std::uint16_t SyncSocketServer::ListeningPort() {
  std::shared_ptr<ServerRun> run = TheState().runs.Current();
  return run ? run->port : 0;
}

bool SyncSocketServer::HasClient() {
  std::shared_ptr<ServerRun> run = TheState().runs.Current();
  return run && run->Connected();
}

std::size_t SyncSocketServer::PendingCount() { return TheState().Queued(); }

}  // namespace sdk::debugger
