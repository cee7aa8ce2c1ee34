// The bridge's JSON reader: the lenient reading of every answer and callback text.

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "bridge/json_bytes.h"
#include "bridge/json_codec.h"
#include "platform/json/utf8.h"

namespace bridge {

namespace {

using json_bytes::AnyByteEqual;
using json_bytes::Byte;
using json_bytes::kClassBreak;
using json_bytes::kClasses;
using json_bytes::kClassSpace;
using json_bytes::kClassSpaceLead;
using json_bytes::kClassStrPlain;
using json_bytes::kHighs;
using json_bytes::Load;
using json_bytes::ReadUtf8;
using json_bytes::UnicodeSpaceLength;
using json_bytes::Utf8Step;
using platform::json::List;
using platform::json::Map;
using platform::json::Value;
using platform::json::WriteUtf8;

int HexValue(Byte c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one UTF-16 code unit read from a \u escape at the end of the n bytes in buf (which
// has room for 4 more). A low surrogate that follows a high one already there (its 3-byte
// form ends the text) joins it into one code point, the way the two units would form one
// character in a UTF-16 text; every other surrogate stays alone in its 3-byte form.
void WriteEscapedUnit(char* buf, std::size_t& n, unsigned unit) {
  if (unit >= 0xDC00 && unit <= 0xDFFF && n >= 3) {
    const auto b0 = static_cast<Byte>(buf[n - 3]);
    const auto b1 = static_cast<Byte>(buf[n - 2]);
    const auto b2 = static_cast<Byte>(buf[n - 1]);
    if (b0 == 0xED && b1 >= 0xA0 && b1 <= 0xAF) {
      const unsigned high = 0xD000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
      n -= 3;
      n += WriteUtf8(buf + n, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
  }
  n += WriteUtf8(buf + n, unit);
}

// p skipped over JSON white space, ASCII or Unicode, up to end.
const Byte* SkipWhiteSpace(const Byte* p, const Byte* end) {
  while (p < end) {
    if ((kClasses[*p] & kClassSpace) != 0) {
      ++p;
    } else if (const std::size_t n = UnicodeSpaceLength(p, end); n != 0) {
      p += n;
    } else {
      break;
    }
  }
  return p;
}

// The first byte at or after p that is not copied as it is inside a string being read
// ('"', '\\' or a byte >= 0x80), or end. Eight bytes at a time: the lowest flagged byte of
// a word is the first that needs attention (flags above it may be spurious, never below).
const Byte* SkipStringPlain(const Byte* p, const Byte* end) {
  while (end - p >= 8) {
    const std::uint64_t x = Load(p);
    const std::uint64_t flags =
        (x & kHighs<std::uint64_t>) | AnyByteEqual(x, '"') | AnyByteEqual(x, '\\');
    if (flags != 0) return p + std::countr_zero(flags) / 8;
    p += 8;
  }
  while (p < end && (kClasses[*p] & kClassStrPlain) != 0) ++p;
  return p;
}

// For a decimal number text that std::from_chars found out of range: true when it is out
// of range because it is too close to 0 (its leading digit stands below the units), false
// when it is too large.
bool BelowDoubleRange(const char* p, const char* end) {
  if (p < end && *p == '-') ++p;
  long integerDigits = 0;  // from the first non-zero one
  long leadingZeros = 0;   // of the fraction, before its first non-zero digit
  bool nonZero = false;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (nonZero || *p != '0') {
      nonZero = true;
      ++integerDigits;
    }
  }
  if (p < end && *p == '.') {
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
      if (!nonZero && *p == '0') {
        ++leadingZeros;
      } else {
        nonZero = true;
      }
    }
  }
  long exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      if (exponent < 1'000'000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  const long leading = integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1);
  return nonZero && leading + exponent < 0;
}

// The value of a whole number token (from '-' or a digit to the next break) that the
// reader's fast paths did not take: a double when it holds '.', 'e' or 'E', otherwise a
// 64-bit integer. A token that does not read whole as one, an integer outside the 64-bit
// range and a double beyond the double range give 0 of their type; a double too close to 0
// gives the zero of its sign.
Value ReadNumberToken(const char* first, const char* last) {
  bool floating = false;
  for (const char* c = first; c < last; ++c) {
    if (*c == '.' || *c == 'e' || *c == 'E') {
      floating = true;
      break;
    }
  }
  if (floating) {
    double d = 0;
    const auto result = std::from_chars(first, last, d);
    if (result.ec == std::errc::result_out_of_range && result.ptr == last) {
      // Too small for a double is a zero that keeps its sign; too large has no value.
      d = BelowDoubleRange(first, last) && *first == '-' ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != last || !std::isfinite(d)) {
      d = 0;
    }
    return Value(d);
  }
  std::int64_t i = 0;
  const auto result = std::from_chars(first, last, i);
  if (result.ec != std::errc() || result.ptr != last) i = 0;
  return Value(i);
}

// One pass over the text, by recursive descent. Each Parse function is given the position of
// the first byte of its token (white space already skipped, p < end_) and returns the
// position after it, or nullptr when the value cannot be read, which every enclosing object
// and list passes on at once. The value is read into the null Value given, where it will stay
// (a map's slot, a list's new item): nothing read is moved afterwards. The position travels
// in registers rather than in a member, which every byte stored into a string would make
// the compiler read again from memory.
class Reader {
 public:
  // Kept per thread between reads, as hints for the storage to reserve (a wrong one costs a
  // regrowth, nothing more). members: per map shape (its nesting level and first key, see
  // ShapeSlot), the size of the last such map closed; maps of one shape mostly have the same
  // members, so records in a list, and the same callback read again, allocate each map's
  // storage once instead of once per growth step. items: the same for lists, per nesting
  // level and the key of the member the list is the value of. text: holds a string with
  // escapes while it is decoded.
  struct Scratch {
    std::array<std::uint32_t, 256> members{};
    std::array<std::uint32_t, 256> items{};
    std::string text;
  };

  Reader(const Byte* end, Scratch& scratch) : end_(end), scratch_(scratch) {}

  // p skipped over white space. Most texts the bridge reads have none between their tokens,
  // which one look at the byte tells.
  const Byte* SkipSpace(const Byte* p) const {
    if (p < end_ && (kClasses[*p] & kClassSpaceLead) == 0) return p;
    return SkipSpaceFrom(p);
  }

  [[gnu::noinline]] const Byte* SkipSpaceFrom(const Byte* p) const {
    return SkipWhiteSpace(p, end_);
  }

  [[gnu::always_inline]] const Byte* ParseValue(const Byte* p, Value& out) {
    switch (*p) {
      case '{':
        return ParseObject(p, out);
      case '[':
        return ParseArray(p, out);
      case '"': {
        std::string_view text;
        p = ReadString(p, text);
        if (p != nullptr) out.Emplace<std::string>(text);
        return p;
      }
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        return ParseNumber(p, out);
      case '}':
      case ']':
      case ',':
      case ':':
        return nullptr;
      default:
        return ParseWord(p, out);
    }
  }

 private:
  // A reserve hint is not taken beyond this, so one big container does not make every later
  // small one at its level big too.
  static constexpr std::uint32_t kMaxHint = 64;

  // The end of a number or bare word at p: white space or one of { } [ ] , : ".
  const Byte* SkipToken(const Byte* p) const {
    const Byte* const end = end_;
    while (p < end) {
      const Byte c = *p;
      if ((kClasses[c] & kClassBreak) != 0) break;
      if (c >= 0x80 && UnicodeSpaceLength(p, end) != 0) break;
      ++p;
    }
    return p;
  }

  // The hint of a map at depth whose first key is key, or of a list at depth that is the value
  // of the member key: a cheap mix of the two.
  static std::size_t ShapeSlot(int depth, std::string_view key) {
    std::size_t h = static_cast<std::size_t>(depth) * 0x9E37u + key.size() * 31u;
    if (!key.empty()) h += static_cast<Byte>(key.front()) * 7u + static_cast<Byte>(key.back());
    return (h ^ (h >> 8)) & 0xFFu;
  }

  // Each member is read right into the map's own slot for its key (Map::Slot). A repeated
  // key's slot is read again, so it ends up with the later value, in the place of the first.
  [[gnu::noinline]] const Byte* ParseObject(const Byte* p, Value& out) {
    if (++depth_ > kMaxJsonDepth) return nullptr;
    const Byte* const end = end_;
    ++p;
    Map& map = out.Emplace<Map>();
    std::uint32_t* hint = nullptr;  // set at the first key
    while (true) {
      p = SkipSpace(p);
      if (p == end) return nullptr;
      const Byte c = *p;
      if (c == ',') {
        ++p;
        continue;
      }
      if (c == '}') {
        if (hint != nullptr) {
          *hint = static_cast<std::uint32_t>(std::min<std::size_t>(map.size(), kMaxHint));
        }
        --depth_;
        return p + 1;
      }
      if (c != '"') return nullptr;
      std::string_view key;
      p = ReadString(p, key);
      if (p == nullptr) return nullptr;
      if (hint == nullptr) {
        hint = &scratch_.members[ShapeSlot(depth_, key)];
        if (*hint != 0) map.Reserve(*hint);
      }
      p = SkipSpace(p);
      if (p == end || *p != ':') return nullptr;
      p = SkipSpace(p + 1);
      if (p == end) return nullptr;
      Value& slot = map.Slot(key);
      if (!slot.IsNull()) slot = Value();
      memberKey_ = key;
      p = ParseValue(p, slot);
      if (p == nullptr) return nullptr;
    }
  }

  [[gnu::noinline]] const Byte* ParseArray(const Byte* p, Value& out) {
    if (++depth_ > kMaxJsonDepth) return nullptr;
    const Byte* const end = end_;
    ++p;
    List& list = out.Emplace<List>();
    std::uint32_t& hint = scratch_.items[ShapeSlot(depth_, memberKey_)];
    if (hint != 0) list.reserve(hint);
    while (true) {
      p = SkipSpace(p);
      if (p == end) return nullptr;
      const Byte c = *p;
      if (c == ',') {
        ++p;
        continue;
      }
      if (c == ']') {
        hint = static_cast<std::uint32_t>(std::min<std::size_t>(list.size(), kMaxHint));
        --depth_;
        return p + 1;
      }
      p = ParseValue(p, list.emplace_back());
      if (p == nullptr) return nullptr;
    }
  }

  // p is on the opening quote. A string without its closing quote ends at the end of the
  // text. Ill-formed UTF-8 in the text becomes U+FFFD, so every text the reader gives is
  // well-formed (lone surrogates from \u escapes aside, see WriteEscapedUnit). Most strings
  // hold no escape and no ill-formed byte: those are given as a view of the text itself; the
  // others are decoded by ParseStringSlow into the scratch buffer, and text views that,
  // valid until the next string is read.
  [[gnu::always_inline]] const Byte* ReadString(const Byte* p, std::string_view& text) {
    const Byte* const begin = p + 1;
    const Byte* const end = end_;
    p = begin;
    while (true) {
      p = SkipStringPlain(p, end);
      if (p == end || *p == '"') break;
      if (*p != '\\') {
        const Utf8Step step = ReadUtf8(p, end, false);
        if (step.ok) {
          p += step.length;
          continue;
        }
      }
      return ParseStringSlow(begin, p, text);
    }
    text =
        std::string_view(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(p - begin));
    return p < end ? p + 1 : p;
  }

  // The rest of a string from p (on a backslash or an ill-formed byte), the bytes from begin
  // to p being plain. Built in the reader's reusable text buffer, with room made ahead of
  // each write; text views it. Returns the position after the string, or nullptr.
  [[gnu::noinline]] const Byte* ParseStringSlow(const Byte* begin, const Byte* p,
                                                std::string_view& text) {
    const Byte* const end = end_;
    std::string& buffer = scratch_.text;
    std::size_t n = 0;
    const auto room = [&buffer, &n](std::size_t k) {
      if (buffer.size() - n < k) buffer.resize(std::max(buffer.size() * 2, n + k + 64));
    };
    const auto copy = [&buffer, &n, &room](const Byte* from, const Byte* to) {
      const auto k = static_cast<std::size_t>(to - from);
      room(k);
      std::memcpy(buffer.data() + n, from, k);
      n += k;
    };
    copy(begin, p);
    while (p < end) {
      const Byte c = *p;
      if (c == '"') {
        ++p;
        break;
      }
      if (c >= 0x80) {
        const Utf8Step step = ReadUtf8(p, end, false);
        if (step.ok) {
          copy(p, p + step.length);
        } else {
          room(3);
          n += WriteUtf8(buffer.data() + n, 0xFFFD);
        }
        p += step.length;
      } else {
        // A backslash: the only other byte SkipStringPlain stops on.
        ++p;
        if (p == end) break;  // a backslash that ends the text is dropped
        room(4);
        char* const w = buffer.data();
        switch (*p) {
          case '"':
          case '\\':
          case '/':
            w[n++] = static_cast<char>(*p);
            ++p;
            break;
          case 'b':
            w[n++] = '\b';
            ++p;
            break;
          case 'f':
            w[n++] = '\f';
            ++p;
            break;
          case 'n':
            w[n++] = '\n';
            ++p;
            break;
          case 'r':
            w[n++] = '\r';
            ++p;
            break;
          case 't':
            w[n++] = '\t';
            ++p;
            break;
          case 'u': {
            if (end - p < 5) return nullptr;
            unsigned unit = 0;
            for (int i = 1; i <= 4; ++i) {
              const int h = HexValue(p[i]);
              if (h < 0) return nullptr;
              unit = (unit << 4) | static_cast<unsigned>(h);
            }
            WriteEscapedUnit(w, n, unit);
            p += 5;
            break;
          }
          default:
            // Any other escaped character is dropped with its backslash: the whole
            // character, so a multi-byte one leaves no stray bytes behind.
            p += *p < 0x80 ? 1 : ReadUtf8(p, end, false).length;
            break;
        }
      }
      const Byte* const plainEnd = SkipStringPlain(p, end);
      copy(p, plainEnd);
      p = plainEnd;
    }
    text = std::string_view(buffer.data(), n);
    return p;
  }

  // A token with '.', 'e' or 'E' is a double, any other an integer. Either is read whole or
  // not at all: a token that std::from_chars does not take completely (a sign alone, "1e",
  // "0x1", "1.2.3"), an integer outside the 64-bit range, and a double outside the double
  // range (which would be infinite, and has no JSON text to write back) all read as 0 of
  // their type.
  const Byte* ParseNumber(const Byte* start, Value& out) {
    const Byte* const end = end_;
    // The common case first: an optional minus and up to 18 digits cannot overflow.
    const Byte* q = start + (*start == '-' ? 1 : 0);
    std::uint64_t magnitude = 0;
    const Byte* const digitsEnd = end - q > 18 ? q + 18 : end;
    while (q < digitsEnd && *q >= '0' && *q <= '9') magnitude = magnitude * 10 + (*q++ - '0');
    const bool hasDigits = q > start + (*start == '-' ? 1 : 0);
    if (hasDigits && (q == end || ((kClasses[*q] & kClassBreak) != 0))) {
      const auto value = static_cast<std::int64_t>(magnitude);
      out.Emplace<std::int64_t>(*start == '-' ? -value : value);
      return q;
    }
    // Then a plain decimal of at most 15 digits ("0.1234", "-2.5"): its digits as an
    // integer and the power of ten are exact doubles, so their quotient is the correctly
    // rounded value, as std::from_chars would give it.
    if (hasDigits && q < end && *q == '.') {
      const Byte* const intEnd = q;
      const Byte* f = q + 1;
      const auto intDigits = intEnd - (start + (*start == '-' ? 1 : 0));
      while (f < end && *f >= '0' && *f <= '9' && (f - q - 1) + intDigits < 15) {
        magnitude = magnitude * 10 + (*f++ - '0');
      }
      const auto fractionDigits = f - q - 1;
      if (fractionDigits > 0 && (f == end || ((kClasses[*f] & kClassBreak) != 0))) {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double value =
            static_cast<double>(magnitude) / kPow10[static_cast<std::size_t>(fractionDigits)];
        out.Emplace<double>(*start == '-' ? -value : value);
        return f;
      }
    }
    const Byte* const tokenEnd = SkipToken(start);
    out = ReadNumberToken(reinterpret_cast<const char*>(start),
                          reinterpret_cast<const char*>(tokenEnd));
    return tokenEnd;
  }

  const Byte* ParseWord(const Byte* start, Value& out) {
    const Byte* const wordEnd = SkipToken(start);
    const std::string_view word(reinterpret_cast<const char*>(start),
                                static_cast<std::size_t>(wordEnd - start));
    if (word == "true" || word == "false") {
      out.Emplace<bool>(word == "true");
    } else if (word != "null") {
      return nullptr;
    }
    return wordEnd;
  }

  const Byte* const end_;
  Scratch& scratch_;
  int depth_ = 0;
  // The key of the member being read, for the hint of a list that is its value (read before
  // any further string, while the view is still good).
  std::string_view memberKey_;
};

}  // namespace

bool IsJsonWhiteSpace(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view TrimJsonWhiteSpace(std::string_view text) {
  const Byte* end = reinterpret_cast<const Byte*>(text.data()) + text.size();
  const Byte* const p = SkipWhiteSpace(reinterpret_cast<const Byte*>(text.data()), end);
  // From the back: a white-space character ends with its last byte; step back over the
  // continuation bytes to its lead byte and test it from there.
  while (end > p) {
    if ((kClasses[end[-1]] & kClassSpace) != 0) {
      --end;
      continue;
    }
    const Byte* lead = end - 1;
    while (lead > p && end - lead < 3 && (*lead & 0xC0) == 0x80) --lead;
    if (*lead >= 0x80 && UnicodeSpaceLength(lead, end) == static_cast<std::size_t>(end - lead)) {
      end = lead;
      continue;
    }
    break;
  }
  return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)};
}

namespace {

// The first value of text into out (which is null); false when there is none that reads.
bool Decode(std::string_view text, Value& out) {
  thread_local Reader::Scratch scratch;
  const Byte* const begin = reinterpret_cast<const Byte*>(text.data());
  const Byte* const end = begin + text.size();
  Reader reader(end, scratch);
  const Byte* const first = reader.SkipSpace(begin);
  return first != end && reader.ParseValue(first, out) != nullptr;
}

}  // namespace

std::optional<Value> TryDecodeJson(std::string_view text) {
  std::optional<Value> out(std::in_place);
  if (!Decode(text, *out)) return std::nullopt;
  return out;
}

Value DecodeJson(std::string_view text) {
  Value out;
  if (!Decode(text, out)) return Value();
  return out;
}

}  // namespace bridge
