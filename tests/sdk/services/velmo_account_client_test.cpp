/*
 * Tests VelmoAccountClient from both ends: one test compares the envelope each wrapper sends with
 * a table row, the next posts answers by key and reads what the callbacks heard. A call with a
 * callback leaves one record under its own key, 205 to 208. An answer that converts uses the
 * record up, and one that does not leaves it for a later answer.
 */
#include "sdk/services/velmo_account_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/conversions.h"
#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;
using testing_support::MapOf;
using P = VelmoAccountPlatform;

class VelmoAccountClientTest : public ServicesTest {
 protected:
};

TEST_F(VelmoAccountClientTest, Envelopes) {
  auto cb = [](std::int32_t, OptMap) {};
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"LoginWithPlatform", [&] { VelmoAccountClient::LoginWithPlatform(P::Google, cb); },
           "VelmoAccount", "trn_loginWithPlatform", R"({"platform":10})"},
          {"bindWithPlatform", [&] { VelmoAccountClient::bindWithPlatform(P::HuaWei, cb); },
           "VelmoAccount", "trn_bindWithPlatform", R"({"platform":11})"},
          {"loginForClient", [] { VelmoAccountClient::loginForClient(); }, "VelmoAccount",
           "trn_loginForClient", std::nullopt},
          {"visitorRegister", [&] { VelmoAccountClient::visitorRegister(cb); }, "VelmoAccount",
           "trn_visitorRegister", std::nullopt},
          {"vistorLogin", [&] { VelmoAccountClient::vistorLogin(cb); }, "VelmoAccount",
           "trn_visitorLogin", std::nullopt},
      });
}

TEST_F(VelmoAccountClientTest, EachRequestHearsOneAnswerOnItsKey) {
  std::vector<std::string> heard;
  auto cb = [&](const char* name) {
    return [&heard, name](std::int32_t code, OptMap data) {
      heard.push_back(std::string(name) + " " + std::to_string(code) + " " +
                      (data ? bridge::conv::ToText(data->Find("userId")) : "none"));
    };
  };
  VelmoAccountClient::LoginWithPlatform(P::Google, cb("login"));
  VelmoAccountClient::bindWithPlatform(P::Google, cb("bind"));
  VelmoAccountClient::visitorRegister(cb("register"));
  VelmoAccountClient::vistorLogin(cb("visitor"));
  // A null callback adds no record, so key 208 still counts 1 from the call above.
  VelmoAccountClient::vistorLogin(nullptr);
  VelmoAccountClient::loginForClient();
  EXPECT_EQ(Records(205), 1u);
  EXPECT_EQ(Records(206), 1u);
  EXPECT_EQ(Records(207), 1u);
  EXPECT_EQ(Records(208), 1u);

  Post(205, R"({"action":0,"data":{"userId":"u"}})");
  // The first answer used up the record on 205, so "again" never shows in heard.
  Post(205, R"({"action":0,"data":{"userId":"again"}})");
  Post(206, R"({"action":"x"})");          // fails: stays
  Post(206, R"({"action":1,"data":[]})");  // fails: stays
  // The two failures above kept the record, so this third answer is the one heard; 2.5 arrives as
  // the code 2, giving "bind 2 none".
  Post(206, R"({"action":2.5})");
  // An absent action reads as 0 and a null data as no map, hence "visitor 0 none".
  Post(208, R"({"data":null})");
  EXPECT_EQ(heard, (std::vector<std::string>{"login 0 u", "bind 2 none", "visitor 0 none"}));
  EXPECT_EQ(Records(205) + Records(206) + Records(208), 0u);
  // Nothing was posted on 207, so the register request still waits.
  EXPECT_EQ(Records(207), 1u);
}

TEST(VelmoAccountClientDataKeyTest, ErrorMapIsNamedError) {
  EXPECT_EQ(VelmoAccountClientDataKey::errorMap, "error");
  EXPECT_EQ(VelmoAccountClientDataKey::authId, "authId");
}

}  // namespace
