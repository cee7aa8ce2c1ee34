#include "sdk/core/velmo_tool.h"

#include <utility>

#include "bridge/global_params.h"
#include "bridge/native_agent_manager.h"
#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::Tool;
using Key = NativeCBKey::Tool;
constexpr std::string_view kModule = Module::VelmoTool;

std::string TextResult(std::string_view method) {
  return Get(kModule, method, bridge::conv::ToText);
}

Map OneText(std::string key, const Text& text) {
  Params params;
  params.Set(std::move(key), TextValue(text));
  return params.map();
}

}  // namespace

std::optional<VelmoTool::VelmoToolNotchProperty> VelmoTool::NotchFromArguments(
    const Map* arguments) {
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
  const Map params = OneText("url", url);
  return Get(kModule, Method::openAppStore, bridge::conv::ToBool, &params);
}

double VelmoTool::getAvailableMemory() {
  return Get(kModule, Method::getAvailableMemory, bridge::conv::ToDouble);
}
double VelmoTool::getUsedMemory() {
  return Get(kModule, Method::getUsedMemory, bridge::conv::ToDouble);
}
double VelmoTool::getTotalMemory() {
  return Get(kModule, Method::getTotalMemory, bridge::conv::ToDouble);
}

bool VelmoTool::isNotchScreen() {
  return Get(kModule, Method::isNotchScreen, bridge::conv::ToBool);
}
std::int32_t VelmoTool::getStatusBarHeight() {
  return Get(kModule, Method::getStatusBarHeight, bridge::conv::ToInt32);
}

std::int32_t VelmoTool::GetTotalDiskSpace() {
  return Get(kModule, Method::getTotalDiskSpace, bridge::conv::ToInt32);
}
std::int32_t VelmoTool::GetAvailableDiskSpace() {
  return Get(kModule, Method::getAvailableDiskSpace, bridge::conv::ToInt32);
}

std::string VelmoTool::Base62Encode(const Text& input) {
  const Map params = OneText("input", input);
  return Get(kModule, Method::base62Encode, bridge::conv::TextForm, &params);
}
std::string VelmoTool::Base62Decode(const Text& input) {
  const Map params = OneText("input", input);
  return Get(kModule, Method::base62Decode, bridge::conv::TextForm, &params);
}

std::optional<VelmoTool::VelmoToolNotchProperty> VelmoTool::getNotchScreenSync() {
  const Map answer = Call(kModule, Method::getNotchScreenSync);
  const Value* result = answer.Find(bridge::GlobalParams::ResultKey);
  if (result == nullptr) return std::nullopt;
  // A text result is JSON of its own and is read as such; a map is written back and read.
  return VelmoToolNotchProperty::FromJson(*result);
}

// --- operations with listeners -------------------------------------------------------------

void VelmoTool::showAppReview(const Text& ext,
                              const std::shared_ptr<IAppReviewCompletedListener>& listener) {
  if (!listener) return;
  RegisterReplacing(
      Key::onAppReviewCompletedSuccess, [listener] { listener->OnSuccess(); },
      OnMissing::NoRecord());
  RegisterReplacing(
      Key::onAppReviewCompletedFailure, OnAppReviewCompletedFailureParse,
      [listener](std::int32_t errCode) { listener->OnFailure(errCode); }, OnMissing::NoRecord());
  Fire(kModule, Method::showAppReview, OneText("ext", ext));
}

void VelmoTool::GetUsedMemoryForApp(std::function<void(std::int32_t usedMemory)> callback) {
  RegisterOnce(Key::onGetUsedMemoryForAppCallback, OnAppUsedMemoryParse, std::move(callback));
  Fire(kModule, Method::getUsedMemoryForApp);
}

void VelmoTool::enableScreenScreenshotMonitor(
    const std::shared_ptr<VelmoToolScreenScreenshotListener>& screenScreenshotListener) {
  if (!screenScreenshotListener) return;
  RegisterReplacing(
      Key::onScreenShotedCallback, OnScreenShotedParse,
      [listener = screenScreenshotListener](std::string imagePath) {
        listener->OnScreenShoted(imagePath);
      },
      OnMissing::NoRecord());
  Fire(kModule, Method::enableScreenScreenshotMonitor);
}

void VelmoTool::disableScreenScreenshotMonitor() {
  bridge::NativeAgentManager::RemoveCallback(Key::onScreenShotedCallback);
  Fire(kModule, Method::disableScreenScreenshotMonitor);
}

void VelmoTool::openExternalApp(
    const Text& url, const std::shared_ptr<VLMOpenExternalAppListener>& openExternalAppListener) {
  if (!openExternalAppListener) return;
  RegisterOnce(
      Key::onOpenExternalAppCallback, OnOpenExternalAppParse,
      [listener = openExternalAppListener](bool isSuccess) { listener->OpenResult(isSuccess); });
  Fire(kModule, Method::openExternalApp, OneText("url", url));
}

void VelmoTool::getNotchScreen(
    const std::shared_ptr<VelmoToolOnNotchScreenListener>& notchScreenListener) {
  if (!notchScreenListener) return;
  RegisterOnce(Key::onNotchCompletedCallback, OnNotchCompletedParse,
               [listener = notchScreenListener](std::optional<VelmoToolNotchProperty> notch) {
                 listener->OnNotchCompleted(notch);
               });
  RegisterOnce(Key::onNotchErrorCallback, OnNotchErrorParse,
               [listener = notchScreenListener](std::int32_t errCode, std::string errMsg) {
                 listener->OnNotchError(errCode, errMsg);
               });
  Fire(kModule, Method::getNotchScreen);
}

}  // namespace sdk::core
