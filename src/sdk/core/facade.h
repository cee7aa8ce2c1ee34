#pragma once
// The facade toolkit: what every SDK facade is written with.
//
// A facade operation is its parameter map, its registration and its call. One endpoint per
// facade names the module; named parsers say how a callback's arguments are read; the
// registration helpers say how long a record lives and what a missing callback does.
// (Below, conv is bridge::conv and L the listener's class.)
//
//   namespace {
//   using Method = NativeMethod::Avatar;
//   using Key = NativeCBKey::Avatar;
//   constexpr Endpoint kEndpoint{Method::kModule};
//   }  // namespace
//
//   // A parser from (key, rule) pairs, named once in the facade's header.
//   inline const auto OnReportAvatarCompletedParse = Parse(Field{"resCode", conv::ToInt32});
//
//   // Fire: a call whose answer is ignored, parameters from the one-pair factory.
//   void VelmoAvatar::init(std::int32_t cropSize) {
//     kEndpoint.Fire(Method::initAvatar, Params::Of("cropSize", cropSize));
//   }
//   // Get: the answer's "result" through a rule.
//   std::string VelmoAvatar::getAvatarUrl(const Text& url) {
//     if (!HasText(url)) return {};
//     return kEndpoint.Get(Method::getAvatarURLWithPath, Params::Of("url", url), conv::TextForm);
//   }
//   // GuardedGet: a result that does not convert gives the named fallback and its line.
//   constexpr Fallback kNotDetermined{Status::NotDetermined, LogChannel::kEngineError, "..."};
//   Status VelmoPush::pushAuthorizationState() {
//     return kEndpoint.GuardedGet(Method::pushAuthorizationState,
//                                 EnumFrom<Status, conv::ToInt16>, kNotDetermined);
//   }
//   // Register before the call; a one-shot record.
//   void VelmoAvatar::reportAvatar(const Text& url, std::function<void(std::int32_t)> cb) {
//     if (!HasText(url)) return;
//     RegisterOnce(Key::reportAvatarCompletedCallback, OnReportAvatarCompletedParse, cb);
//     kEndpoint.Fire(Method::reportAvatarWithURL, Params::Of("url", url));
//   }
//   // A listener's methods bound (BindListener) into paired one-shot records.
//   void VelmoAvatar::upload(const Text& path, const std::shared_ptr<Listener>& l) {
//     if (!HasText(path)) return;
//     RegisterPairedOnce(
//         OnceRecord(Key::uploadErrorCallback, OnEventErrorParse, BindListener(l, &L::OnError)),
//         OnceRecord(Key::uploadSuccessCallback, OnEventSuccessParse,
//                    BindListener(l, &L::OnSuccess)));
//     kEndpoint.Fire(Method::upload, Params::Of("sandboxPath", path));
//   }
//   // A replacing listener whose absence refuses the operation ([[nodiscard]]).
//   if (!RegisterReplacing(Key::actionCallback, TermsActionCallbackParse, std::move(cb),
//                          OnMissing::Refuse(LogChannel::kSdkError, "... callback is null")))
//     return;
//   // The session path: the completion reads "args" with a named parser.
//   void VelmoLocalPush::Register(std::function<void(bool)> cb) {
//     kEndpoint.Session(Method::reigsterLocalPushHandler, Completion(OnRegisterParse, cb),
//                       bridge::RegisterType::Listener);   // args {}
//   }
//
// Headers: facade_endpoint.h (Endpoint, Fallback), facade_params.h (Params),
// facade_parse.h (Parse, Field, rules), facade_register.h (the three styles and OnMissing),
// facade_paired.h (RegisterPairedOnce), facade_listener.h (BindListener), facade_session.h
// (Completion), facade_call.h (ResultOf, DecodeResultMap), facade_log.h (Report).

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_endpoint.h"
#include "sdk/core/facade_listener.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_paired.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/facade_session.h"
#include "sdk/core/facade_types.h"
