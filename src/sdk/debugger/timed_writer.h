#pragma once
// TimedWriter: writes whole frames to one socket, one after another, each within a time
// limit.
//
// A debugging-channel peer that stops reading must not hold a writer for ever: a frame that
// has not gone out within the limit fails with asio::error::timed_out, and the socket is
// closed, since a frame cut in the middle leaves the stream unreadable. Frames queued behind
// it fail with operation_aborted.
//
//   auto writer = std::make_shared<TimedWriter>(socket, std::chrono::milliseconds(3000));
//   writer->Write(frame, [](const asio::error_code& ec, std::size_t bytes) { ... });
//
// Runs on the thread of the socket's io context only. The writer shares the ownership of the
// socket, and its pending handlers share the writer's, so dropping either while a write is
// under way is safe.

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace sdk::debugger {

class TimedWriter : public std::enable_shared_from_this<TimedWriter> {
 public:
  using Done = std::function<void(const asio::error_code&, std::size_t)>;

  TimedWriter(std::shared_ptr<asio::ip::tcp::socket> socket, std::chrono::milliseconds timeout);

  void Write(std::vector<std::uint8_t> frame, Done done);

 private:
  struct Pending {
    std::vector<std::uint8_t> frame;
    Done done;
  };

  void StartHead();
  void Finish(const asio::error_code& ec, std::size_t bytes);

  std::shared_ptr<asio::ip::tcp::socket> socket_;
  std::chrono::milliseconds timeout_;
  asio::steady_timer timer_;
  std::deque<Pending> queue_;
  bool timedOut_ = false;
  std::uint64_t head_ = 0;  // counts the frames started, so a stale wait knows it is stale
};

}  // namespace sdk::debugger
