#include "sdk/core/velmo_terms.h"

#include <utility>

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::Terms;
using Key = NativeCBKey::Terms;
constexpr std::string_view kModule = Module::VelmoTerms;

}  // namespace

void VelmoTerms::ShowTermsPrivacyAgreementPage(bool isForced) {
  Fire(kModule, Method::showTermsPrivacyAgreementPage, Params().Set("isForced", isForced).map());
}

void VelmoTerms::RegisterTermsPrivacyAgreementCallback(TermsAction callback) {
  // The launcher's quit-on-refusal hangs on this listener, so a missing one must not wipe it.
  if (!RegisterReplacing(
          Key::showTermsPrivacyAgreementPageCallback, TermsActionCallbackParse, std::move(callback),
          OnMissing::Refuse(LogChannel::kSdkError,
                            "RegisterTermsPrivacyAgreementCallback callback is null"))) {
    return;
  }
  Fire(kModule, Method::registerTermsPrivacyAgreementPageCallback);
}

void VelmoTerms::showPolicyTerms(TermsAction callback) {
  RegisterOnce(Key::actionCallback, TermsActionCallbackParse, std::move(callback));
  Fire(kModule, Method::showPolicyTerms);
}

void VelmoTerms::hidePolicyTerms() { Fire(kModule, Method::hidePolicyTerms); }

}  // namespace sdk::core
