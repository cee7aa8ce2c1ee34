#pragma once
// UpdateFileMap: the entries of one file list by key, the store UpdateFileData reads into and
// walks. An insertion-ordered open-addressing index over one arena of texts, tuned for lists of
// a hundred thousand entries read on every launch.
//
//   UpdateFileMap files;
//   files.Set("ui/atlas.bundle", item);            // added at the end
//   files.Set("ui/atlas.bundle", newer);           // replaced in place, order unchanged
//   if (const UpdateFileItem* known = files.Find(key)) { ... }
//   for (const auto& [key, entry] : files) { ... }  // in insertion order
//
// The keys and entry texts handed out are views into the map's arena: valid while the map
// lives (a move keeps them valid; a copy has its own). UpdateFileData's reader fills the map
// through the private bulk path (AppendUnindexed, then Rehash, which finds a repeated key).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/update_file_item.h"

namespace launcher {

// The entries of a file list by key (the relative path), in the order they were read or added.
// Keys compare exactly. The keys, and the texts of the entries read from JSON, are kept in one
// arena owned by the map (a list of a hundred thousand entries would otherwise make three heap
// strings per entry); an entry copied out of the map owns its texts (see ListText).
class UpdateFileMap {
 public:
  using Entry = std::pair<std::string_view, UpdateFileItem>;
  using const_iterator = std::vector<Entry>::const_iterator;

  UpdateFileMap();
  UpdateFileMap(const UpdateFileMap& other);
  UpdateFileMap& operator=(const UpdateFileMap& other);
  UpdateFileMap(UpdateFileMap&& other) noexcept;
  UpdateFileMap& operator=(UpdateFileMap&& other) noexcept;
  ~UpdateFileMap();

  const UpdateFileItem* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Adds key at the end, or replaces the item of a key already there (keeping its place).
  // Returns true when the key was added.
  bool Set(std::string_view key, UpdateFileItem item);
  void Clear();
  void Reserve(std::size_t n);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  // Same entries in the same order.
  bool operator==(const UpdateFileMap& other) const { return entries_ == other.entries_; }

 private:
  // One open-addressing slot: the key's hash and the entry's position + 1 (0: empty). Lists
  // of a hundred thousand entries are read on every launch, so lookups stay in one flat array.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;
  };
  friend class UpdateFileData;

  static std::uint32_t Hash(std::string_view key);
  // The slot of key, or the empty slot where it would go.
  std::size_t SlotOf(std::string_view key, std::uint32_t hash) const;
  // Rebuilds the index with at least slotCount slots. Returns the position of the first entry
  // whose key an earlier entry already has (kept out of the index), or size() when none does.
  std::size_t Rehash(std::size_t slotCount);
  // Appends an entry that the index does not know yet; Rehash adds it. keptKey is from Keep.
  void AppendUnindexed(std::string_view keptKey, std::uint32_t hash, UpdateFileItem item);
  // The same for an entry whose texts are all kept already, made in place (the fast reader
  // appends a hundred thousand at a time).
  void AppendKept(std::string_view keptKey, std::uint32_t hash, std::string_view keptPath,
                  std::string_view keptMd5, std::int64_t size);
  // Throws unless one more entry fits the index's positions.
  void CheckRoom() const;
  // Set and Find with the key's hash already at hand. A list of a hundred thousand entries
  // does not fit the caches, so the readers ask for the slot of a key early (Prefetch) and do
  // other work while it comes in.
  // keyKept: key is already a view into this map's arena (from Keep).
  bool SetHashed(std::string_view key, std::uint32_t hash, UpdateFileItem item,
                 bool keyKept = false);
  const UpdateFileItem* FindHashed(std::string_view key, std::uint32_t hash) const;
  // The position of key's entry, or size() when there is none.
  std::size_t PositionOf(std::string_view key, std::uint32_t hash) const;
  void Prefetch(std::uint32_t hash) const;
  // A copy of text in the arena, valid as long as this map (also across moves of the map).
  std::string_view Keep(std::string_view text);
  // The same as a ListText borrowing from the arena.
  ListText KeepText(std::string_view text) { return ListText::Borrowed(Keep(text)); }
  static ListText Borrow(std::string_view kept) { return ListText::Borrowed(kept); }
  // Makes the arena's first block hold bytes: one block for a whole list read from a text of
  // that size.
  void ReserveTexts(std::size_t bytes);
  // A copy of text in the arena followed by spare zero bytes (a parser's padding), in one block
  // of its own when the arena is still empty; views into it are kept texts as from Keep.
  std::string_view KeepWithSpare(std::string_view text, std::size_t spare);
  // bytes of the arena (made on first use).
  char* AllocateText(std::size_t bytes);

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> hashes_;  // of entries_[i].first, so no key is hashed twice
  std::vector<Slot> slots_;            // a power of two in size, at most half full
  // Allocated on first use; its blocks never move, so the views into it survive a move of
  // the map.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_;
};

}  // namespace launcher
