#include "sdk/services/velmo_faq.h"

#include <utility>

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::FAQ;
using Key = NativeCBKey::FAQ;
constexpr std::string_view kModule = Module::VelmoFAQ;

void SendText(std::string_view method, std::string key, const Text& text) {
  Fire(kModule, method, Params().Set(std::move(key), TextValue(text)).map());
}

}  // namespace

void VelmoFAQ::showFAQ() { Fire(kModule, Method::showFAQ); }
void VelmoFAQ::showMyIssues(const Text& entry) { SendText(Method::showMyIssues, "entry", entry); }
void VelmoFAQ::showFAQSection(const Text& sectionCode) {
  SendText(Method::showFAQSection, "sectionCode", sectionCode);
}
void VelmoFAQ::showSingleFAQ(const Text& code) { SendText(Method::showSingleFAQ, "code", code); }
void VelmoFAQ::showAccountLogout(const Text& entry) {
  SendText(Method::showAccountLogout, "entry", entry);
}

void VelmoFAQ::showCustomerServiceSpecificView(const Text& action, const Text& entry,
                                               const OptMap& extra) {
  Fire(kModule, Method::showCustomerServiceSpecificView,
       Params()
           .Set("entry", TextValue(entry))
           .Set("action", TextValue(action))
           .MapIfGiven("extra", extra)
           .map());
}

void VelmoFAQ::registerUnreadMessageListener(UnreadCountCallback callback) {
  RegisterReplacing(Key::RegisterUnreadMessageCallback, FAQUnreadMessageCallbackParse,
                    std::move(callback), OnMissing::NoRecord());
  Fire(kModule, Method::setUnreadMessageBlock);
}

void VelmoFAQ::getFaqUnreadMessage(UnreadCountCallback callback) {
  RegisterOnce(Key::GetUnreadMessageCallback, FAQUnreadMessageCallbackParse, std::move(callback));
  Fire(kModule, Method::getFaqUnreadMessage);
}

}  // namespace sdk::services
