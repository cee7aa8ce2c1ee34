#pragma once
// Field descriptors: records that map to JSON objects member by member.
//
// C++ has no reflection, so a record lists the members that travel as JSON once, in a static
// constexpr Fields(), one line per member; ToValue and FromValue then write and read any such
// record (and vectors, optionals and maps of them).
//
//   struct Rect {
//     int left = 0;
//     int top = 0;
//     static constexpr auto Fields() {
//       return std::tuple{
//           Field("left", &Rect::left),
//           Field("top", &Rect::top),
//       };
//     }
//   };
//
//   Value v = ToValue(Rect{1, 2});                        // {"left": 1, "top": 2}
//   Rect r = FromValue<Rect>(ParseStrict(text));          // throws JsonError
//
// Supported member types: std::string, bool, every integer type except the character types,
// double, float, enumerations (as their integer), records that declare Fields(), std::vector
// and std::optional of any supported type, Map (a JSON object member) and Value (any JSON).
// A record derived from another record can list its base's fields with
// std::tuple_cat(Base::Fields(), std::tuple{...}).
//
// Reading rules (every policy):
//  - The JSON value of a record must be an object; keys that name no member are ignored and
//    members without a key keep the value the record's default constructor gave them.
//  - A key names the member whose key (declared name, or its transform) equals it exactly;
//    with ignore_key_case, failing that, the first member whose key equals it without regard
//    to ASCII letter case. When two keys name the same member the later one wins.
//  - A value of the wrong JSON type fails the whole read with a JsonError that names the
//    member's path ("safeInsetRect.top: expected an integer, got a text"). In particular:
//    null fits only std::optional and Value members (use std::optional<std::string> for a
//    text that may be null); an integer member takes only JSON integers within its range (a
//    number written with a fraction or exponent is refused even when integral, 5.0 included);
//    a double or float member takes any number; an enumeration takes any integer within its
//    underlying type, whether or not it names a member.
//  - A nested record (also one inside an optional that already holds a value) is filled in
//    place, so its own constructor values stay where the JSON has no key; vectors and maps
//    are replaced as a whole.
//
// Writing puts the members in field order. With omit_defaults a member equal to its type's
// default is left out: 0, false, an enumeration's 0, an empty optional and a null Value. A
// text (even ""), a vector, a map and a nested record by value are always written, as they
// are never "no value"; an empty optional is written as null when not left out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/strict_json.h"
#include "platform/json/value.h"

