/*
 * Drains a queue through a chain of asynchronous writes, in which each completion handler starts
 * the next one. The head stays queued while it is being written, so a non-empty queue also tells
 * producers that a chain is at work.
 */
#include "sdk/debugger/send_queue.h"

#include <asio/buffer.hpp>

namespace sdk::debugger {

void SendQueued(asio::ip::tcp::socket& socket, std::deque<std::vector<std::uint8_t>>& queue,
                std::mutex& lock, std::size_t offset, SendHooks hooks) {
  const std::uint8_t* data;
  std::size_t size;
  {
    std::lock_guard guard(lock);
    if (queue.empty()) return;
    // Elements of a deque stay where they are while others are pushed behind them.
    data = queue.front().data();
    size = queue.front().size();
  }
  socket.async_write_some(asio::buffer(data + offset, size - offset),
                          [&socket, &queue, &lock, offset, size, hooks = std::move(hooks)](
                              const asio::error_code& ec, std::size_t written) mutable {
                            if (ec) {
                              if (hooks.failed) hooks.failed(ec);
                              return;
                            }
                            // With a 1000-byte head and 400 bytes written, the next write starts
                            // at 400; once the other 600 are out, the head is popped.
                            if (offset + written < size) {
                              SendQueued(socket, queue, lock, offset + written, std::move(hooks));
                              return;
                            }
                            bool more;
                            {
                              // Popping, testing and drained share one lock, so a concurrent push
                              // is either seen here or finds an empty queue and starts a new
                              // chain. The drained hook must not take this mutex, which is not
                              // recursive.
                              std::lock_guard guard(lock);
                              queue.pop_front();
                              more = !queue.empty();
                              if (!more && hooks.drained) hooks.drained();
                            }
                            if (more) SendQueued(socket, queue, lock, 0, std::move(hooks));
                          });
}

}  // namespace sdk::debugger
