#pragma once
// ClientState: the record of one accepted debugging-channel connection.
//
// The device-side server keeps one for its current connection; the select-loop socket server
// keeps one per client, with a read buffer that fills up, a queue of frames to send and the
// time the client was last heard from. The socket stands for the connection and its byte
// stream alike; it belongs to the thread that runs its io context.

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sdk::debugger {

struct ClientState {
  explicit ClientState(asio::ip::tcp::socket accepted);

  std::int32_t capacity = 10240;  // size of readBuff
  asio::ip::tcp::socket socket;
  std::vector<std::uint8_t> readBuff;
  std::int32_t buffCount = 0;  // bytes held in readBuff
  std::deque<std::vector<std::uint8_t>> sendQueue;
  std::deque<std::vector<std::uint8_t>> recvQueue;
  std::mutex sendQueueLock;
  // Seconds since 1970-01-01 UTC when the client was last heard from.
  std::int64_t lastPingTime = 0;
  // The peer as "address:port", taken when the connection was accepted.
  std::string peer;
};

// "address:port" of the socket's peer, or "" when it has none (any more).
std::string PeerText(const asio::ip::tcp::socket& socket);

}  // namespace sdk::debugger
