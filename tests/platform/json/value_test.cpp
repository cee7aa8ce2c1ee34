#include "platform/json/value.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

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
// A decoded text is mostly values and map entries: their size is the reader's memory traffic.
static_assert(sizeof(Value) == 40);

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

// Small maps are scanned (keys told apart by length and first byte before their bytes), large
// ones use their index: both must find the same members among keys that share lengths and
// first bytes.
TEST(ValueTest, SmallAndIndexedMapsFindTheSameKeys) {
  const std::string keys[] = {"", "a", "b", "ab", "ac", "ba", "abc", "abd"};
  Map small;
  Map large;
  for (int i = 0; i < 20; ++i) large.Set("filler" + std::to_string(i), i);
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    small.Set(keys[i], static_cast<int>(i));
    large.Set(keys[i], static_cast<int>(i));
  }
  small.Set("ac", "again");
  large.Set("ac", "again");
  ASSERT_EQ(small.size(), std::size(keys));
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    const Value expected = keys[i] == "ac" ? Value("again") : Value(static_cast<int>(i));
    for (const Map* m : {&small, &large}) {
      const Value* found = m->Find(keys[i]);
      ASSERT_NE(found, nullptr) << '"' << keys[i] << '"';
      EXPECT_EQ(*found, expected) << '"' << keys[i] << '"';
    }
  }
  for (const char* absent : {"c", "ad", "bb", "abe", "abcd", "A"}) {
    EXPECT_EQ(small.Find(absent), nullptr) << absent;
    EXPECT_EQ(large.Find(absent), nullptr) << absent;
  }
}

// A map large enough for an index keeps a working index of its own through every copy and
// move, and a map moved from is empty and takes new members (small again, so unindexed).
TEST(ValueTest, IndexedMapsSurviveCopiesAndMoves) {
  Map original;
  for (int i = 0; i < 40; ++i) original.Set("key" + std::to_string(i), i);
  const auto expectAll = [](const Map& m, int count, const char* what) {
    ASSERT_EQ(m.size(), static_cast<std::size_t>(count)) << what;
    for (int i = 0; i < count; ++i) {
      const Value* found = m.Find("key" + std::to_string(i));
      ASSERT_NE(found, nullptr) << what << ' ' << i;
      EXPECT_EQ(found->AsInt(), i) << what;
    }
    EXPECT_EQ(m.Find("key" + std::to_string(count)), nullptr) << what;
  };

  Map copied(original);
  Map assigned;
  assigned.Set("old", 1);
  assigned = original;
  // The copies index their own entries: growing the original leaves them as they were.
  original.Set("key40", 40);
  expectAll(copied, 40, "copy");
  expectAll(assigned, 40, "copy assignment");
  expectAll(original, 41, "original");

  Map moved(std::move(copied));
  Map moveAssigned;
  moveAssigned = std::move(assigned);
  expectAll(moved, 40, "move");
  expectAll(moveAssigned, 40, "move assignment");
  for (Map* from : {&copied, &assigned}) {
    EXPECT_TRUE(from->empty());  // NOLINT(bugprone-use-after-move): moved-from maps are usable
    EXPECT_EQ(from->Find("key1"), nullptr);
    from->Set("key0", 0);
    expectAll(*from, 1, "reused after a move");
  }
}

// A slot is the stored value itself: added as null at the end when the key is new, the
// existing one (in its place) when it is not, in small and indexed maps alike; values built
// in it with Emplace are what Find gives.
TEST(ValueTest, SlotsAreTheStoredValuesAndEmplaceBuildsInThem) {
  for (const int filler : {0, 30}) {
    Map m;
    for (int i = 0; i < filler; ++i) m.Set("f" + std::to_string(i), i);
    m.Set("a", 1);
    Value& added = m.Slot("b");
    EXPECT_TRUE(added.IsNull());
    EXPECT_EQ(&m.begin()[static_cast<std::ptrdiff_t>(m.size() - 1)].second, &added);
    added.Emplace<Map>().Set("inner", true);
    Value& again = m.Slot("a");
    EXPECT_EQ(&again, m.Find("a"));
    EXPECT_EQ(again, Value(1));
    again.Emplace<std::string>(std::string_view("text"));
    EXPECT_EQ(m.size(), static_cast<std::size_t>(filler) + 2);
    EXPECT_EQ(*m.Find("a"), Value("text"));
    EXPECT_EQ(*m.Find("b"), Value(Map{{"inner", Value(true)}}));
    List& list = m.Slot("c").Emplace<List>();
    list.emplace_back().Emplace<std::int64_t>(7);
    EXPECT_EQ(*m.Find("c"), Value(List{Value(7)}));
    // Replacing a container by a scalar leaves nothing of the container behind.
    m.Slot("b").Emplace<double>(2.5);
    EXPECT_EQ(*m.Find("b"), Value(2.5));
  }
}

