#pragma once
// VelmoSupport: the native SDK's support module.
//
// The questionnaire view and data, the event-notice view and its unread count, the actions
// the support pages ask the game to perform, an in-app web page and a link in the external
// browser, network reachability, the device id, and the native SDK's generic request, file
// upload and image upload. The facade keeps no state: listeners and pending answers live in
// NativeAgentManager's registry, under the NativeCBKey::Support keys.
//
//   VelmoSupport::registerReachabilityStatusChangeListener([](VLMReachabilityStatus s) {...});
//   VelmoSupport::getEventNoticeUnreadMessage([](bool ok, std::int32_t n) { ... });  // once
//   VelmoSupport::CommonUploadImage("/data/shot.png", std::nullopt,
//                                   [](bool ok, Text url) { ... });              // key 708
//
// Listeners (700 to 704, 706) last until replaced or cleared; the answers on 705, 707 and
// 708 run once. An operation that takes a callback without testing it still makes its call
// when the callback is missing; a replacing one then still clears its key.

#include <cstdint>
#include <functional>
#include <string>

#include "sdk/core/facade_types.h"

namespace sdk::core {

// What a support page asks the game to do; the native side sends the integer, and any
// integer it sends is kept.
enum class VLMGameSupportAction : std::int32_t {
  Nothing = -1,
  OpenGameMall = 0,
  OpenEventCenter = 1,
  OpenGameInfoCenter = 2,
  OpenGameMailList = 3,
  QuestionPendingDetail = 4,
  QuestionIssueDetail = 5,
  ShowAchievements = 6,
  PauseMusic = 7,
  ResumeMusic = 8,
};

// Network reachability. A 16-bit integer on the wire: a value beyond that range is a
// conversion failure, any value within it is kept, named or not.
enum class VLMReachabilityStatus : std::int16_t {
  Unknown = -1,
  NotReachable = 0,
  ReachableViaWWAN = 1,
  ReachableViaWiFi = 2,
};

class VelmoSupport {
 public:
  VelmoSupport() = delete;

  using QuestionnaireDataCallback = std::function<void(OptMap data, std::int32_t errorCode)>;
  using UnreadMessageCallback = std::function<void(bool isSuccess, std::int32_t unreadCount)>;
  using GameSupportCallback = std::function<void(VLMGameSupportAction action, OptMap data)>;
  using ReachabilityStatusCallback = std::function<void(VLMReachabilityStatus status)>;
  using CommonRequestCallback = std::function<void(bool isSuccess, OptMap data)>;
  using CommonUploadCallback = std::function<void(bool isSuccess, Text url)>;

  // With a callback, replaces the listener for the view's closing (key 706); without one,
  // an earlier listener stays.
  static void showQuestionNaireView(const Text& url, std::function<void()> callback = {});
  // Replacing listeners on 703 and 704: a query's callback hears every later answer on 704
  // until the next query replaces it.
  static void registerQuestionnaireDataUpdateListener(QuestionnaireDataCallback callback);
  static void getQuestionnaireData(QuestionnaireDataCallback callback);

  static void showEventNoticeView();
  // A replacing listener on 700.
  static void registerSetEventNoticeUnreadMessageListener(
      UnreadMessageCallback unreadMessageCallback);
  // A one-shot record on 705 per query.
  static void getEventNoticeUnreadMessage(UnreadMessageCallback callback);

  // A replacing listener on 701.
  static void registerSetGameSupportListener(GameSupportCallback supportCallback);

  static void showH5Page(const Text& url);
  // The answer's "result" as a bool.
  static bool openLinkInBrowser(const Text& url);

  // A replacing listener on 702.
  static void registerReachabilityStatusChangeListener(ReachabilityStatusCallback callback);
  // Only tells the native side to stop; the listener on 702 stays registered.
  static void unRegisterReachabilityStatusChangeListener();
  // The answer's "result" as a 16-bit status (absent gives NotReachable); a result that is
  // no 16-bit integer writes an engine error line and gives Unknown.
  static VLMReachabilityStatus getCurrentReachabilityStatus();
  // The answer's "result" as text.
  static std::string getDeviceId();

  // One-shot record on 707; "args" is sent as null when missing.
  static void CommonRequest(const Text& url, const OptMap& args, const Text& business,
                            CommonRequestCallback callback);
  // Both uploads share the one-shot key 708: a delivery there runs every pending upload of
  // either kind. Nothing is registered or sent without a non-empty path (and MIME type).
  static void CommonUpload(const Text& filePath, const Text& mimeType, const OptMap& args,
                           CommonUploadCallback callback);
  static void CommonUploadImage(const Text& imagePath, const OptMap& args,
                                CommonUploadCallback callback);
};

}  // namespace sdk::core
