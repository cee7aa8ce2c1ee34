/*
 * Trims, splits, lower-cases and reads numbers from short texts. Both integer readers go through
 * one template, which trims first and reports bad input as nullopt. The functions that return
 * views copy no characters, so the caller's text must outlive the results; only the lower-casing
 * returns a string of its own.
 */
#include "launcher/text_pieces.h"

#include <charconv>
#include <limits>
#include <type_traits>

namespace launcher {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

template <class I>
std::optional<I> ParseSigned(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would accept a second sign after ours; only digits may follow.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  // Read as the unsigned width, so that the negative limit itself is accepted.
  using U = std::make_unsigned_t<I>;
  U magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // The end check refuses trailing characters: "12x" stops at the x, and "1 2" at the inner blank.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr U kMax = static_cast<U>(std::numeric_limits<I>::max());
  if (negative) {
    if (magnitude > kMax + 1) return std::nullopt;
    // For int32, "-2147483648" gives the magnitude 2147483648, which is kMax + 1; it has no
    // positive int32 to negate, so the minimum is returned directly.
    return magnitude == kMax + 1 ? std::numeric_limits<I>::min()
                                 : static_cast<I>(-static_cast<I>(magnitude));
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<I>(magnitude);
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    // After a trailing separator start equals text.size(), which substr still accepts, so "a."
    // gives "a" and "".
    start = at + 1;
  }
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  return ParseSigned<std::int32_t>(text);
}

std::optional<std::int64_t> ParseInt64(std::string_view text) {
  return ParseSigned<std::int64_t>(text);
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes outside A to Z stay as they are, so multi-byte UTF-8 sequences survive intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view SkipByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (text.starts_with(kMark)) text.remove_prefix(kMark.size());
  return text;
}

}  // namespace launcher
