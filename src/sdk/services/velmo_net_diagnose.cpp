/*
 * Starts and stops a traceroute, starts a download test, and passes their reports to delegates.
 * Setting a delegate only registers callbacks and fires no command, so it should come before Start
 * or Download if the first reports are to be heard. The traceroute text can also be fetched
 * directly with GetTracerouteInfos.
 */
#include "sdk/services/velmo_net_diagnose.h"

#include "sdk/core/facade.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::NetDiagnose;
using Key = NativeCBKey::NetDiagnose;
using T = ITracerouteDelegate;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
const auto OnTrcerouteStepInfoUpdatedfParse =
    sdk::core::Parse(sdk::core::Field{"info", bridge::conv::ToText});
const auto OnTracerouteEndedParse =
    sdk::core::Parse(sdk::core::Field{"info", bridge::conv::ToText});
// A negative size fails the delivery.
const auto OnDowloadFinishedParse =
    sdk::core::Parse(sdk::core::Field{"isSuccess", bridge::conv::ToBool},
                     sdk::core::Field{"size", bridge::conv::ToUInt64},
                     sdk::core::Field{"time", bridge::conv::ToDouble});

}  // namespace

void VelmoNetDiagnose::SetTracerouteDelegate(
    const std::shared_ptr<ITracerouteDelegate>& tracerouteDelegate) {
  // The three keys are registered together below, so they are removed together. To swap A for B,
  // pass null and then B; setting B alone leaves both listening.
  if (!tracerouteDelegate) return RemoveKeys({Key::onStarted, Key::onFinished, Key::onUpdated});
  // The started method takes no arguments, hence no parser, unlike the two registrations after it.
  RegisterAdded(Key::onStarted, BindListener(tracerouteDelegate, &T::OnTracerouteStarted));
  RegisterAdded(Key::onFinished, OnTracerouteEndedParse,
                BindListener(tracerouteDelegate, &T::OnTracerouteEnded));
  RegisterAdded(Key::onUpdated, OnTrcerouteStepInfoUpdatedfParse,
                BindListener(tracerouteDelegate, &T::OnTrcerouteStepInfoUpdated));
}

void VelmoNetDiagnose::SetDownloadDelegate(
    const std::shared_ptr<IDownloadDelegate>& downloadDelegate) {
  // Only the download key is cleared, so traceroute delegates stay attached.
  if (!downloadDelegate) return RemoveKeys({Key::onDownloadFinished});
  RegisterAdded(Key::onDownloadFinished, OnDowloadFinishedParse,
                BindListener(downloadDelegate, &IDownloadDelegate::OnDowloadFinished));
}

void VelmoNetDiagnose::Start(const Text& domain) {
  kEndpoint.Fire(Method::start, Params().TextIfNotEmpty("domain", domain));
}

void VelmoNetDiagnose::Stop() { kEndpoint.Fire(Method::stop); }

std::string VelmoNetDiagnose::GetTracerouteInfos() {
  return kEndpoint.Get(Method::getTracerouteInfos, bridge::conv::ToText);
}

void VelmoNetDiagnose::Download(const Text& url) {
  kEndpoint.Fire(Method::download, Params().TextIfNotEmpty("url", url));
}

}  // namespace sdk::services
