/*
 * Forwards a line to the current player's log, loading the player pointer just once.
 */
#include "platform/engine/engine_log.h"

#include "platform/engine/player.h"

namespace platform::engine {

void WriteLog(LogLevel level, std::string_view text) {
  if (Player* player = Player::CurrentOrNull()) player->Log().Write(level, text);
}

}  // namespace platform::engine
