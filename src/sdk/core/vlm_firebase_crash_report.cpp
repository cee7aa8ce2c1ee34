#include "sdk/core/vlm_firebase_crash_report.h"

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::FirebaseCrash;
constexpr std::string_view kModule = Method::kModule;

void Send(std::string_view method, const Params& params) { Fire(kModule, method, params.map()); }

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
  Send(Method::setCustomValue, Params().Set("key", TextValue(key)).Set("value", TextValue(value)));
}

void VLMFirebaseCrashReport::recordException(const Text& exceptionName, const Text& exceptionReason,
                                             std::vector<VLMFIRStackFrame> stackTrace) {
  platform::json::List frames;
  frames.reserve(stackTrace.size());
  for (const VLMFIRStackFrame& frame : stackTrace) frames.emplace_back(FrameMap(frame));
  Params params;
  params.Set("name", TextValue(exceptionName))
      .Set("reason", TextValue(exceptionReason))
      .Set("stackTrace", Value(std::move(frames)));
  Send(Method::recordException, params);
}

void VLMFirebaseCrashReport::Log(const Text& msg) {
  if (!HasText(msg)) return;
  Send(Method::log, Params().Set("msg", *msg));
}

void VLMFirebaseCrashReport::SetUserID(const Text& userID) {
  if (!HasText(userID)) return;
  Send(Method::setUserID, Params().Set("userID", *userID));
}

}  // namespace sdk::core
