#pragma once
// WebResult: how one web request ended.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::web {

struct WebResult {
  // The transfer completed without a connection error, an HTTP error status (400 or above) or a
  // data error, and the address was allowed.
  bool ok = false;
  // HTTP status of the last response received (after redirects); 0 when no response arrived
  // (refused, unreachable, timed out before the answer, file:// and jar: addresses).
  std::int64_t code = 0;
  // Empty on success; otherwise the client's reason, e.g. "HTTP/1.1 404 Not Found",
  // "Couldn't connect to server", "no data received for 60 s".
  std::string error;
  // The response body; empty on failure.
  std::vector<std::uint8_t> body;

  // The body bytes as a text, unchanged.
  std::string Text() const { return std::string(body.begin(), body.end()); }
};

}  // namespace platform::web
