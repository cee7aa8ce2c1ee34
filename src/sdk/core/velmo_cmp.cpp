#include "sdk/core/velmo_cmp.h"

#include "bridge/conversions.h"
#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/module.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::CMP;
constexpr std::string_view kModule = Module::VelmoCMP;

}  // namespace

void VelmoCMP::ShowFirstLayer(ModifySource source) {
  Fire(kModule, Method::ShowFirstLayer, Params().Set("source", source).map());
}

void VelmoCMP::ShowSecondLayer(ModifySource source) {
  Fire(kModule, Method::ShowSecondLayer, Params().Set("source", source).map());
}

bool VelmoCMP::IsInEurope() { return Get(kModule, Method::IsInEurope, bridge::conv::ToBool); }

}  // namespace sdk::core
