/*
 * Builds the record of an accepted connection: sizes its read buffer, stamps the current time and
 * notes the peer's address as text.
 */
#include "sdk/debugger/client_state.h"

#include <fmt/format.h>

#include <chrono>

namespace sdk::debugger {

std::string PeerText(const asio::ip::tcp::socket& socket) {
  asio::error_code ec;
  const asio::ip::tcp::endpoint peer = socket.remote_endpoint(ec);
  if (ec) return "";
  return fmt::format("{}:{}", peer.address().to_string(), peer.port());
}

// Members initialise in declaration order, so capacity and socket must stay declared before
// readBuff and peer, which read them.
ClientState::ClientState(asio::ip::tcp::socket accepted)
    : socket(std::move(accepted)),
      readBuff(static_cast<std::size_t>(capacity)),
      lastPingTime(std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count()),
      peer(PeerText(socket)) {}

}  // namespace sdk::debugger
