#include "launcher/update_file_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/update_file_data.h"
#include "platform/json/strict_json.h"

namespace launcher {
namespace {

std::vector<std::string> KeysOf(const UpdateFileMap& map) {
  std::vector<std::string> keys;
  for (const auto& [key, item] : map) keys.emplace_back(key);
  return keys;
}

std::string KeyOf(int i) { return "ui/atlas_" + std::to_string(i) + ".ab"; }

// Enough entries that the index grows several times while they go in.
constexpr int kMany = 1000;

TEST(UpdateFileMapTest, EntriesKeepTheirOrderAndSetReplacesInPlace) {
  UpdateFileMap map;
  std::vector<std::string> expected;
  // Added in an order no hash would give.
  for (int i = kMany - 1; i >= 0; i -= 2) {
    EXPECT_TRUE(map.Set(KeyOf(i), {KeyOf(i), "m", i}));
    expected.push_back(KeyOf(i));
  }
  for (int i = 0; i < kMany; i += 2) {
    EXPECT_TRUE(map.Set(KeyOf(i), {KeyOf(i), "m", i}));
    expected.push_back(KeyOf(i));
  }
  EXPECT_EQ(KeysOf(map), expected);
  // Replacing keeps the place and the count; only the item changes.
  EXPECT_FALSE(map.Set(KeyOf(7), {"elsewhere", "n", -7}));
  EXPECT_FALSE(map.Set(KeyOf(0), {std::nullopt, std::nullopt, 0}));
  EXPECT_EQ(KeysOf(map), expected);
  EXPECT_EQ(map.size(), static_cast<std::size_t>(kMany));
  EXPECT_EQ(*map.Find(KeyOf(7)), (UpdateFileItem{"elsewhere", "n", -7}));
  EXPECT_EQ(*map.Find(KeyOf(0)), (UpdateFileItem{std::nullopt, std::nullopt, 0}));
  EXPECT_EQ(map.Find(KeyOf(8))->size, 8);
  // Cleared, it starts over: old keys are gone and new ones go in first.
  map.Clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.Find(KeyOf(7)), nullptr);
  EXPECT_TRUE(map.Set("b", {}));
  EXPECT_TRUE(map.Set("a", {}));
  EXPECT_EQ(KeysOf(map), (std::vector<std::string>{"b", "a"}));
}

// Keys that share all but a byte, a prefix, a case or a terminator: each finds its own entry,
// and a look-alike that was never added finds none, among enough entries that slots collide.
TEST(UpdateFileMapTest, LookAlikeKeysFindOnlyTheirOwnEntry) {
  const std::vector<std::string> present = {
      "a",    "ab",     "a/b",    "a/b/",   "A/b", "a/b.ab",      "a/b.ab ", std::string("a\0b", 3),
      "a\\b", "é/b.ab", "e/b.ab", "a/b.aa", "",    "a/b.ab.meta",
  };
  const std::vector<std::string> absent = {
      "b",  "A",     "a/",      "a/B",  "a/b.ab  ",         std::string("a\0c", 3), "a/b.ac",
      " a", "a/b.a", "a/b.abc", "\xC3", "ui/atlas_1000.ab", "ui/atlas_1.ab ",
  };
  UpdateFileMap map;
  for (int i = 0; i < kMany; ++i) map.Set(KeyOf(i), {std::nullopt, std::nullopt, i});
  for (std::size_t i = 0; i < present.size(); ++i) {
    map.Set(present[i], {present[i], std::nullopt, static_cast<std::int64_t>(kMany + i)});
  }
  for (std::size_t i = 0; i < present.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(present[i]));
    const UpdateFileItem* found = map.Find(present[i]);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->size, static_cast<std::int64_t>(kMany + i));
    EXPECT_EQ(found->path, present[i]);
  }
  for (const std::string& key : absent) {
    EXPECT_FALSE(map.Contains(key)) << testing::PrintToString(key);
  }
  for (int i = 0; i < kMany; ++i) ASSERT_EQ(map.Find(KeyOf(i))->size, i) << KeyOf(i);
  EXPECT_EQ(UpdateFileMap().Find("a"), nullptr);  // an empty map has no index yet
}

