// The bridge's JSON writer: compact text of a value, every request of both call paths.

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "bridge/json_bytes.h"
#include "bridge/json_codec.h"
#include "bridge/json_number_text.h"

namespace bridge {

namespace {

using json_bytes::Byte;
using platform::json::Map;
using platform::json::Value;

// The word tests below, and the classes, from the codec's shared bytes.
using json_bytes::AnyByteBelowOrHigh;
using json_bytes::AnyByteEqual;
using json_bytes::kClasses;
using json_bytes::kClassOutPlain;
using json_bytes::Load;
using json_bytes::ReadUtf8;
using json_bytes::Utf8Step;

// The bytes of x that the writer cannot copy as they are.
template <typename W>
inline W OutFlags(W x) {
  return AnyByteBelowOrHigh(x, 0x20) | AnyByteEqual(x, '"') | AnyByteEqual(x, '\\') |
         AnyByteEqual(x, 0x7F);
}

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

template <typename F>
void WriteFloating(Writer& out, F value) {
  out.AdvanceTo(json_number::WriteNumberText(out.Room(json_number::kMaxNumberText), value));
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

}  // namespace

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

}  // namespace bridge
