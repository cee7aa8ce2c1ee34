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
  building_.reset();
  held_ = 0;
  pendingTotal_ = 0;
  bodyRoom_ = 0;
  skip_ = 0;
  broken_ = false;
  // A refused giant frame must not keep its memory.
  if (remaining_.capacity() > 64 * 1024) remaining_.shrink_to_fit();
}

std::vector<SdkPacket> PacketHandler::HandlePackets(const std::uint8_t* buffer, std::size_t count) {
  std::vector<SdkPacket> out;
  HandlePackets(buffer, count, out);
  return out;
}

void PacketHandler::RefuseSession(std::int32_t s, std::int32_t totalLen) {
  ChannelLog::Error(fmt::format(
      "debug frame refused: session length {} does not fit a frame of {} bytes", s, totalLen));
}

void PacketHandler::RefuseBody(std::int32_t b, std::int32_t totalLen) {
  ChannelLog::Error(fmt::format(
      "debug frame refused: body length {} does not fit a frame of {} bytes", b, totalLen));
}

void PacketHandler::LogFields(const SdkPacket& packet) {
  ChannelLog::Info(fmt::format("sessionLen：{}", packet.sessionLen));
  ChannelLog::Info("session：" + *packet.session);
  ChannelLog::Info(fmt::format("bodyLen：{}", packet.bodyLen));
  ChannelLog::Info("body：" + ChannelLog::Masked(*packet.body));
}

bool PacketHandler::ReadFrame(const std::uint8_t* frame, std::int32_t totalLen, bool logFields,
                              bool log, SdkPacket& packet) {
  // frame points just after the length field; it holds totalLen - 4 bytes.
  const auto size = static_cast<std::size_t>(totalLen) - kHeader;
  const std::int32_t s = BinaryUtil::LoadLE(frame);
  if (s < 0 || static_cast<std::size_t>(s) > size - 8) {
    RefuseSession(s, totalLen);
    return false;
  }
  const auto sLen = static_cast<std::size_t>(s);
  const std::int32_t b = BinaryUtil::LoadLE(frame + 4 + sLen);
  if (b < 0 || static_cast<std::size_t>(b) > size - 8 - sLen) {
    RefuseBody(b, totalLen);
    return false;
  }
  packet.totalLen = totalLen;
  packet.sessionLen = s;
  packet.session.emplace(reinterpret_cast<const char*>(frame + 4), sLen);
  packet.bodyLen = b;
  packet.body.emplace(reinterpret_cast<const char*>(frame + 8 + sLen), static_cast<std::size_t>(b));
  if (log && logFields) LogFields(packet);
  return true;
}

bool PacketHandler::Feed(const std::uint8_t* p, std::size_t n) {
  const std::int32_t total = pendingTotal_;
  std::size_t i = 0;
  if (!building_) {
    // The header (length field, session length, session, body length) is read where it lies:
    // straight from p when this read begins the frame and holds all of it, otherwise from
    // remaining_, where it waits across reads.
    const bool direct = held_ == 0;
    const auto have = [&](std::size_t want) {
      if (direct) {
        if (n >= want) return true;
        remaining_.assign(p, p + n);
        i = n;
        held_ = n;
        return false;
      }
      if (remaining_.size() >= want) return true;
      const std::size_t t = std::min(want - remaining_.size(), n - i);
      remaining_.insert(remaining_.end(), p + i, p + i + t);
      i += t;
      held_ += t;
      return remaining_.size() == want;
    };
    const auto head = [&] { return direct ? p : remaining_.data(); };
    if (!have(8)) return true;
    const std::int32_t s = BinaryUtil::LoadLE(head() + 4);
    if (s < 0 || s > total - 12) {
      RefuseSession(s, total);
      Clear();
      broken_ = true;
      return false;
    }
    const auto sLen = static_cast<std::size_t>(s);
    if (!have(12 + sLen)) return true;
    const std::int32_t b = BinaryUtil::LoadLE(head() + 8 + sLen);
    if (b < 0 || b > total - 12 - s) {
      RefuseBody(b, total);
      Clear();
      broken_ = true;
      return false;
    }
    // From here on the body's bytes go straight into the packet.
    SdkPacket& packet = building_.emplace();
    packet.totalLen = total;
    packet.sessionLen = s;
    packet.session.emplace(reinterpret_cast<const char*>(head() + 8), sLen);
    packet.bodyLen = b;
    packet.body.emplace().reserve(static_cast<std::size_t>(b));
    if (direct) {
      i = 12 + sLen;
      held_ = i;
    } else {
      remaining_.clear();
    }
  }
  std::string& body = *building_->body;
  const auto bodyLen = static_cast<std::size_t>(building_->bodyLen);
  const std::size_t t = std::min(bodyLen - body.size(), n - i);
  body.append(reinterpret_cast<const char*>(p + i), t);
  i += t;
  held_ += t;
  // Bytes the frame declares beyond its body are skipped: the next frame starts where the
  // length field says.
  const std::size_t skip = std::min(n - i, static_cast<std::size_t>(total) - held_);
  held_ += skip;
  bodyRoom_ = std::min(static_cast<std::size_t>(total) - held_, bodyLen - body.size() + 1);
  return true;
}

