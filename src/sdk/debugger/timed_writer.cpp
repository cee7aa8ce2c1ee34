#include "sdk/debugger/timed_writer.h"

#include <asio/buffer.hpp>
#include <asio/write.hpp>

namespace sdk::debugger {

TimedWriter::TimedWriter(std::shared_ptr<asio::ip::tcp::socket> socket,
                         std::chrono::milliseconds timeout)
    : socket_(std::move(socket)), timeout_(timeout), timer_(socket_->get_executor()) {}

void TimedWriter::Write(std::vector<std::uint8_t> frame, Done done) {
  if (timedOut_ || !socket_->is_open()) {
    done(timedOut_ ? asio::error::timed_out : asio::error::not_connected, 0);
    return;
  }
  queue_.push_back(Pending{std::move(frame), std::move(done)});
  if (queue_.size() == 1) StartHead();
}

void TimedWriter::StartHead() {
  timer_.expires_after(timeout_);
  const std::uint64_t head = ++head_;
  timer_.async_wait([self = shared_from_this(), head](const asio::error_code& ec) {
    // A wait that expired just as its frame went out must not cut the next one.
    if (ec || self->queue_.empty() || self->head_ != head) return;
    // The peer took nothing for too long; the half-written frame makes the stream useless.
    self->timedOut_ = true;
    asio::error_code ignored;
    self->socket_->close(ignored);
  });
  asio::async_write(*socket_, asio::buffer(queue_.front().frame),
                    [self = shared_from_this()](const asio::error_code& ec, std::size_t bytes) {
                      self->Finish(ec, bytes);
                    });
}

void TimedWriter::Finish(const asio::error_code& ec, std::size_t bytes) {
  timer_.cancel();
  ++head_;
  Pending head = std::move(queue_.front());
  queue_.pop_front();
  const asio::error_code result = timedOut_ ? asio::error::timed_out : ec;
  if (result) {
    // Nothing behind a failed frame can be written any more.
    std::deque<Pending> rest = std::move(queue_);
    queue_.clear();
    head.done(result, bytes);
    for (Pending& p : rest) p.done(asio::error::operation_aborted, 0);
    return;
  }
  head.done(result, bytes);
  if (!queue_.empty()) StartHead();
}

}  // namespace sdk::debugger
