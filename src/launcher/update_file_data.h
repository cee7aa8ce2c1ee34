#pragma once
// UpdateFileData: one file list (the packaged, the local and the remote copy, and the update
// record all share it), its JSON form and the difference that says what to download.
//
//   std::string error;
//   std::optional<UpdateFileData> remote = UpdateFileData::TryParse(body, &error);
//   if (!remote) { ...the file-list request failed... }
//   std::optional<UpdateFileData> local =
//   UpdateFileData::ReadFile(MainIoUtils::FileListBundlePath()); if (!local) { ...no local file
//   list... } std::vector<UpdateFileItem> todo = UpdateFileData::CalcResDiffList(*local, *remote);
//   io::WriteFile(MainIoUtils::FileListBundlePath(), remote->ToJson());
//
// JSON form: {"Files":{"<key>":{"path":"…","md5":"…","size":N},…}}, written compact with
// "Files" first, the entries in list order and "path", "md5", "size" inside each. On reading,
// names are matched exactly, one leading byte-order mark and unknown members are skipped, a
// missing entry member keeps its default (no text, size 0), "path" and "md5" are texts or
// null, "size" must be a JSON integer from 0 to 2^63 - 1; a missing "Files" member or a key
// repeated in it makes the list unreadable (which of the two entries would be meant cannot be
// known).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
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
  // Set and Find with the key's hash already at hand. A list of a hundred thousand entries
  // does not fit the caches, so the readers ask for the slot of a key early (Prefetch) and do
  // other work while it comes in.
  // keyKept: key is already a view into this map's arena (from Keep).
  bool SetHashed(std::string_view key, std::uint32_t hash, UpdateFileItem item,
                 bool keyKept = false);
  const UpdateFileItem* FindHashed(std::string_view key, std::uint32_t hash) const;
  void Prefetch(std::uint32_t hash) const;
  // A copy of text in the arena, valid as long as this map (also across moves of the map).
  std::string_view Keep(std::string_view text);
  // The same as a ListText borrowing from the arena.
  ListText KeepText(std::string_view text) { return ListText::Borrowed(Keep(text)); }
  static ListText Borrow(std::string_view kept) { return ListText::Borrowed(kept); }
  // Makes the arena's first block hold bytes: one block for a whole list read from a text of
  // that size.
  void ReserveTexts(std::size_t bytes);

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> hashes_;  // of entries_[i].first, so no key is hashed twice
  std::vector<Slot> slots_;            // a power of two in size, at most half full
  // Allocated on first use; its blocks never move, so the views into it survive a move of
  // the map.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_;
};

class UpdateFileData {
 public:
  UpdateFileMap Files;

  // Reads a file list; throws platform::json::JsonError naming the fault.
  static UpdateFileData FromJson(std::string_view text);
  // The same without an exception: nullopt when unreadable, with the reason in *error.
  static std::optional<UpdateFileData> TryParse(std::string_view text,
                                                std::string* error = nullptr);
  // A file list file: nullopt when it is missing or unreadable, with the reason in *error.
  static std::optional<UpdateFileData> ReadFile(const std::filesystem::path& path,
                                                std::string* error = nullptr);

  // Compact JSON as described above; {"Files":{}} when empty.
  std::string ToJson() const;

  // The remote entries to download, in remote order: those whose key the local list lacks, or
  // whose md5 (exact text, a missing one differing from any text) or size differs from the
  // local entry of the same key. Entries only the local list has are left alone. The result
  // is also written, as a file list, to the update record (MainIoUtils::UpdateRecordPath),
  // replacing it, on every call; a failure to write it is logged and changes nothing else.
  static std::vector<UpdateFileItem> CalcResDiffList(const UpdateFileData& AppValidFileList,
                                                     const UpdateFileData& RomateFileList);

  bool operator==(const UpdateFileData&) const = default;
};

}  // namespace launcher
