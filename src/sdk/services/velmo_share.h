#pragma once
// VelmoShare: sharing a link or a local photo to a social platform through the native side.
//
//   VelmoShare::shareLink(VelmoSharePlatform::WhatsApp, "u", std::nullopt, "c", "i", "n",
//                         [](VelmoShareResult r) { ... });     // once, on key 600
//
// Both operations answer on the same key, so pending shares of either kind all hear the
// next result. The photo path goes to the native side unchanged; nothing here opens it.

#include <cstdint>
#include <functional>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::Text;

enum class VelmoSharePlatform : std::int32_t {
  Facebook = 1,
  Twitter = 2,
  WhatsApp = 3,
  CopyLink = 4,
  WeChatFriends = 5,
  WeChatCircles = 6,
  Instagram = 7,
  More = 8,
};

// The outcome the native side reports; any integer it sends is kept.
enum class VelmoShareResult : std::int32_t {
  Success = 0,
  Fail = 1,
  Cancel = 2,
  Uninstalled = 3,
  IsLowerDevice = 4,
  IncompleteParameter = 5,
  NotSupportParameter = 6,
  NotPlatformParameter = 7,
  Unknown = 8,
};

class VelmoShare {
 public:
  VelmoShare() = delete;

  using ShareCallback = std::function<void(VelmoShareResult result)>;

  static void shareLink(VelmoSharePlatform platform, const Text& url, const Text& title,
                        const Text& content, const Text& imageUrl, const Text& shareName,
                        ShareCallback resultCallback);
  static void sharePhoto(VelmoSharePlatform platform, const Text& imageLocalPath,
                         const Text& shareName, const Text& shareContent,
                         ShareCallback resultCallback);
};

}  // namespace sdk::services
