#include "bridge/json_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace bridge {

namespace {

using platform::json::List;
using platform::json::Map;
using platform::json::TextArray;
using platform::json::Value;

using Byte = unsigned char;

// ---------------------------------------------------------------------------------------
// UTF-8

struct Utf8Step {
  char32_t code;    // the code point, U+FFFD when ill-formed
  unsigned length;  // bytes taken: the sequence, or its maximal ill-formed subpart
  bool ok;
};

// Reads one UTF-8 sequence at p (p < end). With allowSurrogates, the 3-byte forms of
// U+D800..U+DFFF are read as those code units (the form the codec keeps lone surrogates in).
// An ill-formed sequence takes its maximal subpart, as a UTF-8 decoder that substitutes
// U+FFFD does, so one bad lead byte never swallows the character after it.
Utf8Step ReadUtf8(const Byte* p, const Byte* end, bool allowSurrogates) {
  const unsigned c = p[0];
  if (c < 0x80) return {c, 1, true};
  unsigned need = 0;
  char32_t code = 0;
  unsigned lo = 0x80;
  unsigned hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    code = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED && !allowSurrogates) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    code = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {0xFFFD, 1, false};
  }
  for (unsigned i = 1; i <= need; ++i) {
    if (p + i >= end) return {0xFFFD, i, false};
    const unsigned b = p[i];
    if (b < lo || b > hi) return {0xFFFD, i, false};
    lo = 0x80;
    hi = 0xBF;
    code = (code << 6) | (b & 0x3F);
  }
  return {code, need + 1, true};
}

// Length of the Unicode white-space character at p, or 0. The non-ASCII ones all start with
// C2, E1, E2 or E3, so anything else is rejected on its first byte.
std::size_t UnicodeSpaceLength(const Byte* p, const Byte* end) {
  const Byte c = p[0];
  if (c < 0xC2 || c > 0xE3) return 0;
  const Utf8Step step = ReadUtf8(p, end, false);
  return step.ok && IsJsonWhiteSpace(step.code) ? step.length : 0;
}

// ---------------------------------------------------------------------------------------
// Byte classes

enum : Byte {
  kClassSpace = 1,     // ASCII white space
  kClassBreak = 2,     // ends a number or a bare word: white space and { } [ ] , : "
  kClassStrPlain = 4,  // copied as it is inside a string being read (not '"', '\\', >= 0x80)
  kClassOutPlain = 8,  // written as it is inside a string (U+0020..U+007E but '"' and '\\')
};

constexpr std::array<Byte, 256> MakeClasses() {
  std::array<Byte, 256> t{};
  for (int c = 0; c < 256; ++c) {
    Byte k = 0;
    const bool space = c == ' ' || (c >= 0x09 && c <= 0x0D);
    if (space) k |= kClassSpace | kClassBreak;
    if (c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' || c == '"') {
      k |= kClassBreak;
    }
    if (c != '"' && c != '\\' && c < 0x80) k |= kClassStrPlain;
    if (c >= 0x20 && c <= 0x7E && c != '"' && c != '\\') k |= kClassOutPlain;
    t[static_cast<std::size_t>(c)] = k;
  }
  return t;
}

constexpr std::array<Byte, 256> kClasses = MakeClasses();

