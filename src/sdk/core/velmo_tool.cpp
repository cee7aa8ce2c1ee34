/*
 * Turns each call into a named request to the native tools module. The getters convert the
 * answer's result before returning it. The operations with an outcome to report put a record under
 * a callback key first and fire the request afterwards; a later delivery on that key goes through
 * the key's parser to the listener. Registering first matters because an answer that came at once
 * would otherwise find no record.
 */
#include "sdk/core/velmo_tool.h"

#include <utility>

#include "bridge/global_params.h"
#include "bridge/native_agent_manager.h"
#include "sdk/core/facade_endpoint.h"
#include "sdk/core/facade_listener.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::Tool;
using Key = NativeCBKey::Tool;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys below.
const auto OnAppReviewCompletedFailureParse = Parse(Field{"errorCode", bridge::conv::ToInt32});
// The figure arrives here as a 32-bit integer, so a fraction is rounded: 512.4 reaches the
// callback as 512. getUsedMemory reads a double and keeps it.
const auto OnAppUsedMemoryParse = Parse(Field{"usedMemory", bridge::conv::ToInt32});
// The path's text form: an absent path fails rather than reporting "".
const auto OnScreenShotedParse = Parse(Field{"path", bridge::conv::TextForm});
// An absent "isSuccess" converts to false, so the listener then hears a failed opening.
const auto OnOpenExternalAppParse = Parse(Field{"isSuccess", bridge::conv::ToBool});
// The description's members lie at the top level of the arguments, so the parser takes the whole
// map instead of one named field.
const auto OnNotchCompletedParse = ParseWholeMap(&VelmoTool::NotchFromArguments);
// errCode departs from the integer conversion: its text form must read as a decimal
// integer, so "12" and 12 give 12 while "12.5" (or a missing code) fails the delivery.
const auto OnNotchErrorParse =
    Parse(Field{"errCode", Int32TextRequired}, Field{"errMsg", bridge::conv::TextForm});

// For getters without parameters whose missing result may pass as "". The base-62 pair stays off
// this path because it has to tell a missing result from an empty one.
std::string TextResult(std::string_view method) {
  return kEndpoint.Get(method, bridge::conv::ToText);
}

}  // namespace

std::optional<VelmoTool::VelmoToolNotchProperty> VelmoTool::NotchFromArguments(
    const Map* arguments) {
  // Tested before the dereference below. Returning none is a successful parse, so the listener is
  // still called.
  if (arguments == nullptr) return std::nullopt;
  // The map goes back to JSON and is read by member name, as a JSON text would be.
  return VelmoToolNotchProperty::FromJson(Value(*arguments));
}

// --- synchronous getters -------------------------------------------------------------------

std::string VelmoTool::carrier() { return TextResult(Method::carrier); }
std::string VelmoTool::carrierName() { return TextResult(Method::carrierName); }
// The native method really is spelt "trn_platfom".
std::string VelmoTool::platform() { return TextResult(Method::platfom); }
std::string VelmoTool::OSVersion() { return TextResult(Method::OSVersion); }
std::string VelmoTool::deviceModel() { return TextResult(Method::deviceModel); }
std::string VelmoTool::deviceLanguage() { return TextResult(Method::deviceLanguage); }

bool VelmoTool::openAppStore(const Text& url) {
  return kEndpoint.Get(Method::openAppStore, Params::Of("url", url), bridge::conv::ToBool);
}

// The memory getters read doubles, so a figure above 2147483647 still converts, unlike in the
// 32-bit disk getters.
double VelmoTool::getAvailableMemory() {
  return kEndpoint.Get(Method::getAvailableMemory, bridge::conv::ToDouble);
}
double VelmoTool::getUsedMemory() {
  return kEndpoint.Get(Method::getUsedMemory, bridge::conv::ToDouble);
}
double VelmoTool::getTotalMemory() {
  return kEndpoint.Get(Method::getTotalMemory, bridge::conv::ToDouble);
}

bool VelmoTool::isNotchScreen() {
  return kEndpoint.Get(Method::isNotchScreen, bridge::conv::ToBool);
}
std::int32_t VelmoTool::getStatusBarHeight() {
  return kEndpoint.Get(Method::getStatusBarHeight, bridge::conv::ToInt32);
}

// The largest figure that fits is 2147483647; 3 GiB counted in bytes, 3221225472, would raise.
std::int32_t VelmoTool::GetTotalDiskSpace() {
  return kEndpoint.Get(Method::getTotalDiskSpace, bridge::conv::ToInt32);
}
std::int32_t VelmoTool::GetAvailableDiskSpace() {
  return kEndpoint.Get(Method::getAvailableDiskSpace, bridge::conv::ToInt32);
}

