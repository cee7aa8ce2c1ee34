#include "bridge/json_number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "bridge/json_codec.h"

namespace bridge {

namespace json_number {

namespace {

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

}  // namespace

char* WriteNumberText(char* w, double value) { return WriteFloating(w, value); }
char* WriteNumberText(char* w, float value) { return WriteFloating(w, value); }

}  // namespace json_number

void AppendNumberText(double d, std::string& out) {
  char buf[json_number::kMaxNumberText];
  out.append(buf, static_cast<std::size_t>(json_number::WriteNumberText(buf, d) - buf));
}

void AppendNumberText(float f, std::string& out) {
  char buf[json_number::kMaxNumberText];
  out.append(buf, static_cast<std::size_t>(json_number::WriteNumberText(buf, f) - buf));
}

}  // namespace bridge
