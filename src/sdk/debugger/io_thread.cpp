/*
 * Runs an Asio context on one thread and lets other threads hand it work. A work guard keeps the
 * context running while idle; one lock covers both posting and dropping that guard, so work is
 * either queued before retirement or refused. Call builds on Post, adding a shared record through
 * which caller and handler settle whether the function still runs.
 */
#include "sdk/debugger/io_thread.h"

#include <asio/post.hpp>
#include <condition_variable>
#include <exception>
#include <memory>
#include <string>

#include "sdk/debugger/channel_log.h"

namespace sdk::debugger {

IoThread::IoThread() : guard_(io_.get_executor()) {}

IoThread::~IoThread() {
  Retire();
  Join();
}

void IoThread::Start(std::string name) {
  thread_ = std::thread([this, name = std::move(name)] {
    for (;;) {
      try {
        // A throwing handler leaves run() early with later handlers still queued, so the loop
        // enters it again; a normal return means no work is left.
        io_.run();
        return;
      } catch (const std::exception& e) {
        ChannelLog::Error(name + ": " + e.what());
      }
    }
  });
}

bool IoThread::Post(std::function<void()> fn) {
  std::lock_guard lock(lock_);
  if (!guard_) return false;
  asio::post(io_, std::move(fn));
  return true;
}

bool IoThread::Call(const std::function<void()>& fn, std::chrono::milliseconds bound) {
  if (OnThread()) {
    fn();
    return true;
  }
  // Shared with the handler, which may outlive a caller that gave up on it.
  struct Handover {
    std::mutex lock;
    std::condition_variable changed;
    const std::function<void()>* fn = nullptr;  // null once the caller gave up
    bool begun = false;
    bool done = false;
    std::exception_ptr error;
  };
  auto handover = std::make_shared<Handover>();
  handover->fn = &fn;
  if (!Post([handover] {
        std::unique_lock lock(handover->lock);
        if (handover->fn == nullptr) return;
        handover->begun = true;
        handover->changed.notify_all();
        lock.unlock();
        std::exception_ptr error;
        try {
          (*handover->fn)();
        } catch (...) {
          error = std::current_exception();
        }
        lock.lock();
        handover->error = error;
        handover->done = true;
        handover->changed.notify_all();
      })) {
    return false;
  }
  std::unique_lock lock(handover->lock);
  // The bound covers the wait to begin, not the run: with 3000 ms, a function begun at 2900 ms may
  // end at 5000 ms and Call still returns true.
  if (!handover->changed.wait_for(lock, bound, [&] { return handover->begun; })) {
    // Cleared under the handover's lock, so a handler that comes late sees null and never touches
    // the caller's function.
    handover->fn = nullptr;
    ChannelLog::Error("debugging channel: its socket thread took no work for " +
                      std::to_string(bound.count()) + " ms");
    return false;
  }
  handover->changed.wait(lock, [&] { return handover->done; });
  if (handover->error) std::rethrow_exception(handover->error);
  return true;
}

void IoThread::Retire() {
  std::lock_guard lock(lock_);
  guard_.reset();
}

void IoThread::Join() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    // Only the last owner letting go from inside a handler gets here; the thread ends on
    // its own once its queue is empty.
    thread_.detach();
    return;
  }
  thread_.join();
}

}  // namespace sdk::debugger
