#pragma once
// VelmoLocalPush: notifications the device shows by itself, at a date, after a delay or at
// once; searching and removing them, and the events the native side reports about them.
//
// Every operation is one session call to the native class "VelmoLoalPush"; its completion
// arrives as a session callback under the request's own session number.
//
//   LocalPushContent content("Title", "Body");
//   VelmoLocalPush::AddDelay(content, 60, false, 7, std::make_shared<MyAddHandler>());
//   VelmoLocalPush::Search({{7}}, false, std::make_shared<MySearchHandler>());
//
// A guard that fails (a missing record or handler, as each operation says) sends nothing,
// registers nothing and takes no session number.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::Map;
using sdk::core::OptMap;
using sdk::core::Text;

// What a notification shows.
class LocalPushContent {
 public:
  LocalPushContent(Text varTitle, Text varBody)
      : title(std::move(varTitle)), body(std::move(varBody)) {}

  Text title;
  Text subTitle;
  Text body;
  Text sound;
  std::int32_t badge = 0;
  OptMap extras;

  // The six keys the native side reads, missing values as JSON null.
  Map ToJson() const;
};

// When a scheduled notification fires.
class LocalPushTrigger {
 public:
  LocalPushTrigger(double timestamp, double varTimeInterval, bool varIsRepeat)
      : fireDate(timestamp), timeInterval(varTimeInterval), isRepeat(varIsRepeat) {}

  double fireDate = 0;
  double timeInterval = 0;
  bool isRepeat = false;

  Map ToJson() const;
};

// Which notifications a removal concerns.
enum class VelmoLocalPushType : std::int32_t { All = 0, Pending = 1, Delivere = 2 };

class LocalPushHandler {
 public:
  virtual ~LocalPushHandler() = default;
  virtual void OnReceived(std::int32_t action, OptMap data) = 0;
};

class AddLocalPushCompletionHandler {
 public:
  virtual ~AddLocalPushCompletionHandler() = default;
  virtual void OnSuccess() = 0;
  virtual void OnError(const std::string& errMsg) = 0;
};

class SearchLocalPushCompletionHandler {
 public:
  virtual ~SearchLocalPushCompletionHandler() = default;
  // Elements the native side sent as null stay as none.
  virtual void OnCompleted(std::vector<OptMap> result) = 0;
};

class VelmoLocalPush {
 public:
  VelmoLocalPush() = delete;

  using Ids = std::optional<std::vector<std::int32_t>>;

  // Each registration is one more lasting session; earlier handlers keep theirs.
  static void ReigsterHandler(const std::shared_ptr<LocalPushHandler>& localPushHandler);
  // A missing completion handler still sends; the answer then goes nowhere.
  static void Add(const std::optional<LocalPushContent>& content,
                  const std::optional<LocalPushTrigger>& trigger, std::int32_t notificationId,
                  std::shared_ptr<AddLocalPushCompletionHandler> completionHandler);
  static void AddImmediately(const std::optional<LocalPushContent>& content,
                             std::int32_t notificationId,
                             std::shared_ptr<AddLocalPushCompletionHandler> completionHandler);
  static void AddDelay(const std::optional<LocalPushContent>& content, std::int32_t time,
                       bool isRepeat, std::int32_t notificationId,
                       std::shared_ptr<AddLocalPushCompletionHandler> completionHandler);
  // Missing ids go out as an empty list.
  static void Search(const Ids& notificationIds, bool delivered,
                     const std::shared_ptr<SearchLocalPushCompletionHandler>& completionHandler);
  static void Remove(const Ids& notificationIds, VelmoLocalPushType type);
};

}  // namespace sdk::services
