/*
 * Percent-encodes address parts with libcurl, splitting a path at its slashes so that they stay
 * literal.
 */
#include "platform/web/address_escape.h"

#include <curl/curl.h>

#include <climits>
#include <memory>
#include <new>
#include <stdexcept>

namespace platform::web {

std::string EscapeComponent(std::string_view value) {
  // curl_easy_escape takes a length of 0 to mean strlen, which a view without a terminator can't
  // support.
  if (value.empty()) return {};
  if (value.size() > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error("address component too long to escape");
  }
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size())), &curl_free);
  if (!escaped) throw std::bad_alloc();
  return std::string(escaped.get());
}

std::string EscapePath(std::string_view path) {
  std::string escaped;
  escaped.reserve(path.size());
  for (;;) {
    // Empty segments survive: "a//b" splits into "a", "" and "b" and comes out as "a//b".
    const std::size_t slash = path.find('/');
    escaped += EscapeComponent(path.substr(0, slash));
    if (slash == std::string_view::npos) return escaped;
    escaped += '/';
    path.remove_prefix(slash + 1);
  }
}

}  // namespace platform::web
