#pragma once
// VelmoRTVoice: the game's entry to the native real-time voice module: channels that
// players join and leave, client roles and channel modes, muting, loudspeaker and volume,
// mixing an audio file into the outgoing stream, publishing to a stream address, and the
// microphone permission.
//
//   VelmoRTVoice::RegisterRTVoiceCallback(std::make_shared<MyRTVoiceListener>());
//   VelmoRTVoice::initVoiceSDK();
//   VelmoRTVoice::joinChannel("room-1", "player-7");
//
// Channel events (key 1000) reach the latest listener; names this facade does not know are
// dropped silently. The error, mixing, streaming and audio-file events are guarded: what
// goes wrong while reading them or in the listener writes a fixed engine error line and
// goes no further. Operations check nothing: a missing text goes out as JSON null. Publish
// addresses are masked in the log.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/core/facade_types.h"
#include "sdk/services/velmo_rt_voice_codes.h"

namespace sdk::services {

using sdk::core::OptMap;
using sdk::core::Text;

class IRTVoiceCallback {
 public:
  virtual ~IRTVoiceCallback() = default;
  virtual void OnRTVoiceJoinChannel(const std::string& channelName, const std::string& uid) = 0;
  virtual void OnRTVoiceRejoinChannel(const std::string& channelName, const std::string& uid) = 0;
  virtual void OnRTVoiceLeaveChannel() = 0;
  virtual void OnRTVoiceUserJoinChannel(const std::string& uid) = 0;
  virtual void OnRTVoiceUserLeaveChannel(const std::string& uid) = 0;
  // The two lists as they came; their lengths are not compared.
  virtual void OnRTVoiceUserActiveSpeaker(const std::vector<Text>& userIds,
                                          const std::vector<std::int32_t>& volumes) = 0;
  virtual void OnRTVoiceError(const std::string& error, VelmoRTVoiceErrorCode errorCode) = 0;
  virtual void OnRTVoiceAudioMixingStateChanged(VelmoAudioMixingStateCode state,
                                                VelmoAudioMixingErrorCode errorCode) = 0;
  virtual void OnRTVoiceRTMPStreamingStateChanged(VelmoRTMPStreamingStateCode state,
                                                  VelmoRTMPStreamingErrorCode errorCode) = 0;
  virtual void OnRequestAudioFileInfo(const OptMap& map, std::int32_t errCode) = 0;
};

class VelmoRTVoicePermissionResultListener {
 public:
  virtual ~VelmoRTVoicePermissionResultListener() = default;
  virtual void OnGranted() = 0;
  virtual void OnDenied(std::vector<Text> list) = 0;
};

class VelmoRTVoice {
 public:
  VelmoRTVoice() = delete;

  static constexpr std::string_view UIdKey = "uid";
  static constexpr std::string_view UserIdKey = "userId";
  static constexpr std::string_view ChannelNameKey = "channelName";

  // A missing listener writes an engine error line and keeps the earlier one.
  static void RegisterRTVoiceCallback(std::shared_ptr<IRTVoiceCallback> varCallback);

  static void initVoiceSDK();
  static void setAudioVolumeIndicationInterval(std::int32_t interval);
  static void joinChannel(const Text& channelName, const Text& userId);
  static void leaveChannel(const Text& channelName);
  static void setAudienceClientRole();
  static void setBroadcasterClientRole();
  static void setChannelCommuniactionMode();
  static void setChannelLiveBroadcastingMode();
  static void setAudioProfile(VelmoAudioProfile profile, VelmoAudioScenario scenario);
  static void enableAudio();
  static void disableAudio();
  static void muteUser(const Text& userId);
  static void unmuteUser(const Text& userId);
  static bool enableLoudspeakerPlay();
  static void openLoudspeaker();
  static void closeLoudspeaker();
  static void openMic();
  static void closeMic();
  static void mute();
  static void unmute();
  static std::int32_t getMediaVolume();
  static void setMediaVolume(std::int32_t volume);
  static void adjustRecordingSignalVolume(std::int32_t volume);
  static void adjustPlaybackSignalVolume(std::int32_t volume);
  static void startAudioMixing(const Text& filePath, std::int32_t cycle);
  static void stopAudioMixing();
  static void pauseAudioMixing();
  static void resumeAudioMixing();
  static void adjustAudioMixingVolume(std::int32_t volume);
  static std::int32_t getAudioMixingDuration();
  static std::int32_t getAudioMixingCurrentPosition();
  static void setAudioMixingPosition(std::int32_t position);
  static void addPublishStreamUrlForUniCast(const Text& streamUrl);
  static void removePublishStreamUrl(const Text& streamUrl);
  // Only the latest listener hears the result; a missing one does nothing.
  static void RequestPermission(
      const std::shared_ptr<VelmoRTVoicePermissionResultListener>& permissionResultListener);
};

}  // namespace sdk::services
