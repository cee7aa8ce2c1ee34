/*
 * Sends the consent requests to the native ad class over the session path and turns its answers
 * into values for the game. Requests that are answered later go through WithResponse, which opens
 * a session and hands the code and message to the completion; the two yes/no questions and the
 * status are read from the call's own reply. No state is kept here, so nothing in these methods
 * enforces an order between them.
 */
#include "sdk/services/velmo_ad_consent.h"

#include <string>
#include <utility>

#include "bridge/conversions.h"
#include "bridge/enum_description_helper.h"
#include "sdk/core/facade.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Ad::Consent;
using Status = VelmoAdConsent::VLMAdConsentStatus;
using bridge::RegisterType;
constexpr Endpoint kEndpoint{Method::kModule};

// The conversion checks the 16-bit range and the wider return type only matches CompletionHandler.
// A code of 70000 therefore fails instead of reaching the game cut down to 4464.
std::int32_t CodeOf(const Value* v) { return bridge::conv::ToInt16(v); }

// The code is read first, with or without a handler; the message only for a handler, none
// when missing.
const auto RespCodeParse = Parse(Field{"errCode", &CodeOf});
const auto RespHandleParse =
    Parse(Field{"errCode", &CodeOf}, Field{"errMsg", +[](const Value* v) -> Text {
                                             // Absent and null are settled before ToText, so the
                                             // handler gets nullopt for both and not some text
                                             // made out of a null.
                                             if (v == nullptr || v->IsNull()) return std::nullopt;
                                             return bridge::conv::ToText(v);
                                           }});

// An empty handler is allowed: the request still goes out and the answer's code is still read.
void WithResponse(std::string_view method, const Params& args,
                  VelmoAdConsent::CompletionHandler handler) {
  kEndpoint.Session(method, args,
                    ReadingCompletion(RespCodeParse, RespHandleParse, std::move(handler)),
                    RegisterType::AsyncCallback);
}

// Gather and request share these arguments. EEA, false and an empty device give a debugGeography
// of 1, a false tag and no testDeviceIdentifier key.
Params ConsentInfo(VLMAdDebugGeography debugGeography, bool tagForUnderAgeOfConsent,
                   const Text& testDeviceIdentifier) {
  Params args;
  args.Set("debugGeography", debugGeography)
      .Set("tagForUnderAgeOfConsent", tagForUnderAgeOfConsent)
      .TextIfNotEmpty("testDeviceIdentifier", testDeviceIdentifier);
  return args;
}

}  // namespace

// Nothing here catches a failed conversion, so a reply that is no boolean reaches the caller as an
// exception, not as false.
bool VelmoAdConsent::IsPrivacyOptionsRequired() {
  return kEndpoint.SessionGet(Method::IsPrivacyOptionsRequired, bridge::conv::ToBool);
}

bool VelmoAdConsent::CanRequestAds() {
  return kEndpoint.SessionGet(Method::CanRequestAds, bridge::conv::ToBool);
}

void VelmoAdConsent::GatherConsentInfo(VLMAdDebugGeography debugGeography,
                                       bool tagForUnderAgeOfConsent,
                                       const Text& testDeviceIdentifier,
                                       CompletionHandler completionHandler) {
  WithResponse(Method::GatherConsentInfo,
               ConsentInfo(debugGeography, tagForUnderAgeOfConsent, testDeviceIdentifier),
               std::move(completionHandler));
}

// Differs from GatherConsentInfo only in the native method; a change to the arguments belongs in
// ConsentInfo, where it reaches both.
void VelmoAdConsent::RequestConsentInfo(VLMAdDebugGeography debugGeography,
                                        bool tagForUnderAgeOfConsent,
                                        const Text& testDeviceIdentifier,
                                        CompletionHandler completionHandler) {
  WithResponse(Method::RequestConsentInfo,
               ConsentInfo(debugGeography, tagForUnderAgeOfConsent, testDeviceIdentifier),
               std::move(completionHandler));
}

void VelmoAdConsent::PresentPrivacyOptions(CompletionHandler completionHandler) {
  WithResponse(Method::PresentPrivacyOptions, Params(), std::move(completionHandler));
}

void VelmoAdConsent::LoadAndPresentIfRequired(CompletionHandler completionHandler) {
  WithResponse(Method::LoadAndPresentIfRequired, Params(), std::move(completionHandler));
}

VelmoAdConsent::VLMAdConsentStatus VelmoAdConsent::ConsentStatus() {
  // Taken as text because the lookup accepts names and numbers alike: "Obtained" and "3" both give
  // Obtained.
  const std::string text = kEndpoint.SessionGet(Method::ConsentStatus, bridge::conv::ToText);
  Status status{};
  if (bridge::EnumDescriptionHelper<Status>::MyTryEnum(text, status)) return status;
  // The error line is all that tells an unreadable status from a genuine Unknown, as both return
  // the same value.
  Report(LogChannel::kSdkError, "Invalid Enum Value: " + text);
  return Status::Unknown;
}

void VelmoAdConsent::Reset() { kEndpoint.SessionFire(Method::Reset); }

void VelmoAdConsent::Start(const std::optional<AdInitParameters>& parameters,
                           CompletionHandler completionHandler) {
  // The whole record travels as one JSON text under a single key, not as separate arguments.
  WithResponse(Method::Start, Params::Of("parameters", parameters ? parameters->ToJson() : "{}"),
               std::move(completionHandler));
}

}  // namespace sdk::services
