/*
 * Tests the base that gives records JSON reading and writing, using small records declared here. A
 * record lists its members in Fields(), and their names pass through camel case to become keys.
 * FromJson accepts text or a parsed value and answers null with no record, and bad input with a
 * default record and one log line. FromList throws instead and logs nothing. ToJson leaves out
 * members that hold their type's default, which limits what can survive a round trip.
 */
#include "bridge/vlm_json_parse_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "bridge/sdk_log.h"
#include "platform/engine/player.h"
#include "support/bridge_test.h"

namespace {

using bridge::ToCamelCase;
using bridge::VLMJsonParseObject;
using platform::json::Field;
using platform::json::JsonError;
using platform::json::List;
using platform::json::Map;
using platform::json::Value;
using testing_support::BridgeTest;
using testing_support::MapOf;
using testing_support::ValueOf;

// All members start at 0, so a default rectangle writes as an empty object and reads back equal.
struct TestRect : VLMJsonParseObject<TestRect> {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const TestRect&) const = default;
  static constexpr auto Fields() {
    return std::tuple{
        Field("left", &TestRect::left),
        Field("top", &TestRect::top),
        Field("right", &TestRect::right),
        Field("bottom", &TestRect::bottom),
    };
  }
};

struct TestNotch : VLMJsonParseObject<TestNotch> {
  // Optional, so a record without the key (empty here) differs from one whose rectangle holds only
  // zeros.
  std::optional<TestRect> safeInsetRect;
  bool notchScreen = false;
  int statusBarHeight = 0;
  int screenRotation = 0;

  bool operator==(const TestNotch&) const = default;
  static constexpr auto Fields() {
    return std::tuple{
        Field("safeInsetRect", &TestNotch::safeInsetRect),
        Field("notchScreen", &TestNotch::notchScreen),
        Field("statusBarHeight", &TestNotch::statusBarHeight),
        Field("screenRotation", &TestNotch::screenRotation),
    };
  }
};

// Travels as its number: kRewarded is 3 in the JSON.
enum class TestAdKind : std::int32_t { kNone = 0, kRewarded = 3 };

// Members named in the game-side style, so that their keys go through camel case.
struct TestAd : VLMJsonParseObject<TestAd> {
  std::optional<std::string> AdUnitID;
  std::string URLPath;
  bool IsCMPEnabled = false;
  std::int64_t ID = 0;
  double Amount = 0;
  TestAdKind Kind = TestAdKind::kNone;
  Map MediationInfo;
  // This member and RetryCount start from values other than their type's default. That lets the
  // tests tell a member left alone by reading (3) from one set to the type's default (0).
  std::string Placement = "default";
  int RetryCount = 3;

  bool operator==(const TestAd&) const = default;
  static constexpr auto Fields() {
    return std::tuple{
        Field("AdUnitID", &TestAd::AdUnitID),
        Field("URLPath", &TestAd::URLPath),
        Field("IsCMPEnabled", &TestAd::IsCMPEnabled),
        Field("ID", &TestAd::ID),
        Field("Amount", &TestAd::Amount),
        Field("Kind", &TestAd::Kind),
        Field("MediationInfo", &TestAd::MediationInfo),
        Field("Placement", &TestAd::Placement),
        Field("RetryCount", &TestAd::RetryCount),
    };
  }
};

struct TestConfig : VLMJsonParseObject<TestConfig> {
  std::string name;
  static constexpr auto Fields() { return std::tuple{Field("name", &TestConfig::name)}; }
};

// Derives from the base of TestConfig: reading produces TestConfig records.
struct TestStartParams : VLMJsonParseObject<TestConfig, TestStartParams> {
  std::string userId = "u";
  static constexpr auto Fields() { return std::tuple{Field("userId", &TestStartParams::userId)}; }
};

