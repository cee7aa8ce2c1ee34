/*
 * Implements string-keyed maps and the tagged-union values they hold. A map stores its entries in
 * one array; from twelve entries on, IndexLast gives it a hash index of entry positions for Find
 * to use, and changes to the entries must keep that index in step. A value builds, copies and ends
 * the one union member its kind names. Since maps and lists hold values, copying, comparing and
 * destroying recurse through the tree.
 */
#include "platform/json/value.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

namespace platform::json {

namespace {

std::size_t HashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

Map::Map() = default;

Map::Map(std::initializer_list<Entry> entries) {
  Reserve(entries.size());
  for (const Entry& e : entries) Set(e.first, e.second);
}

// The index holds positions, not pointers, so a plain copy of it fits the copied entries and no
// key is hashed again.
Map::Map(const Map& other) : entries_(other.entries_) {
  if (other.index_ != nullptr) {
    const std::size_t n = std::size_t{other.IndexSize()} + 1;
    index_ = std::make_unique_for_overwrite<std::uint32_t[]>(n);
    std::copy_n(other.index_.get(), n, index_.get());
  }
}

Map& Map::operator=(const Map& other) {
  // The copy is complete before this map gives anything up, so a failed allocation leaves it
  // unchanged.
  if (this != &other) *this = Map(other);
  return *this;
}

// Needs an index. The mask relies on a power of two, and the loop ends because at least half the
// slots are empty. With 32 slots, a hash of 63 starts at slot 31, kept in index_[32], and goes on
// at slot 0, in index_[1].
std::size_t Map::IndexSlot(std::string_view key) const {
  const std::size_t mask = IndexSize() - 1;
  std::size_t slot = HashKey(key) & mask;
  while (true) {
    const std::uint32_t at = index_[slot + 1];
    if (at == 0 || entries_[at - 1].first == key) return slot + 1;
    slot = (slot + 1) & mask;
  }
}

void Map::RebuildIndex() {
  if (entries_.size() < kIndexThreshold) {
    index_.reset();
    return;
  }
  // At least two slots per entry: 16 entries get 32 slots, 17 get 64.
  std::size_t capacity = 32;
  while (capacity < entries_.size() * 2) capacity *= 2;
  index_ = std::make_unique<std::uint32_t[]>(capacity + 1);  // all slots empty
  // Set before the loop, as IndexSlot reads the size from here.
  index_[0] = static_cast<std::uint32_t>(capacity);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    index_[IndexSlot(entries_[i].first)] = static_cast<std::uint32_t>(i + 1);
  }
}

const Value* Map::Find(std::string_view key) const {
  if (index_ != nullptr) {
    const std::uint32_t at = index_[IndexSlot(key)];
    return at == 0 ? nullptr : &entries_[at - 1].second;
  }
  for (const Entry& e : entries_) {
    if (SameKey(e.first, key)) return &e.second;
  }
  return nullptr;
}

Value* Map::Find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Map*>(this)->Find(key));
}

// A replaced value keeps its place in the order. The reference returned, like a pointer from Find,
// holds only until the entries are reallocated or shifted.
Value& Map::Set(std::string key, Value value) {
  if (Value* existing = Find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  entries_.emplace_back(std::move(key), std::move(value));
  IndexLast();
  return entries_.back().second;
}

// A value already there is returned as it is, not reset to null.
Value& Map::SlotInIndexed(std::string_view key) {
  if (Value* existing = Find(key)) return *existing;
  entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                        std::forward_as_tuple());
  IndexLast();
  return entries_.back().second;
}

// Expects the new entry to be in place already. With 32 slots, the 17th entry needs 34 and so
// causes a rebuild.
void Map::IndexLast() {
  if (index_ != nullptr && entries_.size() * 2 <= IndexSize()) {
    index_[IndexSlot(entries_.back().first)] = static_cast<std::uint32_t>(entries_.size());
  } else if (entries_.size() >= kIndexThreshold) {
    RebuildIndex();
  }
}

bool Map::Erase(std::string_view key) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.first == key; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  // Later entries have moved down by one, so their stored positions no longer hold. Below twelve
  // entries this drops the index.
  RebuildIndex();
  return true;
}

