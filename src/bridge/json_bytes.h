#pragma once
// The byte-level pieces shared by the bridge's JSON encoder and decoder: reading UTF-8,
// classes of ASCII bytes, and word-at-a-time tests of eight (or four) bytes at once.
// Internal to the codec: included by json_encoder.cpp and json_decoder.cpp only.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bridge/json_codec.h"

namespace bridge::json_bytes {

// Internal linkage on purpose: each file of the codec gets its own copy, which the compiler
// inlines as freely as when the codec was one file (shared inline functions are inlined less
// eagerly, which cost the decoder a few per cent).
namespace {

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
[[maybe_unused]] Utf8Step ReadUtf8(const Byte* p, const Byte* end, bool allowSurrogates) {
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
[[maybe_unused]] std::size_t UnicodeSpaceLength(const Byte* p, const Byte* end) {
  const Byte c = p[0];
  if (c < 0xC2 || c > 0xE3) return 0;
  const Utf8Step step = ReadUtf8(p, end, false);
  return step.ok && IsJsonWhiteSpace(step.code) ? step.length : 0;
}

// ---------------------------------------------------------------------------------------
// Byte classes

enum : Byte {
  kClassSpace = 1,       // ASCII white space
  kClassBreak = 2,       // ends a number or a bare word: white space and { } [ ] , : "
  kClassStrPlain = 4,    // copied as it is inside a string being read (not '"', '\\', >= 0x80)
  kClassOutPlain = 8,    // written as it is inside a string (U+0020..U+007E but '"' and '\\')
  kClassSpaceLead = 16,  // may start white space: ASCII white space, or C2..E3 (see above)
};

constexpr std::array<Byte, 256> MakeClasses() {
  std::array<Byte, 256> t{};
  for (int c = 0; c < 256; ++c) {
    Byte k = 0;
    const bool space = c == ' ' || (c >= 0x09 && c <= 0x0D);
    if (space) k |= kClassSpace | kClassBreak | kClassSpaceLead;
    if (c >= 0xC2 && c <= 0xE3) k |= kClassSpaceLead;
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

}  // namespace
}  // namespace bridge::json_bytes