// Eight bytes at a time: non-zero when any byte of x is below n (n <= 0x80; bytes >= 0x80
// are reported too, which is fine for the callers: they want those as well).
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
inline std::uint64_t AnyByteBelowOrHigh(std::uint64_t x, unsigned n) {
  return ((x - kOnes * n) | x) & kHighs;
}
inline std::uint64_t AnyByteEqual(std::uint64_t x, unsigned b) {
  const std::uint64_t y = x ^ (kOnes * b);
  return (y - kOnes) & ~y & kHighs;
}
inline std::uint64_t Load8(const Byte* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// ---------------------------------------------------------------------------------------
// Encoder

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes at the end of a std::string through a raw pointer: callers make room for a whole
// token at once and then store bytes without a capacity test per byte. The string is grown
// by doubling (its new bytes are overwritten, never read) and cut to the written length when
// the writer is done.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), n_(out.size()) { out_.resize(n_ + kInitialRoom); }
  ~Writer() { out_.resize(n_); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Room for k more bytes; returns where they go.
  char* Room(std::size_t k) {
    if (out_.size() - n_ < k) out_.resize(std::max(out_.size() * 2, n_ + k));
    return out_.data() + n_;
  }
  void Advance(std::size_t k) { n_ += k; }
  // Only after Room: the bytes from the room's start to w were written.
  void AdvanceTo(const char* w) { n_ = static_cast<std::size_t>(w - out_.data()); }

  void Put(char c) {
    *Room(1) = c;
    ++n_;
  }
  void Put(const char* s, std::size_t k) {
    std::memcpy(Room(k), s, k);
    n_ += k;
  }

 private:
  static constexpr std::size_t kInitialRoom = 128;
  std::string& out_;
  std::size_t n_;
};

char* WriteUnitEscape(char* w, unsigned unit) {
  w[0] = '\\';
  w[1] = 'u';
  w[2] = kHexDigits[(unit >> 12) & 0xF];
  w[3] = kHexDigits[(unit >> 8) & 0xF];
  w[4] = kHexDigits[(unit >> 4) & 0xF];
  w[5] = kHexDigits[unit & 0xF];
  return w + 6;
}

// The escape of an ASCII character that is not written as it is (at most 6 bytes).
char* WriteAsciiEscape(char* w, unsigned c) {
  char letter = 0;
  switch (c) {
    case '"':
      letter = '"';
      break;
    case '\\':
      letter = '\\';
      break;
    case '\b':
      letter = 'b';
      break;
    case '\f':
      letter = 'f';
      break;
    case '\n':
      letter = 'n';
      break;
    case '\r':
      letter = 'r';
      break;
    case '\t':
      letter = 't';
      break;
    default:
      return WriteUnitEscape(w, c);
  }
  w[0] = '\\';
  w[1] = letter;
  return w + 2;
}

// The escapes of one code point: one unit, or a surrogate pair (at most 12 bytes).
char* WriteCodeEscape(char* w, char32_t code) {
  if (code >= 0x10000) {
    const char32_t v = code - 0x10000;
    w = WriteUnitEscape(w, 0xD800 + (v >> 10));
    return WriteUnitEscape(w, 0xDC00 + (v & 0x3FF));
  }
  return WriteUnitEscape(w, code);
}

// The first byte at or after p that is not written as it is inside a string (outside
// U+0020..U+007E, or '"' or '\\'), or end; eight bytes at a time as SkipStringPlain does.
const Byte* SkipOutPlain(const Byte* p, const Byte* end) {
  while (end - p >= 8) {
    const std::uint64_t x = Load8(p);
    const std::uint64_t flags = AnyByteBelowOrHigh(x, 0x20) | AnyByteEqual(x, '"') |
                                AnyByteEqual(x, '\\') | AnyByteEqual(x, 0x7F);
    if (flags != 0) return p + std::countr_zero(flags) / 8;
    p += 8;
  }
  while (p < end && (kClasses[*p] & kClassOutPlain) != 0) ++p;
  return p;
}

void WriteQuoted(Writer& out, std::string_view text) {
  const Byte* p = reinterpret_cast<const Byte*>(text.data());
  const Byte* const end = p + text.size();
  out.Put('"');
  while (true) {
    const Byte* const plainEnd = SkipOutPlain(p, end);
    out.Put(reinterpret_cast<const char*>(p), static_cast<std::size_t>(plainEnd - p));
    p = plainEnd;
    if (p == end) break;
    // A run of bytes that need escapes, each giving at most 6 bytes per input byte (a
    // control character), so room for the run is made once.
    const Byte* runEnd = p;
    while (runEnd < end && (kClasses[*runEnd] & kClassOutPlain) == 0) ++runEnd;
    char* w = out.Room(static_cast<std::size_t>(runEnd - p) * 6);
    while (p < runEnd) {
      if (*p < 0x80) {
        w = WriteAsciiEscape(w, *p);
        ++p;
      } else {
        // A sequence may end past runEnd only on plain bytes, which it then takes; its
        // escapes (at most 12 bytes for 4 input bytes) still fit the 6 per byte counted.
        const Utf8Step step = ReadUtf8(p, end, true);
        w = WriteCodeEscape(w, step.code);
        p += step.length;
      }
    }
    out.AdvanceTo(w);
  }
  out.Put('"');
}

template <typename I>
void WriteInteger(Writer& out, I value) {
  char* w = out.Room(24);
  out.AdvanceTo(std::to_chars(w, w + 24, value).ptr);
}

// Reshapes the shortest scientific text of std::to_chars ("-1.25e+17", "5e-05") into the
// bridge's number form; returns the end of what it wrote at w (at most 32 bytes).
template <typename F>
char* WriteFloating(char* w, F value) {
  if (!std::isfinite(value)) {
    std::memcpy(w, "null", 4);
    return w + 4;
  }
  char sci[40];
  const auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  const char* p = sci;
  const char* const stop = result.ptr;
  char digits[24];
  std::size_t n = 0;
  if (*p == '-') *w++ = *p++;
  while (p < stop && *p != 'e') {
    if (*p != '.') digits[n++] = *p;
    ++p;
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), stop, exponent);

  if (exponent > -5 && exponent < 15) {
    if (exponent < 0) {
      *w++ = '0';
      *w++ = '.';
      for (int i = -1; i > exponent; --i) *w++ = '0';
      for (std::size_t i = 0; i < n; ++i) *w++ = digits[i];
    } else {
      const auto whole = static_cast<std::size_t>(exponent) + 1;
      for (std::size_t i = 0; i < whole; ++i) *w++ = i < n ? digits[i] : '0';
      if (n > whole) {
        *w++ = '.';
        for (std::size_t i = whole; i < n; ++i) *w++ = digits[i];
      }
    }
    return w;
  }
  *w++ = digits[0];
  if (n > 1) {
    *w++ = '.';
    for (std::size_t i = 1; i < n; ++i) *w++ = digits[i];
  }
  *w++ = 'E';
  *w++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) *w++ = '0';
  return std::to_chars(w, w + 4, magnitude).ptr;
}

