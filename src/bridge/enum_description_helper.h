#pragma once
// EnumDescriptionHelper: enumeration values to the description texts of their members and
// back (the app-language codes, for one).
//
// T is an enumeration with a member table (platform/json/enum_members.h); a member's
// description is optional.
//
//   EnumDescriptionHelper<Lang>::EnumToDescription(Lang::Arabic);   // "ar"
//   EnumDescriptionHelper<Lang>::ToEnum("zh-TW");                    // Lang::TraditionalCH
//
// MyTryEnum reads an enumeration text the way the platform's enum parse does:
//  - white space (ASCII) around the whole text and around each name is ignored;
//  - a text that starts with a digit, '+' or '-' is an integer within T's underlying type
//    (it need not name a member);
//  - otherwise one member name, letter case counting, or several joined by commas, whose
//    values are combined bit by bit (flags);
//  - anything else (an empty text, an empty name between commas, an unknown name, an
//    integer out of range) fails: T's 0 is stored and false returned.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/json/enum_members.h"

namespace bridge {

template <class T>
struct EnumDescriptionHelper {
  EnumDescriptionHelper() = default;

  // The description of value's member; its name when it has none; the decimal text of a
  // value that names no member.
  static std::string EnumToDescription(T enumVal) requires platform::json::HasEnumMembers<T> {
    const platform::json::EnumMember<T>* member = platform::json::FindEnumMember(enumVal);
    if (member == nullptr) return platform::json::EnumValueText(enumVal);
    return std::string(member->description.value_or(member->name));
  }

  // A name or integer text (MyTryEnum); otherwise the first value, in ascending order of its
  // unsigned bit pattern (negative values last), whose description equals strEnum exactly;
  // otherwise 0. A T that is not an enumeration gives its default.
  static T ToEnum(std::string_view strEnum) {
    if constexpr (!std::is_enum_v<T>) {
      return T{};
    } else {
      T parsed{};
      if (MyTryEnum(strEnum, parsed)) return parsed;
      constexpr auto& members = platform::json::EnumMembers<T>::kMembers;
      std::array<std::size_t, members.size()> order{};
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
        return Bits(members[a].value) < Bits(members[b].value);
      });
      for (std::size_t i : order) {
        if (members[i].description == strEnum) return members[i].value;
      }
      return T{};
    }
  }

  static bool MyTryEnum(std::string_view str,
                        T& inEnum) requires platform::json::HasEnumMembers<T> {
    inEnum = T{};
    const std::string_view text = Trim(str);
    if (text.empty()) return false;

    const char first = text.front();
    if (first == '+' || first == '-' || (first >= '0' && first <= '9')) {
      // from_chars takes no '+'; a '+' must be followed by the number itself.
      const std::string_view digits = first == '+' ? text.substr(1) : text;
      if (first == '+' && (digits.empty() || digits.front() < '0' || digits.front() > '9')) {
        return false;
      }
      Underlying number{};
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      if (ec != std::errc() || end != digits.data() + digits.size()) return false;
      inEnum = static_cast<T>(number);
      return true;
    }

    Unsigned bits = 0;
    std::string_view rest = text;
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view name = Trim(rest.substr(0, comma));
      const platform::json::EnumMember<T>* member =
          name.empty() ? nullptr : platform::json::FindEnumMemberByName<T>(name);
      if (member == nullptr) return false;
      bits |= Bits(member->value);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    inEnum = static_cast<T>(static_cast<Underlying>(bits));
    return true;
  }

 private:
  // Only enumerations have bits; other types get ToEnum's default and nothing else.
  template <class E, bool = std::is_enum_v<E>>
  struct Traits {
    using U = int;
  };
  template <class E>
  struct Traits<E, true> {
    using U = std::underlying_type_t<E>;
  };
  using Underlying = typename Traits<T>::U;
  using Unsigned = std::make_unsigned_t<Underlying>;

  static Unsigned Bits(T value) { return static_cast<Unsigned>(static_cast<Underlying>(value)); }

  static std::string_view Trim(std::string_view s) {
    constexpr std::string_view kWhite = " \t\n\v\f\r";
    const std::size_t begin = s.find_first_not_of(kWhite);
    if (begin == std::string_view::npos) return {};
    return s.substr(begin, s.find_last_not_of(kWhite) - begin + 1);
  }
};

}  // namespace bridge