// Only the run of capitals at the start is lowered. If a lower-case letter follows the run, its
// last capital begins the next word and stays: in "URLPath" the run is URLP, so URL is lowered and
// P kept, giving "urlPath". A run of one is lowered regardless, as in "AdUnitID", and a name that
// does not begin with a capital is unchanged.
TEST(CamelCaseTest, Table) {
  const std::pair<const char*, const char*> kCases[] = {
      {"ID", "id"},
      {"AdUnitID", "adUnitID"},
      {"URLPath", "urlPath"},
      {"IsCMPEnabled", "isCMPEnabled"},
      {"lowerStart", "lowerStart"},
      {"A", "a"},
      {"ABC", "abc"},
      {"ABCd", "abCd"},
      {"SDKKey", "sdkKey"},
      {"ID2", "id2"},  // the run's last capital is followed by a digit, not a lower-case letter
      {"X1Y", "x1Y"},
      {"FOO bar", "foo bar"},
      {"_Name", "_Name"},
      {"", ""},
  };
  for (const auto& [name, camel] : kCases) EXPECT_EQ(ToCamelCase(name), camel) << name;
}

class VLMJsonParseObjectTest : public BridgeTest {};

TEST_F(VLMJsonParseObjectTest, NullGivesNoRecordAndNoLine) {
  EXPECT_EQ(TestAd::FromJson(Value()), std::nullopt);
  EXPECT_EQ(TestAd::FromJson("null"), std::nullopt);
  EXPECT_EQ(TestAd::FromJson(" null "), std::nullopt);
  EXPECT_EQ(TestAd::FromJson(Value("null")), std::nullopt);  // a text is read as JSON
  EXPECT_EQ(TestAd::FromJson(nullptr), std::nullopt);
  // A null C string counts as null and not as an empty text, which is an error.
  EXPECT_EQ(TestAd::FromJson(static_cast<const char*>(nullptr)), std::nullopt);
  EXPECT_TRUE(Infos().empty());
}

TEST_F(VLMJsonParseObjectTest, BadInputGivesDefaultRecordAndOneLine) {
  struct Case {
    Value input;
    const char* expected_line;  // nullptr: only the prefix is fixed (the reader's text)
  };
  const Case kCases[] = {
      {Value(""), nullptr},
      {Value("not json"), nullptr},
      {Value(R"({"ID": 1} x)"), nullptr},
      // The error names the key as the input spelled it.
      {Value(R"({"ID": "x"})"), "FromJson error: ID: expected an integer, got a text"},
      {Value(R"({"id": 1.5})"),
       "FromJson error: id: expected an integer, got a floating-point number"},
      {Value("[1]"), "FromJson error: expected an object, got an array"},
      {Value("5"), "FromJson error: expected an object, got an integer"},
      {Value(List{Value(1)}), "FromJson error: expected an object, got an array"},
      {Value(Map{{"isCMPEnabled", Value("yes")}}),
       "FromJson error: isCMPEnabled: expected a boolean, got a text"},
      {Value(Map{{"mediationInfo", Value(1)}}),
       "FromJson error: mediationInfo: expected an object, got an integer"},
  };
  for (const Case& c : kCases) {
    log->Clear();
    const std::optional<TestAd> ad = TestAd::FromJson(c.input);
    // Bad input still yields a record, unlike null; a caller cannot tell from the result alone
    // that reading failed.
    ASSERT_TRUE(ad.has_value()) << platform::json::WriteCompact(c.input);
    // Nothing read before the failure is kept: the whole record is at its constructor's values.
    EXPECT_EQ(*ad, TestAd{});
    const std::vector<std::string> lines = FromJsonErrors();
    ASSERT_EQ(lines.size(), 1u) << platform::json::WriteCompact(c.input);
    if (c.expected_line != nullptr) {
      EXPECT_EQ(lines[0], c.expected_line);
    } else {
      // The wording comes from the JSON reader, so the test asks only that some reason follows the
      // prefix.
      EXPECT_GT(lines[0].size(), std::string("FromJson error: ").size());
    }
    // Counts the whole info log, so a second line without the prefix would fail too.
    EXPECT_EQ(Infos().size(), 1u);
  }
}

TEST_F(VLMJsonParseObjectTest, ErrorLineIsWrittenWhateverTheSdkLogSwitchSays) {
  bridge::SDKLog::SetLogEnabled(false);
  EXPECT_EQ(TestRect::FromJson(""), TestRect{});
  EXPECT_EQ(FromJsonErrors().size(), 1u);
}

