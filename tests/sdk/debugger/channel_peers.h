#pragma once
// The far ends that the debugging channel's tests talk to over real loopback sockets.
//
// RawTool is a desktop tool reduced to bytes: it writes exactly what a test gives it (whole
// frames, frames cut anywhere, garbage) and reassembles what the device answers. Device is a
// scripted device server: it records every request it reads and answers or pushes only when
// the test says so, in any order. Every wait has a bound; none sleeps.

#include <array>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sdk/debugger/packet_handler.h"
#include "sdk/debugger/sdk_packet.h"

namespace debugger_test {

using namespace std::chrono_literals;
using sdk::debugger::SdkPacket;

// The frame of (session, body); an empty session gets a new one, as in every real frame.
std::vector<std::uint8_t> Frame(std::string session, std::string body);
// The frame laid out by hand, so that the session may stay empty.
std::vector<std::uint8_t> RawFrame(const std::string& session, const std::string& body);
// Waits up to bound for done() to hold, looking again every millisecond.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds bound = 5s);
// Frames laid back to back.
std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& frames);

class RawTool {
 public:
  explicit RawTool(std::uint16_t port, const std::string& address = "127.0.0.1");
  asio::ip::tcp::socket& socket() { return socket_; }
  void Write(std::span<const std::uint8_t> bytes);
  // The next packet from the device, waiting for it up to bound.
  std::optional<SdkPacket> Next(std::chrono::milliseconds bound);
  // True once the device closed the connection (waits up to bound for that).
  bool Closed(std::chrono::milliseconds bound);
  void Close();

 private:
  void Arm();
  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
  sdk::debugger::PacketHandler handler_{sdk::debugger::PacketRole::CLIENT};
  std::array<std::uint8_t, 65536> buf_{};
  std::deque<SdkPacket> got_;
  bool reading_ = false;
  bool closed_ = false;
};

class Device {
 public:
  Device();
  ~Device();
  std::uint16_t port() const { return port_; }
  // The requests read so far, once there are at least n (or whatever came within bound).
  std::vector<SdkPacket> WaitForRequests(std::size_t n, std::chrono::milliseconds bound);
  bool WaitForConnection(std::chrono::milliseconds bound);
  void Answer(SdkPacket packet);
  void Push(std::string body);
  // Writes bytes as they are (garbage, frames cut anywhere).
  void WriteBytes(std::vector<std::uint8_t> bytes) { Write(std::move(bytes)); }
  // Closes the connection; the device accepts the next one.
  void Drop();

 private:
  void Accept();
  void Read();
  void Write(std::vector<std::uint8_t> frame);

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_{io_};
  std::unique_ptr<asio::ip::tcp::socket> socket_;
  sdk::debugger::PacketHandler handler_{sdk::debugger::PacketRole::SERVER};
  std::array<std::uint8_t, 65536> buf_{};
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SdkPacket> requests_;
  bool connected_ = false;
  std::thread thread_;
};

}  // namespace debugger_test
