#pragma once
// MsgBase and its kinds: the message layer of the general socket stack.
//
// A message has a protocol name and a session; the SDK messages frame their request or
// response body exactly like an SdkPacket. Protocol names travel as a two-byte
// little-endian length followed by the UTF-8 name.
//
//   MsgSdkClient request(R"({"method_class":"VelmoTool","method_name":"trn_carrier"})");
//   std::vector<std::uint8_t> frame = request.Encode();        // an SdkPacket frame
//   MsgSdkClient reply;
//   reply.Decode(bytes);                                       // fills sessionid, responseBody
//   std::unique_ptr<MsgBase> m = MsgBase::Decode("MsgPing", json, 0, json.size());
//
// Decoding by protocol name makes only the kinds of a fixed table (MsgPing, MsgSdkClient,
// MsgSdkServer): a peer names a kind, never a type of its own choosing. Every length read
// from outside is checked against the bytes that are there.
//
// Nothing in the system calls the general socket stack: the debugging channel runs on
// SyncSocketServer and SyncSocketClient. Its tests are its only callers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/json/record.h"

namespace sdk::debugger {

class MsgBase {
 public:
  MsgBase() = default;
  explicit MsgBase(std::string name) : protoName(std::move(name)) {}
  virtual ~MsgBase() = default;
  MsgBase(const MsgBase&) = default;
  MsgBase& operator=(const MsgBase&) = default;

  virtual std::vector<std::uint8_t> Encode() = 0;
  // Does nothing; the SDK kinds read their frame.
  virtual void Decode(std::span<const std::uint8_t> bytes);

  // [L & 0xFF][L / 256][UTF-8 name], L the name's byte length. Raises DebugChannelError for
  // a name longer than 32767 bytes, which the signed length field cannot carry.
  static std::vector<std::uint8_t> EncodeProtoName(const MsgBase& msg);
  // The name at offset, with count set to the bytes it took: 0 and "" when fewer than two
  // bytes are there or the name runs past the end; 2 and "" for a length of 0 or less.
  static std::string DecodeProtoName(std::span<const std::uint8_t> bytes, std::size_t offset,
                                     std::int32_t& count);
  // The message of kind protoName read from the JSON object in bytes[offset, offset+count),
  // or nullptr for a name outside the table, a range past the end, or a text that is not a
  // JSON object of the kind's fields.
  static std::unique_ptr<MsgBase> Decode(std::string_view protoName,
                                         std::span<const std::uint8_t> bytes, std::size_t offset,
                                         std::size_t count);

  std::string protoName;
  std::string sessionid;
};

class MsgPing : public MsgBase {
 public:
  MsgPing() = default;
  explicit MsgPing(std::string name) : MsgBase(std::move(name)) {}
  // 1024 zero bytes.
  std::vector<std::uint8_t> Encode() override;

  static constexpr auto Fields() {
    return std::tuple{platform::json::Field("protoName", &MsgPing::protoName),
                      platform::json::Field("sessionid", &MsgPing::sessionid)};
  }
};

class MsgSdkClient : public MsgBase {
 public:
  MsgSdkClient() = default;
  explicit MsgSdkClient(std::string request) : requestBody(std::move(request)) {}
  // The frame of sessionid and requestBody; an empty sessionid first gets a new session.
  std::vector<std::uint8_t> Encode() override;
  // Fills sessionid and, when the frame's body is not empty, responseBody; a frame whose
  // lengths do not fit the bytes changes nothing.
  void Decode(std::span<const std::uint8_t> bytes) override;
  const std::string& getResponseBody() const { return responseBody; }

  std::string requestBody;
  std::string responseBody;

  static constexpr auto Fields() {
    return std::tuple{platform::json::Field("protoName", &MsgSdkClient::protoName),
                      platform::json::Field("sessionid", &MsgSdkClient::sessionid),
                      platform::json::Field("requestBody", &MsgSdkClient::requestBody),
                      platform::json::Field("responseBody", &MsgSdkClient::responseBody)};
  }
};

class MsgSdkServer : public MsgBase {
 public:
  MsgSdkServer() = default;
  // The frame of sessionid and responseBody; an empty sessionid first gets a new session.
  std::vector<std::uint8_t> Encode() override;
  // Fills sessionid and, when the frame's body is not empty, requestBody.
  void Decode(std::span<const std::uint8_t> bytes) override;

  std::string requestBody;
  std::string responseBody;

  static constexpr auto Fields() {
    return std::tuple{platform::json::Field("protoName", &MsgSdkServer::protoName),
                      platform::json::Field("sessionid", &MsgSdkServer::sessionid),
                      platform::json::Field("requestBody", &MsgSdkServer::requestBody),
                      platform::json::Field("responseBody", &MsgSdkServer::responseBody)};
  }
};

}  // namespace sdk::debugger
