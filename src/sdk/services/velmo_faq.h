#pragma once
// VelmoFAQ: the native customer-service module: the FAQ, the player's issues, one section or
// entry, the account-logout help, a view chosen by action name, and the unread count.
//
//   VelmoFAQ::showCustomerServiceSpecificView("open", "home", std::nullopt);  // no "extra"
//   VelmoFAQ::registerUnreadMessageListener([](bool ok, std::int32_t n) { ... });
//
// The unread count behaves as the community's (VelmoCommunity); texts go out unchecked, a
// missing one as JSON null.

#include "sdk/core/facade_types.h"
#include "sdk/services/velmo_community.h"

namespace sdk::services {

using sdk::core::OptMap;
using sdk::core::Text;

class VelmoFAQ {
 public:
  VelmoFAQ() = delete;

  static void showFAQ();
  static void showMyIssues(const Text& entry);
  static void showFAQSection(const Text& sectionCode);
  static void showSingleFAQ(const Text& code);
  static void showAccountLogout(const Text& entry);
  // The action comes first, the entry second; "extra" is sent only when given.
  static void showCustomerServiceSpecificView(const Text& action, const Text& entry,
                                              const OptMap& extra);
  static void registerUnreadMessageListener(UnreadCountCallback callback);
  static void getFaqUnreadMessage(UnreadCountCallback callback);
};

}  // namespace sdk::services
