#include <gtest/gtest.h>

#include "bridge/bridge_error.h"
#include "bridge/sdk_log.h"
#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/facade_register.h"
#include "support/bridge_test.h"

namespace {

using bridge::NativeAgentManager;
using host::Delivery;
using namespace sdk::core;
using testing_support::BridgeTest;
using testing_support::MapOf;

class FacadeToolkitTest : public BridgeTest {};

TEST_F(FacadeToolkitTest, ParsersReadTheirFieldsInOrderAndNeedAMap) {
  auto parse = Parse(Field{"isSuccess", bridge::conv::ToBool},
                     Field{"unreadCount", bridge::conv::ToInt32}, Field{"data", MapOrFail});
  Map m = MapOf(R"({"isSuccess":"TRUE","unreadCount":2.5,"data":{"a":1}})");
  bool ok = false;
  std::int32_t n = -1;
  OptMap data;
  parse(&m, ok, n, data);
  EXPECT_TRUE(ok);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(data, MapOf(R"({"a":1})"));
  EXPECT_THROW(parse(nullptr, ok, n, data), bridge::ConversionError);
  Map bad = MapOf(R"({"data":[1]})");
  EXPECT_THROW(parse(&bad, ok, n, data), bridge::ConversionError);
}

TEST_F(FacadeToolkitTest, DepartingRulesSayWhatTheyAccept) {
  struct Case {
    const char* json;
    std::optional<bool> textFormBool;
    std::optional<std::int32_t> textFormInt;
    bool isMap;
  };
  const Case cases[] = {
      {R"({"v":true})", true, std::nullopt, false},
      {R"({"v":"False"})", false, std::nullopt, false},
      {R"({"v":1})", std::nullopt, 1, false},
      {R"({"v":"12"})", std::nullopt, 12, false},
      {R"({"v":"12.5"})", std::nullopt, std::nullopt, false},
      {R"({})", std::nullopt, std::nullopt, false},
      {R"({"v":{}})", std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    Map m = MapOf(c.json);
    const Value* v = m.Find("v");
    if (c.textFormBool) {
      EXPECT_EQ(BoolFromTextForm(v), *c.textFormBool) << c.json;
    } else {
      EXPECT_THROW(BoolFromTextForm(v), bridge::ConversionError) << c.json;
    }
    if (c.textFormInt) {
      EXPECT_EQ(Int32FromTextForm(v), *c.textFormInt) << c.json;
    } else {
      EXPECT_THROW(Int32FromTextForm(v), bridge::ConversionError) << c.json;
    }
    EXPECT_EQ(MapOrNone(v).has_value(), c.isMap) << c.json;
  }
}

TEST_F(FacadeToolkitTest, MissingCallbackPolicies) {
  int runs = 0;
  NativeAgentManager::RegisterCallback(703, [&runs] { ++runs; });
  EXPECT_TRUE(RegisterReplacing(703, std::function<void()>(), OnMissing::Skip()));
  host->PostKeyed(703, Map{}, Delivery::kNow);
  EXPECT_EQ(runs, 1);  // skipped: the earlier record stays

  EXPECT_TRUE(RegisterReplacing(703, std::function<void()>(), OnMissing::NoRecord()));
  EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(703), 0u);  // removed, nothing added

  NativeAgentManager::RegisterCallback(801, [&runs] { ++runs; });
  EXPECT_FALSE(RegisterReplacing(801, std::function<void()>(),
                                 OnMissing::Refuse(LogChannel::kSdkError, "no callback")));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"no callback"}));
  EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(801), 1u);

  RegisterOnce(705, std::function<void()>());
  RegisterAdded(705, std::function<void()>());
  EXPECT_FALSE(NativeAgentManager::Instance().HasCallbackList(705));
}

TEST_F(FacadeToolkitTest, RegistrationStylesBehaveAsTheirNamesSay) {
  std::vector<int> seen;
  auto parse = Parse(Field{"n", bridge::conv::ToInt32});
  RegisterOnce(705, parse, [&seen](std::int32_t n) { seen.push_back(n); });
  RegisterOnce(705, parse, [&seen](std::int32_t n) { seen.push_back(10 * n); });
  RegisterReplacing(
      704, parse, [&seen](std::int32_t n) { seen.push_back(100 * n); }, OnMissing::NoRecord());
  RegisterReplacing(
      704, parse, [&seen](std::int32_t n) { seen.push_back(1000 * n); }, OnMissing::NoRecord());
  RegisterAdded(2001, parse, [&seen](std::int32_t n) { seen.push_back(-n); });
  RegisterAdded(2001, parse, [&seen](std::int32_t n) { seen.push_back(-n); });
  for (int key : {705, 705, 704, 2001}) host->PostKeyed(key, Map{{"n", 1}}, Delivery::kNow);
  EXPECT_EQ(seen, (std::vector<int>{1, 10, 1000, -1, -1}));
}

TEST_F(FacadeToolkitTest, CallHelpersConvertTheResult) {
  host->ScriptKeyed("M", "trn_int", R"({"code":1,"result":"40000"})");
  host->ScriptKeyed("M", "trn_json", R"({"code":1,"result":"{\"a\":1}"})");
  host->ScriptKeyed("M", "trn_text", R"({"code":1,"result":"[1]"})");
  EXPECT_EQ(Get("M", "trn_int", bridge::conv::ToInt32), 40000);
  EXPECT_THROW(Get("M", "trn_int", bridge::conv::ToInt16), bridge::ConversionError);
  EXPECT_EQ(GuardedGet("M", "trn_int", bridge::conv::ToInt16, std::int16_t{-1},
                       LogChannel::kEngineError, "bad"),
            -1);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"bad"}));
  EXPECT_EQ(DecodeResultMap(Call("M", "trn_json")), MapOf(R"({"a":1})"));
  EXPECT_EQ(DecodeResultMap(Call("M", "trn_text")), std::nullopt);
}

TEST_F(FacadeToolkitTest, ParamsBuilderOptionalForms) {
  Params p;
  p.Set("a", TextValue(std::nullopt))
      .TextIfNotEmpty("b", std::string())
      .TextIfNotEmpty("c", std::string("x"))
      .MapOrNull("d", std::nullopt)
      .MapOrEmpty("e", std::nullopt)
      .MapIfGiven("f", std::nullopt)
      .MapIfGiven("g", Map{{"k", 1}});
  EXPECT_EQ(p.map(), MapOf(R"({"a":null,"c":"x","d":null,"e":{},"g":{"k":1}})"));
}

TEST_F(FacadeToolkitTest, ReportChannelsObeyTheSwitchOrNot) {
  bridge::SDKLog::SetLogEnabled(false);
  Report(LogChannel::kSdkError, "sdk");
  Report(LogChannel::kEngineError, "engine");
  EXPECT_EQ(Errors(), (std::vector<std::string>{"engine"}));
}

}  // namespace
