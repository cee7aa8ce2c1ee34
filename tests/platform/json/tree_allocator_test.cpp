#include "platform/json/tree_allocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "platform/json/value.h"

namespace {

namespace tree_storage = platform::json::tree_storage;
using platform::json::List;
using platform::json::Map;
using platform::json::Value;

// Runs f on a thread of its own, which starts with nothing kept.
template <typename F>
void OnFreshThread(F f) {
  std::thread thread(f);
  thread.join();
}

TEST(TreeAllocatorTest, AnArrayLetGoOfIsHandedOutAgainForItsSizeClass) {
  if (!tree_storage::kKeepsBlocks) GTEST_SKIP() << "nothing is kept in a sanitizer build";
  OnFreshThread([] {
    void* const block = tree_storage::Allocate(100);
    tree_storage::Free(block, 100);
    EXPECT_EQ(tree_storage::KeptBytesForTests(), 128u);  // its class: 97 to 128 bytes

    void* const other = tree_storage::Allocate(160);  // another class: a new block
    EXPECT_NE(other, block);
    EXPECT_EQ(tree_storage::Allocate(128), block);
    EXPECT_EQ(tree_storage::KeptBytesForTests(), 0u);
    tree_storage::Free(block, 128);
    tree_storage::Free(other, 160);
    EXPECT_EQ(tree_storage::KeptBytesForTests(), 128u + 160u);

    // Past 4 KiB, the classes go in 1 KiB steps.
    void* const list = tree_storage::Allocate(5000);
    tree_storage::Free(list, 5000);
    EXPECT_EQ(tree_storage::KeptBytesForTests(), 128u + 160u + 5120u);
    EXPECT_EQ(tree_storage::Allocate(4097), list);
    tree_storage::Free(list, 4097);

    // Beyond the largest kept size, the heap has it back at once.
    void* const large = tree_storage::Allocate(tree_storage::kLargestKept + 1);
    tree_storage::Free(large, tree_storage::kLargestKept + 1);
    EXPECT_EQ(tree_storage::KeptBytesForTests(), 128u + 160u + 5120u);
  });
}

TEST(TreeAllocatorTest, WhatAThreadKeepsIsBounded) {
  if (!tree_storage::kKeepsBlocks) GTEST_SKIP() << "nothing is kept in a sanitizer build";
  OnFreshThread([] {
    constexpr std::size_t kSize = tree_storage::kLargestKept;
    constexpr std::size_t kCount = tree_storage::kKeptBytesPerThread / kSize + 50;
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < kCount; ++i) blocks.push_back(tree_storage::Allocate(kSize));
    for (void* b : blocks) tree_storage::Free(b, kSize);
    EXPECT_EQ(tree_storage::KeptBytesForTests(), tree_storage::kKeptBytesPerThread);
    // A smaller class finds no room left either.
    tree_storage::Free(tree_storage::Allocate(64), 64);
    EXPECT_EQ(tree_storage::KeptBytesForTests(), tree_storage::kKeptBytesPerThread);
  });
}

// Maps and lists cross threads: made on one, let go of on another, whose later trees are built
// from the arrays it kept.
TEST(TreeAllocatorTest, TreesMadeOnOneThreadEndOnAnother) {
  const auto makeTree = [](int n) {
    List records;
    for (int i = 0; i < n; ++i) {
      Map record;
      record.Set("id", i);
      record.Set("name", "record " + std::to_string(i) + " of the season ranking");
      record.Set("tags", List{Value("a"), Value(i)});
      records.emplace_back(std::move(record));
    }
    return Value(std::move(records));
  };
  Value tree;
  OnFreshThread([&] { tree = makeTree(200); });
  const Value expected = makeTree(200);
  ASSERT_EQ(tree, expected);

  OnFreshThread([&] {
    Value taken = std::move(tree);
    taken = Value();
    if (tree_storage::kKeepsBlocks) {
      EXPECT_GT(tree_storage::KeptBytesForTests(), 0u);
    }
    const Value again = makeTree(200);
    EXPECT_EQ(again, expected);
    const Value::Kind kind = again.AsList()[199].AsMap().Find("tags")->AsList()[1].kind();
    EXPECT_EQ(kind, Value::Kind::kInt);
  });
}

}  // namespace
