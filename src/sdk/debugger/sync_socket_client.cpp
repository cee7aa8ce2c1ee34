#include "sdk/debugger/sync_socket_client.h"

#include <fmt/format.h>

#include <asio/buffer.hpp>
#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/process/process_state.h"
#include "sdk/debugger/channel_log.h"
#include "sdk/debugger/channel_run.h"
#include "sdk/debugger/debug_channel_error.h"
#include "sdk/debugger/debugger_settings.h"
#include "sdk/debugger/io_thread.h"
#include "sdk/debugger/packet_handler.h"
#include "sdk/debugger/timed_writer.h"

namespace sdk::debugger {

namespace {

constexpr std::size_t kBufferSize = 1048576;

// One request waiting for its answer; lives on the connection's thread.
struct Entry {
  Entry(SdkPacket req, asio::io_context& io) : request(std::move(req)), wait(io) {}

  SdkPacket request;
  std::optional<SdkPacket> answer;
  asio::steady_timer wait;
  bool written = false;
  bool finished = false;
  std::promise<std::optional<SdkPacket>> done;
};

struct ClientRun;

// The desktop end: its connection runs and the pushed messages they queue.
struct DesktopState {
  std::mutex queueLock;
  std::deque<SdkPacket> recvQueue;

  // Last, so that the runs are ended and joined while the queue they fill still stands.
  RunOwner<ClientRun> runs;
};

DesktopState& TheState() {
  static platform::ProcessWide<DesktopState> state;
  return state.Get();
}

// One Connect: the connection and the thread that reads it.
struct ClientRun final : ChannelRun {
  explicit ClientRun(DesktopState* desktopState) : owner(desktopState) {}

  // Closes the socket and ends the requests still waiting; on the thread.
  void CloseOnThread() override;
  void Read();
  void Route(SdkPacket packet);
  void StartRequest(SdkPacket request, std::vector<std::uint8_t> frame,
                    const std::shared_ptr<std::promise<std::optional<SdkPacket>>>& done);
  void Finish(const std::shared_ptr<Entry>& entry);

  DesktopState* owner;
  std::shared_ptr<asio::ip::tcp::socket> socket =
      std::make_shared<asio::ip::tcp::socket>(thread.io());
  std::shared_ptr<TimedWriter> writer;  // thread only
  std::chrono::milliseconds sendTimeout{3000};
  std::chrono::milliseconds answerTimeout{3000};
  std::atomic<bool> isRunning{true};
  std::atomic<bool> connected{false};

  std::mutex handlersLock;
  std::unordered_map<std::string, std::shared_ptr<Entry>> handlers;

