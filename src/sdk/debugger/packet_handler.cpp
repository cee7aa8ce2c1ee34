#include "sdk/debugger/packet_handler.h"

#include <fmt/format.h>

#include <algorithm>

#include "sdk/debugger/binary_util.h"
#include "sdk/debugger/channel_log.h"

namespace sdk::debugger {

namespace {

constexpr std::size_t kHeader = PacketHandler::ConstLenght;

}  // namespace

PacketHandler::PacketHandler(PacketRole role) : role_(role) {}

void PacketHandler::Clear() {
  remaining_.clear();
  // A refused giant frame must not keep its memory.
  if (remaining_.capacity() > 64 * 1024) remaining_.shrink_to_fit();
}

std::vector<SdkPacket> PacketHandler::HandlePackets(const std::uint8_t* buffer, std::size_t count) {
  std::vector<SdkPacket> out;
  HandlePackets(buffer, count, out);
  return out;
}

bool PacketHandler::ReadFrame(const std::uint8_t* frame, std::int32_t totalLen, bool logFields,
                              bool log, SdkPacket& packet) {
  // frame points just after the length field; it holds totalLen - 4 bytes.
  const auto size = static_cast<std::size_t>(totalLen) - kHeader;
  const std::int32_t s = BinaryUtil::LoadLE(frame);
  if (s < 0 || static_cast<std::size_t>(s) > size - 8) {
    ChannelLog::Error(fmt::format(
        "debug frame refused: session length {} does not fit a frame of {} bytes", s, totalLen));
    return false;
  }
  const auto sLen = static_cast<std::size_t>(s);
  const std::int32_t b = BinaryUtil::LoadLE(frame + 4 + sLen);
  if (b < 0 || static_cast<std::size_t>(b) > size - 8 - sLen) {
    ChannelLog::Error(fmt::format(
        "debug frame refused: body length {} does not fit a frame of {} bytes", b, totalLen));
    return false;
  }
  packet.totalLen = totalLen;
  packet.sessionLen = s;
  packet.session.emplace(reinterpret_cast<const char*>(frame + 4), sLen);
  packet.bodyLen = b;
  packet.body.emplace(reinterpret_cast<const char*>(frame + 8 + sLen), static_cast<std::size_t>(b));
  if (log && logFields) {
    ChannelLog::Info(fmt::format("sessionLen：{}", s));
    ChannelLog::Info("session：" + *packet.session);
    ChannelLog::Info(fmt::format("bodyLen：{}", b));
    ChannelLog::Info("body：" + ChannelLog::Masked(*packet.body));
  }
  return true;
}

void PacketHandler::HandlePackets(const std::uint8_t* buffer, std::size_t count,
                                  std::vector<SdkPacket>& out) {
  if (buffer == nullptr || count == 0) return;
  const bool log = ChannelLog::Active();
  // The log lines speak of the stream this call reads: the carried-over bytes followed by
  // the new ones. Positions in them are positions in that joined stream, although the two
  // parts are never actually joined.
  const std::size_t streamLen = remaining_.size() + count;
  std::size_t pos = 0;  // position in the joined stream
  std::size_t in = 0;   // bytes of buffer consumed
  bool first = true;

  for (;;) {
    const std::size_t rest = streamLen - pos;
    if (rest <= 3) {
      if (log) ChannelLog::Info("数据不够一个包头的大小");
      remaining_.insert(remaining_.end(), buffer + in, buffer + count);
      return;
    }

    // The length field, from the carried-over bytes when a frame is pending there.
    std::int32_t total;
    if (!remaining_.empty()) {
      if (remaining_.size() < kHeader) {
        const std::size_t take = kHeader - remaining_.size();
        remaining_.insert(remaining_.end(), buffer + in, buffer + in + take);
        in += take;
      }
      total = BinaryUtil::LoadLE(remaining_.data());
    } else {
      total = BinaryUtil::LoadLE(buffer + in);
      in += kHeader;
    }
    pos += kHeader;
    const std::size_t after = streamLen - pos;
    if (log) {
      ChannelLog::Info(first ? fmt::format("数据总长：{},流剩余：{}", total, after)
                             : fmt::format("下一包数据总长：{}", total));
    }
    if (total < kMinFrameLength || total > kMaxFrameLength) {
      ChannelLog::Error(fmt::format(
          "debug frame refused: a length of {} is outside {} to {} bytes; dropping {} bytes", total,
          kMinFrameLength, kMaxFrameLength, after + kHeader));
      Clear();
      return;
    }
    const auto desired = static_cast<std::size_t>(total) - kHeader;
    if (log && after >= 1) {
      ChannelLog::Info(fmt::format("desiredLen：{}, BaseStream.Length:{}, BaseStream.Position:{}",
                                   desired, streamLen, pos));
    }

    if (after < desired) {
      if (log) {
        ChannelLog::Info(
            fmt::format("数据不够，存起来，下次再解析, len:{},pos:{}", streamLen, pos));
      }
      if (remaining_.empty()) {
        remaining_.reserve(static_cast<std::size_t>(total));
        remaining_.insert(remaining_.end(), buffer + in - kHeader, buffer + count);
      } else {
        remaining_.insert(remaining_.end(), buffer + in, buffer + count);
      }
      return;
    }

    const bool more = after > desired;
    if (log) {
      ChannelLog::Info(more ? "剩余数据大于当前包大小，说明后面还有其他包" : "数据刚好");
    }
    const std::uint8_t* frame;
    if (!remaining_.empty()) {
      // Complete the carried-over frame with just the bytes it still lacks.
      const std::size_t have = remaining_.size() - kHeader;
      remaining_.insert(remaining_.end(), buffer + in, buffer + in + (desired - have));
      in += desired - have;
      frame = remaining_.data() + kHeader;
    } else {
      frame = buffer + in;
      in += desired;
    }
    SdkPacket packet;
    const bool ok = ReadFrame(frame, total, more, log, packet);
    remaining_.clear();
    if (!ok) {
      Clear();
      return;
    }
    out.push_back(std::move(packet));
    pos += desired;
    if (!more) return;
    first = false;
  }
}

}  // namespace sdk::debugger
