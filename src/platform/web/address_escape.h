#pragma once
// Percent-encoding for the parts of an address that are built from names out of a record: a
// query value, or a file's relative path below a base address.
//
// Every byte outside the unreserved set (ALPHA DIGIT "-" "." "_" "~") becomes %XX with upper-case
// hex digits, so a blank, "#", "?", "%" or a non-ASCII byte reaches the server as the name it
// stands for; names of unreserved bytes only come out unchanged.
//
// clang-format off
//   std::string query = "v=" + platform::web::EscapeComponent(version);  // "1.0 b": "1.0%20b"
//   std::string url = base + "/" + platform::web::EscapePath("ui/a b#1.png");
//   // url ends in "ui/a%20b%231.png"
// clang-format on

#include <string>
#include <string_view>

namespace platform::web {

// The whole value as one address component ("/" is escaped too).
std::string EscapeComponent(std::string_view value);
// Each "/"-separated segment escaped as a component; the separators stay.
std::string EscapePath(std::string_view path);

}  // namespace platform::web
