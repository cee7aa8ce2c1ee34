/*
 * Turns messages into bytes and back in two ways. The SDK kinds write session and body as a packet
 * frame and read them back through ReadFrame, which checks both lengths before it copies anything;
 * the client kind sends requestBody and receives into responseBody, and the server kind does the
 * reverse. Decoding by protocol name instead parses a JSON object and builds one of the kinds in a
 * fixed table.
 */
#include "sdk/debugger/msg_base.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <utility>

#include "platform/json/strict_json.h"
#include "sdk/debugger/binary_util.h"
#include "sdk/debugger/channel_log.h"
#include "sdk/debugger/debug_channel_error.h"
#include "sdk/debugger/sdk_packet.h"

namespace sdk::debugger {

namespace {

// Frames session and body as an SdkPacket; an empty session gets a new one, kept in it.
std::vector<std::uint8_t> EncodeFrame(std::string& session, const std::string& body) {
  SdkPacket packet;
  packet.session = session;
  packet.body = body;
  std::vector<std::uint8_t> frame = packet.Encode();
  session = *packet.session;
  return frame;
}

struct FrameFields {
  std::string session;
  std::optional<std::string> body;  // absent when the frame's body is empty
};

// The session and body of a frame in bytes, or nothing (logged) when it is not one whose
// lengths fit; nothing, silently, when it does not even start like a frame.
std::optional<FrameFields> ReadFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() <= 4 || BinaryUtil::readInt32(bytes, 0) <= 0) return std::nullopt;
  const std::int32_t s = BinaryUtil::readInt32(bytes, 4);
  const std::size_t size = bytes.size();
  // The 12 bytes are the three four-byte length fields. The size is tested before the subtraction,
  // which is unsigned and would wrap for a shorter frame. In a frame of 20 bytes a session of up
  // to 8 fits.
  if (size < 12 || s < 0 || static_cast<std::size_t>(s) > size - 12) {
    ChannelLog::Error(
        fmt::format("debug message refused: session length {} does not fit {} bytes", s, size));
    return std::nullopt;
  }
  const auto sLen = static_cast<std::size_t>(s);
  // The body length follows the session: after a 3-byte session it sits at offset 11, the body
  // starts at 15, and a frame of 20 bytes has room for 5.
  const std::int32_t b = BinaryUtil::readInt32(bytes, 8 + sLen);
  if (b < 0 || static_cast<std::size_t>(b) > size - 12 - sLen) {
    ChannelLog::Error(
        fmt::format("debug message refused: body length {} does not fit {} bytes", b, size));
    return std::nullopt;
  }
  FrameFields fields;
  fields.session.assign(reinterpret_cast<const char*>(bytes.data() + 8), sLen);
  if (b > 0) {
    fields.body.emplace(reinterpret_cast<const char*>(bytes.data() + 12 + sLen),
                        static_cast<std::size_t>(b));
  }
  return fields;
}

template <class T>
std::unique_ptr<MsgBase> FromJson(const platform::json::Value& value) {
  return std::make_unique<T>(platform::json::FromValue<T>(value));
}

using Factory = std::unique_ptr<MsgBase> (*)(const platform::json::Value&);

// The only kinds a peer can name.
constexpr std::array<std::pair<std::string_view, Factory>, 3> kKinds = {{
    {"MsgPing", &FromJson<MsgPing>},
    {"MsgSdkClient", &FromJson<MsgSdkClient>},
    {"MsgSdkServer", &FromJson<MsgSdkServer>},
}};

}  // namespace

void MsgBase::Decode(std::span<const std::uint8_t>) {}

std::vector<std::uint8_t> MsgBase::EncodeProtoName(const MsgBase& msg) {
  const std::size_t length = msg.protoName.size();
  if (length > 32767) {
    throw DebugChannelError(fmt::format("a protocol name of {} bytes is too long", length));
  }
  std::vector<std::uint8_t> out(2 + length);
  // Low byte first: a name of 300 bytes gives 44 and then 1.
  out[0] = static_cast<std::uint8_t>(length & 0xFF);
  out[1] = static_cast<std::uint8_t>(length / 256);
  std::copy(msg.protoName.begin(), msg.protoName.end(), out.begin() + 2);
  return out;
}

std::string MsgBase::DecodeProtoName(std::span<const std::uint8_t> bytes, std::size_t offset,
                                     std::int32_t& count) {
  count = 0;
  // The offset is tested first, so the unsigned subtraction cannot wrap.
  if (offset > bytes.size() || bytes.size() - offset < 2) return "";
  // The bytes 44 and 1 give 300. A high byte of 128 or more makes the value negative, and it is
  // then treated like a length of 0.
  const auto length = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[offset]) |
                                                static_cast<std::uint16_t>(bytes[offset + 1] << 8));
  if (length <= 0) {
    count = 2;
    return "";
  }
  const auto size = static_cast<std::size_t>(length);
  // count is still 0 here, which tells a name cut short from an empty one, whose count is 2.
  if (bytes.size() - offset - 2 < size) return "";
  count = 2 + length;
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset + 2), size);
}

std::unique_ptr<MsgBase> MsgBase::Decode(std::string_view protoName,
                                         std::span<const std::uint8_t> bytes, std::size_t offset,
                                         std::size_t count) {
  Factory factory = nullptr;
  for (const auto& [name, make] : kKinds) {
    if (name == protoName) factory = make;
  }
  if (factory == nullptr) return nullptr;
  if (offset > bytes.size() || bytes.size() - offset < count) return nullptr;
  try {
    const platform::json::Value value = platform::json::ParseStrict(
        std::string_view(reinterpret_cast<const char*>(bytes.data() + offset), count));
    if (!value.IsMap()) return nullptr;
    // The factory runs inside the try, so a JsonError raised while reading the fields gives
    // nullptr just as one from parsing does.
    return factory(value);
  } catch (const platform::json::JsonError&) {
    return nullptr;
  }
}

// The bytes do not depend on protoName or sessionid, so neither is carried in them.
std::vector<std::uint8_t> MsgPing::Encode() { return std::vector<std::uint8_t>(1024, 0); }

std::vector<std::uint8_t> MsgSdkClient::Encode() { return EncodeFrame(sessionid, requestBody); }

void MsgSdkClient::Decode(std::span<const std::uint8_t> bytes) {
  std::optional<FrameFields> fields = ReadFrame(bytes);
  // Leaving before the first assignment keeps both the session and the body as they were when the
  // frame is refused.
  if (!fields) return;
  sessionid = std::move(fields->session);
  ChannelLog::Info(sessionid);
  if (fields->body) {
    responseBody = std::move(*fields->body);
    ChannelLog::Info(ChannelLog::Masked(responseBody));
  }
}

std::vector<std::uint8_t> MsgSdkServer::Encode() { return EncodeFrame(sessionid, responseBody); }

void MsgSdkServer::Decode(std::span<const std::uint8_t> bytes) {
  std::optional<FrameFields> fields = ReadFrame(bytes);
  if (!fields) return;
  sessionid = std::move(fields->session);
  ChannelLog::Info("MsgSdkServer:" + sessionid);
  // When the frame has no body, requestBody keeps its earlier value although sessionid has already
  // been replaced.
  if (fields->body) {
    requestBody = std::move(*fields->body);
    ChannelLog::Info("MsgSdkServer:" + ChannelLog::Masked(requestBody));
  }
}

}  // namespace sdk::debugger
