#include "launcher/qx_base_mono.h"

#include <fmt/core.h>

#include <utility>

#include "launcher/launcher_log.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_elements.h"
#include "platform/web/web_request.h"

namespace launcher {

namespace {

using platform::web::WebRequest;
using platform::web::WebResult;

void LogFailure(const WebResult& result, const std::string& url) {
  LogError(fmt::format("{} error {} url {}", result.code, LogPrefix(result.error), LogPrefix(url)));
}

// The request lives in the routine's frame: it is disposed when the fetch ends, also when the
// callback throws (the error then goes on to the engine) or the component is destroyed first.
platform::engine::Routine FetchText(WebRequest request, QXBaseMono::TextCallback OnResult) {
  const WebResult& result = co_await request.Send();
  if (result.ok) {
    if (OnResult) OnResult(result.Text(), true, 0);
  } else {
    LogFailure(result, request.Url());
    if (OnResult) OnResult("", false, result.code);
  }
}

}  // namespace

void QXBaseMono::Load(std::string url, TextCallback OnResult, std::int32_t timeout,
                      AddressRules rules) {
  StartRoutine(LoadWebResText(std::move(url), std::move(OnResult), timeout, rules));
}

void QXBaseMono::LoadBytes(std::string url, BytesCallback OnResult, std::uint64_t maxBytes) {
  StartRoutine(LoadWebResBytes(std::move(url), std::move(OnResult), maxBytes));
}

void QXBaseMono::LoadFile(std::string url, std::string path, FileCallback OnResult,
                          std::uint64_t maxBytes) {
  StartRoutine(LoadWebResFile(std::move(url), std::move(path), std::move(OnResult), maxBytes));
}

void QXBaseMono::LoadPost(std::string url, std::string jsondata, TextCallback OnResult,
                          std::int32_t timeout) {
  StartRoutine(LoadRequestPost(std::move(url), std::move(jsondata), std::move(OnResult), timeout));
}

// A routine keeps its own copy of the address: a reference would dangle once it waits.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
platform::engine::Routine QXBaseMono::LoadWebResText(std::string url, TextCallback OnResult,
                                                     std::int32_t timeout, AddressRules rules) {
  LogInfo(" MainUpdate  LoadWebResText  " + LogPrefix(url));
  WebRequest request = WebRequest::Get(url, timeout > 0 ? timeout : 0);
  request.Allow(rules).LimitBody(MaxTextBytes);
  return FetchText(std::move(request), std::move(OnResult));
}

platform::engine::Routine QXBaseMono::LoadWebResBytes(std::string url, BytesCallback OnResult,
                                                      std::uint64_t maxBytes) {
  // The byte GET logs under the text GET's name: the log readers know it that way.
  LogInfo(" MainUpdate  LoadWebResText  " + LogPrefix(url));
  WebRequest request = WebRequest::Get(url, 0);
  request.LimitBody(maxBytes);
  const WebResult& result = co_await request.Send();
  if (result.ok) {
    // Moved, not copied: resource files run to many megabytes.
    const std::optional<std::vector<std::uint8_t>> bytes(request.TakeBody());
    if (OnResult) OnResult(bytes, true, 0);
  } else {
    LogFailure(result, url);
    if (OnResult) OnResult(std::nullopt, false, result.code);
  }
}

// A routine keeps its own copies of the address and path: references would dangle once it
// waits.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
platform::engine::Routine QXBaseMono::LoadWebResFile(std::string url, std::string path,
                                                     FileCallback OnResult,
                                                     std::uint64_t maxBytes) {
  // Logged as the byte GET it stands in for.
  LogInfo(" MainUpdate  LoadWebResText  " + LogPrefix(url));
  WebRequest request = WebRequest::Get(url, 0);
  request.LimitBody(maxBytes).SaveBodyTo(std::move(path));
  const WebResult& result = co_await request.Send();
  if (result.ok) {
    if (OnResult) OnResult(true, 0);
  } else {
    LogFailure(result, url);
    if (OnResult) OnResult(false, result.code);
  }
}

// A routine keeps its own copy of the address: a reference would dangle once it waits.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
platform::engine::Routine QXBaseMono::LoadRequestPost(std::string url, std::string jsondata,
                                                      TextCallback OnResult, std::int32_t timeout) {
  LogInfo(" MainUpdate  LoadWebResText url  " + LogPrefix(url));
  LogInfo(" MainUpdate  LoadWebResText data  " + LogPrefix(jsondata));
  WebRequest request =
      WebRequest::Post(url, std::move(jsondata), "application/json", timeout > 0 ? timeout : 0);
  request.LimitBody(MaxTextBytes);
  return FetchText(std::move(request), std::move(OnResult));
}

void QXBaseMono::FreshVersion(const std::string& tag, const std::string& verson) {
  platform::engine::GameObject* label = gameObject().FindChild("MainCanvas/Version");
  if (label == nullptr) return;
  auto* text = label->GetComponent<platform::ui::Text>();
  if (text == nullptr) return;
  text->text = tag + " " + verson;
  LogInfo("V == " + LogPrefix(text->text));
}

}  // namespace launcher
