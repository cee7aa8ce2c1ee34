#pragma once
// SessionServicesTest: the player-service fixture with what the session-path tests ask of
// the host: the session requests to one method, and answers under a request's own session.
//
//   auto add = OnlySession("VelmoLoalPush", "trn_appendLocalPushContent");
//   Answer(add, R"({"success":true})");      // under add's session and register type
//   EXPECT_FALSE(Pending(add));

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/tarn_agent.h"
#include "platform/json/strict_json.h"
#include "services_test.h"
#include "support/bridge_test.h"

namespace services_test {

// One session operation: the request it must send (args as JSON text) and its register type.
struct SessionRow {
  std::string name;
  std::function<void()> call;
  std::string className;
  std::string method;
  std::string args;
  std::int32_t registerType = 0;
};

class SessionServicesTest : public ServicesTest {
 protected:
  // Each row must send exactly one request, a session request with these members.
  void ExpectSessionEnvelopes(const std::vector<SessionRow>& rows) {
    for (const SessionRow& row : rows) {
      SCOPED_TRACE(row.name);
      host->ClearCalls();
      row.call();
      auto calls = host->Calls();
      ASSERT_EQ(calls.size(), 1u);
      const host::Envelope& e = calls[0];
      EXPECT_EQ(e.path, host::Path::kSession);
      EXPECT_EQ(e.module, row.className);
      EXPECT_EQ(e.method, row.method);
      EXPECT_EQ(ArgsOf(e), platform::json::ParseStrict(row.args)) << e.text;
      EXPECT_EQ(e.map.Find("registerType")->AsInt(), row.registerType);
    }
    host->ClearCalls();
  }

  std::vector<host::Envelope> SessionsTo(std::string_view className,
                                         std::string_view methodName) const {
    std::vector<host::Envelope> out;
    for (auto& e : host->CallsTo(className, methodName)) {
      if (e.path == host::Path::kSession) out.push_back(e);
    }
    return out;
  }
  // The only session request to (className, methodName); fails the test otherwise.
  host::Envelope OnlySession(std::string_view className, std::string_view methodName) const {
    auto calls = SessionsTo(className, methodName);
    EXPECT_EQ(calls.size(), 1u) << className << "." << methodName;
    return calls.empty() ? host::Envelope() : calls.back();
  }
  // A session callback answering request with args (JSON text), delivered now.
  void Answer(const host::Envelope& request, std::string_view argsJson) {
    host->ReplyToSession(request, testing_support::MapOf(argsJson), host::Delivery::kNow);
  }
  // The same under an explicit register type (a listener's answer, or a last one).
  void AnswerAs(const host::Envelope& request, platform::json::Value registerType,
                std::string_view argsJson) {
    host->PostSession(request.Session(), std::move(registerType), testing_support::MapOf(argsJson),
                      host::Delivery::kNow);
  }
  // True while the request's session still has an action.
  static bool Pending(const host::Envelope& request) {
    return bridge::TarnAgent::HasInstance() &&
           bridge::TarnAgent::Instance().IsRegistered(request.Session());
  }
  // The decoded "args" of a session request.
  static platform::json::Value ArgsOf(const host::Envelope& request) {
    const platform::json::Value* args = request.Params();
    return args != nullptr ? *args : platform::json::Value();
  }
};

}  // namespace services_test
