#pragma once
// WriteLog: the one way for the system's code to write an engine log line. It writes to the
// current player's log hub (LogHub::Write: the hooks, the echo) and, when no player is alive
// (a tool or a test that runs logic alone, a line written after the player is gone), the line
// goes nowhere: a caller never fails for want of a player to log to. Code that holds a
// player may still write to player.Log() directly.
//
//   platform::engine::WriteLog(platform::engine::LogLevel::kError, "vibrate error " + what);
//
// Any thread may write, as with LogHub; a thread other than the main one must be done
// writing before the player is destroyed.

#include <string_view>

#include "platform/engine/log_hub.h"

namespace platform::engine {

void WriteLog(LogLevel level, std::string_view text);

}  // namespace platform::engine
