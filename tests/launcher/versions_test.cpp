/*
 * Checks how version text is split into numbers, printed in its various forms and compared.
 * FromString fills Major, Minor, Revision and Build, and the text methods and CompareWith work
 * from those fields. ToVersionString also writes: it stores a time stamp in a zero Build, read
 * from a replaceable clock that the tests set first.
 */
#include "launcher/versions.h"

#include <gtest/gtest.h>

#include <string>

#include "launcher_test.h"

namespace launcher {
namespace {

using launcher_testing::LauncherTest;
using Cmp = Versions::Comparison;

class VersionsTest : public LauncherTest {};

TEST_F(VersionsTest, ParsesEveryRunOfDigits) {
  struct Case {
    const char* text;
    std::int32_t major, minor, revision;
    std::uint64_t build;
    // Two numbers are enough; fewer log one error. A number too large for its field also logs one
    // and ends the reading: "1.99999999999.3" keeps the 1 and never reaches the 3.
    bool error;
  } cases[] = {
      {"1.2.3", 1, 2, 3, 0, false},
      {" v1_2_3 ", 1, 2, 3, 0, false},
      {"1 2 3 build 7", 1, 2, 3, 7, false},
      {"1.2", 1, 2, 0, 0, false},
      {"1.2.3.18446744073709551615", 1, 2, 3, 18446744073709551615ull, false},
      {"7", 7, 0, 0, 0, true},
      {"", 0, 0, 0, 0, true},
      {"1.99999999999.3", 1, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    log->Clear();
    const Versions v = Versions::FromString(c.text);
    EXPECT_EQ(v.Major, c.major) << c.text;
    EXPECT_EQ(v.Minor, c.minor) << c.text;
    EXPECT_EQ(v.Revision, c.revision) << c.text;
    EXPECT_EQ(v.Build, c.build) << c.text;
    EXPECT_EQ(Errors().size(), c.error ? 1u : 0u) << c.text;
  }
}

TEST_F(VersionsTest, TextForms) {
  Versions v = Versions::FromString("1.2.3");
  EXPECT_EQ(v.ToVersionStringLite(), "1.2.3");
  EXPECT_EQ(v.ToString(), "1.2.3");
  EXPECT_EQ(v.GetAppVersionSuffix(), "1_2_3");
  EXPECT_EQ(v.GetLastVersion(), "1_2_2");
  EXPECT_EQ(v.GetLastVersion(std::nullopt), "1_2_2");
  EXPECT_EQ(v.GetLastVersion(std::string("")), "1_2_2");
  // Only the third piece of the given text is used, trimmed and not required to be a number; the
  // first two come from v.
  EXPECT_EQ(v.GetLastVersion(std::string(" 4.5.x9 ")), "1_2_x9");
  EXPECT_THROW(v.GetLastVersion(std::string("4.5")), std::invalid_argument);
  EXPECT_EQ(v.GetAppBigVersion(), "1_2_");
  EXPECT_EQ(v.GetSendVersion(), "1.2.1");
  // The revision is simply lowered by one, with no borrowing from the minor number.
  EXPECT_EQ(Versions::FromString("1.2.0").GetLastVersion(), "1_2_-1");
}

TEST_F(VersionsTest, ZeroBuildBecomesTheLocalTimeAndStays) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  // A negative value lets mktime work out whether daylight saving applies.
  local.tm_isdst = -1;
  const std::time_t stamp = std::mktime(&local);
  Versions::SetClock([stamp] { return stamp; });
  Versions v = Versions::FromString("1.2.3");
  EXPECT_EQ(v.ToVersionString(), "1.2.3 build20260304050607");
  EXPECT_EQ(v.Build, 20260304050607u);
  Versions::SetClock([stamp] { return stamp + 60; });
  // The clock has moved on a minute, but the first call filled Build, so the text stays the same.
  EXPECT_EQ(v.ToVersionString(), "1.2.3 build20260304050607");
  EXPECT_EQ(Versions::FromString("1.2.3.9").ToVersionString(), "1.2.3 build9");
}

// The first differing number decides: 1.2.3 to 1.1.9 is no update, although 9 is above 3.
TEST_F(VersionsTest, ComparisonLooksAtMajorMinorRevisionOnly) {
  struct Case {
    const char* from;
    const char* to;
    Cmp expected;
  } cases[] = {
      {"1.2.3", "2.0.0", Cmp::MajorUpdate},    {"1.2.3", "1.1.9", Cmp::None},
      {"1.2.3", "1.2.4", Cmp::RevisionUpdate}, {"1.2.3", "1.2.3.9", Cmp::None},
      {"1.2.3", "1.3.0", Cmp::MinorUpdate},    {"2.0.0", "1.9.9", Cmp::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Versions::FromString(c.from).CompareWith(Versions::FromString(c.to)), c.expected)
        << c.from << " -> " << c.to;
  }
}

}  // namespace
}  // namespace launcher
