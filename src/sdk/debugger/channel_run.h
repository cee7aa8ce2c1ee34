#pragma once
// ChannelRun and RunOwner: one start of a debugging-channel end (the server's listener, the
// client's connection) with the thread that serves it, and the one owner that keeps, reports
// and ends these runs for either end.
//
// A run is ended exactly once, by whoever takes it from its owner: that caller reports
// false, then ends it. Ending closes the run's sockets on its thread and lets the thread go;
// the thread is joined at once unless the caller is that thread itself (a status callback
// that reconnects or restarts runs there), in which case the run is kept until a later call
// from another thread, or the owner's end, joins it. So no run is ever destroyed on its own
// thread, and a second close or stop finds nothing to take and does nothing.
//
//   RunOwner<ServerRun> runs;
//   runs.Install(run);                          // after it listens
//   if (auto run = runs.Take(nullptr)) { runs.Report(false); runs.End(std::move(run)); }
//
// Only the implementation files of the debugging channel include this header.

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "sdk/debugger/io_thread.h"
#include "sdk/debugger/status_callback.h"

namespace sdk::debugger {

class ChannelRun {
 public:
  virtual ~ChannelRun() = default;

  // In the base, so it is made before a run's sockets and goes after them; the owner joins
  // it before the run goes.
  IoThread thread;
  // How long a hand-over to the thread may wait (the run's send time-out).
  std::chrono::milliseconds handOverBound{3000};

  // Closes the run's sockets; on its thread.
  virtual void CloseOnThread() = 0;

  // Closes the sockets and retires the thread: at once on the thread itself, otherwise
  // handed over. True when the caller may join the thread.
  bool Retire() {
    if (thread.OnThread()) {
      CloseOnThread();
      thread.Retire();
      return false;
    }
    thread.Call([this] { CloseOnThread(); }, handOverBound);
    thread.Retire();
    return true;
  }
};

template <class Run>
class RunOwner {
 public:
  // The runs still held are ended and joined; the owner goes at a test reset or the end of
  // the process, never on a run's thread.
  ~RunOwner() {
    End(std::move(current_));
    for (auto& run : retired_) run->thread.Join();
  }

  void SetCallback(StatusCallback callback) {
    std::lock_guard lock(lock_);
    callback_ = std::move(callback);
  }
  // Calls the callback through a copy, outside the lock: it may start, stop or connect.
  void Report(bool up) {
    StatusCallback callback;
    {
      std::lock_guard lock(lock_);
      callback = callback_;
    }
    if (callback) callback(up);
  }

  std::shared_ptr<Run> Current() {
    std::lock_guard lock(lock_);
    return current_;
  }
  void Install(std::shared_ptr<Run> run) {
    std::lock_guard lock(lock_);
    current_ = std::move(run);
  }
  // The current run, taken from the owner; only that run when which is given. Empty when
  // there is none (it was taken already).
  std::shared_ptr<Run> Take(const Run* which) {
    std::lock_guard lock(lock_);
    if (!current_ || (which != nullptr && current_.get() != which)) return nullptr;
    return std::move(current_);
  }

  // Ends a taken run: joined here, or kept for a later join when called on its own thread.
  void End(std::shared_ptr<Run> run) {
    JoinRetired();
    if (!run) return;
    if (run->Retire()) {
      run->thread.Join();
      return;
    }
    std::lock_guard lock(lock_);
    retired_.push_back(std::move(run));
  }

  // Joins the ended runs whose threads are not the caller's.
  void JoinRetired() {
    std::vector<std::shared_ptr<Run>> done;
    {
      std::lock_guard lock(lock_);
      for (auto it = retired_.begin(); it != retired_.end();) {
        if ((*it)->thread.OnThread()) {
          ++it;
          continue;
        }
        done.push_back(std::move(*it));
        it = retired_.erase(it);
      }
    }
    for (auto& run : done) run->thread.Join();
  }

 private:
  std::mutex lock_;
  std::shared_ptr<Run> current_;
  std::vector<std::shared_ptr<Run>> retired_;  // ended on their own threads, not joined yet
  StatusCallback callback_;
};

}  // namespace sdk::debugger