template <typename F>
void WriteFloating(Writer& out, F value) {
  out.AdvanceTo(WriteFloating(out.Room(32), value));
}

void WriteCharValue(Writer& out, char16_t code) {
  char* w = out.Room(8);
  *w++ = '"';
  if (code < 0x80 && (kClasses[code] & kClassOutPlain) != 0) {
    *w++ = static_cast<char>(code);
  } else if (code < 0x80) {
    w = WriteAsciiEscape(w, code);
  } else {
    w = WriteUnitEscape(w, code);
  }
  *w++ = '"';
  out.AdvanceTo(w);
}

void Encode(const Value& v, Writer& out);

void EncodeMap(const Map& m, Writer& out) {
  out.Put('{');
  bool first = true;
  for (const Map::Entry& e : m) {
    if (!first) out.Put(',');
    first = false;
    WriteQuoted(out, e.first);
    out.Put(':');
    Encode(e.second, out);
  }
  out.Put('}');
}

void Encode(const Value& v, Writer& out) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      out.Put("null", 4);
      return;
    case Value::Kind::kText:
      WriteQuoted(out, v.AsText());
      return;
    case Value::Kind::kInt:
      WriteInteger(out, v.AsInt());
      return;
    case Value::Kind::kUInt:
      WriteInteger(out, v.AsUInt());
      return;
    case Value::Kind::kDouble:
      WriteFloating(out, v.AsDouble());
      return;
    case Value::Kind::kFloat:
      WriteFloating(out, v.AsFloat());
      return;
    case Value::Kind::kBool:
      if (v.AsBool()) {
        out.Put("true", 4);
      } else {
        out.Put("false", 5);
      }
      return;
    case Value::Kind::kChar:
      WriteCharValue(out, v.AsChar().code);
      return;
    case Value::Kind::kMap:
      EncodeMap(v.AsMap(), out);
      return;
    case Value::Kind::kList: {
      out.Put('[');
      bool first = true;
      for (const Value& item : v.AsList()) {
        if (!first) out.Put(',');
        first = false;
        Encode(item, out);
      }
      out.Put(']');
      return;
    }
    case Value::Kind::kTextArray: {
      out.Put('[');
      bool first = true;
      for (const std::string& item : v.AsTextArray()) {
        if (!first) out.Put(',');
        first = false;
        WriteQuoted(out, item);
      }
      out.Put(']');
      return;
    }
    case Value::Kind::kEnum: {
      const auto& e = v.AsEnum();
      if (!e.name.empty()) {
        WriteQuoted(out, e.name);
      } else {
        out.Put('"');
        WriteInteger(out, e.value);
        out.Put('"');
      }
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Decoder

int HexValue(Byte c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes code (surrogates included, in their 3-byte form) as UTF-8 at dst; returns the
// number of bytes (1 to 4).
std::size_t WriteUtf8(char* dst, char32_t code) {
  if (code < 0x80) {
    dst[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    dst[0] = static_cast<char>(0xC0 | (code >> 6));
    dst[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    dst[0] = static_cast<char>(0xE0 | (code >> 12));
    dst[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    dst[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  dst[0] = static_cast<char>(0xF0 | (code >> 18));
  dst[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  dst[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  dst[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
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

// The first byte at or after p that is not copied as it is inside a string being read
// ('"', '\\' or a byte >= 0x80), or end. Eight bytes at a time: the lowest flagged byte of
// a word is the first that needs attention (flags above it may be spurious, never below).
const Byte* SkipStringPlain(const Byte* p, const Byte* end) {
  while (end - p >= 8) {
    const std::uint64_t x = Load8(p);
    const std::uint64_t flags = (x & kHighs) | AnyByteEqual(x, '"') | AnyByteEqual(x, '\\');
    if (flags != 0) return p + std::countr_zero(flags) / 8;
    p += 8;
  }
  while (p < end && (kClasses[*p] & kClassStrPlain) != 0) ++p;
  return p;
}

// One pass over the text, by recursive descent. Each Parse function starts on the first
// byte of its token (white space already skipped) and returns the value it read, built in
// place; when the value cannot be read it sets failed_, which every enclosing object and
// list passes on at once.
class Reader {
 public:
  // Per nesting level, the size of the last map and list closed there: the next container
  // at that level reserves as much, so a list of similar records allocates each record's
  // storage once instead of once per growth step. Kept per thread between reads; they are
  // only hints.
  // The text buffer holds a string with escapes while it is read.
  struct Scratch {
    std::array<std::uint32_t, kMaxJsonDepth + 1> members{};
    std::array<std::uint32_t, kMaxJsonDepth + 1> items{};
    std::string text;
  };

  Reader(const Byte* begin, const Byte* end, Scratch& scratch)
      : p_(begin), end_(end), scratch_(scratch) {}

  bool AtEnd() {
    SkipSpace();
    return p_ == end_;
  }

  bool failed() const { return failed_; }

  Value ParseValue() {
    switch (*p_) {
      case '{':
        return ParseObject();
      case '[':
        return ParseArray();
      case '"': {
        std::string_view view;
        std::string owned;
        switch (ReadString(view, owned)) {
          case StringRead::kView:
            return Value(view);
          case StringRead::kOwned:
            return Value(std::move(owned));
          case StringRead::kFailed:
            break;
        }
        return Fail();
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
        return ParseNumber();
      case '}':
      case ']':
      case ',':
      case ':':
        return Fail();
      default:
        return ParseWord();
    }
  }

 private:
  // A reserve hint is not taken beyond this, so one big container does not make every later
  // small one at its level big too.
  static constexpr std::uint32_t kMaxHint = 64;

  Value Fail() {
    failed_ = true;
    return Value();
  }

  void SkipSpace() {
    while (p_ < end_) {
      if ((kClasses[*p_] & kClassSpace) != 0) {
        ++p_;
      } else if (*p_ >= 0x80) {
        const std::size_t n = UnicodeSpaceLength(p_, end_);
        if (n == 0) return;
        p_ += n;
      } else {
        return;
      }
    }
  }

  // Advances over a number or bare word: up to white space or one of { } [ ] , : ".
  void SkipToken() {
    while (p_ < end_) {
      const Byte c = *p_;
      if ((kClasses[c] & kClassBreak) != 0) return;
      if (c >= 0x80 && UnicodeSpaceLength(p_, end_) != 0) return;
      ++p_;
    }
  }

  Value ParseObject() {
    if (++depth_ > kMaxJsonDepth) return Fail();
    ++p_;
    Map map;
    std::uint32_t& hint = scratch_.members[static_cast<std::size_t>(depth_)];
    if (hint != 0) map.Reserve(hint);
    while (true) {
      SkipSpace();
      if (p_ == end_) return Fail();
      const Byte c = *p_;
      if (c == ',') {
        ++p_;
        continue;
      }
      if (c == '}') {
        ++p_;
        hint = std::min(static_cast<std::uint32_t>(map.size()), kMaxHint);
        --depth_;
        return Value(std::move(map));
      }
      if (c != '"') return Fail();
      std::string_view keyView;
      std::string keyOwned;
      const StringRead key = ReadString(keyView, keyOwned);
      if (key == StringRead::kFailed) return Fail();
      SkipSpace();
      if (p_ == end_ || *p_ != ':') return Fail();
      ++p_;
      SkipSpace();
      if (p_ == end_) return Fail();
      // A key seen in the text is made into its std::string right in Set's parameter (the
      // view reads only the text, so it does not matter that ParseValue may run first).
      if (key == StringRead::kView) {
        map.Set(std::string(keyView), ParseValue());
      } else {
        map.Set(std::move(keyOwned), ParseValue());
      }
      if (failed_) return Value();
    }
  }

  Value ParseArray() {
    if (++depth_ > kMaxJsonDepth) return Fail();
    ++p_;
    List list;
    std::uint32_t& hint = scratch_.items[static_cast<std::size_t>(depth_)];
    if (hint != 0) list.reserve(hint);
    while (true) {
      SkipSpace();
      if (p_ == end_) return Fail();
      const Byte c = *p_;
      if (c == ',') {
        ++p_;
        continue;
      }
      if (c == ']') {
        ++p_;
        hint = std::min(static_cast<std::uint32_t>(list.size()), kMaxHint);
        --depth_;
        return Value(std::move(list));
      }
      list.push_back(ParseValue());
      if (failed_) return Value();
    }
  }

  enum class StringRead { kFailed, kView, kOwned };

  // p_ is on the opening quote. A string without its closing quote ends at the end of the
  // text. Ill-formed UTF-8 in the text becomes U+FFFD, so every text the reader gives is
  // well-formed (lone surrogates from \u escapes aside, see WriteEscapedUnit). Most strings
  // hold no escape and no ill-formed byte: those are given as a view of the text (kView),
  // copied once by the caller; the others are decoded by ParseStringSlow into owned.
  StringRead ReadString(std::string_view& view, std::string& owned) {
    const Byte* const begin = p_ + 1;
    const Byte* const end = end_;
    const Byte* p = begin;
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
      return ParseStringSlow(owned, begin, p) ? StringRead::kOwned : StringRead::kFailed;
    }
    view =
        std::string_view(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(p - begin));
    p_ = p < end ? p + 1 : p;
    return StringRead::kView;
  }

  // The rest of a string from p (on a backslash or an ill-formed byte), the bytes from begin
  // to p being plain. Built in the reader's reusable text buffer, with room made ahead of
  // each write, then copied to out once.
  bool ParseStringSlow(std::string& out, const Byte* begin, const Byte* p) {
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
            if (end - p < 5) return false;
            unsigned unit = 0;
            for (int i = 1; i <= 4; ++i) {
              const int h = HexValue(p[i]);
              if (h < 0) return false;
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
    out.assign(buffer.data(), n);
    p_ = p;
    return true;
  }

  // A token with '.', 'e' or 'E' is a double, any other an integer. Either is read whole or
  // not at all: a token that std::from_chars does not take completely (a sign alone, "1e",
  // "0x1", "1.2.3"), an integer outside the 64-bit range, and a double outside the double
  // range (which would be infinite, and has no JSON text to write back) all read as 0 of
  // their type.
  Value ParseNumber() {
    const Byte* start = p_;
    // The common case first: an optional minus and up to 18 digits cannot overflow.
    const Byte* q = start + (*start == '-' ? 1 : 0);
    std::uint64_t magnitude = 0;
    const Byte* const digitsEnd = end_ - q > 18 ? q + 18 : end_;
    while (q < digitsEnd && *q >= '0' && *q <= '9') magnitude = magnitude * 10 + (*q++ - '0');
    const bool hasDigits = q > start + (*start == '-' ? 1 : 0);
    if (hasDigits && (q == end_ || ((kClasses[*q] & kClassBreak) != 0))) {
      p_ = q;
      const auto value = static_cast<std::int64_t>(magnitude);
      return Value(*start == '-' ? -value : value);
    }
    SkipToken();
    const char* first = reinterpret_cast<const char*>(start);
    const char* last = reinterpret_cast<const char*>(p_);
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
      if (result.ec != std::errc() || result.ptr != last || !std::isfinite(d)) d = 0;
      return Value(d);
    }
    std::int64_t i = 0;
    const auto result = std::from_chars(first, last, i);
    if (result.ec != std::errc() || result.ptr != last) i = 0;
    return Value(i);
  }

  Value ParseWord() {
    const Byte* start = p_;
    SkipToken();
    const std::string_view word(reinterpret_cast<const char*>(start),
                                static_cast<std::size_t>(p_ - start));
    if (word == "true") return Value(true);
    if (word == "false") return Value(false);
    if (word == "null") return Value();
    return Fail();
  }

  const Byte* p_;
  const Byte* const end_;
  Scratch& scratch_;
  int depth_ = 0;
  bool failed_ = false;
};

}  // namespace

bool IsJsonWhiteSpace(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view TrimJsonWhiteSpace(std::string_view text) {
  const Byte* p = reinterpret_cast<const Byte*>(text.data());
  const Byte* end = p + text.size();
  while (p < end) {
    if ((kClasses[*p] & kClassSpace) != 0) {
      ++p;
    } else if (const std::size_t n = UnicodeSpaceLength(p, end); n != 0) {
      p += n;
    } else {
      break;
    }
  }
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

void AppendNumberText(double d, std::string& out) {
  char buf[32];
  out.append(buf, static_cast<std::size_t>(WriteFloating(buf, d) - buf));
}

void AppendNumberText(float f, std::string& out) {
  char buf[32];
  out.append(buf, static_cast<std::size_t>(WriteFloating(buf, f) - buf));
}

void EncodeJson(const Value& v, std::string& out) {
  Writer writer(out);
  Encode(v, writer);
}

std::string EncodeJson(const Value& v) {
  std::string out;
  EncodeJson(v, out);
  return out;
}

void EncodeJson(const Map& m, std::string& out) {
  Writer writer(out);
  EncodeMap(m, writer);
}

std::string EncodeJson(const Map& m) {
  std::string out;
  EncodeJson(m, out);
  return out;
}

namespace {

// The first value of text into out; false when there is none that reads.
bool Decode(std::string_view text, Value& out) {
  thread_local Reader::Scratch scratch;
  const Byte* begin = reinterpret_cast<const Byte*>(text.data());
  Reader reader(begin, begin + text.size(), scratch);
  if (reader.AtEnd()) return false;
  out = reader.ParseValue();
  return !reader.failed();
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