void Map::Clear() {
  entries_.clear();
  index_.reset();
}

bool Map::operator==(const Map& other) const {
  if (size() != other.size()) return false;
  for (const Entry& e : entries_) {
    // Sizes match and keys are unique, so looking up from one side is enough.
    const Value* v = other.Find(e.first);
    if (v == nullptr || !(*v == e.second)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Value

// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): BuildFrom makes one member alive
Value::Value(const Value& other) { BuildFrom(other); }

Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  // Taken out first: other may be held inside this value (a member of its map, say).
  Value taken(std::move(other));
  if (!Trivial(kind_)) DestroyHeld();
  kind_ = Kind::kNull;
  MoveFrom(taken);
  return *this;
}

void Value::MoveFrom(Value& other) noexcept { BuildFrom(std::move(other)); }

// Owning members are started with construct_at, since none is alive to assign to. kind_ is set
// after the member stands, so a copy that throws leaves it null. A moved-from text, map or list
// keeps its kind, because other must still destroy it.
template <typename Other>
void Value::BuildFrom(Other&& other) {
  // A copy takes const members, a move takes them as rvalues.
  const auto take = [](auto& member) -> decltype(auto) {
    if constexpr (std::is_rvalue_reference_v<Other&&>) {
      return std::move(member);
    } else {
      return std::as_const(member);
    }
  };
  switch (other.kind_) {
    case Kind::kNull:
      break;
    case Kind::kText:
      std::construct_at(&text_, take(other.text_));
      break;
    case Kind::kInt:
      int_ = other.int_;
      break;
    case Kind::kUInt:
      uint_ = other.uint_;
      break;
    case Kind::kDouble:
      double_ = other.double_;
      break;
    case Kind::kFloat:
      float_ = other.float_;
      break;
    case Kind::kBool:
      bool_ = other.bool_;
      break;
    case Kind::kChar:
      char_ = other.char_;
      break;
    case Kind::kMap:
      std::construct_at(&map_, take(other.map_));
      break;
    case Kind::kList:
      std::construct_at(&list_, take(other.list_));
      break;
    case Kind::kTextArray:
      std::construct_at(&array_, take(other.array_));
      break;
    case Kind::kEnum:
      if constexpr (std::is_rvalue_reference_v<Other&&>) {
        std::construct_at(&enum_, std::move(other.enum_));
        // What the move leaves is null, which other then is: it has no enumeration value.
        other.kind_ = Kind::kNull;
        kind_ = Kind::kEnum;
        return;
      } else {
        std::construct_at(&enum_, std::make_unique<EnumValue>(*other.enum_));
      }
      break;
  }
  kind_ = other.kind_;
}

// Leaves kind_ as it was: unless the value itself is ending, the caller must reset it, or the
// member would be destroyed twice.
void Value::DestroyHeld() noexcept {
  switch (kind_) {
    case Kind::kText:
      std::destroy_at(&text_);
      break;
    case Kind::kMap:
      std::destroy_at(&map_);
      break;
    case Kind::kList:
      std::destroy_at(&list_);
      break;
    case Kind::kTextArray:
      std::destroy_at(&array_);
      break;
    case Kind::kEnum:
      std::destroy_at(&enum_);
      break;
    default:
      break;
  }
}

// Kinds are compared first, so 1 held as kInt differs from 1 held as kUInt or kDouble. A NaN is
// unequal even to itself.
bool Value::operator==(const Value& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::kNull:
      return true;
    case Kind::kText:
      return text_ == other.text_;
    case Kind::kInt:
      return int_ == other.int_;
    case Kind::kUInt:
      return uint_ == other.uint_;
    case Kind::kDouble:
      return double_ == other.double_;
    case Kind::kFloat:
      return float_ == other.float_;
    case Kind::kBool:
      return bool_ == other.bool_;
    case Kind::kChar:
      return char_ == other.char_;
    case Kind::kMap:
      return map_ == other.map_;
    case Kind::kList:
      return list_ == other.list_;
    case Kind::kTextArray:
      return array_ == other.array_;
    case Kind::kEnum:
      // Compares number and name, not the addresses of the holders.
      return *enum_ == *other.enum_;
  }
  return false;
}

}  // namespace platform::json
