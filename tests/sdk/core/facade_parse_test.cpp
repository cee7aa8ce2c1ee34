/*
 * Checks the rules that read one value, the removal of callback records by key, and event tables
 * that pick a row by tag. JSON literals become maps through MapOf and go straight to the rules,
 * while the removal test works on the shared callback registry and counts what is left. Table rows
 * write what they hear into a Heard, so order and payload can be compared at the end.
 */
#include "sdk/core/facade_parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/native_agent_manager.h"
#include "sdk/core/facade_events.h"
#include "sdk/core/facade_register.h"
#include "support/bridge_test.h"

namespace {

using namespace sdk::core;
using testing_support::BridgeTest;
using testing_support::MapOf;

class FacadeParseTest : public BridgeTest {};

TEST_F(FacadeParseTest, MemberRulesSayWhatTheyAccept) {
  struct Case {
    const char* json;
    Text ifText;
    std::optional<std::int32_t> textFormInt;
  };
  const Case cases[] = {
      {R"({"v":"u"})", "u", std::nullopt},
      {R"({"v":" 12 "})", " 12 ", 12},
      {R"({"v":5})", std::nullopt, 5},
      {R"({"v":2.0})", std::nullopt, 2},
      {R"({"v":2.5})", std::nullopt, std::nullopt},
      {R"({"v":"1.5"})", "1.5", std::nullopt},
      {R"({"v":true})", std::nullopt, std::nullopt},
      {R"({"v":4294967296})", std::nullopt, std::nullopt},
      {R"({"v":null})", std::nullopt, std::nullopt},
      {R"({"v":{"a":1}})", std::nullopt, std::nullopt},
      {R"({})", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Map m = MapOf(c.json);
    // TextOrNone takes a JSON string unchanged, so " 12 " keeps its spaces here although the
    // integer rule reads it as 12. The integer rule wants a whole number in range: 2.0 gives 2,
    // while 2.5 and 4294967296 (2^32) give none.
    EXPECT_EQ(TextOrNone(m.Find("v")), c.ifText) << c.json;
    EXPECT_EQ(Int32TextOrNone(m.Find("v")), c.textFormInt) << c.json;
  }
  const Map m = MapOf(R"({"v":"x"})");
  EXPECT_EQ(IfPresent(m, "w", Int32TextRequired, -1), -1);  // absent: the rule is not asked
  EXPECT_THROW(IfPresent(m, "v", Int32TextRequired, -1), bridge::ConversionError);
}

TEST_F(FacadeParseTest, RemoveKeysDropsEveryRecordOfEachKey) {
  auto& registry = bridge::NativeAgentManager::Instance();
  bridge::NativeAgentManager::RegisterCallback(1, [] {});
  bridge::NativeAgentManager::RegisterCallback(1, [] {});
  bridge::NativeAgentManager::RegisterCallback(2, [] {});
  bridge::NativeAgentManager::RegisterCallback(3, [] {});
  // Key 1 holds two records and 99 holds none: both records must go, and the unknown key must not
  // disturb the rest.
  RemoveKeys({1, 2, 99});
  EXPECT_EQ(registry.CallbackCount(1) + registry.CallbackCount(2), 0u);
  EXPECT_EQ(registry.CallbackCount(3), 1u);
}

struct Heard {
  std::vector<std::string> calls;
};

TEST_F(FacadeParseTest, EventTablesRunTheTagsRowAndNeedDataOnlyWhereItIsRead) {
  // Static, because the captureless action below cannot refer to a local; cleared because it
  // outlives one run of the test.
  static std::vector<std::string> unknown;
  unknown.clear();
  const EventTable<std::string_view, Heard> table{
      {{"open",
        [](Heard& h, const Map& d) { h.calls.push_back(FieldOf(d, "id", bridge::conv::ToText)); }},
       {"close", [](Heard& h, const Map&) { h.calls.push_back("closed"); }, EventData::kIgnored}},
      [](const std::string_view& tag) { unknown.emplace_back(tag); }};
  Heard h;
  const Map data = MapOf(R"({"id":7})");
  table.Dispatch(h, "open", &data);
  table.Dispatch(h, "close", nullptr);
  table.Dispatch(h, "Open", &data);
  // The "open" row reads its map, so null data throws and no call is added.
  EXPECT_THROW(table.Dispatch(h, "open", nullptr), bridge::ConversionError);
  EXPECT_EQ(h.calls, (std::vector<std::string>{"7", "closed"}));
  EXPECT_EQ(unknown, std::vector<std::string>{"Open"});

  const EventTable<int, Heard> silent{
      {{1, [](Heard& heard, const Map&) { heard.calls.push_back("one"); }}}};
  silent.Dispatch(h, 2, &data);  // no row, no unknown action: dropped
  EXPECT_EQ(h.calls.size(), 2u);
}

}  // namespace
