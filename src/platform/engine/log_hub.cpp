#include "platform/engine/log_hub.h"

#include <fmt/core.h>

#include <cstdio>
#include <vector>

namespace platform::engine {

std::string_view LogHub::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kInfo:
      return "info";
    case LogLevel::kWarning:
      return "warning";
    case LogLevel::kError:
      return "error";
    case LogLevel::kException:
      return "exception";
  }
  return "unknown";
}

void LogHub::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  LogLine line{level, std::string(text)};
  if (dispatching_) {
    // Written by a hook on this thread: delivering it now would interleave it with the line the
    // hooks are still receiving (and could recurse without end), so it waits its turn.
    reentrant_.push_back(std::move(line));
    return;
  }
  dispatching_ = true;
  Deliver(line);
  while (!reentrant_.empty()) {
    LogLine next = std::move(reentrant_.front());
    reentrant_.pop_front();
    Deliver(next);
  }
  dispatching_ = false;
}

void LogHub::Deliver(const LogLine& line) {
  if (echo_) {
    fmt::print(stderr, "[{}] {}\n", LevelName(line.level), line.text);
  }
  // Ids first, then a fresh lookup per hook: a hook may remove itself or another one.
  std::vector<int> ids;
  ids.reserve(hooks_.size());
  for (const auto& entry : hooks_) ids.push_back(entry.first);
  for (int id : ids) {
    auto it = hooks_.find(id);
    if (it == hooks_.end()) continue;
    Hook hook = it->second;  // a copy: the hook may replace or remove its own entry
    try {
      hook(line);
    } catch (...) {
      // A broken listener must not take the log down with it.
    }
  }
}

int LogHub::AddHook(Hook hook) {
  std::lock_guard lock(mutex_);
  int id = nextId_++;
  hooks_.emplace(id, std::move(hook));
  return id;
}

void LogHub::RemoveHook(int id) {
  std::lock_guard lock(mutex_);
  hooks_.erase(id);
}

void LogHub::SetEcho(bool echo) {
  std::lock_guard lock(mutex_);
  echo_ = echo;
}

}  // namespace platform::engine
