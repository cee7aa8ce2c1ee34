#pragma once
// Value: one JSON value as the bridge, the facades and the launcher pass it around.
//
// A value is null, a text, an integer, a double, a boolean, a map or a list. Maps keep a
// null member apart from an absent key and hold at most one value per key. Maps built
// for sending may also carry the richer kinds the encoder knows how to write: unsigned
// integers, single-precision floats, single characters, arrays of texts and enumeration
// values (written as their member name).
//
//   Map m;
//   m.Set("method_name", "trn_carrier");
//   m.Set("callback", 101);
//   if (const Value* v = m.Find("callback")) { ... }      // nullptr: the key is absent
//   m.Set("extra", nullptr);                              // present, and null

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>  // std::bad_variant_access
#include <vector>

#include "platform/json/tree_allocator.h"

namespace platform::json {

class Value;

// A single UTF-16 character, written as a one-character string.
struct Char {
  char16_t code = 0;
  bool operator==(const Char&) const = default;
};

// An enumeration value put into a map as such; it is written as its member name (the
// decimal value when it names no member). Facades put enumerations in as integers.
struct EnumValue {
  std::int64_t value = 0;
  std::string name;
  bool operator==(const EnumValue&) const = default;
};

using List = std::vector<Value, TreeAllocator<Value>>;
using TextArray = std::vector<std::string>;

// String-keyed map of values: insertion-ordered storage, one value per key. Iteration
// order is the storage order, which no reader may rely on. Large maps keep a small
// open-addressing index so that lookups and duplicate replacement stay O(1).
class Map {
 public:
  using Entry = std::pair<std::string, Value>;
  using Entries = std::vector<Entry, TreeAllocator<Entry>>;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;

  Map();
  Map(std::initializer_list<Entry> entries);
  Map(const Map& other);
  Map(Map&& other) noexcept;
  Map& operator=(const Map& other);
  Map& operator=(Map&& other) noexcept;
  ~Map();

  // The value under key, or nullptr when the key is absent.
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  // Stores value under key, replacing an earlier value of the same key.
  Value& Set(std::string key, Value value);
  // The value under key, or a null value added under key when it is absent, as the last
  // entry. A reader builds each member right where it is stored this way, instead of
  // moving a finished value (and its key) in.
  Value& Slot(std::string_view key);
  // Removes key; false when it was absent.
  bool Erase(std::string_view key);
  void Clear();
  void Reserve(std::size_t n);

  // Defined after Value, which they need complete.
  std::size_t size() const;
  bool empty() const;
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;

  // Equal when both hold the same keys with equal values, in any order.
  bool operator==(const Map& other) const;

 private:
  // Below this many entries a linear scan beats hashing.
  static constexpr std::size_t kIndexThreshold = 12;

  // The keys of a small map mostly differ in length or first byte: those are told apart
  // without a call to compare their bytes.
  static bool SameKey(const std::string& k, std::string_view key) {
    return k.size() == key.size() && (key.empty() || (k[0] == key[0] && k == key));
  }
  // Slot for a map that has an index, or will have one with the new entry.
  Value& SlotInIndexed(std::string_view key);
  void RebuildIndex();
  // Enters the last entry into the index (building it when the map has grown large).
  void IndexLast();
  // The position in index_ of key, or of the empty slot where it would go.
  std::size_t IndexSlot(std::string_view key) const;

  Entries entries_;
  // The number of slots of the index (0 without one).
  std::uint32_t IndexSize() const { return index_ == nullptr ? 0 : index_[0]; }

