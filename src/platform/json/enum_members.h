#pragma once
// Member tables for enumerations: each member's value, name and optional description text.
//
// An enumeration that needs its member names at run time (parsing a name, looking up a
// description) gets a specialisation of EnumMembers in this namespace:
//
//   enum class Lang : std::int32_t { Arabic = 0, English = 1, TraditionalCH = 20 };
//
//   template <>
//   struct platform::json::EnumMembers<Lang> {
//     static constexpr std::array<EnumMember<Lang>, 3> kMembers{{
//         {Lang::Arabic, "Arabic", "ar"},
//         {Lang::English, "English", "en"},
//         {Lang::TraditionalCH, "TraditionalCH"},   // no description
//     }};
//   };
//
// The table lists members in declaration order. An enumeration value need not name a member
// (values outside the table, flag combinations); lookups then find nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform::json {

template <class E>
struct EnumMember {
  E value;
  std::string_view name;
  std::optional<std::string_view> description = std::nullopt;
};

// Primary template left undefined: only enumerations with a table have members.
template <class E>
struct EnumMembers;

template <class E>
concept HasEnumMembers = std::is_enum_v<E> && requires {
  EnumMembers<E>::kMembers.size();
};

// The first member with this value, or nullptr.
template <HasEnumMembers E>
constexpr const EnumMember<E>* FindEnumMember(E value) {
  for (const EnumMember<E>& m : EnumMembers<E>::kMembers) {
    if (m.value == value) return &m;
  }
  return nullptr;
}

// The member of exactly this name (letter case counts), or nullptr.
template <HasEnumMembers E>
constexpr const EnumMember<E>* FindEnumMemberByName(std::string_view name) {
  for (const EnumMember<E>& m : EnumMembers<E>::kMembers) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

// The decimal text of an enumeration value's integer (never a character, even for 8-bit
// underlying types).
template <class E>
requires std::is_enum_v<E> std::string EnumValueText(E value) {
  using U = std::underlying_type_t<E>;
  if constexpr (std::is_signed_v<U>) {
    return std::to_string(static_cast<std::int64_t>(static_cast<U>(value)));
  } else {
    return std::to_string(static_cast<std::uint64_t>(static_cast<U>(value)));
  }
}

// The member name of value, or its decimal text when it names no member.
template <HasEnumMembers E>
std::string EnumName(E value) {
  const EnumMember<E>* m = FindEnumMember(value);
  return m != nullptr ? std::string(m->name) : EnumValueText(value);
}

}  // namespace platform::json