// Every kind survives copies, moves and assignments between kinds; the wrong accessor throws;
// kinds never compare equal across (an int 1 is not an unsigned 1).
TEST(ValueTest, EveryKindCopiesMovesAndAssigns) {
  const std::vector<Value> kinds = {
      Value(),
      Value("a text long enough to live outside the string itself"),
      Value(std::int64_t{-5}),
      Value(std::uint64_t{5}),
      Value(2.5),
      Value(1.5f),
      Value(true),
      Value(platform::json::Char{u'x'}),
      Value(Map{{"k", Value(List{Value(1), Value("v")})}}),
      Value(List{Value(Map{{"a", Value(1)}}), Value()}),
      Value(platform::json::TextArray{"x", "y"}),
      Value(platform::json::EnumValue{3, "kThree"}),
  };
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const Value& v = kinds[i];
    EXPECT_EQ(static_cast<std::size_t>(v.kind()), i);
    Value copy(v);
    EXPECT_EQ(copy, v);
    Value moved(std::move(copy));
    EXPECT_EQ(moved, v);
    for (std::size_t j = 0; j < kinds.size(); ++j) {
      EXPECT_EQ(kinds[i] == kinds[j], i == j) << i << " vs " << j;
      Value target(kinds[j]);
      target = v;
      EXPECT_EQ(target, v) << j << " <- " << i;
      Value other(kinds[j]);
      other = Value(v);
      EXPECT_EQ(other, v) << j << " <- moved " << i;
    }
  }
  EXPECT_THROW((void)Value(1).AsText(), std::bad_variant_access);
  EXPECT_THROW((void)Value("x").AsMap(), std::bad_variant_access);
  EXPECT_THROW((void)Value().AsBool(), std::bad_variant_access);
  EXPECT_EQ(Value(1).IfMap(), nullptr);
  EXPECT_EQ(Value(List{}).IfText(), nullptr);
}

// A value may be given a part of itself: what it takes is taken out before it lets go of
// its own contents.
TEST(ValueTest, AValueTakesAPartOfItself) {
  Value v(Map{{"inner", Value(Map{{"deep", Value("kept text that is not short")}})}});
  v = std::move(v.AsMap().Find("inner")->AsMap().Find("deep")[0]);
  EXPECT_EQ(v, Value("kept text that is not short"));
  Value w(List{Value(List{Value(1), Value(2)}), Value(3)});
  w = w.AsList()[0];
  EXPECT_EQ(w, Value(List{Value(1), Value(2)}));
  // The same for a map given one of its own (indexed) member maps.
  Map inner;
  for (int i = 0; i < 20; ++i) inner.Set("k" + std::to_string(i), i);
  Map outer;
  outer.Set("inner", Value(inner));
  outer = std::move(outer.Find("inner")->AsMap());
  EXPECT_EQ(outer, inner);
  Map copied;
  copied.Set("inner", Value(inner));
  copied = copied.Find("inner")->AsMap();
  EXPECT_EQ(copied, inner);
  Value self("itself, long enough for its own storage");
  Value& alias = self;
  self = std::move(alias);
  EXPECT_EQ(self, Value("itself, long enough for its own storage"));
  self = alias;
  EXPECT_EQ(self, Value("itself, long enough for its own storage"));
}

}  // namespace