  // Only for large maps: an open-addressing table of entry positions + 1 (0 = empty slot) in
  // index_[1] to index_[IndexSize()], which index_[0] holds. A bare array that holds its own
  // size keeps a map, and with it every value, as small as a vector and a pointer.
  std::unique_ptr<std::uint32_t[]> index_;
};

// A tagged union rather than a std::variant: building, moving and ending a value are switches
// the compiler inlines, where a variant calls through a table of functions each time, and a
// reader does all three for every member it reads.
class Value {
 public:
  enum class Kind : std::uint8_t {
    kNull,
    kText,
    kInt,   // signed integer of any width, held as 64 bits
    kUInt,  // unsigned integer of any width, held as 64 bits
    kDouble,
    kFloat,  // single precision: written in its own shortest form
    kBool,
    kChar,
    kMap,
    kList,
    kTextArray,
    kEnum,
  };

  // Each constructor makes the one union member of its kind alive, and only that one.
  // NOLINTBEGIN(cppcoreguidelines-pro-type-member-init): the check takes every member of the
  // union for a field to initialise
  Value() noexcept {}
  Value(std::nullptr_t) noexcept {}
  Value(std::string text) : kind_(Kind::kText) { std::construct_at(&text_, std::move(text)); }
  // Texts are built right in the value: a temporary string moved in would copy a short text
  // (held inside the string itself) a second time.
  Value(std::string_view text) : kind_(Kind::kText) { std::construct_at(&text_, text); }
  // A null pointer is no text: it makes a null value (JSON null), as a missing text does.
  Value(const char* text) {
    if (text != nullptr) Emplace<std::string>(text);
  }
  Value(char* text) : Value(static_cast<const char*>(text)) {}
  // No other pointer makes a value: a pointer would otherwise become a boolean, and a
  // `const Map*` put into a map would be sent as true.
  template <typename T>
  requires(!std::is_same_v<std::remove_cv_t<T>, char>) Value(T*)
  = delete;
  Value(bool b) noexcept : bool_(b), kind_(Kind::kBool) {}
  Value(double d) noexcept : double_(d), kind_(Kind::kDouble) {}
  Value(float f) noexcept : float_(f), kind_(Kind::kFloat) {}
  Value(Char c) noexcept : char_(c), kind_(Kind::kChar) {}
  Value(Map m) noexcept : kind_(Kind::kMap) { std::construct_at(&map_, std::move(m)); }
  Value(List l) noexcept : kind_(Kind::kList) { std::construct_at(&list_, std::move(l)); }
  Value(TextArray a) noexcept : kind_(Kind::kTextArray) {
    std::construct_at(&array_, std::move(a));
  }
  Value(EnumValue e) : kind_(Kind::kEnum) {
    std::construct_at(&enum_, std::make_unique<EnumValue>(std::move(e)));
  }
  template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                             !std::is_same_v<I, char> && std::is_signed_v<I>,
                                         int> = 0>
  Value(I i) noexcept : int_(static_cast<std::int64_t>(i)), kind_(Kind::kInt) {}
  template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                             !std::is_same_v<I, char> && std::is_unsigned_v<I>,
                                         int> = 0>
  Value(I i) noexcept : uint_(static_cast<std::uint64_t>(i)), kind_(Kind::kUInt) {}
  // An enumeration type is stored as its integer, as facades send them.
  template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  Value(E e) noexcept : Value(static_cast<std::underlying_type_t<E>>(e)) {}
  // NOLINTEND(cppcoreguidelines-pro-type-member-init)

