/*
 * Stores a file list as an insertion-ordered vector of entries, with a parallel vector of key
 * hashes and a linear-probing slot array that maps a hash to an entry position. Key bytes live in
 * an arena that hands out space and gives it back only as a whole. Entries arrive through
 * SetHashed, which keeps the index in step, or through the two append methods, which stay
 * invisible to lookups until Rehash runs. Lookups go from Hash through PositionOf to SlotOf.
 */
#include "launcher/update_file_map.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace launcher {

UpdateFileMap::UpdateFileMap() = default;
UpdateFileMap::UpdateFileMap(UpdateFileMap&& other) noexcept = default;
UpdateFileMap& UpdateFileMap::operator=(UpdateFileMap&& other) noexcept = default;
// arena_ is declared last and so destroyed first; the entries that die after it read only their
// own fields, not the borrowed bytes.
UpdateFileMap::~UpdateFileMap() = default;

// Hashes and slots are copied unchanged because they hold positions, not pointers, and the loop
// re-adds the entries in the same order.
UpdateFileMap::UpdateFileMap(const UpdateFileMap& other)
    : hashes_(other.hashes_), slots_(other.slots_) {
  // The views point into other's arena: the copy keeps its own.
  entries_.reserve(other.entries_.size());
  for (const auto& [key, item] : other.entries_) {
    // A missing text stays missing and an empty one stays present. Texts that other's items own
    // become arena texts here.
    UpdateFileItem kept{item.path ? KeepText(*item.path) : ListText(),
                        item.md5 ? KeepText(*item.md5) : ListText(), item.size};
    entries_.emplace_back(Keep(key), std::move(kept));
  }
}

UpdateFileMap& UpdateFileMap::operator=(const UpdateFileMap& other) {
  if (this != &other) *this = UpdateFileMap(other);
  return *this;
}

void UpdateFileMap::ReserveTexts(std::size_t bytes) {
  // A monotonic buffer needs an initial size above zero, and an arena already in use is left
  // alone.
  if (!arena_ && bytes != 0) arena_ = std::make_unique<std::pmr::monotonic_buffer_resource>(bytes);
}

char* UpdateFileMap::AllocateText(std::size_t bytes) {
  if (!arena_) arena_ = std::make_unique<std::pmr::monotonic_buffer_resource>();
  // Alignment 1 packs the texts without gaps.
  return static_cast<char*>(arena_->allocate(bytes, 1));
}

std::string_view UpdateFileMap::Keep(std::string_view text) {
  if (text.empty()) return {};
  char* kept = AllocateText(text.size());
  std::memcpy(kept, text.data(), text.size());
  return {kept, text.size()};
}

// The returned view leaves out the spare bytes: a text of 10 with 4 spare takes 14 bytes, and the
// view covers 10.
std::string_view UpdateFileMap::KeepWithSpare(std::string_view text, std::size_t spare) {
  ReserveTexts(text.size() + spare);
  char* kept = AllocateText(text.size() + spare);
  if (!text.empty()) std::memcpy(kept, text.data(), text.size());
  std::memset(kept + text.size(), 0, spare);
  return {kept, text.size()};
}

// Keys are paths of a few dozen bytes and two lists of a hundred thousand of them are hashed
// on every launch, so the key is taken eight bytes at a time (the last word overlapping the one
// before it) and folded in with a multiply each, which carries every bit of a word upwards;
// the finish of MurmurHash3 then brings the high bits down, so that the index's low bits
// depend on every byte. Only lookups see the hash.
std::uint32_t UpdateFileMap::Hash(std::string_view key) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  const auto word = [](const char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
  };
  const auto add = [](std::uint64_t h, std::uint64_t w) { return (h ^ w) * kMul; };
  const char* const data = key.data();
  const std::size_t n = key.size();
  // The length seeds the hash, so "a" and "aa", which fold in the same word below, still differ.
  std::uint64_t h = n * kMul;
  if (n >= 8) {
    // With 20 bytes the loop takes the words at 0 and 8, and the line after it takes the one at
    // 12, rereading bytes 12 to 15.
    for (std::size_t i = 0; i + 8 < n; i += 8) h = add(h, word(data + i));
    h = add(h, word(data + n - 8));
  } else if (n >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, data, 4);
    std::memcpy(&high, data + n - 4, 4);
    h = add(h, (std::uint64_t{high} << 32) | low);
  } else if (n > 0) {
    const auto byte = [data](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(data[i])};
    };
    h = add(h, byte(0) | (byte(n / 2) << 8) | (byte(n - 1) << 16));
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