// TextForm, unlike ToText, fails on an absent result, so a returned "" really came from the native
// side.
std::string VelmoTool::Base62Encode(const Text& input) {
  return kEndpoint.Get(Method::base62Encode, Params::Of("input", input), bridge::conv::TextForm);
}
std::string VelmoTool::Base62Decode(const Text& input) {
  return kEndpoint.Get(Method::base62Decode, Params::Of("input", input), bridge::conv::TextForm);
}

std::optional<VelmoTool::VelmoToolNotchProperty> VelmoTool::getNotchScreenSync() {
  // Call gives the whole answer, which lets an absent result be told from one that does not fit.
  // The map stays in a local because the pointer found below refers into it.
  const Map answer = kEndpoint.Call(Method::getNotchScreenSync);
  const Value* result = answer.Find(bridge::GlobalParams::ResultKey);
  if (result == nullptr) return std::nullopt;
  // A text result is JSON of its own and is read as such; a map is written back and read.
  return VelmoToolNotchProperty::FromJson(*result);
}

// --- operations with listeners -------------------------------------------------------------

void VelmoTool::showAppReview(const Text& ext,
                              const std::shared_ptr<IAppReviewCompletedListener>& listener) {
  if (!listener) return;
  // Both keys are replaced together; if only one were, a success and a failure could reach
  // different listeners. Success carries no arguments, hence no parser.
  RegisterReplacing(Key::onAppReviewCompletedSuccess,
                    BindListener(listener, &IAppReviewCompletedListener::OnSuccess),
                    OnMissing::NoRecord());
  RegisterReplacing(Key::onAppReviewCompletedFailure, OnAppReviewCompletedFailureParse,
                    BindListener(listener, &IAppReviewCompletedListener::OnFailure),
                    OnMissing::NoRecord());
  kEndpoint.Fire(Method::showAppReview, Params::Of("ext", ext));
}

void VelmoTool::GetUsedMemoryForApp(std::function<void(std::int32_t usedMemory)> callback) {
  // Queries made before the first answer each leave a record, and that one answer runs them all.
  RegisterOnce(Key::onGetUsedMemoryForAppCallback, OnAppUsedMemoryParse, std::move(callback));
  kEndpoint.Fire(Method::getUsedMemoryForApp);
}

void VelmoTool::enableScreenScreenshotMonitor(
    const std::shared_ptr<VelmoToolScreenScreenshotListener>& screenScreenshotListener) {
  if (!screenScreenshotListener) return;
  // Enabling twice leaves one record, the later listener's, though the native request is sent both
  // times.
  RegisterReplacing(
      Key::onScreenShotedCallback, OnScreenShotedParse,
      BindListener(screenScreenshotListener, &VelmoToolScreenScreenshotListener::OnScreenShoted),
      OnMissing::NoRecord());
  kEndpoint.Fire(Method::enableScreenScreenshotMonitor);
}

void VelmoTool::disableScreenScreenshotMonitor() {
  // Removal goes by key, so the caller need not hand the listener back.
  bridge::NativeAgentManager::RemoveCallback(Key::onScreenShotedCallback);
  kEndpoint.Fire(Method::disableScreenScreenshotMonitor);
}

void VelmoTool::openExternalApp(
    const Text& url, const std::shared_ptr<VLMOpenExternalAppListener>& openExternalAppListener) {
  if (!openExternalAppListener) return;
  RegisterOnce(Key::onOpenExternalAppCallback, OnOpenExternalAppParse,
               BindListener(openExternalAppListener, &VLMOpenExternalAppListener::OpenResult));
  kEndpoint.Fire(Method::openExternalApp, Params::Of("url", url));
}

void VelmoTool::getNotchScreen(
    const std::shared_ptr<VelmoToolOnNotchScreenListener>& notchScreenListener) {
  if (!notchScreenListener) return;
  // Two queries answered by a single success use up both success records but leave two error
  // records, so a later error runs both of those listeners.
  RegisterOnce(
      Key::onNotchCompletedCallback, OnNotchCompletedParse,
      BindListener(notchScreenListener, &VelmoToolOnNotchScreenListener::OnNotchCompleted));
  RegisterOnce(Key::onNotchErrorCallback, OnNotchErrorParse,
               BindListener(notchScreenListener, &VelmoToolOnNotchScreenListener::OnNotchError));
  kEndpoint.Fire(Method::getNotchScreen);
}

}  // namespace sdk::core
