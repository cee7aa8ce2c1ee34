#pragma once
// The facade toolkit: what every SDK facade is written with.
//
// A facade operation is its parameter map, its registration and its call. One endpoint per
// facade names the module; named parsers say how a callback's arguments are read; the
// registration helpers say how long a record lives and what a missing callback does. The
// walk-through below is a facade of its own, compiled and run by the toolkit's tests
// (tests/sdk/core/facade_walkthrough_test.cpp); conv is bridge::conv, L the listener class.
//
//   constexpr Endpoint kEndpoint{Method::kModule};
//   inline const auto OnReportedParse = Parse(Field{"resCode", conv::ToInt32});
//
//   // Fire: a call whose answer is ignored, parameters from the one-pair factory.
//   void Init(std::int32_t cropSize) {
//     kEndpoint.Fire(Method::init, Params::Of("cropSize", cropSize));
//   }
//   // Get: the answer's "result" through a rule.
//   std::string GetUrl(const Text& url) {
//     if (!HasText(url)) return {};
//     return kEndpoint.Get(Method::getUrl, Params::Of("url", url), conv::TextForm);
//   }
//   // GuardedGet: a result that does not convert gives the named fallback and its line.
//   constexpr Fallback kNotDetermined{State::NotDetermined, LogChannel::kEngineError, "..."};
//   State GetState() {
//     return kEndpoint.GuardedGet(Method::state, EnumFrom<State, conv::ToInt16>, kNotDetermined);
//   }
//   // Register before the call; a one-shot record.
//   void Report(const Text& url, std::function<void(std::int32_t)> cb) {
//     if (!HasText(url)) return;
//     RegisterOnce(Key::reported, OnReportedParse, std::move(cb));
//     kEndpoint.Fire(Method::report, Params::Of("url", url));
//   }
//   // A listener's methods bound (BindListener) into paired one-shot records.
//   void Upload(const Text& path, const std::shared_ptr<L>& l) {
//     if (!HasText(path)) return;
//     RegisterPairedOnce(
//         OnceRecord(Key::uploadError, OnUploadErrorParse, BindListener(l, &L::OnError)),
//         OnceRecord(Key::uploadSuccess, OnUploadSuccessParse, BindListener(l, &L::OnSuccess)));
//     kEndpoint.Fire(Method::upload, Params::Of("sandboxPath", path));
//   }
//   // A replacing listener whose absence refuses the operation ([[nodiscard]]).
//   void SetAction(std::function<void(bool)> cb) {
//     if (!RegisterReplacing(Key::action, OnActionParse, std::move(cb),
//                            OnMissing::Refuse(LogChannel::kSdkError, "... is null")))
//       return;
//     kEndpoint.Fire(Method::setAction);
//   }
//   // The session path: the completion reads "args" with a named parser.
//   void Preload(const Text& unit, std::function<void(std::int32_t)> cb) {
//     kEndpoint.Session(Method::preload, Params::Of("unit", unit), Completion(OnPreloadParse, cb),
//                       bridge::RegisterType::Listener);
//   }
//
// Headers: facade_endpoint.h (Endpoint, Fallback; the session helpers), facade_params.h
// (Params), facade_parse.h (Parse, Field, the member rules and their strictness table),
// facade_register.h (the three styles, OnMissing, RemoveKeys), facade_paired.h
// (RegisterPairedOnce), facade_listener.h (BindListener, CallListener), facade_session.h
// (Completion, ReadingCompletion), facade_call.h (ResultOf, DecodeResultMap), facade_log.h
// (Report, ReportEngineInfo).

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
