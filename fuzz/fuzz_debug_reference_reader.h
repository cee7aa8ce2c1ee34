#pragma once
// A plain reader of the debugging channel's frames, for the reassembler's fuzz target to
// compare with: it has the whole stream at once and reads it front to back, with none of the
// reassembler's carrying over between reads.
//
// A frame is [T][S][session][B][body], lengths little-endian int32, T counting all of it. A
// T above the bound is passed over whole (the next frame starts T bytes on); a T below 12, or
// an S or B that does not fit T, ends the reading: the stream is broken from the byte that
// showed it on.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reference {

struct Frame {
  std::int32_t total = 0;
  std::string session;
  std::string body;
  std::size_t end = 0;  // stream offset just past the frame
};

struct Reading {
  std::vector<Frame> frames;
  std::optional<std::size_t> brokenAt;  // bytes of the stream needed to see the fault
};

inline std::int32_t Int32At(const std::uint8_t* p) {
  const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                          static_cast<std::uint32_t>(p[2]) << 16 |
                          static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(v);
}

inline Reading Read(const std::uint8_t* data, std::size_t size, std::int64_t maxTotal) {
  Reading reading;
  std::size_t pos = 0;
  while (size - pos >= 4) {
    const std::int64_t total = Int32At(data + pos);
    if (total < 12) {
      reading.brokenAt = pos + 4;
      break;
    }
    if (total > maxTotal) {
      if (static_cast<std::uint64_t>(total) >= size - pos) break;
      pos += static_cast<std::size_t>(total);
      continue;
    }
    if (size - pos < 8) break;
    const std::int64_t s = Int32At(data + pos + 4);
    if (s < 0 || s > total - 12) {
      reading.brokenAt = pos + 8;
      break;
    }
    const auto sLen = static_cast<std::size_t>(s);
    if (size - pos < 12 + sLen) break;
    const std::int64_t b = Int32At(data + pos + 8 + sLen);
    if (b < 0 || b > total - 12 - s) {
      reading.brokenAt = pos + 12 + sLen;
      break;
    }
    if (size - pos < static_cast<std::size_t>(total)) break;
    const char* text = reinterpret_cast<const char*>(data + pos);
    reading.frames.push_back(Frame{static_cast<std::int32_t>(total), std::string(text + 8, sLen),
                                   std::string(text + 12 + sLen, static_cast<std::size_t>(b)),
                                   pos + static_cast<std::size_t>(total)});
    pos += static_cast<std::size_t>(total);
  }
  return reading;
}

}  // namespace reference