  PacketHandler packetHandler{PacketRole::CLIENT};  // thread only
  std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(kBufferSize);
};

// Reports false and ends the run, once: only the caller that takes it from its owner does
// (the current run, or only which when given). From any thread, the run's own included.
void CloseRun(const ClientRun* which) {
  DesktopState& st = TheState();
  std::shared_ptr<ClientRun> run = st.runs.Take(which);
  if (!run) return;
  // The flags drop first, so whoever hears the report already sees the connection gone.
  run->isRunning = false;
  run->connected = false;
  st.runs.Report(false);
  st.runs.End(std::move(run));
}

}  // namespace

void ClientRun::CloseOnThread() {
  connected = false;
  asio::error_code ec;
  if (socket->is_open()) {
    socket->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    if (ec && ec != asio::error::not_connected) ChannelLog::Error(ec.message());
    socket->close(ec);
    if (ec) ChannelLog::Error(ec.message());
  }
  writer.reset();
  packetHandler.Clear();
  // No answer can come on a closed connection: the requests still waiting return now.
  std::vector<std::shared_ptr<Entry>> waiting;
  {
    std::lock_guard lock(handlersLock);
    for (auto& [session, entry] : handlers) waiting.push_back(entry);
  }
  for (auto& entry : waiting) Finish(entry);
}

void ClientRun::Finish(const std::shared_ptr<Entry>& entry) {
  if (entry->finished) return;
  entry->finished = true;
  entry->wait.cancel();
  {
    std::lock_guard lock(handlersLock);
    auto it = handlers.find(*entry->request.session);
    if (it != handlers.end() && it->second == entry) handlers.erase(it);
  }
  ChannelLog::Info(fmt::format("thread after:{}", ChannelLog::ThreadNumber()));
  entry->done.set_value(std::move(entry->answer));
}

void ClientRun::StartRequest(SdkPacket request, std::vector<std::uint8_t> frame,
                             const std::shared_ptr<std::promise<std::optional<SdkPacket>>>& done) {
  ChannelLog::Info(fmt::format("thread before:{}", ChannelLog::ThreadNumber()));
  const std::string session = *request.session;
  auto entry = std::make_shared<Entry>(std::move(request), thread.io());
  {
    std::lock_guard lock(handlersLock);
    if (handlers.count(session) != 0) {
      done->set_exception(std::make_exception_ptr(
          DebugChannelError("debug session " + session + " is still waiting for its answer")));
      return;
    }
    handlers.emplace(session, entry);
  }
  // The entry stands before the frame leaves, so the answer always finds it.
  entry->done = std::move(*done);
  if (!writer) {
    Finish(entry);
    return;
  }
  writer->Write(std::move(frame), [this, entry](const asio::error_code& ec, std::size_t) {
    if (ec) {
      ChannelLog::Info(ec.message());
      Finish(entry);
      return;
    }
    entry->written = true;
    if (entry->answer || entry->finished) {
      Finish(entry);
      return;
    }
    entry->wait.expires_after(answerTimeout);
    entry->wait.async_wait([this, entry](const asio::error_code&) { Finish(entry); });
  });
}

void ClientRun::Route(SdkPacket packet) {
  std::shared_ptr<Entry> entry;
  if (packet.session) {
    std::lock_guard lock(handlersLock);
    auto it = handlers.find(*packet.session);
    if (it != handlers.end() && !it->second->finished) entry = it->second;
  }
  if (entry) {
    entry->answer = std::move(packet);
    ChannelLog::Info("msg:handled by handler");
    if (entry->written) Finish(entry);
    return;
  }
  if (packet.session && !packet.session->empty()) ChannelLog::Info("msg:doesn't contain session");
  bool queued = false;
  {
    std::lock_guard lock(owner->queueLock);
    if (owner->recvQueue.size() < SyncSocketClient::kMaxQueuedPushes) {
      owner->recvQueue.push_back(std::move(packet));
      queued = true;
    }
  }
  if (!queued) {
    // The device pushes faster than the game takes its messages; the ones queued first stay.
    ChannelLog::Error(fmt::format("SDK debug client: {} wait already; a pushed message dropped",
                                  SyncSocketClient::kMaxQueuedPushes));
    return;
  }
  ChannelLog::Info("msg:handled by default");
}

void ClientRun::Read() {
  if (!isRunning) return;
  ChannelLog::Info(fmt::format("thread:{}", ChannelLog::ThreadNumber()));
  if (!socket->is_open()) return;
  socket->async_read_some(asio::buffer(buf), [this](const asio::error_code& ec, std::size_t n) {
    if (ec || n == 0) {
      if (!isRunning) return;  // closed by its owner
      const std::string text =
          !ec || ec == asio::error::eof ? std::string("read error") : ec.message();
      CloseRun(this);
      ChannelLog::Info(text);
      return;
    }
    for (SdkPacket& packet : packetHandler.HandlePackets(buf.data(), n)) {
      Route(std::move(packet));
    }
    if (packetHandler.Broken()) {
      // The stream has no known next frame: the connection is of no more use.
      CloseRun(this);
      return;
    }
    Read();
  });
}

void SyncSocketClient::Connect(const std::string& host, std::int32_t port,
                               StatusCallback callback) {
  DesktopState& st = TheState();
  st.runs.SetCallback(std::move(callback));
  if (IsConnected()) return;
  // Closed connections whose threads are done (not the caller's own, when a status
  // callback connects again) are joined here.
  st.runs.JoinRetired();
  try {
    const DebuggerSettings& settings = DebuggerSettings::Current();
    auto run = std::make_shared<ClientRun>(&st);
    run->sendTimeout = settings.sendTimeout;
    run->answerTimeout = settings.answerTimeout;
    run->handOverBound = settings.sendTimeout;
    asio::ip::tcp::resolver resolver(run->thread.io());
    asio::connect(*run->socket, resolver.resolve(host, std::to_string(port)));
    asio::error_code optionError;
    const int size = static_cast<int>(kBufferSize);
    run->socket->set_option(asio::ip::tcp::no_delay(true), optionError);
    run->socket->set_option(asio::socket_base::send_buffer_size(size), optionError);
    run->socket->set_option(asio::socket_base::receive_buffer_size(size), optionError);
    if (optionError) ChannelLog::Info(optionError.message());
    run->writer = std::make_shared<TimedWriter>(run->socket, run->sendTimeout);
    run->connected = true;
    st.runs.Install(run);
    ClientRun* r = run.get();
    r->thread.Post([r] { r->Read(); });
    r->thread.Start("SDK debug client");
  } catch (const std::exception& e) {
    ChannelLog::Info(e.what());
    st.runs.Report(false);
    return;
  }
  st.runs.Report(true);
}

bool SyncSocketClient::IsConnected() {
  std::shared_ptr<ClientRun> run = TheState().runs.Current();
  return run && run->connected;
}

bool SyncSocketClient::Exchange(SdkPacket& packet, std::optional<SdkPacket>& answer) {
  answer.reset();
  std::shared_ptr<ClientRun> run = TheState().runs.Current();
  if (!run || !run->connected) {
    ChannelLog::Info(fmt::format("thread before:{}", ChannelLog::ThreadNumber()));
    return false;
  }
  std::vector<std::uint8_t> frame = packet.Encode();
  auto done = std::make_shared<std::promise<std::optional<SdkPacket>>>();
  std::future<std::optional<SdkPacket>> reply = done->get_future();
  ClientRun* r = run.get();
  if (!r->thread.Post([r, request = packet, frame = std::move(frame), done]() mutable {
        r->StartRequest(std::move(request), std::move(frame), done);
      })) {
    return false;
  }
  // The write's and the answer's time-outs end every request; the margin only guards
  // against a thread that stopped taking work.
  const auto bound = r->sendTimeout + r->answerTimeout + std::chrono::seconds(2);
  if (reply.wait_for(bound) != std::future_status::ready) {
    ChannelLog::Error("SDK debug client: a request did not finish");
    return true;
  }
  answer = reply.get();
  return true;
}

SdkPacket SyncSocketClient::send(SdkPacket packet) {
  std::optional<SdkPacket> answer;
  if (!Exchange(packet, answer)) return SdkPacket{};
  return answer ? std::move(*answer) : packet;
}

std::optional<SdkPacket> SyncSocketClient::GetMsg() {
  DesktopState& st = TheState();
  std::lock_guard lock(st.queueLock);
  if (st.recvQueue.empty()) return std::nullopt;
  SdkPacket packet = std::move(st.recvQueue.front());
  st.recvQueue.pop_front();
  return packet;
}

void SyncSocketClient::close() { CloseRun(nullptr); }

std::size_t SyncSocketClient::WaitingCount() {
  std::shared_ptr<ClientRun> run = TheState().runs.Current();
  if (!run) return 0;
  std::lock_guard lock(run->handlersLock);
  return run->handlers.size();
}

}  // namespace sdk::debugger
