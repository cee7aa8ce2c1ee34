#include "platform/json/enum_members.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace test_enums {
enum class Tiny : std::int8_t { kMinus = -1, kZero = 0, kAlias = 0, kTen = 10 };
}  // namespace test_enums

template <>
struct platform::json::EnumMembers<test_enums::Tiny> {
  static constexpr std::array<EnumMember<test_enums::Tiny>, 4> kMembers{{
      {test_enums::Tiny::kMinus, "kMinus", "minus"},
      {test_enums::Tiny::kZero, "kZero"},
      {test_enums::Tiny::kAlias, "kAlias", "alias"},
      {test_enums::Tiny::kTen, "kTen", ""},
  }};
};

namespace platform::json {
namespace {

using test_enums::Tiny;

TEST(EnumMembersTest, LookupsByValueAndByName) {
  static_assert(HasEnumMembers<Tiny>);
  static_assert(!HasEnumMembers<int>);
  // Lookups are usable at compile time.
  static_assert(FindEnumMember(Tiny::kTen)->name == "kTen");

  EXPECT_EQ(FindEnumMember(Tiny::kAlias)->name, "kZero");  // the first member of a value
  EXPECT_EQ(FindEnumMember(static_cast<Tiny>(5)), nullptr);
  EXPECT_EQ(FindEnumMemberByName<Tiny>("kAlias")->description, "alias");
  EXPECT_EQ(FindEnumMemberByName<Tiny>("kten"), nullptr);          // letter case counts
  EXPECT_EQ(FindEnumMemberByName<Tiny>("kTen")->description, "");  // empty, yet present
  EXPECT_EQ(FindEnumMemberByName<Tiny>("kZero")->description, std::nullopt);

  EXPECT_EQ(EnumName(Tiny::kMinus), "kMinus");
  // An 8-bit value without a member is still a number, not a character.
  EXPECT_EQ(EnumName(static_cast<Tiny>(65)), "65");
  EXPECT_EQ(EnumName(static_cast<Tiny>(-128)), "-128");
}

}  // namespace
}  // namespace platform::json
