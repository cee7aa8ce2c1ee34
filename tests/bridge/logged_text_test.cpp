// What the log shows of bridge texts: secret members masked wherever the text comes from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/native_agent_manager.h"
#include "bridge/secret_mask.h"
#include "bridge/tarn_agent.h"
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
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSecretsInText(c.text), c.masked) << c.text;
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
