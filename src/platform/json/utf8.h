#pragma once
// UTF-8 encoding of one code point, shared by the JSON readers and writers.
//
//   char buf[4];
//   std::size_t n = platform::json::WriteUtf8(buf, U'é');   // 2
//   platform::json::AppendUtf8(text, 0x20AC);               // "€"
//
// Surrogates are written in their 3-byte form, which is how the bridge's codec keeps a
// lone surrogate from a \u escape so that it encodes back to the same escape; a writer that
// must produce well-formed UTF-8 replaces them before calling.

#include <cstddef>
#include <string>

namespace platform::json {

// Writes code as UTF-8 at dst (room for 4 bytes); returns the number of bytes, 1 to 4.
inline std::size_t WriteUtf8(char* dst, char32_t code) {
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

inline void AppendUtf8(std::string& out, char32_t code) {
  char buf[4];
  out.append(buf, WriteUtf8(buf, code));
}

}  // namespace platform::json