// A list read from JSON is filled in bulk and indexed after; a repeated key is found wherever
// it stands, also among more entries than the reader asks for ahead, and look-alikes are not
// taken for repeats.
TEST(UpdateFileMapTest, AReadListFindsARepeatedKeyWhereverItStands) {
  const auto listOf = [](const std::vector<std::string>& keys) {
    std::string text = R"({"Files":{)";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i != 0) text += ",";
      text += platform::json::WriteCompact(platform::json::Value(keys[i])) + ":{}";
    }
    return text + "}}";
  };
  std::vector<std::string> many;
  for (int i = 0; i < kMany; ++i) many.push_back(KeyOf(i));
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::optional<std::string> repeated;  // nullopt: the list reads
  } cases[] = {
      {"first two", {"a", "a"}, "a"},
      {"look-alikes", {"a", "A", "a ", "ab", "a/"}, std::nullopt},
      {"many, none repeated", many, std::nullopt},
      {"many, the last repeats the first",
       [&] {
         auto keys = many;
         keys.push_back(KeyOf(0));
         return keys;
       }(),
       KeyOf(0)},
      {"many, one repeated in the middle",
       [&] {
         auto keys = many;
         keys.insert(keys.begin() + 600, KeyOf(20));
         return keys;
       }(),
       KeyOf(20)},
      {"the earliest of two repeats is named",
       [&] {
         auto keys = many;
         keys.push_back(KeyOf(5));
         keys.insert(keys.begin() + 300, KeyOf(299));
         return keys;
       }(),
       KeyOf(299)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = listOf(c.keys);
    if (!c.repeated) {
      const UpdateFileData list = UpdateFileData::FromJson(text);
      EXPECT_EQ(KeysOf(list.Files), c.keys);
      for (const std::string& key : c.keys) EXPECT_TRUE(list.Files.Contains(key)) << key;
      continue;
    }
    std::string error;
    EXPECT_FALSE(UpdateFileData::TryParse(text, &error));
    EXPECT_EQ(error, "Files." + *c.repeated + ": the key is repeated");
  }
}

// Keys and texts handed out are views into the map's own store: a copy has its own, a move
// takes the store along, so neither depends on the source (or the caller's strings) living.
TEST(UpdateFileMapTest, CopiesAndMovesOutliveTheirSource) {
  auto source = std::make_unique<UpdateFileMap>();
  for (int i = 0; i < 40; ++i) {
    std::string key = KeyOf(i);  // gone after this round
    source->Set(key, {key + ".path", key + ".md5", i});
  }
  const std::vector<std::string> keys = KeysOf(*source);
  const auto check = [&](const UpdateFileMap& map) {
    EXPECT_EQ(KeysOf(map), keys);
    for (int i = 0; i < 40; ++i) {
      const UpdateFileItem* item = map.Find(KeyOf(i));
      ASSERT_NE(item, nullptr) << KeyOf(i);
      EXPECT_EQ(*item, (UpdateFileItem{KeyOf(i) + ".path", KeyOf(i) + ".md5", i}));
    }
  };
  UpdateFileMap copied(*source);
  UpdateFileMap assigned;
  assigned.Set("stale", {});
  assigned = *source;
  UpdateFileMap& self = assigned;
  assigned = self;
  UpdateFileMap moved(std::move(*source));
  UpdateFileMap moveAssigned;
  moveAssigned.Set("stale", {});
  moveAssigned = UpdateFileMap(copied);
  source.reset();
  for (const UpdateFileMap* map : {&copied, &assigned, &moved, &moveAssigned}) check(*map);
  EXPECT_FALSE(assigned.Contains("stale"));
  EXPECT_FALSE(moveAssigned.Contains("stale"));
  // A copy grows on its own: what is added to it is not in the other.
  EXPECT_TRUE(copied.Set("new", {}));
  EXPECT_FALSE(moved.Contains("new"));
  EXPECT_TRUE(moved == assigned);
  EXPECT_FALSE(moved == copied);
}

}  // namespace
}  // namespace launcher
