#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/log_hub.h"

namespace platform::engine {

// Records every line written to a hub while it lives (tests assert on what the engine logged).
class LogCapture {
 public:
  explicit LogCapture(LogHub& hub);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts(LogLevel level) const;
  // Texts of the kError and kException lines, in order.
  std::vector<std::string> Errors() const;
  bool Contains(std::string_view substring) const;
  std::size_t Count(LogLevel level) const;
  void Clear();

 private:
  LogHub& hub_;
  int hookId_ = 0;
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace platform::engine
