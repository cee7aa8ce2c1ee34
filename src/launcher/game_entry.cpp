#include "launcher/game_entry.h"

#include <utility>

#include "launcher/launcher_log.h"
#include "platform/process/process_state.h"

namespace launcher {

namespace {

struct Entry {
  GameEntry::Hook hook;
};

Entry& TheEntry() {
  static platform::ProcessWide<Entry> entry;
  return entry.Get();
}

}  // namespace

void GameEntry::Enter(QXBaseMono& monoUtils) {
  Entry& entry = TheEntry();
  if (!entry.hook) {
    LogError("EnterGame  no game entry");
    return;
  }
  GameEntry::Hook hook = entry.hook;
  hook(monoUtils);
}

void GameEntry::SetHook(Hook hook) { TheEntry().hook = std::move(hook); }

}  // namespace launcher
