/*
 * Forwards help requests to one native module as one-way calls, each argument travelling under a
 * fixed parameter name. The two unread-count methods first install their callback, under separate
 * keys but with the same parser, and only then call the native side. No state is kept here beyond
 * the constant endpoint.
 */
#include "sdk/services/velmo_faq.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"
#include "sdk/services/unread_count_parse.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::FAQ;
using Key = NativeCBKey::FAQ;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
const auto& FAQUnreadMessageCallbackParse = UnreadCountParse;

}  // namespace

void VelmoFAQ::showFAQ() { kEndpoint.Fire(Method::showFAQ); }
void VelmoFAQ::showMyIssues(const Text& entry) {
  kEndpoint.Fire(Method::showMyIssues, Params::Of("entry", entry));
}
void VelmoFAQ::showFAQSection(const Text& sectionCode) {
  kEndpoint.Fire(Method::showFAQSection, Params::Of("sectionCode", sectionCode));
}
void VelmoFAQ::showSingleFAQ(const Text& code) {
  kEndpoint.Fire(Method::showSingleFAQ, Params::Of("code", code));
}
void VelmoFAQ::showAccountLogout(const Text& entry) {
  kEndpoint.Fire(Method::showAccountLogout, Params::Of("entry", entry));
}

void VelmoFAQ::showCustomerServiceSpecificView(const Text& action, const Text& entry,
                                               const OptMap& extra) {
  kEndpoint.Fire(Method::showCustomerServiceSpecificView,
                 Params().Set("entry", entry).Set("action", action).MapIfGiven("extra", extra));
}

void VelmoFAQ::registerUnreadMessageListener(UnreadCountCallback callback) {
  // Registered before the call so that a count reported at once already finds its callback. A new
  // listener takes the place of the earlier one, and a missing one leaves the key without a
  // record.
  RegisterReplacing(Key::RegisterUnreadMessageCallback, FAQUnreadMessageCallbackParse,
                    std::move(callback), OnMissing::NoRecord());
  kEndpoint.Fire(Method::setUnreadMessageBlock);
}

void VelmoFAQ::getFaqUnreadMessage(UnreadCountCallback callback) {
  // The separate key keeps this single-use callback from displacing the lasting listener.
  RegisterOnce(Key::GetUnreadMessageCallback, FAQUnreadMessageCallbackParse, std::move(callback));
  kEndpoint.Fire(Method::getFaqUnreadMessage);
}

}  // namespace sdk::services
