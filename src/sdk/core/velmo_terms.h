#pragma once
// VelmoTerms: the native SDK's terms-and-privacy pages.
//
// Shows the agreement page and keeps the one listener that hears the player agree or refuse
// (the launcher ends the application on a refusal), and shows and hides the policy terms.
// The facade keeps no state: the listener lives in NativeAgentManager's registry.
//
//   VelmoTerms::RegisterTermsPrivacyAgreementCallback([](bool isAgree) { ... });   // key 801
//   VelmoTerms::ShowTermsPrivacyAgreementPage();                                   // not forced
//   VelmoTerms::showPolicyTerms([](bool isAgree) { ... });                         // key 800, once

#include <functional>

#include "sdk/core/facade_types.h"

namespace sdk::core {

class VelmoTerms {
 public:
  VelmoTerms() = delete;

  using TermsAction = std::function<void(bool isAgree)>;

  static void ShowTermsPrivacyAgreementPage(bool isForced = false);
  // Replaces the agreement listener on key 801 and tells the native side to deliver there.
  // A missing callback is refused with an SDK-log error: the earlier listener stays and
  // nothing is sent.
  static void RegisterTermsPrivacyAgreementCallback(TermsAction callback);
  // Each call with a callback adds one more one-shot record on key 800; the native call is
  // made with or without one.
  static void showPolicyTerms(TermsAction callback = {});
  static void hidePolicyTerms();
};

}  // namespace sdk::core
