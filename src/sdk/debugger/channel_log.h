#pragma once
// ChannelLog: how the debugging channel writes its log lines.
//
// The channel logs from the engine's main thread and from its socket threads alike, so every
// line goes through platform::engine::WriteLog to the current player's log hub, which is
// thread-safe. Without a player (a benchmark, a fuzz target) nothing is written and, because
// callers test Active() first, nothing is formatted either: the reassembler's per-frame lines
// then cost nothing.
//
// Request and answer bodies are shown through Masked(), the bridge's masking of any text, so
// a password or an account credential inside a bridge text never reaches the log in the
// clear, whether the text is whole JSON or not.
//
//   if (ChannelLog::Active()) ChannelLog::Info("session:" + id);
//   ChannelLog::Info("requestParams:" + ChannelLog::Masked(body));

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/player.h"

namespace sdk::debugger {

class ChannelLog {
 public:
  // True when there is a log to write to. Inline: the reassembler asks on every read.
  static bool Active() { return platform::engine::Player::CurrentOrNull() != nullptr; }
  static void Info(std::string_view line);
  static void Error(std::string_view line);
  // A bridge text as the log may show it: secret members masked, everything else unchanged.
  static std::string Masked(std::string_view body);
  // A small decimal number for the calling thread (1 for the first thread that asks, 2 for
  // the next, ...), for the lines that say which thread did the work.
  static std::int64_t ThreadNumber();
};

}  // namespace sdk::debugger
