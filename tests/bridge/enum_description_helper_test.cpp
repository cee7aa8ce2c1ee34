/*
 * Checks how enum values become description text and how text becomes a value again, on two enums
 * whose member tables are specialised here. A table row holds a value, a name and sometimes a
 * description, and the helper reads the table through the enum type. Writing falls back from
 * description to name to number. Reading tries names and integers first, then descriptions, and
 * ends at the zero value.
 */
#include "bridge/enum_description_helper.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace test_enums {

// The gaps between values let a number such as 99, or a union such as 1 | 2 = 3, be a Language
// without a member. The fixed underlying type keeps such casts well defined.
enum class Language : std::int32_t {
  Arabic = 0,
  English = 1,
  Deutsch = 2,
  SimplifiedCH = 19,
  TraditionalCH = 20,
  NoCode = 30,
};

// Descriptions that collide, listed against value order, to show the search order.
enum class Shared : std::int16_t { Zero = 0, Negative = -1, High = 9, Low = 4, Named = 7 };

}  // namespace test_enums

// The specialisation has to come before the first use that would instantiate the template for this
// enum.
template <>
struct platform::json::EnumMembers<test_enums::Language> {
  using L = test_enums::Language;
  static constexpr std::array<EnumMember<L>, 6> kMembers{{
      {L::Arabic, "Arabic", "ar"},
      {L::English, "English", "en"},
      {L::Deutsch, "Deutsch", "de"},
      {L::SimplifiedCH, "SimplifiedCH", "zh-CN"},
      {L::TraditionalCH, "TraditionalCH", "zh-TW"},
      {L::NoCode, "NoCode"},
  }};
};

template <>
struct platform::json::EnumMembers<test_enums::Shared> {
  using S = test_enums::Shared;
  // Three members share one description, and Named is described by the name of another member,
  // High.
  static constexpr std::array<EnumMember<S>, 5> kMembers{{
      {S::Zero, "Zero"},
      {S::Negative, "Negative", "same"},
      {S::High, "High", "same"},
      {S::Low, "Low", "same"},
      {S::Named, "Named", "High"},
  }};
};

namespace {

using test_enums::Language;
using test_enums::Shared;
using Lang = bridge::EnumDescriptionHelper<Language>;

TEST(EnumDescriptionHelperTest, EnumToDescription) {
  EXPECT_EQ(Lang::EnumToDescription(Language::Arabic), "ar");
  EXPECT_EQ(Lang::EnumToDescription(Language::TraditionalCH), "zh-TW");
  EXPECT_EQ(Lang::EnumToDescription(Language::NoCode), "NoCode");
  EXPECT_EQ(Lang::EnumToDescription(static_cast<Language>(99)), "99");
  EXPECT_EQ(Lang::EnumToDescription(static_cast<Language>(-5)), "-5");
}

TEST(EnumDescriptionHelperTest, MyTryEnum) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Names in a list are combined bit by bit: 2 | 19 stays 19, because 19 is 16 + 2 + 1 and already
  // holds the 2. Integers are taken only alone, so "1,2" fails.
  const Case kCases[] = {
      {"English", true, 1},
      {"TraditionalCH", true, 20},
      {"20", true, 20},
      {"+20", true, 20},
      {"-1", true, -1},
      {"99", true, 99},  // an integer need not name a member
      {" English ", true, 1},
      {"Arabic,English", true, 1},  // flags: 0 | 1
      {"English, Deutsch", true, 3},
      {"Deutsch ,SimplifiedCH", true, 19},
      {"english", false, 0},  // letter case counts
      {"zh-TW", false, 0},    // a description is not a name
      {"", false, 0},
      {"   ", false, 0},
      {"English,", false, 0},
      {"English,,Deutsch", false, 0},
      {"English,xx", false, 0},
      {"1.5", false, 0},
      {"0x10", false, 0},
      {"2147483648", false, 0},  // beyond the underlying 32 bits
      {"+-1", false, 0},
      {"1 2", false, 0},
      {"1,2", false, 0},
  };
  for (const Case& c : kCases) {
    // Starts at 30, so the rows that expect 0 also prove that a failed parse overwrites the
    // output.
    Language out = Language::NoCode;
    EXPECT_EQ(Lang::MyTryEnum(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(static_cast<int>(out), c.value) << '"' << c.text << '"';
  }
}

TEST(EnumDescriptionHelperTest, ToEnum) {
  // Arabic is the value 0, so a text that matches nothing gives the same result as "Arabic"
  // itself.
  const std::pair<const char*, Language> kCases[] = {
      {"zh-TW", Language::TraditionalCH},
      {"TraditionalCH", Language::TraditionalCH},
      {"20", Language::TraditionalCH},
      {"en", Language::English},
      {"Arabic,English", Language::English},
      {"xx", Language::Arabic},
      {"traditionalch", Language::Arabic},
      {"ZH-TW", Language::Arabic},  // descriptions compare exactly
      {" zh-TW", Language::Arabic},
      {"", Language::Arabic},
  };
  for (const auto& [text, expected] : kCases) EXPECT_EQ(Lang::ToEnum(text), expected) << text;
}

TEST(EnumDescriptionHelperTest, ToEnumSearchesDescriptionsInUnsignedValueOrder) {
  using S = bridge::EnumDescriptionHelper<Shared>;
  // 4 before 9, and -1 (all bits set) last, whatever the table order.
  EXPECT_EQ(S::ToEnum("same"), Shared::Low);
  // High is 9, while the member described as "High" is 7, so searching descriptions first would
  // give 7.
  EXPECT_EQ(S::ToEnum("High"), Shared::High);  // a name wins over a description
  EXPECT_EQ(S::ToEnum("nothing"), Shared::Zero);
  // Not an enumeration: its default.
  EXPECT_EQ(bridge::EnumDescriptionHelper<int>::ToEnum("5"), 0);
}

}  // namespace
