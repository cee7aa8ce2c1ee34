/*
 * Turns voice calls into native messages, and native channel events into listener calls. Outgoing
 * operations go through one endpoint: Fire sends without giving a result, while Get converts the
 * native answer into the return value. Incoming events are looked up by name in the table of
 * Events(), whose handlers read typed fields from the event's map and then call one method of the
 * registered listener. The permission request stays outside that table, with its own listener and
 * two keys of its own.
 */
#include "sdk/services/velmo_rt_voice.h"

#include <utility>

#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"
#include "sdk/services/voice_events.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using bridge::conv::ToInt32;
using bridge::conv::ToText;
using Method = NativeMethod::RTVoice;
using Key = NativeCBKey::RTVoice;
using L = IRTVoiceCallback;
constexpr Endpoint kEndpoint{Method::kModule};

// "userIds": a list of texts (or nulls); absent or another kind fails.
std::vector<Text> UserIdsOf(const Value* v) {
  // The null test has to stand first, because it keeps IsList from being called through a null
  // pointer when the field is absent.
  if (v == nullptr || !v->IsList()) throw bridge::ConversionError("userIds is not a list");
  return TextsOf(v->AsList());
}

// "volumes": a list, each element converted to a 32-bit integer; absent fails.
std::vector<std::int32_t> VolumesOf(const Value* v) {
  // An empty optional becomes an error on the next line, so a missing field cannot pass for a list
  // without elements. A list that is present but empty gives an empty vector.
  std::optional<platform::json::List> list = ListOrFail(v);
  if (!list) throw bridge::ConversionError("volumes is not a list");
  std::vector<std::int32_t> volumes;
  // If one element raises, the whole vector is lost and the listener is not called with a
  // shortened list.
  for (const Value& element : *list) volumes.push_back(ToInt32(&element));
  return volumes;
}

// Reads the events that carry a state and an error code. State and Error are deduced from the
// listener method passed in, so its signature decides which enums the numbers become: with the
// audio mixing method, state 711 arrives as Paused. Both fields are read as function arguments, so
// which one is read first is unspecified.
template <typename State, typename Error, typename Owner>
void StateChanged(L& l, const Map& d, void (Owner::*changed)(State, Error)) {
  (l.*changed)(FieldOf(d, "state", EnumFrom<State, ToInt32>),
               FieldOf(d, "errorCode", EnumFrom<Error, ToInt32>));
}

// The table is a function-local static: it is built on the first call, with initialization that
// the language makes thread-safe, and later calls return the same object. An entry that carries a
// text after kRead is guarded, and that text is its error line. A new event needs an entry here,
// as unlisted names are dropped.
const VoiceEvents<L>& Events() {
  static const VoiceEvents<L> table{{
      {"joinChannel",
       [](L& l, const Map& d) {
         l.OnRTVoiceJoinChannel(FieldOf(d, "channel", ToText), FieldOf(d, "uid", ToText));
       }},
      {"rejoinChannel",
       [](L& l, const Map& d) {
         // A rejoin carries the same two fields as a join. Events name them "channel" and "uid",
         // while outgoing requests use "channelName" and "userId", so the header's key constants
         // do not fit here.
         l.OnRTVoiceRejoinChannel(FieldOf(d, "channel", ToText), FieldOf(d, "uid", ToText));
       }},
      {"leaveChannel", [](L& l, const Map&) { l.OnRTVoiceLeaveChannel(); }, EventData::kIgnored},
      {"userJoinChannel",
       [](L& l, const Map& d) { l.OnRTVoiceUserJoinChannel(FieldOf(d, "uid", ToText)); }},
      {"userLeaveChannel",
       [](L& l, const Map& d) { l.OnRTVoiceUserLeaveChannel(FieldOf(d, "uid", ToText)); }},
      {"activeSpeaker",
       [](L& l, const Map& d) {
         // The ids are read into a local so that they are converted before the volumes. As two
         // arguments of one call their order would be unspecified, and so would the error raised
         // when both are bad.
         const std::vector<Text> userIds = FieldOf(d, "userIds", &UserIdsOf);
         l.OnRTVoiceUserActiveSpeaker(userIds, FieldOf(d, "volumes", &VolumesOf));
       }},
      {"onError",
       [](L& l, const Map& d) {
         l.OnRTVoiceError(FieldOf(d, "errorMsg", ToText),
                          FieldOf(d, "errorCode", EnumFrom<VelmoRTVoiceErrorCode, ToInt32>));
       },
       EventData::kRead, "解析实时语音消息错误返回出错"},
      {"audioMixingStateChanged",
       [](L& l, const Map& d) { StateChanged(l, d, &L::OnRTVoiceAudioMixingStateChanged); },
       EventData::kRead, "解析混音回调出错"},
      {"rtmpStreamingStateChanged",
       [](L& l, const Map& d) { StateChanged(l, d, &L::OnRTVoiceRTMPStreamingStateChanged); },
       EventData::kRead, "解析CDN推流回调出错"},
      {"onRequestAudioFileInfo",
       [](L& l, const Map& d) {
         // The code is read before the map although the listener takes it second, so an unreadable
         // code fails before "data" is looked at.
         const std::int32_t errorCode = FieldOf(d, "errorCode", ToInt32);
         l.OnRequestAudioFileInfo(FieldOf(d, "data", MapOrNone), errorCode);
       },
       EventData::kRead, "onRequestAudioFileInfo 解析出错"},
  }};  // other names are dropped without a word
  return table;
}

}  // namespace