void PacketHandler::HandleRead(const std::uint8_t* buffer, std::size_t count,
                               std::vector<SdkPacket>& out) {
  if (broken_) return;
  if (skip_ != 0) {
    // The rest of a frame too large to take: passed over without a word.
    const std::size_t t = std::min(skip_, count);
    skip_ -= t;
    if (t == count) return;
    buffer += t;
    count -= t;
  }
  const bool log = ChannelLog::Active();
  // The log lines speak of the stream this call reads: the bytes carried over followed by
  // the new ones. Positions in them are positions in that joined stream, although the two
  // parts are never actually joined.
  const std::size_t streamLen = (held_ != 0 ? held_ : remaining_.size()) + count;
  std::size_t pos = 0;  // position in the joined stream
  std::size_t in = 0;   // bytes of buffer consumed
  bool first = true;

  for (;;) {
    std::int32_t total;
    if (held_ != 0) {
      // A frame kept from an earlier read; its length field opens the joined stream.
      total = pendingTotal_;
      pos = kHeader;
      if (log) ChannelLog::Info(fmt::format("数据总长：{},流剩余：{}", total, streamLen - pos));
    } else {
      const std::size_t rest = streamLen - pos;
      if (rest <= 3) {
        if (log) ChannelLog::Info("数据不够一个包头的大小");
        remaining_.insert(remaining_.end(), buffer + in, buffer + count);
        return;
      }
      const bool carried = !remaining_.empty();
      if (carried) {
        const std::size_t take = kHeader - remaining_.size();
        remaining_.insert(remaining_.end(), buffer + in, buffer + in + take);
        in += take;
        total = BinaryUtil::LoadLE(remaining_.data());
      } else {
        total = BinaryUtil::LoadLE(buffer + in);
        in += kHeader;
      }
      pos += kHeader;
      if (log) {
        ChannelLog::Info(first ? fmt::format("数据总长：{},流剩余：{}", total, streamLen - pos)
                               : fmt::format("下一包数据总长：{}", total));
      }
      if (total < kMinFrameLength) {
        // Nothing says where the next frame would begin.
        ChannelLog::Error(fmt::format(
            "debug frame refused: a length of {} is below {} bytes; the stream cannot be read on",
            total, kMinFrameLength));
        Clear();
        broken_ = true;
        return;
      }
      if (total > kMaxFrameLength) {
        // Only too large: its declared bytes are passed over, whatever they hold, and the
        // stream goes on after them.
        ChannelLog::Error(fmt::format(
            "debug frame refused: a length of {} is above {} bytes; its bytes are skipped", total,
            kMaxFrameLength));
        remaining_.clear();
        const std::size_t declared = static_cast<std::size_t>(total) - kHeader;
        const std::size_t t = std::min(declared, count - in);
        in += t;
        pos += t;
        skip_ = declared - t;
        if (skip_ != 0 || in == count) return;
        first = false;
        continue;
      }
      if (carried) {
        // Its length field came in two reads: the frame is assembled as a kept one.
        held_ = kHeader;
        pendingTotal_ = total;
      }
    }
    const auto desired = static_cast<std::size_t>(total) - kHeader;
    const std::size_t after = streamLen - pos;
    if (log && after >= 1) {
      ChannelLog::Info(fmt::format("desiredLen：{}, BaseStream.Length:{}, BaseStream.Position:{}",
                                   desired, streamLen, pos));
    }

    if (after < desired) {
      if (log) {
        ChannelLog::Info(
            fmt::format("数据不够，存起来，下次再解析, len:{},pos:{}", streamLen, pos));
      }
      if (held_ == 0) {
        // The frame begins in this read: its header is read from here, length field included.
        pendingTotal_ = total;
        Feed(buffer + in - kHeader, count - in + kHeader);
      } else {
        Feed(buffer + in, count - in);
      }
      return;
    }

    const bool more = after > desired;
    if (log) {
      ChannelLog::Info(more ? "剩余数据大于当前包大小，说明后面还有其他包" : "数据刚好");
    }
    if (held_ != 0) {
      const std::size_t need = static_cast<std::size_t>(total) - held_;
      if (!Feed(buffer + in, need)) return;
      in += need;
      if (log && more) LogFields(*building_);
      out.push_back(std::move(*building_));
      building_.reset();
      held_ = 0;
      pendingTotal_ = 0;
      bodyRoom_ = 0;
    } else {
      if (!ReadFrame(buffer + in, total, more, log, out.emplace_back())) {
        out.pop_back();
        Clear();
        broken_ = true;
        return;
      }
      in += desired;
    }
    pos += desired;
    if (!more) return;
    first = false;
  }
}

}  // namespace sdk::debugger