TEST_F(VLMJsonParseObjectTest, KeysMatchExactlyFirstThenWithoutCase) {
  const std::optional<TestAd> upper = TestAd::FromJson(MapOf(R"({"ADUNITID": "u"})"));
  ASSERT_TRUE(upper.has_value());
  EXPECT_EQ(upper->AdUnitID, "u");

  // Here "adUnitID" matches its key exactly, while "urlpath" and "Kind" match "urlPath" and "kind"
  // only once case is ignored. The key "unknown" belongs to no member and is skipped without an
  // error.
  const std::optional<TestAd> ad = TestAd::FromJson(
      MapOf(R"({"adUnitID": "a", "unknown": {"x": 1}, "urlpath": "/p", "Kind": 3})"));
  ASSERT_TRUE(ad.has_value());
  EXPECT_EQ(ad->AdUnitID, "a");
  EXPECT_EQ(ad->URLPath, "/p");
  EXPECT_EQ(ad->Kind, TestAdKind::kRewarded);
  // Members without a key keep the constructor's values.
  EXPECT_EQ(ad->Placement, "default");
  EXPECT_EQ(ad->RetryCount, 3);
  // An integer is taken for a double member.
  EXPECT_EQ(TestAd::FromJson(R"({"amount": 5})")->Amount, 5.0);
  EXPECT_TRUE(FromJsonErrors().empty());
}

TEST_F(VLMJsonParseObjectTest, NotchRecordFromTextMapAndEmptyMap) {
  const char* kNotch =
      R"({"safeInsetRect": {"left": 0, "top": 80, "right": 0, "bottom": 34},
          "notchScreen": true, "statusBarHeight": 80, "screenRotation": 0})";
  // Only members that differ from their defaults are set; the zeros in the text equal what the
  // record starts with.
  TestNotch expected;
  expected.safeInsetRect = TestRect{};
  expected.safeInsetRect->top = 80;
  expected.safeInsetRect->bottom = 34;
  expected.notchScreen = true;
  expected.statusBarHeight = 80;
  EXPECT_EQ(TestNotch::FromJson(kNotch), expected);
  EXPECT_EQ(TestNotch::FromJson(ValueOf(kNotch)), expected);
  EXPECT_EQ(TestNotch::FromJson(Value(kNotch)), expected);  // a text value: JSON text
  // An empty object is valid input: it gives a default record with no rectangle and logs nothing.
  EXPECT_EQ(TestNotch::FromJson(Value(Map{})), TestNotch{});
  EXPECT_TRUE(Infos().empty());
}

TEST_F(VLMJsonParseObjectTest, ToJsonLeavesOutDefaultsOneMemberPerLine) {
  TestNotch notch;
  notch.statusBarHeight = 80;
  EXPECT_EQ(notch.ToJson(),
            "{\n"
            "  \"statusBarHeight\": 80\n"
            "}");
  // With each member left out, the object closes on the same line.
  EXPECT_EQ(TestRect{}.ToJson(), "{}");

  // The rule applies inside nested records as well: of the four sides only top is written.
  notch.safeInsetRect = TestRect{};
  notch.safeInsetRect->top = 44;
  EXPECT_EQ(notch.ToJson(),
            "{\n"
            "  \"safeInsetRect\": {\n"
            "    \"top\": 44\n"
            "  },\n"
            "  \"statusBarHeight\": 80\n"
            "}");
  EXPECT_EQ(notch.ToString(), notch.ToJson());
  // Writing through a reference to the base must still use the fields of the record itself.
  const VLMJsonParseObject<TestNotch>& base = notch;
  EXPECT_EQ(base.ToString(), notch.ToJson());

  // "" is not a default; 0, false, null and the enumeration's 0 are.
  TestAd ad;
  ad.Placement = "";
  // Left out although the constructor gives 3, because the comparison is with the type's default
  // of 0. An empty text and an empty map are written, while the unset AdUnitID is not.
  ad.RetryCount = 0;
  EXPECT_EQ(ad.ToJson(),
            "{\n"
            "  \"urlPath\": \"\",\n"
            "  \"mediationInfo\": {},\n"
            "  \"placement\": \"\"\n"
            "}");
}

