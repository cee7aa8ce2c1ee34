#include "sdk/debugger/debugger_settings.h"

#include "platform/process/process_state.h"

namespace sdk::debugger {

DebuggerSettings& DebuggerSettings::Current() {
  static platform::ProcessWide<DebuggerSettings> settings;
  return settings.Get();
}

}  // namespace sdk::debugger
