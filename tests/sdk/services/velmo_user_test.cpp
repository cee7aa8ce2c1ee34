/*
 * Tests how user records are built from decoded JSON maps. VelmoUser::FromHash reads its own text
 * fields and turns the entries of bindPlatformInfos into VelmoPlatformUser values, which the later
 * tests also build directly. The cases separate a missing map, a missing key, an explicit null and
 * a value of another kind, since these give different results. An unreadable platform code does
 * not throw: it falls back to Email and writes an error line that the fixture counts.
 */
#include "sdk/services/velmo_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "bridge/bridge_error.h"
#include "bridge/sdk_log.h"
#include "support/bridge_test.h"

namespace {

using namespace sdk::services;
using testing_support::BridgeTest;
using testing_support::MapOf;
using P = VelmoAccountPlatform;

constexpr const char* kInvalidCode = "Invalid platformCode";

class VelmoUserTest : public BridgeTest {
 protected:
  // Counts only exact matches of the message, so other error lines do not disturb the result.
  long InvalidCodeLines() const {
    const auto errors = Errors();
    return std::count(errors.begin(), errors.end(), kInvalidCode);
  }
};

TEST_F(VelmoUserTest, NoMapLeavesTextsUnsetAndAMapWithoutKeysGivesEmptyTexts) {
  const VelmoUser none = VelmoUser::FromHash(nullptr);
  EXPECT_EQ(none.ID, std::nullopt);
  EXPECT_EQ(none.Name, std::nullopt);
  EXPECT_EQ(none.Type, std::nullopt);
  EXPECT_EQ(none.AuthId, std::nullopt);
  EXPECT_EQ(none.OriginalId, std::nullopt);
  EXPECT_TRUE(none.BindPlatformInfos.empty());

  const Map emptyMap;
  const VelmoUser empty = VelmoUser::FromHash(&emptyMap);
  // An unset optional does not equal an empty string, so this also proves that each text is set.
  for (const Text& t : {empty.ID, empty.Name, empty.Type, empty.AuthId, empty.OriginalId}) {
    EXPECT_EQ(t, std::string());
  }
  // Without a map there is no platform user at all, whereas VelmoUser still returns an object with
  // unset texts.
  EXPECT_EQ(VelmoPlatformUser::FromHash(nullptr), std::nullopt);
}

TEST_F(VelmoUserTest, UserFieldsAreTextsOfTheirKeys) {
  // Numbers become their text form, 42 as "42" and 2.5 as "2.5"; a null name becomes empty, and a
  // bindPlatformInfos that is not a list gives no entries instead of an error.
  const Map m = MapOf(
      R"({"userId":42,"userName":null,"userType":"guest","authId":"a","originalId":2.5,
          "bindPlatformInfos":"not a list"})");
  const VelmoUser u = VelmoUser::FromHash(&m);
  EXPECT_EQ(u.ID, "42");
  EXPECT_EQ(u.Name, "");
  EXPECT_EQ(u.Type, "guest");
  EXPECT_EQ(u.AuthId, "a");
  EXPECT_EQ(u.OriginalId, "2.5");
  EXPECT_TRUE(u.BindPlatformInfos.empty());
}

TEST_F(VelmoUserTest, BoundPlatformsSkipNullsAndFailOnOtherKinds) {
  const Map m = MapOf(R"({"bindPlatformInfos":[{"platformCode":"10","userId":"g1"},null]})");
  const VelmoUser u = VelmoUser::FromHash(&m);
  ASSERT_EQ(u.BindPlatformInfos.size(), 1u);
  const VelmoPlatformUser& g = u.BindPlatformInfos[0];
  EXPECT_EQ(g.PlatformCode, P::Google);
  EXPECT_EQ(g.ID, "g1");
  EXPECT_EQ(g.Name, "");
  EXPECT_EQ(g.Avatar, "");
  EXPECT_EQ(g.Extension, "{}");

  // The first entry is readable, but the 5 after it makes the whole conversion throw, so no
  // partial user is returned.
  const Map bad = MapOf(R"({"bindPlatformInfos":[{"platformCode":1},5]})");
  EXPECT_THROW(VelmoUser::FromHash(&bad), bridge::ConversionError);
}

TEST_F(VelmoUserTest, PlatformCodeIsTheTextFormReadAsInt32) {
  struct Case {
    const char* json;
    P code;
    bool logged;
  };
  // Surrounding spaces and a sign are accepted, so " -7 " gives -7, and 2.0 counts as the whole
  // number 2. A fraction, a boolean, a null, a map, a missing key or a number beyond 32 bits such
  // as 10000000000 gives Email and one logged line.
  const Case cases[] = {
      {R"({"platformCode":"10"})", P::Google, false},
      {R"({"platformCode":" -7 "})", static_cast<P>(-7), false},
      {R"({"platformCode":2.0})", P::Facebook, false},
      {R"({"platformCode":7})", static_cast<P>(7), false},  // no range check
      {R"({"platformCode":2.5})", P::Email, true},
      {R"({"platformCode":"1.5"})", P::Email, true},
      {R"({"platformCode":"abc"})", P::Email, true},
      {R"({"platformCode":10000000000})", P::Email, true},
      {R"({"platformCode":true})", P::Email, true},
      {R"({"platformCode":null})", P::Email, true},
      {R"({"platformCode":{}})", P::Email, true},
      {R"({})", P::Email, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    log->Clear();
    const Map m = MapOf(c.json);
    const auto user = VelmoPlatformUser::FromHash(&m);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->PlatformCode, c.code);
    EXPECT_EQ(InvalidCodeLines(), c.logged ? 1 : 0);
  }
}

TEST_F(VelmoUserTest, InvalidPlatformCodeLineFollowsTheSdkLogSwitch) {
  // Turning the log off hides the line but must not change the fallback to Email. The switch is
  // process-wide, and the fixture's reset restores it for the next test.
  bridge::SDKLog::SetLogEnabled(false);
  const Map m = MapOf(R"({"platformCode":"x"})");
  EXPECT_EQ(VelmoPlatformUser::FromHash(&m)->PlatformCode, P::Email);
  EXPECT_EQ(InvalidCodeLines(), 0);
}

TEST_F(VelmoUserTest, ExtensionDefaultsOnlyWhenAbsent) {
  struct Case {
    const char* json;
    const char* extension;
  };
  // A missing key gives "{}" but an explicit null gives empty text. A string is kept as its own
  // text without being parsed, and the number 3 becomes "3".
  const Case cases[] = {
      {R"({"platformCode":0})", "{}"},
      {R"({"platformCode":0,"extension":null})", ""},
      {R"({"platformCode":0,"extension":"{\"a\":1}"})", R"({"a":1})"},
      {R"({"platformCode":0,"extension":3})", "3"},
  };
  for (const Case& c : cases) {
    const Map m = MapOf(c.json);
    EXPECT_EQ(VelmoPlatformUser::FromHash(&m)->Extension, c.extension) << c.json;
  }
}

}  // namespace
