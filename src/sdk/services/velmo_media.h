#pragma once
// VelmoMedia: the game's entry to the native media module (module text "VelmoMediaKit").
//
// The crop and target size of pictures, and taking a photo or picking one from the album,
// which the native side crops, uploads and reports back with the picture's address.
//
//   media::VelmoMedia::setCropSize(512, 1024, 768);
//   media::VelmoMedia::capturePicShow(std::nullopt, listener);    // "ext" goes out as {}
//
// Unlike the avatar's, these result listeners last: every later result of the same
// operation reaches the same listener until the next call of that operation replaces it
// (or, given no listener, clears it). Capture and pick keep separate listeners.

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/core/facade_types.h"

namespace sdk::services::media {

using sdk::core::Map;
using sdk::core::OptMap;

// The answer of an upload.
struct UploadMediaResp {
  UploadMediaResp() = default;
  UploadMediaResp(std::int32_t status_, std::string remark_, std::string url_)
      : status(status_), remark(std::move(remark_)), url(std::move(url_)) {}

  std::int32_t status = 0;
  std::string remark;
  std::string url;

  bool operator==(const UploadMediaResp&) const = default;
};

// The game's picture listener.
class PictureUploadCallback {
 public:
  virtual ~PictureUploadCallback() = default;
  virtual void OnSuccess(const UploadMediaResp& uploadMediaResp) = 0;
  virtual void OnError(std::int32_t errorCode) = 0;
};

class VelmoMedia {
 public:
  VelmoMedia() = delete;

  using Listener = std::shared_ptr<PictureUploadCallback>;

  // Strict reads: "url" and "remark" must have a text form, "status" must read as a 32-bit
  // decimal integer; otherwise bridge::ConversionError (the listener is not called).
  static UploadMediaResp RespFromArguments(const Map* arguments);

  static void setCropSize(std::int32_t cropSize, std::int32_t width, std::int32_t height);
  static void capturePicShow(const OptMap& ext, const Listener& pictureUploadCallback);
  static void pickPicShow(const OptMap& ext, const Listener& pictureUploadCallback);
};

}  // namespace sdk::services::media
