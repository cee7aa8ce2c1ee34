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

}  // namespace

// One Connect: the connection and the thread that reads it.
struct SyncSocketClient::Run {
  explicit Run(State* clientState) : owner(clientState) {}
  ~Run() {
    isRunning = false;
    thread.Post([this] { CloseOnThread(); });
    thread.Retire();
    thread.Join();
  }

  // Reports false, stops reading and closes; from any thread. Its thread then ends once its
  // queue is empty, and the next Connect (or a reset) joins it.
  void Close();
  void CloseOnThread();
  void Read();
  void Route(SdkPacket packet);
  void StartRequest(SdkPacket request, std::vector<std::uint8_t> frame,
                    const std::shared_ptr<std::promise<std::optional<SdkPacket>>>& done);
  void Finish(const std::shared_ptr<Entry>& entry);

  State* owner;
  IoThread thread;  // first: outlives the socket and timers below
  std::shared_ptr<asio::ip::tcp::socket> socket =
      std::make_shared<asio::ip::tcp::socket>(thread.io());
  std::shared_ptr<TimedWriter> writer;  // thread only
  std::chrono::milliseconds sendTimeout{3000};
  std::chrono::milliseconds answerTimeout{3000};
  std::atomic<bool> isRunning{true};
  std::atomic<bool> connected{false};
};

struct SyncSocketClient::State {
  std::mutex lock;           // run, callback
  std::shared_ptr<Run> run;  // the current (or last) connection
  StatusCallback callback;

  std::mutex queueLock;
  std::deque<SdkPacket> recvQueue;

  std::mutex handlersLock;
  std::unordered_map<std::string, std::shared_ptr<Entry>> handlers;

  // Used only on a run's thread, or when no run's thread is left.
  PacketHandler packetHandler{PacketRole::CLIENT};
  std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(kBufferSize);

  ~State() { run.reset(); }

  void Report(bool connectedNow) {
    StatusCallback cb;
    {
      std::lock_guard guard(lock);
      cb = callback;
    }
    if (cb) cb(connectedNow);
  }

  std::shared_ptr<Run> Current() {
    std::lock_guard guard(lock);
    return run;
  }
};

void SyncSocketClient::Run::Close() {
  // The flags drop first, so whoever hears the report already sees the connection gone.
  isRunning = false;
  connected = false;
  owner->Report(false);
  thread.Call([this] { CloseOnThread(); });
  thread.Retire();
}

void SyncSocketClient::Run::CloseOnThread() {
  connected = false;
  asio::error_code ec;
  if (socket->is_open()) {
    socket->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    if (ec && ec != asio::error::not_connected) ChannelLog::Error(ec.message());
    socket->close(ec);
    if (ec) ChannelLog::Error(ec.message());
  }
  writer.reset();
  owner->packetHandler.Clear();
  // No answer can come on a closed connection: the requests still waiting return now.
  std::vector<std::shared_ptr<Entry>> waiting;
  {
    std::lock_guard lock(owner->handlersLock);
    for (auto& [session, entry] : owner->handlers) waiting.push_back(entry);
  }
  for (auto& entry : waiting) Finish(entry);
}

void SyncSocketClient::Run::Finish(const std::shared_ptr<Entry>& entry) {
  if (entry->finished) return;
  entry->finished = true;
  entry->wait.cancel();
  {
    std::lock_guard lock(owner->handlersLock);
    auto it = owner->handlers.find(*entry->request.session);
    if (it != owner->handlers.end() && it->second == entry) owner->handlers.erase(it);
  }
  ChannelLog::Info(fmt::format("thread after:{}", ChannelLog::ThreadNumber()));
  entry->done.set_value(std::move(entry->answer));
}

