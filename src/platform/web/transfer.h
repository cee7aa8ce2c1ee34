#pragma once
// Internal to platform_web: the state one WebRequest shares with the worker.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "platform/engine/player.h"
#include "platform/web/web_request.h"
#include "platform/web/web_result.h"

namespace platform::web::detail {

struct Core;

struct Transfer {
  // Fixed before Send.
  std::string url;
  bool post = false;
  std::string body;
  std::string contentType;
  int timeoutSeconds = 0;
  AddressRules rules = AddressRules::kRemote;
  std::uint64_t maxBodyBytes = kDefaultBodyLimit;
  std::filesystem::path saveTo;  // empty: the body is held in memory

  // Main thread only.
  bool sent = false;
  bool done = false;
  WebResult result;
  std::weak_ptr<Core> core;

  // Set by Submit before the worker sees the transfer: the main thread of the player that sent
  // it, where the worker posts the result.
  engine::MainThreadPoster home;

  // Set by the main thread, read by the worker.
  std::atomic<bool> disposed{false};
};

// Hands a transfer to the current client's worker.
void Submit(const std::shared_ptr<Transfer>& transfer);
// Tells the worker a disposed transfer may be dropped.
void Cancel(Transfer& transfer);
// Fails a transfer whose client went away (a test reset) before its result arrived (main
// thread).
void NoticeShutdown(Transfer& transfer);

}  // namespace platform::web::detail
