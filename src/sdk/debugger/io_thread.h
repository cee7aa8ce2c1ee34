#pragma once
// IoThread: one background thread that runs one Asio io context, for the debugging
// channel's sockets.
//
// Every socket of a connection is touched only on its thread; other threads hand work over
// with Post (fire and forget) or Call (run and wait, within a bound). Once Retire is called
// the thread takes no more work and ends when what is queued is done; Join waits for that.
//
//   IoThread thread;
//   asio::ip::tcp::acceptor acceptor(thread.io());
//   thread.Start("SDK debug server");
//   thread.Call([&] { acceptor.close(); }, std::chrono::milliseconds(3000));
//   thread.Retire();
//   thread.Join();

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sdk::debugger {

class IoThread {
 public:
  IoThread();
  // Retires and joins. Close the sockets first, or their pending operations keep the thread.
  ~IoThread();
  IoThread(const IoThread&) = delete;
  IoThread& operator=(const IoThread&) = delete;

  asio::io_context& io() { return io_; }

  // Starts the thread. A handler that throws is logged (under name) and the thread goes on.
  void Start(std::string name);
  // Queues fn on the thread; false, with fn dropped, once retired.
  bool Post(std::function<void()> fn);
  // Runs fn on the thread and waits for it (runs it at once when called on the thread).
  // False, with fn not run, once retired, or when the thread has not begun fn within bound
  // (a handler that hangs there must not hang the caller too); fn may use the caller's
  // locals, so once begun it is waited for to its end.
  bool Call(const std::function<void()>& fn, std::chrono::milliseconds bound);
  // Takes no more work; the thread ends when what is queued is done.
  void Retire();
  // Waits for the thread to end; does nothing before Start. On the thread itself it lets the
  // thread finish on its own.
  void Join();
  bool OnThread() { return io_.get_executor().running_in_this_thread(); }

 private:
  asio::io_context io_;
  std::mutex lock_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard_;
  std::thread thread_;
};

}  // namespace sdk::debugger
