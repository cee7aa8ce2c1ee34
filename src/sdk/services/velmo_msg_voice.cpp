/*
 * Sends recording, playback, transfer and cache commands to the native voice module and routes its
 * events to one listener. Commands are one-way, except that stopping a capture and asking for a
 * duration return a value directly. Progress and results come back as events, which a static table
 * maps from event name to listener method, so the listener should be registered before a command
 * whose outcome matters. Methods that take a single recording id share one guard.
 */
#include "sdk/services/velmo_msg_voice.h"

#include <fmt/format.h>

#include <utility>

#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"
#include "sdk/services/voice_events.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using bridge::conv::ToBool;
using bridge::conv::ToFloat;
using bridge::conv::ToInt32;
using bridge::conv::ToText;
using Method = NativeMethod::MsgVoice;
using Key = NativeCBKey::MsgVoice;
using L = IMsgVoiceCallback;
constexpr Endpoint kEndpoint{Method::kModule};

// Upload and download report their outcome as "finished".
void Transfer(L& l, const Map& d,
              void (L::*completed)(bool, const std::string&, const std::string&)) {
  (l.*completed)(FieldOf(d, "finished", ToBool), FieldOf(d, "localIdentifier", ToText),
                 FieldOf(d, "remoteIdentifier", ToText));
}

// Built on the first call and then shared, so it does not depend on the initialisation order of
// other globals; C++ makes that first construction thread-safe. Each entry reads its fields by
// name and calls one listener method, so a new event needs a new entry here.
const VoiceEvents<L>& Events() {
  static const VoiceEvents<L> table{
      {
          {"CaptureProgress",
           [](L& l, const Map& d) {
             // The fields are read as function arguments, whose evaluation order C++ leaves open,
             // so do not count on which of two bad fields is met first.
             l.OnMsgVoiceCaptureProgress(FieldOf(d, "decibel", ToFloat),
                                         FieldOf(d, "timeInterval", ToInt32));
           }},
          {"PlayOrStopProgress",
           [](L& l, const Map& d) {
             l.OnMsgVoicePlayOrStopProgress(FieldOf(d, "decibel", ToFloat),
                                            FieldOf(d, "timeInterval", ToInt32));
           }},
          {"DownloadCompleted",
           [](L& l, const Map& d) { Transfer(l, d, &L::OnMsgVoiceDownloadCompleted); }},
          {"UploadCompleted",
           [](L& l, const Map& d) { Transfer(l, d, &L::OnMsgVoiceUploadCompleted); }},
          {"CaptureFailed",
           [](L& l, const Map& d) { l.OnMsgVoiceCaptureFailed(FieldOf(d, "code", ToInt32)); }},
          {"CaptureAutoStop",
           [](L& l, const Map& d) {
             // The recording's id comes under "recordId" here, not under "localIdentifier" as in
             // the transfer events.
             l.OnMsgVoiceCaptureAutoStop(FieldOf(d, "recordId", ToText),
                                         FieldOf(d, "duration", ToInt32));
           }},
          {"CleanCacheCompleted",
           [](L& l, const Map& d) {
             l.OnMsgVoiceCleanCacheCompleted(FieldOf(d, "isSuccess", ToBool));
           }},
          {"CleanAllCacheCompleted",
           [](L& l, const Map& d) {
             l.OnMsgVoiceCleanAllCacheCompleted(FieldOf(d, "isSuccess", ToBool));
           }},
          {"GetAllCacheCompleted",
           [](L& l, const Map& d) {
             // Read as 64 bits because a size above 2,147,483,647 would not fit the 32-bit reads
             // used for the other integers in this table.
             l.OnMsgVoiceGetAllCacheCompleted(FieldOf(d, "cacheSize", bridge::conv::ToInt64));
           }},
      },
      [](const std::string_view& type) {
        // Reached for a type with no entry above; it only logs, so the listener hears nothing.
        Report(LogChannel::kEngineError,
               fmt::format("VelmoMsgVoice BusinessDelegate Callback type:{0} not support.", type));
      }};
  return table;
}

// The recording-id guard: an engine info line and no call for a missing or empty id.
bool HasId(const Text& id, std::string_view line) {
  if (HasText(id)) return true;
  ReportEngineInfo(line);
  return false;
}
constexpr std::string_view kNoLocalId = "localRecId is Empry";

}  // namespace

void VelmoMsgVoice::RegisterMsgVoiceCallback(std::shared_ptr<IMsgVoiceCallback> varCallback) {
  RegisterVoiceListener(std::move(varCallback), Key::MSGVoiceCallback,
                        "RegisterMsgVoiceCallback IMsgVoiceCallback is null.", Events());
}

void VelmoMsgVoice::capture() { kEndpoint.Fire(Method::capture); }
void VelmoMsgVoice::cancelCapture() { kEndpoint.Fire(Method::cancelCapture); }
// Unlike capture, this needs the native side's answer: the returned text is the id to hand to
// uploadVoice.
std::string VelmoMsgVoice::stopCapture() { return kEndpoint.Get(Method::stopCapture, ToText); }

double VelmoMsgVoice::getVoiceDuration(const Text& localRecId) {
  // Returns 0 without asking the native side, so a 0 can also mean that no id was given.
  if (!HasId(localRecId, kNoLocalId)) return 0;
  return kEndpoint.Get(Method::getVoiceDuration, Params::Of(LocalRecIdKey, localRecId),
                       bridge::conv::ToDouble);
}

void VelmoMsgVoice::uploadVoice(const Text& localRecId) {
  if (!HasId(localRecId, kNoLocalId)) return;
  kEndpoint.Fire(Method::uploadVoice, Params::Of(LocalRecIdKey, localRecId));
}

void VelmoMsgVoice::downloadVoice(const Text& remoteRecId) {
  if (!HasId(remoteRecId, "remoteRecId is Empry")) return;
  kEndpoint.Fire(Method::downloadVoice, Params::Of(RemoteRecIdKey, remoteRecId));
}

void VelmoMsgVoice::playOrStopVoice(const Text& localRecId) {
  if (!HasId(localRecId, kNoLocalId)) return;
  kEndpoint.Fire(Method::playOrStopVoice, Params::Of(LocalRecIdKey, localRecId));
}

void VelmoMsgVoice::stopVoice() { kEndpoint.Fire(Method::stopPlayVoice); }

void VelmoMsgVoice::cleanMsgVoiceCache(const std::optional<std::vector<Text>>& localRecIds) {
  Value ids;
  // A missing list leaves the value null, while an empty one becomes [], so the two stay distinct.
  // Entries do not pass through HasId, so empty ones are not dropped.
  if (localRecIds) {
    platform::json::List list;
    for (const Text& id : *localRecIds) list.push_back(TextValue(id));
    ids = std::move(list);
  }
  kEndpoint.Fire(Method::cleanMsgVoiceCache, Params::Of(kLocalRecIds, ids));
}

void VelmoMsgVoice::cleanAllMsgVoiceCache() { kEndpoint.Fire(Method::cleanAllMsgVoiceCache); }
void VelmoMsgVoice::getAllMsgVoiceCache() { kEndpoint.Fire(Method::getAllMsgVoiceCache); }

void VelmoMsgVoice::RequestMsgVoicePermission(
    const std::shared_ptr<VelmoMsgVoicePermissionResultListener>& permissionResultListener) {
  RequestVoicePermission(kEndpoint, Method::requestMsgVoicePermission, Key::onPermissonGranted,
                         Key::onPermissonDenied, permissionResultListener);
}

}  // namespace sdk::services
