// What the log shows of bridge texts: secret members masked wherever the text comes from,
// and a traffic line that never shows its prefix alone.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/native_agent_manager.h"
#include "bridge/secret_mask.h"
#include "bridge/tarn_agent.h"
#include "platform/java/java_object.h"
#include "support/bridge_test.h"

namespace {

using bridge::MaskSecretsInText;
using host::Delivery;
using platform::json::Map;
using testing_support::BridgeTest;

class LoggedTextTest : public BridgeTest {
 protected:
  // Every logged line that holds any of the texts.
  std::vector<std::string> LinesHolding(std::initializer_list<const char*> texts) const {
    std::vector<std::string> found;
    for (const auto& line : log->Lines()) {
      for (const char* text : texts) {
        if (line.text.find(text) != std::string::npos) found.push_back(line.text);
      }
    }
    return found;
  }
};

TEST(MaskSecretsInTextTest, MasksSecretValuesAndKeepsTheRestAsItCame) {
  struct Case {
    const char* text;
    const char* masked;
  };
  const Case cases[] = {
      {R"({"password":"pw1","n":1})", R"({"password":"******","n":1})"},
      {R"({ "authId" :  12345 , "n":1})", R"({ "authId" :  "******" , "n":1})"},
      {R"({"user":{"authId":{"a":[1,"}"]},"x":2}})", R"({"user":{"authId":"******","x":2}})"},
      {R"([{"password":true} {"password":"q\"w"}])",
       R"([{"password":"******"} {"password":"******"}])"},
      {R"({"pass\u0077ord":"pw2"})", R"({"pass\u0077ord":"******"})"},
      {R"({"pass\xword":"pw3"})", R"({"pass\xword":"******"})"},  // the reader drops "\x"
      {R"({"password":"unterminated)", R"({"password":"******")"},
      {R"(note: "password" is "pw4")", R"(note: "password" is "pw4")"},  // no member
      {R"({"Password":"kept","passwords":"kept"})", R"({"Password":"kept","passwords":"kept"})"},
      {R"({"s":"\ud800","n":1})", R"({"s":"\ud800","n":1})"},
      // JSON held as text, with a lone surrogate beside it (no strict reader takes it).
      {R"({"s":"\ud800","data":"{\"authId\":\"tok\"}"})",
       R"({"s":"\ud800","data":"{\"authId\":\"******\"}"})"},
      // ... with the name written with an escape inside the held text, and held twice over.
      {R"({"data":"{\"auth\\u0049d\":\"tok\"}"})", R"({"data":"{\"auth\\u0049d\":\"******\"}"})"},
      {R"({"d":"{\"e\":\"{\\\"password\\\":1}\"}"})",
       R"({"d":"{\"e\":\"{\\\"password\\\":\\\"******\\\"}\"}"})"},
      {R"({"hint":"{\"authIdentity\":1}"})", R"({"hint":"{\"authIdentity\":1}"})"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSecretsInText(c.text), c.masked) << c.text;
}

TEST_F(LoggedTextTest, TextsTheStrictReaderRefusesAreLoggedAsTheyCameMasked) {
  // A request holding a lone surrogate: the bridge writes it as "\ud800", which no strict
  // reader takes.
  Map params{{"s", std::string("\xED\xA0\x80")}, {"password", "hunter2"}};
  bridge::NativeAgentManager::CallNative("VelmoAccount", "trn_checkSafePassword", params);
  // Callbacks the bridge reads leniently: a missing comma, a comma too many.
  bridge::NativeAgentManager::RegisterCallback(101, [] {});
  host->PostKeyedRaw(R"({"method_name":101 "method_params":{"authId":"A-77"}})", Delivery::kNow);
  bridge::TarnAgent::Instance().Tarn2SDK("VelmoAd", "trn_show", nullptr, nullptr,
                                         bridge::RegisterType::Listener);
  host->PostSessionRaw(R"({"session":0,,"registerType":1,"args":{"password":"pw9"}})",
                       Delivery::kNow);

  EXPECT_TRUE(LinesHolding({"hunter2", "A-77", "pw9"}).empty());
  const std::vector<std::string> expected = {
      "call native: " + MaskSecretsInText(host->Calls().at(0).text),
      R"(native callback: {"method_name":101 "method_params":{"authId":"******"}})",
      R"(native callback: {"session":0,,"registerType":1,"args":{"password":"******"}})",
  };
  for (const std::string& line : expected) {
    EXPECT_TRUE(log->Contains(line)) << line;
  }
  for (const auto& line : log->Lines()) {
    for (const char* prefix : {"call native: ", "native response: ", "native callback: "}) {
      EXPECT_NE(line.text, prefix);
    }
  }
  EXPECT_NE(expected[0].find(R"(\ud800)"), std::string::npos);
  EXPECT_NE(expected[0].find(R"("password":"******")"), std::string::npos);
}

// Callbacks whose secrets sit in JSON held as text: on the strict path with the name
// escaped, and on the lenient path (a lone surrogate beside them).
TEST_F(LoggedTextTest, SecretsInsideHeldJsonTextsAreMaskedOnEveryPath) {
  bridge::NativeAgentManager::RegisterCallback(200, [] {});
  host->PostKeyedRaw(
      R"({"method_name":200,"method_params":{"data":"{\"auth\\u0049d\":\"A-91\"}"}})",
      Delivery::kNow);
  host->PostKeyedRaw(
      R"({"method_name":200,"method_params":{"s":"\ud800","data":"{\"authId\":\"A-92\"}"}})",
      Delivery::kNow);
  host->PostKeyedRaw(
      R"({"method_name":200,"method_params":{"s":"\ud800","data":"{\"pass\\u0077ord\":\"A-93\"}"}})",
      Delivery::kNow);
  EXPECT_EQ(LinesHolding({"native callback: "}).size(), 3u);
  EXPECT_TRUE(LinesHolding({"A-91", "A-92", "A-93"}).empty());
}

// The native side may quote what it was sent in its exception's text.
TEST_F(LoggedTextTest, JavaExceptionTextsReachTheCallerMasked) {
  host->OnKeyed("VelmoAccount", "trn_checkSafePassword",
                [](const host::Envelope&) -> std::optional<std::string> {
                  throw platform::java::JavaException(
                      R"(java.lang.IllegalStateException: {"password":"pw-55"})");
                });
  try {
    bridge::NativeAgentManager::CallNative("VelmoAccount", "trn_checkSafePassword",
                                           Map{{"password", "pw-55"}});
    ADD_FAILURE() << "no error";
  } catch (const bridge::BridgeError& e) {
    EXPECT_STREQ(e.what(),
                 R"(Java exception: java.lang.IllegalStateException: {"password":"******"})");
  }
}

TEST_F(LoggedTextTest, MalformedCallbacksAreReportedMasked) {
  bridge::NativeAgentManager::Instance();
  bridge::TarnAgent::Instance();
  log->Clear();
  const char* text = R"([{"authId":"A-77","password":"hunter2"}])";
  host->PostKeyedRaw(text, Delivery::kNow);
  host->PostSessionRaw(text, Delivery::kNow);
  const std::string masked = R"([{"authId":"******","password":"******"}])";
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{"native callback is not a JSON object: " + masked,
                                      "session callback is not a JSON object: " + masked}));
  EXPECT_TRUE(LinesHolding({"hunter2", "A-77"}).empty());
}

}  // namespace
