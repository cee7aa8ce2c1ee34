#pragma once
// WebClient: the one worker thread that runs every web transfer of the process (libcurl's multi
// interface), and its settings.
//
// Requests (web_request.h) are queued to the worker; a finished result is posted to the main
// thread of the player that sent it (MainThreadPoster, player.h) and lands in the next Tick. The
// worker starts with the first request; a test reset (platform::ProcessState) stops it, aborting
// what is under way.
//
//   platform::web::WebSettings settings;
//   settings.stallTimeout = std::chrono::milliseconds(200);   // tests shorten it
//   platform::web::WebClient::Instance().Configure(settings);
//
// Configure applies to requests sent afterwards.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace platform::web {

struct WebSettings {
  // A transfer that receives nothing for this long fails like any failed request (code: the
  // status if an answer had begun, else 0).
  std::chrono::milliseconds stallTimeout{std::chrono::seconds(60)};
  // How long one second of a request's own time-out lasts; tests shorten it.
  std::chrono::milliseconds secondLength{std::chrono::seconds(1)};
  // Certificate authority file (PEM) to trust instead of the system's store; empty: the system's.
  std::string caFile;
};

class WebClient {
 public:
  static WebClient& Instance();

  WebClient();
  ~WebClient();  // aborts every transfer and joins the worker
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  void Configure(WebSettings settings);
  WebSettings Settings() const;
  // Transfers queued or running on the worker (finished ones whose result waits for a Tick
  // excluded).
  std::size_t ActiveTransfers() const;

  // Internal: used by WebRequest.
  class Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::web
