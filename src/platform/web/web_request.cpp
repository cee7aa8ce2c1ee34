/*
 * Builds a request as a shared transfer record, hands it to the web client and reports its outcome
 * to the code that waits. The setters change the record until Send submits it; from then on
 * IsDone, Result and the awaiter follow its done flag. Dispose marks the record and wakes the
 * worker, and the record outlives the request object as long as others still hold it.
 */
#include "platform/web/web_request.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/web/transfer.h"

namespace platform::web {

namespace {

// The transfer of a request that may still be set up; std::logic_error with `refusal` once it
// was sent or disposed.
detail::Transfer& Unsent(const std::shared_ptr<detail::Transfer>& transfer, const char* refusal) {
  // The pointer is null in a request that was moved from, which counts as disposed.
  if (!transfer || transfer->disposed || transfer->sent) throw std::logic_error(refusal);
  return *transfer;
}

}  // namespace

WebRequest::WebRequest(std::shared_ptr<detail::Transfer> transfer)
    : transfer_(std::move(transfer)) {}

WebRequest WebRequest::Get(std::string url, int timeoutSeconds) {
  auto transfer = std::make_shared<detail::Transfer>();
  transfer->url = std::move(url);
  transfer->timeoutSeconds = timeoutSeconds;
  return WebRequest(std::move(transfer));
}

WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType,
                            int timeoutSeconds) {
  auto transfer = std::make_shared<detail::Transfer>();
  transfer->url = std::move(url);
  transfer->post = true;
  transfer->body = std::move(body);
  transfer->contentType = std::move(contentType);
  transfer->timeoutSeconds = timeoutSeconds;
  return WebRequest(std::move(transfer));
}

WebRequest::WebRequest(WebRequest&& other) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    // The transfer held so far is aborted first; otherwise it would run on with no owner to stop
    // it.
    Dispose();
    transfer_ = std::move(other.transfer_);
  }
  return *this;
}

WebRequest::~WebRequest() { Dispose(); }

WebRequest& WebRequest::Allow(AddressRules rules) {
  Unsent(transfer_, "address rules set after Send").rules = rules;
  return *this;
}

WebRequest& WebRequest::LimitBody(std::uint64_t maxBytes) {
  Unsent(transfer_, "body limit set after Send").maxBodyBytes = maxBytes;
  return *this;
}

WebRequest& WebRequest::SaveBodyTo(std::filesystem::path file) {
  Unsent(transfer_, "body file set after Send").saveTo = std::move(file);
  return *this;
}

WebRequest& WebRequest::Send() {
  if (!transfer_ || transfer_->disposed) throw std::logic_error("Send on a disposed request");
  if (transfer_->sent) throw std::logic_error("request sent twice: " + transfer_->url);
  detail::Submit(transfer_);  // first: it throws without a player
  // Set only once Submit has returned, so a request whose Send threw can be sent again.
  transfer_->sent = true;
  return *this;
}

bool WebRequest::IsDone() const {
  if (!transfer_ || transfer_->disposed || !transfer_->sent) return false;
  // Asked only while no result is in, so a result that did arrive is kept after a shutdown.
  if (!transfer_->done) detail::NoticeShutdown(*transfer_);
  return transfer_->done;
}

const WebResult& WebRequest::Result() const {
  if (!IsDone()) throw std::logic_error("request has no result yet");
  return transfer_->result;
}

std::vector<std::uint8_t> WebRequest::TakeBody() {
  if (!IsDone()) throw std::logic_error("request has no result yet");
  return std::move(transfer_->result.body);
}

void WebRequest::Dispose() {
  if (!transfer_ || transfer_->disposed) return;
  // Must come before Cancel, as the woken worker looks at this flag to decide what to drop.
  transfer_->disposed = true;
  if (transfer_->sent && !transfer_->done) detail::Cancel(*transfer_);
}

bool WebRequest::Disposed() const { return !transfer_ || transfer_->disposed; }

const std::string& WebRequest::Url() const {
  // Static because a reference is returned and a moved-from request has no transfer to refer to.
  static const std::string kNone;
  return transfer_ ? transfer_->url : kNone;
}

void WebRequest::Awaiter::await_suspend(engine::Routine::Handle handle) const {
  // The check holds the transfer, not the request object, which may move.
  engine::WaitUntil wait{[transfer = request.transfer_] {
    // A disposed transfer delivers nothing, so this wait stays unfulfilled and the routine is not
    // resumed by it.
    if (transfer->disposed) return false;
    if (!transfer->done) detail::NoticeShutdown(*transfer);
    return transfer->done;
  }};
  wait.await_suspend(handle);
}

}  // namespace platform::web