void VelmoRTVoice::RegisterRTVoiceCallback(std::shared_ptr<IRTVoiceCallback> varCallback) {
  RegisterVoiceListener(std::move(varCallback), Key::RTVoiceCallback,
                        "RegisterRTVoiceCallback IMsgVoiceCallback is null.", Events());
}

void VelmoRTVoice::initVoiceSDK() { kEndpoint.Fire(Method::initVoiceSDK); }
void VelmoRTVoice::setAudioVolumeIndicationInterval(std::int32_t interval) {
  kEndpoint.Fire(Method::setAudioVolumeIndicationInterval, Params::Of("interval", interval));
}
void VelmoRTVoice::joinChannel(const Text& channelName, const Text& userId) {
  kEndpoint.Fire(Method::joinChannel,
                 Params().Set(ChannelNameKey, channelName).Set(UserIdKey, userId));
}
void VelmoRTVoice::leaveChannel(const Text& channelName) {
  kEndpoint.Fire(Method::leaveChannel, Params::Of(ChannelNameKey, channelName));
}
void VelmoRTVoice::setAudienceClientRole() { kEndpoint.Fire(Method::setAudienceClientRole); }
void VelmoRTVoice::setBroadcasterClientRole() { kEndpoint.Fire(Method::setBroadcasterClientRole); }
void VelmoRTVoice::setChannelCommuniactionMode() {
  kEndpoint.Fire(Method::setChannelCommuniactionMode);
}
void VelmoRTVoice::setChannelLiveBroadcastingMode() {
  kEndpoint.Fire(Method::setChannelLiveBroadcastingMode);
}
void VelmoRTVoice::setAudioProfile(VelmoAudioProfile profile, VelmoAudioScenario scenario) {
  // The enums go out as their numbers: MusicStandard with GameStreaming sends profile 2 and
  // scenario 3.
  kEndpoint.Fire(Method::setAudioProfile,
                 Params().Set("profile", profile).Set("scenario", scenario));
}
void VelmoRTVoice::enableAudio() { kEndpoint.Fire(Method::enableAudio); }
void VelmoRTVoice::disableAudio() { kEndpoint.Fire(Method::disableAudio); }
// Names one player by id, as unmuteUser does, whereas mute and unmute send no parameters.
void VelmoRTVoice::muteUser(const Text& userId) {
  kEndpoint.Fire(Method::muteUser, Params::Of(UserIdKey, userId));
}
void VelmoRTVoice::unmuteUser(const Text& userId) {
  kEndpoint.Fire(Method::unmuteUser, Params::Of(UserIdKey, userId));
}
// Gives back a native answer, so it uses Get with a bool conversion where its neighbours use Fire.
// No fallback value is passed, unlike in a GuardedGet call.
bool VelmoRTVoice::enableLoudspeakerPlay() {
  return kEndpoint.Get(Method::enableLoudspeakerPlay, bridge::conv::ToBool);
}
void VelmoRTVoice::openLoudspeaker() { kEndpoint.Fire(Method::openLoudspeaker); }
void VelmoRTVoice::closeLoudspeaker() { kEndpoint.Fire(Method::closeLoudspeaker); }
void VelmoRTVoice::openMic() { kEndpoint.Fire(Method::openMic); }
void VelmoRTVoice::closeMic() { kEndpoint.Fire(Method::closeMic); }
void VelmoRTVoice::mute() { kEndpoint.Fire(Method::mute); }
void VelmoRTVoice::unmute() { kEndpoint.Fire(Method::unmute); }
std::int32_t VelmoRTVoice::getMediaVolume() {
  return kEndpoint.Get(Method::getMediaVolume, ToInt32);
}
// The volume is neither clamped nor checked here, so -1 or 1000 would go out as given. The same
// holds for the recording, playback and mixing volumes below.
void VelmoRTVoice::setMediaVolume(std::int32_t volume) {
  kEndpoint.Fire(Method::setMediaVolume, Params::Of("volume", volume));
}
void VelmoRTVoice::adjustRecordingSignalVolume(std::int32_t volume) {
  kEndpoint.Fire(Method::adjustRecordingSignalVolume, Params::Of("volume", volume));
}
void VelmoRTVoice::adjustPlaybackSignalVolume(std::int32_t volume) {
  kEndpoint.Fire(Method::adjustPlaybackSignalVolume, Params::Of("volume", volume));
}
// The cycle count is forwarded as it is, zero and negative numbers included.
void VelmoRTVoice::startAudioMixing(const Text& filePath, std::int32_t cycle) {
  kEndpoint.Fire(Method::startAudioMixing, Params().Set("filePath", filePath).Set("cycle", cycle));
}
void VelmoRTVoice::stopAudioMixing() { kEndpoint.Fire(Method::stopAudioMixing); }
void VelmoRTVoice::pauseAudioMixing() { kEndpoint.Fire(Method::pauseAudioMixing); }
void VelmoRTVoice::resumeAudioMixing() { kEndpoint.Fire(Method::resumeAudioMixing); }
void VelmoRTVoice::adjustAudioMixingVolume(std::int32_t volume) {
  kEndpoint.Fire(Method::adjustAudioMixingVolume, Params::Of("volume", volume));
}
std::int32_t VelmoRTVoice::getAudioMixingDuration() {
  return kEndpoint.Get(Method::getAudioMixingDuration, ToInt32);
}
std::int32_t VelmoRTVoice::getAudioMixingCurrentPosition() {
  return kEndpoint.Get(Method::getAudioMixingCurrentPosition, ToInt32);
}
// The position is not compared with the duration, so a caller that wants to stay inside the file
// has to ask getAudioMixingDuration first.
void VelmoRTVoice::setAudioMixingPosition(std::int32_t position) {
  kEndpoint.Fire(Method::setAudioMixingPosition, Params::Of("position", position));
}
// The host gets the address as given; the log shows it masked.
void VelmoRTVoice::addPublishStreamUrlForUniCast(const Text& streamUrl) {
  kEndpoint.Fire(Method::addPublishStreamUrlForUniCast, Params::Of("streamUrl", streamUrl));
}
// The request holds no handle, only the address, which is therefore all the native side receives
// to pick the stream by.
void VelmoRTVoice::removePublishStreamUrl(const Text& streamUrl) {
  kEndpoint.Fire(Method::removePublishStreamUrl, Params::Of("streamUrl", streamUrl));
}

void VelmoRTVoice::RequestPermission(
    const std::shared_ptr<VelmoRTVoicePermissionResultListener>& permissionResultListener) {
  // Granted and denied answers arrive under separate keys, and both are passed along with the one
  // listener that has a method for each outcome.
  RequestVoicePermission(kEndpoint, Method::requestPermission, Key::onPermissonGranted,
                         Key::onPermissonDenied, permissionResultListener);
}

}  // namespace sdk::services
