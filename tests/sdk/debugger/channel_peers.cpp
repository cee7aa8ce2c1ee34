/*
 * Implements two socket peers and the helpers that build their frames. RawTool has no thread: its
 * io_context runs only inside the calls that wait or close, so its reads advance on the caller's
 * thread. Device runs its io_context on a thread of its own, where each read queues the next and a
 * lost connection leads back to accepting. Callers post socket work to that thread and share
 * requests_ and connected_ with it under mutex_, with changed_ waking the waits.
 */
#include "channel_peers.h"

#include <algorithm>
#include <asio/buffer.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/ip/address.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <future>

#include "sdk/debugger/binary_util.h"

namespace debugger_test {

std::vector<std::uint8_t> Frame(std::string session, std::string body) {
  SdkPacket packet;
  packet.session = std::move(session);
  packet.body = std::move(body);
  return packet.Encode();
}

std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& frames) {
  std::vector<std::uint8_t> out;
  for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
  return out;
}

// The total length counts its own four bytes and both other length fields. With an empty session
// and the body "{}", 14 bytes hold 14 at offset 0, 0 at 4, 2 at 8, and the body from 12.
std::vector<std::uint8_t> RawFrame(const std::string& session, const std::string& body) {
  std::vector<std::uint8_t> out(12 + session.size() + body.size());
  sdk::debugger::BinaryUtil::writeInt32(out, 0, static_cast<std::int32_t>(out.size()));
  sdk::debugger::BinaryUtil::writeInt32(out, 4, static_cast<std::int32_t>(session.size()));
  std::copy(session.begin(), session.end(), out.begin() + 8);
  sdk::debugger::BinaryUtil::writeInt32(out, 8 + session.size(),
                                        static_cast<std::int32_t>(body.size()));
  std::copy(body.begin(), body.end(),
            out.begin() + static_cast<std::ptrdiff_t>(12 + session.size()));
  return out;
}

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

namespace {
const asio::ip::address kLoopback = asio::ip::make_address("127.0.0.1");
}

RawTool::RawTool(std::uint16_t port, const std::string& address) {
  socket_.connect({asio::ip::make_address(address), port});
}

void RawTool::Write(std::span<const std::uint8_t> bytes) {
  asio::write(socket_, asio::buffer(bytes.data(), bytes.size()));
}

void RawTool::Arm() {
  // At most one read may be outstanding, since all reads fill buf_. A wait that times out leaves
  // its read pending with reading_ set, and the next wait picks it up.
  if (reading_ || closed_) return;
  reading_ = true;
  socket_.async_read_some(asio::buffer(buf_), [this](const asio::error_code& ec, std::size_t n) {
    reading_ = false;
    if (ec || n == 0) {
      closed_ = true;
      return;
    }
    for (SdkPacket& p : handler_.HandlePackets(buf_.data(), n)) got_.push_back(std::move(p));
    Arm();
  });
}

std::optional<SdkPacket> RawTool::Next(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (got_.empty() && !closed_ && std::chrono::steady_clock::now() < deadline) {
    Arm();
    // An io_context that ran out of work stays stopped, and run_one_until would then return at
    // once without this.
    io_.restart();
    io_.run_one_until(deadline);
  }
  if (got_.empty()) return std::nullopt;
  SdkPacket p = std::move(got_.front());
  got_.pop_front();
  return p;
}

bool RawTool::Closed(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!closed_ && std::chrono::steady_clock::now() < deadline) {
    Arm();
    io_.restart();
    io_.run_one_until(deadline);
  }
  return closed_;
}

void RawTool::Close() {
  asio::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  // Closing fails a pending read, but its handler still has to run to set closed_.
  io_.restart();
  io_.poll();
}

Device::Device() {
  acceptor_.open(asio::ip::tcp::v4());
  acceptor_.bind({kLoopback, 0});
  acceptor_.listen();
  port_ = acceptor_.local_endpoint().port();
  Accept();
  thread_ = std::thread([this] {
    // Without the guard, run() would return as soon as no work was left, and later posts would not
    // run.
    auto guard = asio::make_work_guard(io_);
    io_.run();
  });
}

Device::~Device() {
  asio::post(io_, [this] {
    asio::error_code ignored;
    acceptor_.close(ignored);
    if (socket_) socket_->close(ignored);
    io_.stop();
  });
  thread_.join();
}

void Device::Accept() {
  socket_ = std::make_unique<asio::ip::tcp::socket>(io_);
  acceptor_.async_accept(*socket_, [this](const asio::error_code& ec) {
    if (ec) return;
    {
      std::lock_guard lock(mutex_);
      connected_ = true;
    }
    changed_.notify_all();
    Read();
  });
}

void Device::Read() {
  socket_->async_read_some(asio::buffer(buf_), [this](const asio::error_code& ec, std::size_t n) {
    if (ec || n == 0) {
      // Closing the socket on this side, as Drop does, aborts its read. Drop queues its own
      // Accept, and a second one here would replace socket_ while the first still refers to it.
      if (ec == asio::error::operation_aborted) return;
      {
        std::lock_guard lock(mutex_);
        connected_ = false;
      }
      handler_.Clear();
      Accept();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      for (SdkPacket& p : handler_.HandlePackets(buf_.data(), n)) requests_.push_back(p);
    }
    changed_.notify_all();
    Read();
  });
}

// requests_ is never emptied, so n counts from construction, across reconnections.
std::vector<SdkPacket> Device::WaitForRequests(std::size_t n, std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, bound, [&] { return requests_.size() >= n; });
  return requests_;
}

bool Device::WaitForConnection(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return connected_; });
}

// Blocks until the io thread has written, which keeps the captured references to frame and done
// valid. Calling it on the io thread would deadlock.
void Device::Write(std::vector<std::uint8_t> frame) {
  std::promise<void> done;
  asio::post(io_, [this, &frame, &done] {
    asio::error_code ignored;
    asio::write(*socket_, asio::buffer(frame), ignored);
    done.set_value();
  });
  done.get_future().wait();
}

void Device::Answer(SdkPacket packet) { Write(packet.Encode()); }

void Device::Push(std::string body) {
  SdkPacket packet;
  packet.body = std::move(body);
  Write(packet.Encode());
}

void Device::Drop() {
  std::promise<void> done;
  asio::post(io_, [this, &done] {
    asio::error_code ignored;
    socket_->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_->close(ignored);
    {
      // Cleared before the caller is released, so a WaitForConnection after Drop can only be met
      // by a new peer.
      std::lock_guard lock(mutex_);
      connected_ = false;
    }
    handler_.Clear();
    Accept();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace debugger_test
