/*
 * Supplies compile-time constants with no state or behaviour. For events and notices, a Method
 * struct pairs a native class name with the method names sent to it, and a Callback struct holds
 * the integer keys; the survey group keeps both in one struct. The deleted default constructors
 * mark these structs as plain scopes for names. The key blocks, 3000 to 3003, 4000 to 4002 and
 * 4100, do not overlap, so a number points to one operation.
 */
#pragma once
// The operations pages' own vocabulary: class names, method names and callback keys that
// the event, payback, survey and notice facades send, apart from the shared module tables.
// The payback operations go under the event class and key block.

#include <cstdint>
#include <string_view>

namespace sdk::services {

struct EventMethod {
  EventMethod() = delete;
  static constexpr std::string_view ClassName = "VelmoEvent";
  static constexpr std::string_view QueryBindRewardStatus = "trn_queryBindRewardStatus";
  static constexpr std::string_view ShowBindRewardView = "trn_showBindRewardView";
  static constexpr std::string_view QueryVipRewardStatus = "trn_queryVipRewardStatus";
  static constexpr std::string_view ShowVipRewardView = "trn_showVipRewardView";
  static constexpr std::string_view ShowRedeemCodeView = "trn_showRedeemCodeView";
  static constexpr std::string_view QueryPaybackStatus = "trn_queryPaybackStatus";
  static constexpr std::string_view ShowPaybackView = "trn_showPaybackView";
};

// One key for each of the three Query methods of EventMethod; its Show methods have no key here.
struct EventCallback {
  EventCallback() = delete;
  static constexpr std::int32_t BindRewardStatusCallback = 4000;
  static constexpr std::int32_t VipRewardStatusCallback = 4001;
  static constexpr std::int32_t QueryPaybackStatusCallBack = 4002;
};

struct NoticeMethod {
  NoticeMethod() = delete;
  static constexpr std::string_view ClassName = "VelmoNotice";
  static constexpr std::string_view ShowMaintainNotice = "trn_showMaintainNotice";
  static constexpr std::string_view ShowMaintainNoticeWithCallback =
      "trn_showMaintainNoticeWithCallback";
  static constexpr std::string_view CloseMaintainNotice = "trn_closeMaintainNotice";
  static constexpr std::string_view ShowNaviNotice = "trn_showNaviNotice";
  // The text sent is not the constant's name with a prefix, so neither can be derived from the
  // other.
  static constexpr std::string_view Preload = "trn_naviNoticePreLoad";
  static constexpr std::string_view RegisterUnreadCountListener = "trn_registerUnreadCountListener";
  static constexpr std::string_view RegisterActionCallback = "trn_registerActionCallback";
};

struct NoticeCallback {
  NoticeCallback() = delete;
  static constexpr std::int32_t registerUnreadCountListener = 3000;
  static constexpr std::int32_t registerActionCallback = 3001;
  static constexpr std::int32_t onMaintenanceNoticeError = 3002;
  static constexpr std::int32_t onMaintenanceNoticeCallback = 3003;
};

struct SurveyMethod {
  SurveyMethod() = delete;
  static constexpr std::string_view ClassName = "VelmoSurvey";
  static constexpr std::string_view QuerySurveyStatus = "trn_querySurveyStatus";
  static constexpr std::string_view ShowSurveyListView = "trn_showSurveyListView";
  // A callback key among method names, hence an integer where the others are text.
  static constexpr std::int32_t QuerySurveyCallBack = 4100;
};

}  // namespace sdk::services
