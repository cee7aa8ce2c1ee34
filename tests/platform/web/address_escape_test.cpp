/*
 * Compares EscapeComponent and EscapePath with expected strings, then runs EscapeComponent over
 * all 256 byte values; in the table the two differ only in that a path keeps its slashes.
 */
#include "platform/web/address_escape.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <string>

namespace platform::web {
namespace {

TEST(AddressEscapeTest, EveryByteOutsideTheUnreservedSetIsEscaped) {
  struct Row {
    std::string in;
    std::string component;
    std::string path;
  };
  // A percent sign is escaped like other bytes, so %41 becomes %2541 and is not taken as already
  // escaped. The row with a NUL passes its length, 3, because a plain literal would end at the
  // NUL.
  const Row table[] = {
      {"", "", ""},
      {"ui/Atlas-1.0_b~x.bundle", "ui%2FAtlas-1.0_b~x.bundle", "ui/Atlas-1.0_b~x.bundle"},
      {"a b#c?d%41e", "a%20b%23c%3Fd%2541e", "a%20b%23c%3Fd%2541e"},
      {"dir with/é+&=;", "dir%20with%2F%C3%A9%2B%26%3D%3B", "dir%20with/%C3%A9%2B%26%3D%3B"},
      {std::string("a\0b", 3), "a%00b", "a%00b"},
      {"/lead//double/", "%2Flead%2F%2Fdouble%2F", "/lead//double/"},
      {"back\\slash:colon@at", "back%5Cslash%3Acolon%40at", "back%5Cslash%3Acolon%40at"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(EscapeComponent(row.in), row.component);
    EXPECT_EQ(EscapePath(row.in), row.path);
  }
}

TEST(AddressEscapeTest, EveryUnreservedByteAndOnlyThoseStay) {
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    SCOPED_TRACE(c);
    // Hex digits are upper case and padded to two: byte 10 must give %0A.
    EXPECT_EQ(EscapeComponent(one), unreserved ? one : fmt::format("%{:02X}", c));
  }
}

}  // namespace
}  // namespace platform::web
