#pragma once
// VelmoMsgVoice: the game's entry to the native voice-message module: recording a short
// message, its duration, upload and download, playback, the local cache of recordings, and
// the microphone permission.
//
//   VelmoMsgVoice::RegisterMsgVoiceCallback(std::make_shared<MyVoiceListener>());
//   VelmoMsgVoice::capture();
//   std::string recording = VelmoMsgVoice::stopCapture();
//   VelmoMsgVoice::uploadVoice(recording);       // then "UploadCompleted"
//
// Every voice event (key 900) reaches the latest listener; an event type this facade does
// not know writes an engine error line. The operations that take a recording id send
// nothing for a missing or empty one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::Text;

class IMsgVoiceCallback {
 public:
  virtual ~IMsgVoiceCallback() = default;
  virtual void OnMsgVoiceCaptureProgress(float decibel, std::int32_t timeInterval) = 0;
  virtual void OnMsgVoicePlayOrStopProgress(float decibel, std::int32_t timeInterval) = 0;
  virtual void OnMsgVoiceDownloadCompleted(bool isSuccess, const std::string& localIdentifier,
                                           const std::string& remoteIdentifier) = 0;
  virtual void OnMsgVoiceUploadCompleted(bool isSuccess, const std::string& localIdentifier,
                                         const std::string& remoteIdentifier) = 0;
  virtual void OnMsgVoiceCaptureFailed(std::int32_t code) = 0;
  virtual void OnMsgVoiceCaptureAutoStop(const std::string& localIndentifier,
                                         std::int32_t duration) = 0;
  virtual void OnMsgVoiceCleanCacheCompleted(bool isSuccess) = 0;
  virtual void OnMsgVoiceCleanAllCacheCompleted(bool isSuccess) = 0;
  virtual void OnMsgVoiceGetAllCacheCompleted(std::int64_t cacheSize) = 0;
};

class VelmoMsgVoicePermissionResultListener {
 public:
  virtual ~VelmoMsgVoicePermissionResultListener() = default;
  virtual void OnGranted() = 0;
  // The refused permissions; names the native side sent as null stay none.
  virtual void OnDenied(std::vector<Text> list) = 0;
};

class VelmoMsgVoice {
 public:
  VelmoMsgVoice() = delete;

  static constexpr std::string_view LocalRecIdKey = "localRecId";
  static constexpr std::string_view kLocalRecIds = "localRecIds";
  static constexpr std::string_view RemoteRecIdKey = "remoteRecId";
  static constexpr std::string_view DecibelKey = "decibel";
  static constexpr std::string_view TimeIntervalKey = "timeInterval";
  static constexpr std::string_view LocalIdentifierKey = "localIdentifier";
  static constexpr std::string_view RemoteIdentifierKey = "remoteIdentifier";

  // A missing listener writes an engine error line and keeps the earlier one.
  static void RegisterMsgVoiceCallback(std::shared_ptr<IMsgVoiceCallback> varCallback);
  static void capture();
  static void cancelCapture();
  static std::string stopCapture();
  static double getVoiceDuration(const Text& localRecId);
  static void uploadVoice(const Text& localRecId);
  static void downloadVoice(const Text& remoteRecId);
  static void playOrStopVoice(const Text& localRecId);
  static void stopVoice();
  // Sent as given: a missing list goes out as JSON null.
  static void cleanMsgVoiceCache(const std::optional<std::vector<Text>>& localRecIds);
  static void cleanAllMsgVoiceCache();
  // The size arrives as the event "GetAllCacheCompleted".
  static void getAllMsgVoiceCache();
  // Only the latest listener hears the result; a missing one does nothing.
  static void RequestMsgVoicePermission(
      const std::shared_ptr<VelmoMsgVoicePermissionResultListener>& permissionResultListener);
};

}  // namespace sdk::services
