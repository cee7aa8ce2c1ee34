#pragma once
// Small text helpers of the launcher's tables and version texts: trimming, splitting at one
// separator and reading a decimal int32 the way version pieces are written.
//
//   Split("1.2.3", '.');            // {"1", "2", "3"}
//   ParseInt32(" +7 ");             // 7
//   ParseInt32("x");                // std::nullopt

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// Without leading and trailing white space (blank, tab, line breaks, vertical tab, form feed).
std::string_view Trim(std::string_view text);

// Every piece between separators, empty pieces included: Split("", '.') is {""}.
std::vector<std::string_view> Split(std::string_view text, char separator);

// A decimal int32 with white space around it and an optional leading sign, independent of
// any locale; nullopt for anything else, also for a number out of range.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// The same for int64.
std::optional<std::int64_t> ParseInt64(std::string_view text);

// text without one leading UTF-8 byte-order mark (answers may carry one; JSON readers refuse it).
std::string_view SkipByteOrderMark(std::string_view text);

// ASCII lower case (the "en-US" culture the launcher runs in lower-cases codes this way).
std::string AsciiLower(std::string_view text);

}  // namespace launcher
