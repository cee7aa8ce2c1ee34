#pragma once
// VelmoTool: the game's entry to the native SDK's device-tools module.
//
// Device and network facts, the store page and the in-app store review, memory and disk
// figures, the notch and safe-area description (asynchronous and synchronous), the
// status-bar height, a screenshot monitor, opening an external application, and base-62
// encoding done by the native side. The facade keeps no state of its own: the callback
// records belong to NativeAgentManager, and each record holds the listener it calls.
//
//   std::string language = VelmoTool::deviceLanguage();
//   VelmoTool::openAppStore("market://details?id=...");
//   VelmoTool::getNotchScreen(std::make_shared<MyNotchListener>());
//   std::optional<VelmoTool::VelmoToolNotchProperty> notch = VelmoTool::getNotchScreenSync();
//
// An operation whose listener is missing (nullptr) does nothing at all: no record, no call,
// no log line, and the listeners registered earlier stay.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "bridge/vlm_json_parse_object.h"
#include "platform/json/record.h"
#include "sdk/core/facade_types.h"

namespace sdk::core {

// The records of VelmoTool's notch description. They stand at namespace scope so that they
// are complete types wherever the facade is (a nested record with member initialisers is
// not default-constructible inside its enclosing class); VelmoTool names them as its own.

// A rectangle of insets in the native side's screen units.
struct VelmoToolRect : bridge::VLMJsonParseObject<VelmoToolRect> {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool operator==(const VelmoToolRect&) const = default;

  static constexpr auto Fields() {
    return std::tuple{
        ::platform::json::Field("left", &VelmoToolRect::left),
        ::platform::json::Field("top", &VelmoToolRect::top),
        ::platform::json::Field("right", &VelmoToolRect::right),
        ::platform::json::Field("bottom", &VelmoToolRect::bottom),
    };
  }
};

// The notch and safe-area description of the screen.
struct VelmoToolNotchProperty : bridge::VLMJsonParseObject<VelmoToolNotchProperty> {
  // Safe-area insets; none until the native side sends a rectangle.
  std::optional<VelmoToolRect> safeInsetRect;
  bool notchScreen = false;
  std::int32_t statusBarHeight = 0;
  std::int32_t screenRotation = 0;

  bool operator==(const VelmoToolNotchProperty&) const = default;

  static constexpr auto Fields() {
    return std::tuple{
        ::platform::json::Field("safeInsetRect", &VelmoToolNotchProperty::safeInsetRect),
        ::platform::json::Field("notchScreen", &VelmoToolNotchProperty::notchScreen),
        ::platform::json::Field("statusBarHeight", &VelmoToolNotchProperty::statusBarHeight),
        ::platform::json::Field("screenRotation", &VelmoToolNotchProperty::screenRotation),
    };
  }
};

class VelmoTool {
 public:
  VelmoTool() = delete;

  // Records ------------------------------------------------------------------------------

  // The notch records, declared above the facade, under their facade names.
  using VelmoToolRect = sdk::core::VelmoToolRect;
  using VelmoToolNotchProperty = sdk::core::VelmoToolNotchProperty;

  // Listener interfaces the game implements ------------------------------------------------

  class VelmoToolScreenScreenshotListener {
   public:
    virtual ~VelmoToolScreenScreenshotListener() = default;
    // The path of a screenshot the player took, in the native side's format.
    virtual void OnScreenShoted(const std::string& imagePath) = 0;
  };

  class IAppReviewCompletedListener {
   public:
    virtual ~IAppReviewCompletedListener() = default;
    virtual void OnSuccess() = 0;
    virtual void OnFailure(std::int32_t errCode) = 0;
  };

  class VLMOpenExternalAppListener {
   public:
    virtual ~VLMOpenExternalAppListener() = default;
    virtual void OpenResult(bool isSuccess) = 0;
  };

  class VelmoToolOnNotchScreenListener {
   public:
    virtual ~VelmoToolOnNotchScreenListener() = default;
    // No record when the native side delivered no description at all.
    virtual void OnNotchCompleted(const std::optional<VelmoToolNotchProperty>& notchProperty) = 0;
    virtual void OnNotchError(std::int32_t errCode, const std::string& errMsg) = 0;
  };

  // Answers ----------------------------------------------------------------------------------

  // The whole argument map read into a record by member name. Unlike every other parser here
  // it accepts a delivery without a map: the listener then gets no record. A map that does
  // not fit the record gives a default record and the "FromJson error: ..." info line.
  static std::optional<VelmoToolNotchProperty> NotchFromArguments(const Map* arguments);

  // Synchronous getters --------------------------------------------------------------------
  // Each raises bridge::BridgeError when the host gives no usable answer and
  // bridge::ConversionError when its "result" does not convert.

  // Texts: a missing result gives "".
  static std::string carrier();
  static std::string carrierName();
  static std::string platform();
  static std::string OSVersion();
  static std::string deviceModel();
  // A language code, as the native side reports it.
  static std::string deviceLanguage();

  // Opens the store page at url; whether the native side could open it.
  static bool openAppStore(const Text& url);

  // Memory figures, in the native side's units.
  static double getAvailableMemory();
  static double getUsedMemory();
  static double getTotalMemory();

  static bool isNotchScreen();
  static std::int32_t getStatusBarHeight();

  // Disk figures, in the native side's units, as 32-bit integers: a fractional figure goes to
  // the nearest integer (ties to the even one), and a figure beyond the 32-bit range (bytes
  // of a disk larger than 2 GiB, say) raises bridge::ConversionError instead of wrapping.
  static std::int32_t GetTotalDiskSpace();
  static std::int32_t GetAvailableDiskSpace();

  // Base-62 of the native side; the facade only forwards the text. An answer without a
  // result raises bridge::ConversionError (there is no text to give).
  static std::string Base62Encode(const Text& input);
  static std::string Base62Decode(const Text& input);

  // The notch description now. The result may come as a JSON text or as a map; none when the
  // answer has no result (or a null one), a default record (and an info line) when it does
  // not read as the record.
  static std::optional<VelmoToolNotchProperty> getNotchScreenSync();

  // Operations with listeners --------------------------------------------------------------

  // The in-app store review. Its success and failure listeners replace earlier ones and stay
  // until replaced, so every later outcome reaches the last listener given.
  static void showAppReview(const Text& ext,
                            const std::shared_ptr<IAppReviewCompletedListener>& listener);

  // Memory used by the application, once. The native call is made without a callback too.
  static void GetUsedMemoryForApp(std::function<void(std::int32_t usedMemory)> callback);

  // Screenshot notifications until disabled; a new listener replaces the earlier one.
  static void enableScreenScreenshotMonitor(
      const std::shared_ptr<VelmoToolScreenScreenshotListener>& screenScreenshotListener);
  // Drops the listener first, so a notification already on its way reaches nobody.
  static void disableScreenScreenshotMonitor();

  // Opens an external application at url; the result reaches the listener once.
  static void openExternalApp(
      const Text& url, const std::shared_ptr<VLMOpenExternalAppListener>& openExternalAppListener);

  // The notch description, asynchronously. Each query leaves one once-only record for the
  // success and one for the error; a delivery drops only its own key's records, so the other
  // record of a query stays pending, and repeated queries all hear the next delivery.
  static void getNotchScreen(
      const std::shared_ptr<VelmoToolOnNotchScreenListener>& notchScreenListener);
};

}  // namespace sdk::core
