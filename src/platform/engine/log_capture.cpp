/*
 * Copies a hub's lines into a list through a hook held from construction to destruction. The hook
 * appends on the writing thread, so the list has its own mutex, and the readers return results
 * built under it.
 */
#include "platform/engine/log_capture.h"

namespace platform::engine {

LogCapture::LogCapture(LogHub& hub) : hub_(hub) {
  hookId_ = hub_.AddHook([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

// RemoveHook waits for the hub's lock, held during delivery, so a hook running on another thread
// finishes before the members it uses are gone.
LogCapture::~LogCapture() { hub_.RemoveHook(hookId_); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& line : lines_) {
    if (line.level == level) texts.push_back(line.text);
  }
  return texts;
}

std::vector<std::string> LogCapture::Errors() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& line : lines_) {
    if (line.level == LogLevel::kError || line.level == LogLevel::kException) {
      texts.push_back(line.text);
    }
  }
  return texts;
}

bool LogCapture::Contains(std::string_view substring) const {
  std::lock_guard lock(mutex_);
  for (const auto& line : lines_) {
    // An empty substring matches the first line, yet an empty capture still gives false.
    if (line.text.find(substring) != std::string::npos) return true;
  }
  return false;
}

std::size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& line : lines_) {
    if (line.level == level) ++count;
  }
  return count;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace platform::engine
