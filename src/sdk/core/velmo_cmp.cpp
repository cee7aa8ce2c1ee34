/*
 * Forwards both consent-layer requests and the region question through one shared endpoint; the
 * layer calls expect no answer, while IsInEurope waits for the native reply and converts it to a
 * bool.
 */
#include "sdk/core/velmo_cmp.h"

#include "bridge/conversions.h"
#include "sdk/core/facade_endpoint.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::CMP;
constexpr Endpoint kEndpoint{Method::kModule};

}  // namespace

void VelmoCMP::ShowFirstLayer(ModifySource source) {
  kEndpoint.Fire(Method::ShowFirstLayer, Params::Of("source", source));
}

void VelmoCMP::ShowSecondLayer(ModifySource source) {
  kEndpoint.Fire(Method::ShowSecondLayer, Params::Of("source", source));
}

bool VelmoCMP::IsInEurope() { return kEndpoint.Get(Method::IsInEurope, bridge::conv::ToBool); }

}  // namespace sdk::core
