#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::engine {

enum class LogLevel { kInfo, kWarning, kError, kException };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The player's log: every line goes to the registered hooks (the error overlay, test captures) and,
// when echo is on, to stderr. Writing is thread-safe; hooks run on the writing thread, one line at
// a time, under the hub's lock.
//
// Any thread may write a line (a web transfer's worker, a debugging socket's task), so a hook
// runs on whichever thread wrote it. A hook that acts on the line hands it to the main thread
// through the player's MainThreadPoster (player.h: the one way); only a capture that merely
// records lines keeps them under a lock of its own (LogCapture). A hook never touches the
// scene, the bridge or any other main-thread state off the main thread, and never waits for
// another thread.
class LogHub {
 public:
  using Hook = std::function<void(const LogLine&)>;

  void Write(LogLevel level, std::string_view text);
  void Info(std::string_view text) { Write(LogLevel::kInfo, text); }
  void Warning(std::string_view text) { Write(LogLevel::kWarning, text); }
  void Error(std::string_view text) { Write(LogLevel::kError, text); }
  void Exception(std::string_view text) { Write(LogLevel::kException, text); }

  // A hook that throws is ignored for that line; it stays registered. A hook may write, add or
  // remove hooks: a line written from inside a hook is delivered after the current line has reached
  // every hook.
  int AddHook(Hook hook);
  void RemoveHook(int id);

  // Echo every line to stderr with a level prefix ("[error] ..."). Off by default.
  void SetEcho(bool echo);

  static std::string_view LevelName(LogLevel level);

 private:
  void Deliver(const LogLine& line);

  std::recursive_mutex mutex_;
  std::map<int, Hook> hooks_;
  int nextId_ = 1;
  bool echo_ = false;
  bool dispatching_ = false;
  std::deque<LogLine> reentrant_;
};

}  // namespace platform::engine
