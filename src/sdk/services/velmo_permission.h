#pragma once
// VelmoPermission: the photo album, microphone and camera permissions.
//
//   if (VelmoPermission::authorizationStatusForAudio() != VelmoPermissionStatus::Authorized)
//     VelmoPermission::requestAccessForAudio([](bool granted) { ... });   // once, key 501
//
// A status that does not read writes an engine error line and gives Unknow; a bridge that
// gives no usable answer still raises bridge::BridgeError.

#include <cstdint>
#include <functional>

#include "sdk/core/facade_types.h"

namespace sdk::services {

// The native side's status; any integer it sends is kept. Unknow is this facade's own answer
// for a status it could not read.
enum class VelmoPermissionStatus : std::int32_t {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  Authorized = 3,
  Unknow = 4,
};

class VelmoPermission {
 public:
  VelmoPermission() = delete;

  using AccessCallback = std::function<void(bool granted)>;

  static VelmoPermissionStatus authorizationStatusForAlbum();
  static VelmoPermissionStatus authorizationStatusForAudio();
  static VelmoPermissionStatus authorizationStatusForVideo();

  static void requestAccessForAudio(AccessCallback varCallback);
  static void requestAccessForVideo(AccessCallback varCallback);
  static void requestAccessForAlbum(AccessCallback varCallback);
};

}  // namespace sdk::services