void SyncSocketClient::Run::StartRequest(
    SdkPacket request, std::vector<std::uint8_t> frame,
    const std::shared_ptr<std::promise<std::optional<SdkPacket>>>& done) {
  ChannelLog::Info(fmt::format("thread before:{}", ChannelLog::ThreadNumber()));
  const std::string session = *request.session;
  auto entry = std::make_shared<Entry>(std::move(request), thread.io());
  {
    std::lock_guard lock(owner->handlersLock);
    if (owner->handlers.count(session) != 0) {
      done->set_exception(std::make_exception_ptr(
          DebugChannelError("debug session " + session + " is still waiting for its answer")));
      return;
    }
    owner->handlers.emplace(session, entry);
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

void SyncSocketClient::Run::Route(SdkPacket packet) {
  std::shared_ptr<Entry> entry;
  if (packet.session) {
    std::lock_guard lock(owner->handlersLock);
    auto it = owner->handlers.find(*packet.session);
    if (it != owner->handlers.end() && !it->second->finished) entry = it->second;
  }
  if (entry) {
    entry->answer = std::move(packet);
    ChannelLog::Info("msg:handled by handler");
    if (entry->written) Finish(entry);
    return;
  }
  if (packet.session && !packet.session->empty()) ChannelLog::Info("msg:doesn't contain session");
  {
    std::lock_guard lock(owner->queueLock);
    owner->recvQueue.push_back(std::move(packet));
  }
  ChannelLog::Info("msg:handled by default");
}

void SyncSocketClient::Run::Read() {
  if (!isRunning) return;
  ChannelLog::Info(fmt::format("thread:{}", ChannelLog::ThreadNumber()));
  if (!socket->is_open()) return;
  socket->async_read_some(
      asio::buffer(owner->buf), [this](const asio::error_code& ec, std::size_t n) {
        if (ec || n == 0) {
          if (!isRunning) return;  // closed by its owner
          const std::string text =
              !ec || ec == asio::error::eof ? std::string("read error") : ec.message();
          Close();
          ChannelLog::Info(text);
          return;
        }
        for (SdkPacket& packet : owner->packetHandler.HandlePackets(owner->buf.data(), n)) {
          Route(std::move(packet));
        }
        Read();
      });
}

SyncSocketClient::State& SyncSocketClient::TheState() {
  static platform::ProcessWide<State> state;
  return state.Get();
}

void SyncSocketClient::Connect(const std::string& host, std::int32_t port,
                               StatusCallback callback) {
  State& st = TheState();
  {
    std::lock_guard lock(st.lock);
    st.callback = std::move(callback);
  }
  if (IsConnected()) return;
  std::shared_ptr<Run> old;
  {
    std::lock_guard lock(st.lock);
    old = std::move(st.run);
  }
  old.reset();  // a closed connection: its thread is joined here
  try {
    const DebuggerSettings& settings = DebuggerSettings::Current();
    auto run = std::make_shared<Run>(&st);
    run->sendTimeout = settings.sendTimeout;
    run->answerTimeout = settings.answerTimeout;
    asio::ip::tcp::resolver resolver(run->thread.io());
    asio::connect(*run->socket, resolver.resolve(host, std::to_string(port)));
    asio::error_code optionError;
    run->socket->set_option(asio::ip::tcp::no_delay(true), optionError);
    run->socket->set_option(asio::socket_base::send_buffer_size(static_cast<int>(st.buf.size())),
                            optionError);
    run->socket->set_option(asio::socket_base::receive_buffer_size(static_cast<int>(st.buf.size())),
                            optionError);
    if (optionError) ChannelLog::Info(optionError.message());
    run->writer = std::make_shared<TimedWriter>(run->socket, run->sendTimeout);
    run->connected = true;
    {
      std::lock_guard lock(st.lock);
      st.run = run;
    }
    ReceivePacket(run.get());
  } catch (const std::exception& e) {
    ChannelLog::Info(e.what());
    st.Report(false);
    return;
  }
  st.Report(true);
}

void SyncSocketClient::ReceivePacket(Run* run) {
  run->isRunning = true;
  run->thread.Post([run] { run->Read(); });
  run->thread.Start("SDK debug client");
}

bool SyncSocketClient::IsConnected() {
  std::shared_ptr<Run> run = TheState().Current();
  return run && run->connected;
}

bool SyncSocketClient::Exchange(SdkPacket& packet, std::optional<SdkPacket>& answer) {
  answer.reset();
  std::shared_ptr<Run> run = TheState().Current();
  if (!run || !run->connected) {
    ChannelLog::Info(fmt::format("thread before:{}", ChannelLog::ThreadNumber()));
    return false;
  }
  std::vector<std::uint8_t> frame = packet.Encode();
  auto done = std::make_shared<std::promise<std::optional<SdkPacket>>>();
  std::future<std::optional<SdkPacket>> reply = done->get_future();
  Run* r = run.get();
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
  State& st = TheState();
  std::lock_guard lock(st.queueLock);
  if (st.recvQueue.empty()) return std::nullopt;
  SdkPacket packet = std::move(st.recvQueue.front());
  st.recvQueue.pop_front();
  return packet;
}

void SyncSocketClient::close() {
  State& st = TheState();
  std::shared_ptr<Run> run = st.Current();
  if (!run) {
    st.Report(false);
    st.packetHandler.Clear();
    return;
  }
  run->Close();
}

std::size_t SyncSocketClient::WaitingCount() {
  State& st = TheState();
  std::lock_guard lock(st.handlersLock);
  return st.handlers.size();
}

}  // namespace sdk::debugger
