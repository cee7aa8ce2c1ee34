#include "bridge/secret_mask.h"

#include <gtest/gtest.h>

#include "bridge/json_codec.h"
#include "platform/json/strict_json.h"

namespace {

using platform::json::ParseStrict;

TEST(SecretMaskTest, MasksMembersInNestedMapsListsAndJsonTexts) {
  struct Case {
    const char* in;
    const char* out;
    bool masked;
  };
  const Case cases[] = {
      {R"({"password":"p","a":1})", R"({"password":"******","a":1})", true},
      {R"({"d":[{"authId":"x"}]})", R"({"d":[{"authId":"******"}]})", true},
      // A member holding JSON text of its own is masked inside and stays a text.
      {R"({"result":"{\"userId\":\"u\",\"authId\":\"t\"}"})",
       R"({"result":"{\"userId\":\"u\",\"authId\":\"******\"}"})", true},
      {R"({"result":"[{\"password\":1}]"})", R"({"result":"[{\"password\":\"******\"}]"})", true},
      // ... with the name written with an escape inside the held text.
      {R"({"result":"{\"auth\\u0049d\":\"t\"}"})", R"({"result":"{\"auth\\u0049d\":\"******\"}"})",
       true},
      // Texts that only mention a secret's name are left as they are.
      {R"({"hint":"authId"})", R"({"hint":"authId"})", false},
      {R"({"hint":"{\"authIdentity\":1}"})", R"({"hint":"{\"authIdentity\":1}"})", false},
  };
  for (const Case& c : cases) {
    platform::json::Value v = ParseStrict(c.in);
    EXPECT_EQ(bridge::MaskSecrets(v), c.masked) << c.in;
    EXPECT_EQ(v, ParseStrict(c.out)) << c.in;
  }
}

}  // namespace