  Value(const Value& other);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): MoveFrom makes one member alive
  Value(Value&& other) noexcept { MoveFrom(other); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (!Trivial(kind_)) DestroyHeld();
  }

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind() == Kind::kNull; }
  bool IsText() const { return kind() == Kind::kText; }
  bool IsInt() const { return kind() == Kind::kInt; }
  bool IsUInt() const { return kind() == Kind::kUInt; }
  bool IsDouble() const { return kind() == Kind::kDouble; }
  bool IsFloat() const { return kind() == Kind::kFloat; }
  bool IsBool() const { return kind() == Kind::kBool; }
  bool IsChar() const { return kind() == Kind::kChar; }
  bool IsMap() const { return kind() == Kind::kMap; }
  bool IsList() const { return kind() == Kind::kList; }
  bool IsTextArray() const { return kind() == Kind::kTextArray; }
  bool IsEnum() const { return kind() == Kind::kEnum; }
  // Any integer kind (kInt, kUInt).
  bool IsInteger() const { return IsInt() || IsUInt(); }
  // Any number kind (integers, doubles, floats).
  bool IsNumber() const { return IsInteger() || IsDouble() || IsFloat(); }

  // Accessors for the kind the value holds; calling the wrong one is a programming error
  // (std::bad_variant_access).
  const std::string& AsText() const { return Held<std::string>(); }
  std::string& AsText() { return Held<std::string>(); }
  std::int64_t AsInt() const { return Held<std::int64_t>(); }
  std::uint64_t AsUInt() const { return Held<std::uint64_t>(); }
  double AsDouble() const { return Held<double>(); }
  float AsFloat() const { return Held<float>(); }
  bool AsBool() const { return Held<bool>(); }
  Char AsChar() const { return Held<Char>(); }
  const Map& AsMap() const { return Held<Map>(); }
  Map& AsMap() { return Held<Map>(); }
  const List& AsList() const { return Held<List>(); }
  List& AsList() { return Held<List>(); }
  const TextArray& AsTextArray() const { return Held<TextArray>(); }
  const EnumValue& AsEnum() const { return *Held<std::unique_ptr<EnumValue>>(); }

  // Replaces the value with a T (one of the kinds' own types: std::string, std::int64_t,
  // double, bool, Map, List, ...) built in place from args, and returns it.
  template <typename T, typename... Args>
  T& Emplace(Args&&... args) {
    if (!Trivial(kind_)) DestroyHeld();
    kind_ = Kind::kNull;  // until the new one stands, should building it throw
    if constexpr (std::is_same_v<T, EnumValue>) {
      auto made = std::make_unique<EnumValue>(std::forward<Args>(args)...);
      EnumValue& held = *std::construct_at(&enum_, std::move(made));
      kind_ = Kind::kEnum;
      return held;
    } else {
      T& held = *std::construct_at(Member<T>(), std::forward<Args>(args)...);
      kind_ = KindOf<T>();
      return held;
    }
  }

  // Pointer access: nullptr when the value is of another kind.
  const Map* IfMap() const { return IsMap() ? &map_ : nullptr; }
  Map* IfMap() { return IsMap() ? &map_ : nullptr; }
  const List* IfList() const { return IsList() ? &list_ : nullptr; }
  const std::string* IfText() const { return IsText() ? &text_ : nullptr; }

  // Structural equality: same kind and same contents (maps in any order).
  bool operator==(const Value& other) const;

 private:
  // The kinds that hold nothing to destroy.
  static constexpr bool Trivial(Kind k) {
    constexpr unsigned kOwning =
        1u << static_cast<unsigned>(Kind::kText) | 1u << static_cast<unsigned>(Kind::kMap) |
        1u << static_cast<unsigned>(Kind::kList) | 1u << static_cast<unsigned>(Kind::kTextArray) |
        1u << static_cast<unsigned>(Kind::kEnum);
    return ((1u << static_cast<unsigned>(k)) & kOwning) == 0;
  }

  template <typename T>
  static constexpr Kind KindOf() {
    if constexpr (std::is_same_v<T, std::string>) return Kind::kText;
    if constexpr (std::is_same_v<T, std::int64_t>) return Kind::kInt;
    if constexpr (std::is_same_v<T, std::uint64_t>) return Kind::kUInt;
    if constexpr (std::is_same_v<T, double>) return Kind::kDouble;
    if constexpr (std::is_same_v<T, float>) return Kind::kFloat;
    if constexpr (std::is_same_v<T, bool>) return Kind::kBool;
    if constexpr (std::is_same_v<T, Char>) return Kind::kChar;
    if constexpr (std::is_same_v<T, Map>) return Kind::kMap;
    if constexpr (std::is_same_v<T, List>) return Kind::kList;
    if constexpr (std::is_same_v<T, TextArray>) return Kind::kTextArray;
    if constexpr (std::is_same_v<T, std::unique_ptr<EnumValue>>) return Kind::kEnum;
  }

  template <typename T>
  T* Member() {
    if constexpr (std::is_same_v<T, std::string>) return &text_;
    if constexpr (std::is_same_v<T, std::int64_t>) return &int_;
    if constexpr (std::is_same_v<T, std::uint64_t>) return &uint_;
    if constexpr (std::is_same_v<T, double>) return &double_;
    if constexpr (std::is_same_v<T, float>) return &float_;
    if constexpr (std::is_same_v<T, bool>) return &bool_;
    if constexpr (std::is_same_v<T, Char>) return &char_;
    if constexpr (std::is_same_v<T, Map>) return &map_;
    if constexpr (std::is_same_v<T, List>) return &list_;
    if constexpr (std::is_same_v<T, TextArray>) return &array_;
    if constexpr (std::is_same_v<T, std::unique_ptr<EnumValue>>) return &enum_;
  }

  template <typename T>
  T& Held() {
    if (kind_ != KindOf<T>()) throw std::bad_variant_access();
    return *Member<T>();
  }
  template <typename T>
  const T& Held() const {
    return const_cast<Value*>(this)->Held<T>();
  }

  // Builds in this value (which holds nothing) a copy of what other holds (Other: const
  // Value&), or what it holds taken from it (Value&&: other keeps its kind, with what a move
  // leaves of it; an enumeration value's holder leaves nothing, and other becomes null).
  template <typename Other>
  void BuildFrom(Other&& other);
  void MoveFrom(Value& other) noexcept;
  // Ends the held text, map, list, text array or enumeration value.
  void DestroyHeld() noexcept;

  // One of these is alive, the one kind_ names (none for kNull). An enumeration value, which
  // only facades sending one make, is held apart so that it does not make every value larger:
  // a value is 40 bytes, and a decoded text is mostly values.
  union {
    std::string text_;
    std::int64_t int_;
    std::uint64_t uint_;
    double double_;
    float float_;
    bool bool_;
    Char char_;
    Map map_;
    List list_;
    TextArray array_;
    std::unique_ptr<EnumValue> enum_;
  };
  Kind kind_ = Kind::kNull;
};

