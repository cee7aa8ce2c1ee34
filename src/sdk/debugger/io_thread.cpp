#include "sdk/debugger/io_thread.h"

#include <asio/post.hpp>
#include <exception>
#include <future>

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

bool IoThread::Call(const std::function<void()>& fn) {
  if (OnThread()) {
    fn();
    return true;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  if (!Post([&fn, &done] {
        try {
          fn();
          done.set_value();
        } catch (...) {
          done.set_exception(std::current_exception());
        }
      })) {
    return false;
  }
  finished.get();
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