namespace platform::json {

// Turns a member's declared name into its JSON key.
using KeyTransform = std::string (*)(std::string_view name);

// How records are written and read. The defaults are the plain policy: keys are the declared
// names exactly, every member is written.
struct RecordOptions {
  // Applied to declared names (on write and when matching keys on read); nullptr keeps them.
  KeyTransform key_transform = nullptr;
  // Also apply key_transform to the keys of Map and Value members, nested maps included,
  // when writing. Keys read into a map member are kept as they come.
  bool transform_map_keys = false;
  // Leave out members equal to their type's default when writing.
  bool omit_defaults = false;
  // On read, a key that matches no member exactly may match one without regard to case.
  bool ignore_key_case = false;
};

// One mapped member: its declared name and where it lives.
template <class C, class M>
struct FieldDescriptor {
  std::string_view name;
  M C::*member;
};

template <class C, class M>
constexpr FieldDescriptor<C, M> Field(std::string_view name, M C::*member) {
  return {name, member};
}

// A type that lists its mapped members.
template <class T>
concept Record = requires {
  T::Fields();
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
inline constexpr bool kIsCharacter =
    std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

template <class T>
inline constexpr bool kIsPlainInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !kIsCharacter<T>;

template <class T>
inline constexpr bool kUnsupported = false;

// Where a read is, for error messages: "a.b[2].c".
struct ReadContext {
  const RecordOptions& options;
  std::string path;
};

std::string KeyFor(std::string_view name, const RecordOptions& options);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
Value TransformKeys(const Value& v, KeyTransform transform);
[[noreturn]] void ThrowWrongType(const ReadContext& ctx, std::string_view expected,
                                 const Value& got);
[[noreturn]] void ThrowOutOfRange(const ReadContext& ctx, const Value& got);

template <class M>
bool IsTypeDefault(const M& m) {
  if constexpr (IsOptional<M>::value) {
    return !m.has_value();
  } else if constexpr (std::is_same_v<M, Value>) {
    return m.IsNull();
  } else if constexpr (std::is_same_v<M, bool>) {
    return !m;
  } else if constexpr (std::is_enum_v<M>) {
    return static_cast<std::underlying_type_t<M>>(m) == 0;
  } else if constexpr (std::is_arithmetic_v<M>) {
    return m == M{};
  } else {
    return false;
  }
}

template <class M>
Value WriteMember(const M& m, const RecordOptions& options);

template <class T>
Value WriteRecord(const T& record, const RecordOptions& options) {
  Map out;
  std::apply(
      [&](const auto&... field) {
        out.Reserve(sizeof...(field));
        const auto write_field = [&](const auto& f) {
          const auto& member = record.*(f.member);
          if (options.omit_defaults && IsTypeDefault(member)) return;
          out.Set(KeyFor(f.name, options), WriteMember(member, options));
        };
        (write_field(field), ...);
      },
      T::Fields());
  return Value(std::move(out));
}

template <class M>
Value WriteMember(const M& m, const RecordOptions& options) {
  if constexpr (IsOptional<M>::value) {
    return m.has_value() ? WriteMember(*m, options) : Value();
  } else if constexpr (Record<M>) {
    return WriteRecord(m, options);
  } else if constexpr (IsVector<M>::value) {
    List list;
    list.reserve(m.size());
    for (const auto& item : m) list.push_back(WriteMember(item, options));
    return Value(std::move(list));
  } else if constexpr (std::is_same_v<M, Map> || std::is_same_v<M, Value>) {
    if (options.transform_map_keys && options.key_transform != nullptr) {
      return TransformKeys(Value(m), options.key_transform);
    }
    return Value(m);
  } else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, bool> ||
                       std::is_same_v<M, double> || std::is_same_v<M, float> ||
                       kIsPlainInteger<M>) {
    return Value(m);
  } else if constexpr (std::is_enum_v<M>) {
    return Value(static_cast<std::underlying_type_t<M>>(m));
  } else {
    static_assert(kUnsupported<M>, "this member type cannot be mapped to JSON");
  }
}

template <class I>
I ReadInteger(const Value& v, const ReadContext& ctx) {
  if (v.IsInt()) {
    if (!std::in_range<I>(v.AsInt())) ThrowOutOfRange(ctx, v);
    return static_cast<I>(v.AsInt());
  }
  if (v.IsUInt()) {
    if (!std::in_range<I>(v.AsUInt())) ThrowOutOfRange(ctx, v);
    return static_cast<I>(v.AsUInt());
  }
  if (v.IsEnum()) {
    if (!std::in_range<I>(v.AsEnum().value)) ThrowOutOfRange(ctx, v);
    return static_cast<I>(v.AsEnum().value);
  }
  ThrowWrongType(ctx, "an integer", v);
}

template <class F>
F ReadFloating(const Value& v, const ReadContext& ctx) {
  double d = 0;
  if (v.IsInt()) {
    d = static_cast<double>(v.AsInt());
  } else if (v.IsUInt()) {
    d = static_cast<double>(v.AsUInt());
  } else if (v.IsDouble()) {
    d = v.AsDouble();
  } else if (v.IsFloat()) {
    return static_cast<F>(v.AsFloat());
  } else {
    ThrowWrongType(ctx, "a number", v);
  }
  if constexpr (std::is_same_v<F, float>) {
    // A finite number beyond float's range would silently become an infinity.
    const double limit = std::numeric_limits<float>::max();
    if (d > limit || d < -limit) ThrowOutOfRange(ctx, v);
  }
  return static_cast<F>(d);
}

template <class M>
void ReadMember(const Value& v, M& out, ReadContext& ctx);

template <class T>
void ReadRecord(const Value& v, T& out, ReadContext& ctx) {
  const Map* map = v.IfMap();
  if (map == nullptr) ThrowWrongType(ctx, "an object", v);
  const auto fields = T::Fields();
  constexpr std::size_t kCount = std::tuple_size_v<std::remove_const_t<decltype(fields)>>;
  std::array<std::string, kCount> keys;
  std::apply(
      [&](const auto&... field) {
        std::size_t i = 0;
        ((keys[i++] = KeyFor(field.name, ctx.options)), ...);
      },
      fields);

  for (const Map::Entry& entry : *map) {
    std::size_t index = kCount;
    for (std::size_t i = 0; i < kCount && index == kCount; ++i) {
      if (keys[i] == entry.first) index = i;
    }
    for (std::size_t i = 0; ctx.options.ignore_key_case && i < kCount && index == kCount; ++i) {
      if (EqualsIgnoringAsciiCase(keys[i], entry.first)) index = i;
    }
    if (index == kCount) continue;

    const std::size_t path_size = ctx.path.size();
    if (!ctx.path.empty()) ctx.path.push_back('.');
    ctx.path.append(entry.first);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((index == I ? (ReadMember(entry.second, out.*(std::get<I>(fields).member), ctx), true)
                         : false) ||
             ...);
    }
    (std::make_index_sequence<kCount>{});
    ctx.path.resize(path_size);
  }
}

