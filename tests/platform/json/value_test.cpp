#include "platform/json/value.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

using platform::json::List;
using platform::json::Map;
using platform::json::Value;

template <typename P>
concept SettableInMap = requires(Map m, P p) {
  m.Set("options", p);
};

// A pointer must not slip into a value as a boolean.
static_assert(!std::is_constructible_v<Value, const Map*>);
static_assert(!std::is_constructible_v<Value, Map*>);
static_assert(!std::is_constructible_v<Value, const Value*>);
static_assert(!std::is_constructible_v<Value, const List*>);
static_assert(!std::is_constructible_v<Value, const int*>);
static_assert(!std::is_convertible_v<const Map*, Value>);
static_assert(!SettableInMap<const Map*>);
// Texts, null and the value kinds still do.
static_assert(std::is_convertible_v<const char*, Value>);
static_assert(std::is_convertible_v<char*, Value>);
static_assert(std::is_convertible_v<std::nullptr_t, Value>);
static_assert(std::is_convertible_v<Map, Value>);
static_assert(SettableInMap<const Map&>);

TEST(ValueTest, CharacterPointersAreTextsAndNullptrIsNull) {
  char buffer[] = "abc";
  char* mutableText = buffer;
  const char* text = "xyz";
  EXPECT_EQ(Value(mutableText), Value(std::string("abc")));
  EXPECT_EQ(Value(text), Value(std::string("xyz")));
  EXPECT_TRUE(Value(nullptr).IsNull());
  Map m;
  m.Set("k", "v");
  EXPECT_EQ(m.Find("k")->AsText(), "v");
}

}  // namespace
