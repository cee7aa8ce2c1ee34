#pragma once
// VelmoAvatar: the game's entry to the native avatar module.
//
// The crop size of avatar pictures, taking a photo or picking one from the album as the new
// avatar (the native side crops and uploads it), uploading a picture file, reporting an
// avatar address, the latest avatar information, and the full address of an avatar path.
//
//   VelmoAvatar::captureAvatar(listener);                 // success, error, uploading
//   VelmoAvatar::upload("/sandbox/a.png", listener);      // success or error, once
//   std::string url = VelmoAvatar::getAvatarUrl("a/b.png");
//
// A request's success and error records are a pair: whichever answer comes first drops the
// other, so a request hears one outcome and nothing is left behind. The uploading listener
// (key 1420) is shared by capture and pick and lasts until the next of either replaces it.
// The paths the game gives go to the native side unchanged; nothing here opens them.

#include <cstdint>
#include <functional>
#include <memory>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::Map;
using sdk::core::Text;

// The answer of a capture, pick, upload or latest-information request.
class VelmoAvatarEventRsp {
 public:
  VelmoAvatarEventRsp() = default;
  // Read from an answer map; a null map gives the empty record. The addresses are taken only
  // when they are texts; "status", "uploadTime" and "frozenTimes", when present, must be
  // 32-bit decimal integers in their text form, or bridge::ConversionError is raised.
  explicit VelmoAvatarEventRsp(const Map* json);

  Text avatarUrl;
  Text avatarOriginalUrl;
  std::int32_t status = 0;
  // 32-bit, as the native side promises; a larger value fails the record.
  std::int32_t uploadTime = 0;
  std::int32_t frozenTimes = 0;

  bool operator==(const VelmoAvatarEventRsp&) const = default;
};

// Plain answer records for games that keep avatar answers of their own.
struct SubmitAvatarResp {
  Text avatarUrl;
  Text avatarOriginalUrl;
  std::int32_t status = 0;
  std::int64_t uploadTime = 0;
  std::int64_t frozenTimes = 0;
  std::int32_t resCode = 0;
};

struct GetLatestAvatarInfoResp {
  std::int32_t status = 0;
  std::int64_t uploadTime = 0;
  std::int32_t resCode = 0;
};

// The game's avatar listener.
class VelmoAvatarEventCallback {
 public:
  virtual ~VelmoAvatarEventCallback() = default;
  virtual void OnSuccess(const VelmoAvatarEventRsp& rsp) = 0;
  virtual void OnError(std::int32_t errorCode) = 0;
  virtual void OnUploading() = 0;
};

class VelmoAvatar {
 public:
  VelmoAvatar() = delete;

  using Listener = std::shared_ptr<VelmoAvatarEventCallback>;

  static VelmoAvatarEventRsp RspFromArguments(const Map* arguments) {
    return VelmoAvatarEventRsp(arguments);
  }

  static void init(std::int32_t cropSize);
  // Each replaces the records of its own success and error keys and the uploading record;
  // a missing listener only clears them. The native flow starts either way.
  static void captureAvatar(const Listener& eventCallback);
  static void pickAvatar(const Listener& eventCallback);
  // Nothing is registered or sent without a non-empty address.
  static void reportAvatar(const Text& avatarUrl, std::function<void(std::int32_t)> callback);
  static void getLatestAvatarInfo(const Listener& eventCallback);
  // "" without a call for a missing or empty path.
  static std::string getAvatarUrl(const Text& avatarUrl);
  // Nothing is registered or sent without a non-empty path.
  static void upload(const Text& sandboxPath, const Listener& eventCallback);
};

}  // namespace sdk::services