template <class U, class A>
void ReadList(const Value& v, std::vector<U, A>& out, ReadContext& ctx) {
  std::vector<U, A> items;
  const auto read_item = [&](const Value& item_value, std::size_t i) {
    const std::size_t path_size = ctx.path.size();
    // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) about "[" + text.
    ctx.path += '[';
    ctx.path += std::to_string(i);
    ctx.path += ']';
    U item{};
    ReadMember(item_value, item, ctx);
    items.push_back(std::move(item));
    ctx.path.resize(path_size);
  };
  if (const List* list = v.IfList()) {
    items.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) read_item((*list)[i], i);
  } else if (v.IsTextArray()) {
    const TextArray& texts = v.AsTextArray();
    items.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) read_item(Value(texts[i]), i);
  } else {
    ThrowWrongType(ctx, "an array", v);
  }
  out = std::move(items);
}

template <class M>
void ReadMember(const Value& v, M& out, ReadContext& ctx) {
  if constexpr (IsOptional<M>::value) {
    if (v.IsNull()) {
      out.reset();
      return;
    }
    if (!out.has_value()) out.emplace();
    ReadMember(v, *out, ctx);
  } else if constexpr (Record<M>) {
    ReadRecord(v, out, ctx);
  } else if constexpr (IsVector<M>::value) {
    ReadList(v, out, ctx);
  } else if constexpr (std::is_same_v<M, Map>) {
    const Map* map = v.IfMap();
    if (map == nullptr) ThrowWrongType(ctx, "an object", v);
    out = *map;
  } else if constexpr (std::is_same_v<M, Value>) {
    out = v;
  } else if constexpr (std::is_same_v<M, std::string>) {
    const std::string* text = v.IfText();
    if (text == nullptr) ThrowWrongType(ctx, "a text", v);
    out = *text;
  } else if constexpr (std::is_same_v<M, bool>) {
    if (!v.IsBool()) ThrowWrongType(ctx, "a boolean", v);
    out = v.AsBool();
  } else if constexpr (std::is_same_v<M, double> || std::is_same_v<M, float>) {
    out = ReadFloating<M>(v, ctx);
  } else if constexpr (kIsPlainInteger<M>) {
    out = ReadInteger<M>(v, ctx);
  } else if constexpr (std::is_enum_v<M>) {
    out = static_cast<M>(ReadInteger<std::underlying_type_t<M>>(v, ctx));
  } else {
    static_assert(kUnsupported<M>, "this member type cannot be mapped from JSON");
  }
}

}  // namespace detail

// The JSON value of a record (an object) or of any other supported type.
template <class T>
Value ToValue(const T& value, const RecordOptions& options = {}) {
  return detail::WriteMember(value, options);
}

// Reads a record (or any other supported type) from v, starting from a default-constructed
// T. Throws JsonError when v does not fit; nothing is half-filled then.
template <class T>
T FromValue(const Value& v, const RecordOptions& options = {}) {
  detail::ReadContext ctx{options, {}};
  T out{};
  detail::ReadMember(v, out, ctx);
  return out;
}

}  // namespace platform::json
