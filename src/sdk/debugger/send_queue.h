#pragma once
// SendQueued: the write loop of the general socket stack's send queues.
//
// A message waits in its connection's queue until it has gone out whole; the head is
// written, a partial write goes on from where it stopped, and the next message follows only
// when the head is done. Only the thread of the socket's io context calls it.
//
//   {
//     std::lock_guard lock(queueLock);
//     queue.push_back(frame);
//     if (queue.size() != 1) return;   // a loop is already writing
//   }
//   SendQueued(socket, queue, queueLock, 0, hooks);

#include <asio/ip/tcp.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sdk::debugger {

struct SendHooks {
  // A write failed; the queue keeps its messages.
  std::function<void(const asio::error_code&)> failed;
  // The queue ran empty (called under the queue's lock).
  std::function<void()> drained;
  // Kept alive until the loop ends (the owner of the socket and the queue).
  std::shared_ptr<void> owner;
};

void SendQueued(asio::ip::tcp::socket& socket, std::deque<std::vector<std::uint8_t>>& queue,
                std::mutex& lock, std::size_t offset, SendHooks hooks);

}  // namespace sdk::debugger
