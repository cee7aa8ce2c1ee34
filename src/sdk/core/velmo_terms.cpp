#include "sdk/core/velmo_terms.h"

#include <utility>

#include "sdk/core/facade_endpoint.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::Terms;
using Key = NativeCBKey::Terms;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys below.
// The player's answer on either terms key: "isAgree" by the general bool conversion
// (absent gives false).
const auto TermsActionCallbackParse = Parse(Field{"isAgree", bridge::conv::ToBool});

}  // namespace

void VelmoTerms::ShowTermsPrivacyAgreementPage(bool isForced) {
  kEndpoint.Fire(Method::showTermsPrivacyAgreementPage, Params::Of("isForced", isForced));
}

void VelmoTerms::RegisterTermsPrivacyAgreementCallback(TermsAction callback) {
  // The launcher's quit-on-refusal hangs on this listener, so a missing one must not wipe it.
  if (!RegisterReplacing(
          Key::showTermsPrivacyAgreementPageCallback, TermsActionCallbackParse, std::move(callback),
          OnMissing::Refuse(LogChannel::kSdkError,
                            "RegisterTermsPrivacyAgreementCallback callback is null"))) {
    return;
  }
  kEndpoint.Fire(Method::registerTermsPrivacyAgreementPageCallback);
}

void VelmoTerms::showPolicyTerms(TermsAction callback) {
  RegisterOnce(Key::actionCallback, TermsActionCallbackParse, std::move(callback));
  kEndpoint.Fire(Method::showPolicyTerms);
}

void VelmoTerms::hidePolicyTerms() { kEndpoint.Fire(Method::hidePolicyTerms); }

}  // namespace sdk::core