// Needs a non-empty index with at least one free slot, or the probe would not end; the callers
// check for the former, and keeping the index at most half full gives the latter.
std::size_t UpdateFileMap::SlotOf(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry == 0) return i;
    if (slot.hash == hash && entries_[slot.entry - 1].first == key) return i;
  }
}

// Rounds up to a power of two, from 16: 36 gives 64. Stopping at a repeated key leaves that entry
// and all after it out of the index.
std::size_t UpdateFileMap::Rehash(std::size_t slotCount) {
  std::size_t size = 16;
  while (size < slotCount) size *= 2;
  slots_.assign(size, Slot{});
  // The slots a few entries ahead are asked for early: a large index does not fit the caches.
  constexpr std::size_t kAhead = 16;
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n && i < kAhead; ++i) Prefetch(hashes_[i]);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) Prefetch(hashes_[i + kAhead]);
    Slot& slot = slots_[SlotOf(entries_[i].first, hashes_[i])];
    // SlotOf returns a used slot only when its key is equal, so this entry is a repeat.
    if (slot.entry != 0) return i;
    slot = {hashes_[i], static_cast<std::uint32_t>(i + 1)};
  }
  return n;
}

void UpdateFileMap::CheckRoom() const {
  if (entries_.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
    throw std::length_error("a file list holds at most 2^32 - 2 entries");
  }
}

void UpdateFileMap::AppendUnindexed(std::string_view keptKey, std::uint32_t hash,
                                    UpdateFileItem item) {
  CheckRoom();
  entries_.emplace_back(keptKey, std::move(item));
  hashes_.push_back(hash);
}

void UpdateFileMap::AppendKept(std::string_view keptKey, std::uint32_t hash,
                               std::string_view keptPath, std::string_view keptMd5,
                               std::int64_t size) {
  CheckRoom();
  Entry& entry = entries_.emplace_back();
  entry.first = keptKey;
  entry.second.path.Borrow(keptPath);
  entry.second.md5.Borrow(keptMd5);
  entry.second.size = size;
  hashes_.push_back(hash);
}

// Keeps the index at most half full for n entries: 100 asks for 200 slots and gets 256.
void UpdateFileMap::Reserve(std::size_t n) {
  entries_.reserve(n);
  hashes_.reserve(n);
  if (slots_.size() < 2 * n) Rehash(2 * n);
}

const UpdateFileItem* UpdateFileMap::Find(std::string_view key) const {
  return FindHashed(key, Hash(key));
}

// The pointer leads into entries_, so an insertion that makes the vector grow invalidates it.
const UpdateFileItem* UpdateFileMap::FindHashed(std::string_view key, std::uint32_t hash) const {
  const std::size_t at = PositionOf(key, hash);
  return at == entries_.size() ? nullptr : &entries_[at].second;
}

std::size_t UpdateFileMap::PositionOf(std::string_view key, std::uint32_t hash) const {
  if (slots_.empty()) return entries_.size();
  const Slot& slot = slots_[SlotOf(key, hash)];
  return slot.entry == 0 ? entries_.size() : slot.entry - 1;
}

void UpdateFileMap::Prefetch(std::uint32_t hash) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

bool UpdateFileMap::Set(std::string_view key, UpdateFileItem item) {
  return SetHashed(key, Hash(key), std::move(item));
}

bool UpdateFileMap::SetHashed(std::string_view key, std::uint32_t hash, UpdateFileItem item,
                              bool keyKept) {
  CheckRoom();
  // Must come before SlotOf, since Rehash replaces the slots. With 16 slots, the ninth entry gives
  // 18 > 16 and asks for 36, which becomes 64.
  if (2 * (entries_.size() + 1) > slots_.size()) Rehash(4 * (entries_.size() + 1));
  Slot& slot = slots_[SlotOf(key, hash)];
  if (slot.entry != 0) {
    entries_[slot.entry - 1].second = std::move(item);
    return false;
  }
  entries_.emplace_back(keyKept ? key : Keep(key), std::move(item));
  hashes_.push_back(hash);
  // The size after the append is the new position + 1, as a slot stores it.
  slot = {hash, static_cast<std::uint32_t>(entries_.size())};
  return true;
}

// Every view handed out earlier ends here. With no slots left, PositionOf reports nothing found
// until the next Set builds an index again.
void UpdateFileMap::Clear() {
  entries_.clear();
  hashes_.clear();
  slots_.clear();
  arena_.reset();
}

}  // namespace launcher
