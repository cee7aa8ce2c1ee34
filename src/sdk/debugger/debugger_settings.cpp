/*
 * Holds the one process-wide settings object and checks a listen address by parsing it.
 */
#include "sdk/debugger/debugger_settings.h"

#include <asio/ip/address.hpp>

#include "platform/process/process_state.h"

namespace sdk::debugger {

DebuggerSettings& DebuggerSettings::Current() {
  static platform::ProcessWide<DebuggerSettings> settings;
  return settings.Get();
}

std::string DebuggerSettings::ListenAddressProblem(const std::string& address) {
  asio::error_code ec;
  const asio::ip::address parsed = asio::ip::make_address(address, ec);
  if (ec) return address + " is not an IP address";
  // The parsed value is tested, not the spelling, so 0:0:0:0:0:0:0:0 is refused just like ::.
  if (parsed.is_unspecified()) return address + " stands for every interface, not a local address";
  return "";
}

}  // namespace sdk::debugger
