/*
 * Holds one replaceable hook per process and runs it on the component the caller passes in; until
 * SetHook puts another in place, the hook is a lambda that forwards to QXEnterGame::StartGame.
 */
#include "launcher/game_entry.h"

#include <utility>

#include "launcher/qx_enter_game.h"
#include "platform/process/process_state.h"
#include "platform/process/stored_call.h"

namespace launcher {

namespace {

struct Entry {
  GameEntry::Hook hook = [](QXBaseMono& monoUtils) { QXEnterGame::StartGame(monoUtils); };
};

Entry& TheEntry() {
  static platform::ProcessWide<Entry> entry;
  return entry.Get();
}

}  // namespace

void GameEntry::Enter(QXBaseMono& monoUtils) {
  // Entering may replace the hook.
  platform::CallStored(TheEntry().hook, monoUtils);
}

void GameEntry::SetHook(Hook hook) { TheEntry().hook = std::move(hook); }

}  // namespace launcher