// Inline: the decoder moves, reserves and drops a map for every JSON object it reads.
inline Map::~Map() = default;
inline Map::Map(Map&& other) noexcept
    : entries_(std::move(other.entries_)), index_(std::move(other.index_)) {}
inline Map& Map::operator=(Map&& other) noexcept {
  // Taken out first: other may be held inside this map (a member's map), and letting go of
  // this map's entries would end it.
  Map taken(std::move(other));
  entries_ = std::move(taken.entries_);
  index_ = std::move(taken.index_);
  return *this;
}
// Inline for the small maps a reader fills member by member: a scan of the few keys there are,
// then the new entry at the end.
inline Value& Map::Slot(std::string_view key) {
  if (index_ == nullptr && entries_.size() + 1 < kIndexThreshold) {
    for (Entry& e : entries_) {
      if (SameKey(e.first, key)) return e.second;
    }
    return entries_
        .emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple())
        .second;
  }
  return SlotInIndexed(key);
}
inline void Map::Reserve(std::size_t n) { entries_.reserve(n); }
inline std::size_t Map::size() const { return entries_.size(); }
inline bool Map::empty() const { return entries_.empty(); }
inline Map::iterator Map::begin() { return entries_.begin(); }
inline Map::iterator Map::end() { return entries_.end(); }
inline Map::const_iterator Map::begin() const { return entries_.begin(); }
inline Map::const_iterator Map::end() const { return entries_.end(); }

}  // namespace platform::json