TEST_F(VLMJsonParseObjectTest, NamesEnumsAndMapKeysOnTheWire) {
  TestAd ad;
  ad.AdUnitID = "unit";
  ad.IsCMPEnabled = true;
  ad.ID = 12;
  ad.Amount = 1;
  ad.Kind = TestAdKind::kRewarded;
  // Keys inside a plain map go through camel case too, at both levels: "QuillAds" becomes
  // "quillAds" and "SDKKey" becomes "sdkKey".
  ad.MediationInfo = Map{{"QuillAds", Value(Map{{"SDKKey", Value("k")}})}};
  EXPECT_EQ(ad.ToTable(), MapOf(R"({"adUnitID": "unit", "urlPath": "", "isCMPEnabled": true,
                                    "id": 12, "amount": 1.0, "kind": 3,
                                    "mediationInfo": {"quillAds": {"sdkKey": "k"}},
                                    "placement": "default", "retryCount": 3})"));
  // Doubles stay doubles through the text, so the table holds a double.
  EXPECT_TRUE(ad.ToTable().Find("amount")->IsDouble());
}

TEST_F(VLMJsonParseObjectTest, RoundTrips) {
  TestAd ad;
  ad.AdUnitID = "unit";
  // The quote and the line break must be escaped on writing and restored on reading.
  ad.URLPath = "/a\"b\n";
  ad.ID = -5;
  // Has no exact binary form, so the text must carry enough digits to read back as the same
  // double.
  ad.Amount = 0.1;
  ad.Kind = TestAdKind::kRewarded;
  // Already in camel case on purpose: a key such as "Network" would come back as "network" and the
  // records would differ.
  ad.MediationInfo = Map{{"network", Value("n")}};
  ad.Placement = "";
  ad.RetryCount = 1;
  EXPECT_EQ(TestAd::FromJson(ad.ToJson()), ad);
  EXPECT_EQ(TestAd::FromJson(Value(ad.ToTable())), ad);

  // A member set to its type's default is left out, so reading gives it the constructor's
  // value again: such a record does not come back unchanged.
  ad.RetryCount = 0;
  EXPECT_EQ(TestAd::FromJson(ad.ToJson())->RetryCount, 3);

  TestNotch notch;
  // A rectangle that is present but all zeros must come back as present, so it cannot be dropped
  // like an unset one.
  notch.safeInsetRect = TestRect{};
  notch.screenRotation = 90;
  EXPECT_EQ(TestNotch::FromJson(notch.ToJson()), notch);
  EXPECT_TRUE(Infos().empty());
}

TEST_F(VLMJsonParseObjectTest, FromListReadsArraysAndLetsFailuresThrough) {
  const std::vector<TestRect> rects = TestRect::FromList(R"([{"left": 1}, {"BOTTOM": 2}, {}])");
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].left, 1);
  EXPECT_EQ(rects[1].bottom, 2);
  EXPECT_EQ(rects[2], TestRect{});
  EXPECT_TRUE(TestRect::FromList("[]").empty());

  // Here "null" is an error, though FromJson accepts it, and one bad element fails the whole list
  // instead of leaving a gap.
  for (const char* bad : {"", "not json", "{}", "null", "[null]", R"([{"left": "1"}])"}) {
    EXPECT_THROW(TestRect::FromList(bad), JsonError) << bad;
  }
  EXPECT_TRUE(Infos().empty());
}

TEST_F(VLMJsonParseObjectTest, RecordOnAnotherRecordsBaseReadsAsThatRecord) {
  // The calls inside decltype are never run; the compiler alone checks that reading yields the
  // record named first in the base's arguments.
  static_assert(std::is_same_v<decltype(TestStartParams::FromJson("")), std::optional<TestConfig>>);
  static_assert(std::is_same_v<decltype(TestStartParams::FromList("")), std::vector<TestConfig>>);
  const std::optional<TestConfig> config = TestStartParams::FromJson(R"({"name": "n"})");
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->name, "n");
  // Writing is still of the record itself.
  EXPECT_EQ(TestStartParams{}.ToJson(), "{\n  \"userId\": \"u\"\n}");
}

TEST(VLMJsonParseObjectNoPlayerTest, FailureWithoutAPlayerStillGivesADefaultRecord) {
  // This test has no fixture to create a player. The check guards the precondition, since a player
  // left alive by an earlier test would make the result meaningless.
  ASSERT_EQ(platform::engine::Player::CurrentOrNull(), nullptr);
  EXPECT_EQ(TestRect::FromJson("not json"), TestRect{});
}

}  // namespace
