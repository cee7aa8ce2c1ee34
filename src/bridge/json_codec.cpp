#include "bridge/json_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/json/utf8.h"

namespace bridge {

namespace {

using platform::json::List;
using platform::json::Map;
using platform::json::TextArray;
using platform::json::Value;
using platform::json::WriteUtf8;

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

// The word tricks below take the lowest-addressed byte as the least significant one.
static_assert(std::endian::native == std::endian::little);

// Several bytes at a time, in a 64-bit or 32-bit word: non-zero when any byte of x is below
// n (n <= 0x80; bytes >= 0x80 are reported too, which the callers want as well), or equal
// to b. Only "any" is exact: a flag above a true one may be spurious, the lowest never is.
template <typename W>
constexpr W kOnes = static_cast<W>(0x0101010101010101ULL);
template <typename W>
constexpr W kHighs = static_cast<W>(0x8080808080808080ULL);
template <typename W>
inline W AnyByteBelowOrHigh(W x, unsigned n) {
  return static_cast<W>(((x - kOnes<W> * n) | x) & kHighs<W>);
}
template <typename W>
inline W AnyByteEqual(W x, unsigned b) {
  const W y = x ^ static_cast<W>(kOnes<W> * b);
  return static_cast<W>((y - kOnes<W>)&~y & kHighs<W>);
}
template <typename W = std::uint64_t>
inline W Load(const Byte* p) {
  W x;
  std::memcpy(&x, p, sizeof x);
  return x;
}
// The bytes of x that the writer cannot copy as they are.
template <typename W>
inline W OutFlags(W x) {
  return AnyByteBelowOrHigh(x, 0x20) | AnyByteEqual(x, '"') | AnyByteEqual(x, '\\') |
         AnyByteEqual(x, 0x7F);
}

// ---------------------------------------------------------------------------------------
// Encoder

constexpr char kHexDigits[] = "0123456789abcdef";

// The encoder's output buffer: raw bytes written through a pointer. Callers make room for
// a whole token at once and then store bytes without a capacity test per byte. One buffer
// per thread keeps its capacity from text to text (a buffer grown past kKeptCapacity by one
// big text is let go afterwards); the finished text is copied out at its exact size.
class Writer {
 public:
  Writer() : buffer_(ThreadBuffer()) {
    if (buffer_.capacity == 0) Reallocate(kInitialCapacity, 0);
    cur_ = buffer_.data.get();
    limit_ = cur_ + buffer_.capacity;
  }
  ~Writer() {
    if (buffer_.capacity > kKeptCapacity) buffer_ = Buffer();
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  std::string_view Text() const {
    return {buffer_.data.get(), static_cast<std::size_t>(cur_ - buffer_.data.get())};
  }

  // Room for k more bytes; returns where they go. Only after Room: AdvanceTo(w) says the
  // bytes from there to w were written.
  char* Room(std::size_t k) {
    if (static_cast<std::size_t>(limit_ - cur_) < k) Grow(k);
    return cur_;
  }
  void AdvanceTo(char* w) { cur_ = w; }

  void Put(char c) {
    if (cur_ == limit_) Grow(1);
    *cur_++ = c;
  }
  void Put(const char* s, std::size_t k) {
    std::memcpy(Room(k), s, k);
    cur_ += k;
  }

 private:
  struct Buffer {
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;
  };
  static constexpr std::size_t kInitialCapacity = 4096;
  static constexpr std::size_t kKeptCapacity = std::size_t{1} << 20;

  static Buffer& ThreadBuffer() {
    thread_local Buffer buffer;
    return buffer;
  }

  void Reallocate(std::size_t capacity, std::size_t used) {
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (used != 0) std::memcpy(data.get(), buffer_.data.get(), used);
    buffer_.data = std::move(data);
    buffer_.capacity = capacity;
  }

  void Grow(std::size_t k) {
    const auto used = static_cast<std::size_t>(cur_ - buffer_.data.get());
    Reallocate(std::max(buffer_.capacity * 2, used + k), used);
    cur_ = buffer_.data.get() + used;
    limit_ = buffer_.data.get() + buffer_.capacity;
  }

  Buffer& buffer_;
  char* cur_;
  char* limit_;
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

// For each ASCII character that has a short escape, the letter after its backslash.
constexpr std::array<char, 128> kShortEscapes = [] {
  std::array<char, 128> t{};
  t['"'] = '"';
  t['\\'] = '\\';
  t['\b'] = 'b';
  t['\f'] = 'f';
  t['\n'] = 'n';
  t['\r'] = 'r';
  t['\t'] = 't';
  return t;
}();

// The escape of an ASCII character that is not written as it is (at most 6 bytes).
char* WriteAsciiEscape(char* w, unsigned c) {
  const char letter = kShortEscapes[c];
  if (letter == 0) return WriteUnitEscape(w, c);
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

// Writes text as a JSON string; as a map key (kKey) with the ':' after it and, when comma
// is set, the ',' before it. Works through a local pointer on room made for a
// chunk of the text at a time: an input byte gives at most 6 output bytes (a control
// character as \u00XX; a 4-byte sequence gives 12). Eight bytes at a time while they are
// plain: each word is stored whole, and where it holds a byte that needs an escape, the
// escape overwrites from that byte on.
template <bool kKey = false>
void WriteQuoted(Writer& out, std::string_view text, bool comma = false) {
  constexpr std::size_t kChunk = 4096;
  const Byte* p = reinterpret_cast<const Byte*>(text.data());
  const Byte* const end = p + text.size();
  char* w = out.Room(std::min<std::size_t>(text.size(), kChunk) * 6 + 32);
  if constexpr (kKey) {
    *w = ',';
    w += comma ? 1 : 0;
  }
  *w++ = '"';
  // Keys and most values are short: two overlapping words cover them whole, and when neither
  // holds a byte to escape, two stores write them.
  const std::size_t n = text.size();
  if (n >= 4 && n <= 16) {
    if (n >= 8) {
      const auto a = Load<std::uint64_t>(p);
      const auto b = Load<std::uint64_t>(end - 8);
      if ((OutFlags(a) | OutFlags(b)) == 0) {
        std::memcpy(w, &a, 8);
        std::memcpy(w + n - 8, &b, 8);
        p = end;
        w += n;
      }
    } else {
      const auto a = Load<std::uint32_t>(p);
      const auto b = Load<std::uint32_t>(end - 4);
      if ((OutFlags(a) | OutFlags(b)) == 0) {
        std::memcpy(w, &a, 4);
        std::memcpy(w + n - 4, &b, 4);
        p = end;
        w += n;
      }
    }
  }
  while (p < end) {
    const Byte* const stop = p + std::min<std::size_t>(static_cast<std::size_t>(end - p), kChunk);
    while (p < stop) {
      if (stop - p >= 8) {
        const std::uint64_t x = Load(p);
        const std::uint64_t flags = OutFlags(x);
        std::memcpy(w, &x, 8);
        if (flags == 0) {
          p += 8;
          w += 8;
          continue;
        }
        // The lowest flagged byte is the first that needs attention (flags above it may be
        // spurious, never below).
        const int plain = std::countr_zero(flags) / 8;
        p += plain;
        w += plain;
      } else {
        while (p < stop && (kClasses[*p] & kClassOutPlain) != 0) *w++ = static_cast<char>(*p++);
        if (p == stop) break;
      }
      if (*p < 0x80) {
        w = WriteAsciiEscape(w, *p);
        ++p;
      } else {
        // May read a few bytes past stop (a sequence across the chunk's end); the room's
        // margin covers their escapes.
        const Utf8Step step = ReadUtf8(p, end, true);
        w = WriteCodeEscape(w, step.code);
        p += step.length;
      }
    }
    if (p >= end) break;
    out.AdvanceTo(w);
    w = out.Room(std::min<std::size_t>(static_cast<std::size_t>(end - p), kChunk) * 6 + 32);
  }
  *w++ = '"';
  if constexpr (kKey) *w++ = ':';
  out.AdvanceTo(w);
}

template <typename I>
void WriteInteger(Writer& out, I value) {
  char* w = out.Room(24);
  out.AdvanceTo(std::to_chars(w, w + 24, value).ptr);
}

// The shortest text of a double of at most six decimals below 2^20 (0.1234, -2.5,
// 1234.56), found without the general shortest-digits search. Its shortest text s has at
// most six decimals exactly when s * 10^6 is an integer M. Then |d| * 10^6 lies within
// 10^6 * ulp(d) / 2 (below 2^-13 here) of M, and its computed value within 2^-14 of that, so
// M is the integer nearest to the computed value: the only candidate. M / 10^6 (both exact
// doubles, so correctly rounded exactly as reading the text is) tells whether it reads back
// as d, and M without its trailing zeros gives the digits of s. Returns nullptr, leaving the
// general search to std::to_chars, for any other value.
char* WriteFewDecimals(char* w, double d) {
  const double a = std::fabs(d);
  if (!(a >= 1e-4 && a < 0x1p20)) return nullptr;
  const double x = a * 1e6;
  const double below = std::floor(x);
  const double fraction = x - below;
  const double nearest = fraction < 0.5 ? below : below + 1;
  if (nearest / 1e6 != a) return nullptr;
  auto m = static_cast<std::uint64_t>(nearest);
  std::size_t k = 6;
  while (k > 0 && m % 10 == 0) {
    m /= 10;
    --k;
  }
  char digits[24];
  const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, m).ptr;
  const auto length = static_cast<std::size_t>(digitsEnd - digits);
  if (std::signbit(d)) *w++ = '-';
  if (length > k) {
    std::memcpy(w, digits, length - k);
    w += length - k;
    if (k == 0) return w;
    *w++ = '.';
    std::memcpy(w, digits + length - k, k);
    return w + k;
  }
  *w++ = '0';
  *w++ = '.';
  for (std::size_t i = length; i < k; ++i) *w++ = '0';
  std::memcpy(w, digits, length);
  return w + length;
}

// Reshapes the shortest scientific text of std::to_chars ("-1.25e+17", "5e-05") into the
// bridge's number form; returns the end of what it wrote at w (at most 32 bytes).
template <typename F>
char* WriteFloating(char* w, F value) {
  if (!std::isfinite(value)) {
    std::memcpy(w, "null", 4);
    return w + 4;
  }
  // An integral value where neighbouring values are at most 1 apart (below 1E+15 < 2^53
  // for a double, below 2^24 for a float) has its integer digits as its shortest text: no
  // other text within half a step of it is shorter. The integer formatter writes them faster.
  constexpr F kIntegralBound =
      std::is_same_v<F, float> ? static_cast<F>(0x1p24) : static_cast<F>(1e15);
  if (std::trunc(value) == value && std::fabs(value) < kIntegralBound) {
    if (std::signbit(value)) *w++ = '-';
    return std::to_chars(w, w + 24, static_cast<std::uint64_t>(std::fabs(value))).ptr;
  }
  if constexpr (std::is_same_v<F, double>) {
    if (char* end = WriteFewDecimals(w, value)) return end;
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
  // p is on the 'e', followed by a sign and at least two digits.
  const bool negativeExponent = p[1] == '-';
  int exponent = 0;
  for (const char* e = p + 2; e < stop; ++e) exponent = exponent * 10 + (*e - '0');
  if (negativeExponent) exponent = -exponent;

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
  bool comma = false;
  for (const Map::Entry& e : m) {
    WriteQuoted<true>(out, e.first, comma);
    comma = true;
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

// One pass over the text, by recursive descent. Each Parse function starts on the first
// byte of its token (white space already skipped) and returns the value it read, built in
// place; when the value cannot be read it sets failed_, which every enclosing object and
// list passes on at once.
class Reader {
 public:
  // Kept per thread between reads. members and items: per nesting level, the size of the
  // last map and list closed there; the next container at that level reserves as much, so a
  // list of similar records allocates each record's storage once instead of once per growth
  // step (they are only hints). text: holds a string with escapes while it is decoded.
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
        hint = static_cast<std::uint32_t>(std::min<std::size_t>(map.size(), kMaxHint));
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
        hint = static_cast<std::uint32_t>(std::min<std::size_t>(list.size(), kMaxHint));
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
    // Then a plain decimal of at most 15 digits ("0.1234", "-2.5"): its digits as an
    // integer and the power of ten are exact doubles, so their quotient is the correctly
    // rounded value, as std::from_chars would give it.
    if (hasDigits && q < end_ && *q == '.') {
      const Byte* const intEnd = q;
      const Byte* f = q + 1;
      const auto intDigits = intEnd - (start + (*start == '-' ? 1 : 0));
      while (f < end_ && *f >= '0' && *f <= '9' && (f - q - 1) + intDigits < 15) {
        magnitude = magnitude * 10 + (*f++ - '0');
      }
      const auto fractionDigits = f - q - 1;
      if (fractionDigits > 0 && (f == end_ || ((kClasses[*f] & kClassBreak) != 0))) {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        p_ = f;
        const double value =
            static_cast<double>(magnitude) / kPow10[static_cast<std::size_t>(fractionDigits)];
        return Value(*start == '-' ? -value : value);
      }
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
      if (result.ptr != last || !std::isfinite(d)) {
        d = 0;
      } else if (result.ec == std::errc::result_out_of_range) {
        // Too small for a double is a zero that keeps its sign; too large has no value.
        d = BelowDoubleRange(first, last) && *first == '-' ? -0.0 : 0.0;
      } else if (result.ec != std::errc()) {
        d = 0;
      }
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
  Writer writer;
  Encode(v, writer);
  out.append(writer.Text());
}

std::string EncodeJson(const Value& v) {
  Writer writer;
  Encode(v, writer);
  return std::string(writer.Text());
}

void EncodeJson(const Map& m, std::string& out) {
  Writer writer;
  EncodeMap(m, writer);
  out.append(writer.Text());
}

std::string EncodeJson(const Map& m) {
  Writer writer;
  EncodeMap(m, writer);
  return std::string(writer.Text());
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
