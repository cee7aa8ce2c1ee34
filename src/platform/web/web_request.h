#pragma once
// WebRequest: one HTTP(S), file:// or jar: fetch, owned by the code that waits for it.
//
// The transfer runs on the web client's worker thread; its result is posted to the main thread
// (Player::Poster) and becomes visible there at the start of a frame, never from the worker.
// Send needs a player (std::logic_error without one). Destroying or disposing a request aborts its
// transfer and it delivers nothing, so a routine frame that holds the request and dies with its
// component (destroyed object) ends the transfer cleanly.
//
// Addresses: https:// (certificates and host names checked) and http:// to loopback hosts only.
// A request whose address the caller built itself from the installed package may also read
// file://<absolute path> and jar:file://<zip file>!/<entry> (through the zip reader), once it is
// marked with Allow(AddressRules::kPackaged); an address that came from outside never can, so a
// record cannot point a fetch at the device's own files. Redirects are followed only to https or
// loopback addresses. Besides its own time-out, every transfer fails when nothing arrives for
// WebSettings::stallTimeout (60 s by default). LimitBody bounds the answer: a longer one (or one
// announced longer) aborts its transfer and fails, without being held. A large download goes
// to a file with SaveBodyTo, so that it is never held whole either.
//
//   platform::engine::Routine LoadText(std::string url, Callback onResult) {
//     auto request = platform::web::WebRequest::Get(url, /*timeoutSeconds=*/5);
//     const platform::web::WebResult& result = co_await request.Send();
//     onResult(result.ok ? result.Text() : "", result.ok, result.ok ? 0 : result.code);
//   }
//
//   auto packaged = WebRequest::Get(assetsAddress + "/bundle/VersionTemp");
//   packaged.Allow(AddressRules::kPackaged).LimitBody(4 << 20);
//
//   auto post = WebRequest::Post(url, json, "application/json", 0);
//   co_await post.Send();
//
// Main thread only (requests are made, sent, awaited and destroyed there).

#include <coroutine>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/web/web_result.h"

namespace platform::web {

namespace detail {
struct Transfer;
}

// The addresses one request may reach.
enum class AddressRules {
  kRemote,    // https, or http to a loopback host
  kPackaged,  // those, file:// and jar:file://
};

// The body bound of a request that sets none with LimitBody: more than any text or packaged
// file the system reads, far less than a device's memory.
inline constexpr std::uint64_t kDefaultBodyLimit = std::uint64_t{64} << 20;

// True for the hosts plain http may reach: "localhost" (any case), 127.0.0.0/8 and ::1, an IPv6
// literal with or without its brackets. Anything else, a name that merely resolves to a loopback
// address included, needs https: the name is all a record's reader can vouch for.
bool IsLoopbackHost(std::string_view host);

class WebRequest {
 public:
  // A GET; timeoutSeconds <= 0 sets no time-out of its own (the stall rule still holds).
  static WebRequest Get(std::string url, int timeoutSeconds = 0);
  // A POST of body as raw bytes with the header "Content-Type: <contentType>".
  static WebRequest Post(std::string url, std::string body, std::string contentType,
                         int timeoutSeconds = 0);

  WebRequest(WebRequest&& other) noexcept;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();  // Dispose

  // Before Send (std::logic_error afterwards): the addresses allowed (kRemote by default), and
  // the most body bytes accepted (kDefaultBodyLimit by default).
  WebRequest& Allow(AddressRules rules);
  WebRequest& LimitBody(std::uint64_t maxBytes);
  // Writes the body to file as it arrives instead of holding it (file is created or truncated;
  // its folder must exist). On success the result's body is empty and file holds the answer's
  // bytes; a request that fails or is disposed once sent removes file.
  WebRequest& SaveBodyTo(std::filesystem::path file);

  // Starts the transfer. Throws std::logic_error when sent twice or after Dispose.
  WebRequest& Send();
  // True once the result has reached the main thread. Picks up every finished result.
  bool IsDone() const;
  // Throws std::logic_error before IsDone.
  const WebResult& Result() const;
  // Moves the body out of a done request (Result().body is empty afterwards), so a large
  // download reaches its user without a copy. Throws std::logic_error before IsDone.
  std::vector<std::uint8_t> TakeBody();
  // Aborts the transfer (if any); nothing is delivered afterwards. Harmless twice.
  void Dispose();
  bool Disposed() const;
  const std::string& Url() const;

  // co_await request (after Send): resumes the routine in the frame the result arrives in, and
  // yields the result. The routine always waits for a routine phase, even when the result is
  // already in: a fast answer (or a main thread held up between Send and co_await) must not
  // run the rest of the routine inside the call that started it, or what the caller does next
  // would depend on how the threads were scheduled.
  struct Awaiter {
    const WebRequest& request;
    bool await_ready() const { return false; }
    void await_suspend(engine::Routine::Handle handle) const;
    const WebResult& await_resume() const { return request.Result(); }
  };
  Awaiter operator co_await() const { return Awaiter{*this}; }

 private:
  explicit WebRequest(std::shared_ptr<detail::Transfer> transfer);
  std::shared_ptr<detail::Transfer> transfer_;
};

}  // namespace platform::web
