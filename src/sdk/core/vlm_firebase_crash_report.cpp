/*
 * Packs crash details into parameters and fires them at the native crash module, reading no answer
 * back. Log lines and user ids without text are dropped here, while custom values and exceptions
 * are sent in any case.
 */
#include "sdk/core/vlm_firebase_crash_report.h"

#include "sdk/core/facade_endpoint.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::FirebaseCrash;
constexpr Endpoint kEndpoint{Method::kModule};

// The crash reporter wants a text in every name slot, so a missing name is sent as "".
Map FrameMap(const VLMFIRStackFrame& frame) {
  Map map;
  map.Reserve(4);
  map.Set("className", frame.ClassName().value_or(""));
  map.Set("methodName", frame.MethodName().value_or(""));
  map.Set("fileName", frame.FileName().value_or(""));
  map.Set("lineNumber", frame.LineNumber());
  return map;
}

}  // namespace

void VLMFirebaseCrashReport::setCustomValue(const Text& key, const Text& value) {
  kEndpoint.Fire(Method::setCustomValue, Params().Set("key", key).Set("value", value));
}

void VLMFirebaseCrashReport::recordException(const Text& exceptionName, const Text& exceptionReason,
                                             const std::vector<VLMFIRStackFrame>& stackTrace) {
  // Builds one map per frame in the caller's order, then moves the list into the parameters to
  // spare a copy.
  platform::json::List frames;
  frames.reserve(stackTrace.size());
  for (const VLMFIRStackFrame& frame : stackTrace) frames.emplace_back(FrameMap(frame));
  Params params;
  params.Set("name", exceptionName)
      .Set("reason", exceptionReason)
      .Set("stackTrace", Value(std::move(frames)));
  kEndpoint.Fire(Method::recordException, params);
}

void VLMFirebaseCrashReport::Log(const Text& msg) {
  // This test also makes the dereference below valid.
  if (!HasText(msg)) return;
  kEndpoint.Fire(Method::log, Params::Of("msg", *msg));
}

void VLMFirebaseCrashReport::SetUserID(const Text& userID) {
  // An empty id is not sent, so passing "" does not clear an earlier one.
  if (!HasText(userID)) return;
  kEndpoint.Fire(Method::setUserID, Params::Of("userID", *userID));
}

}  // namespace sdk::core
