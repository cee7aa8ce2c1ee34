#include "launcher/file_check_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/digest/md5_text.h"
#include "platform/io/file_ops.h"
#include "support/temp_device.h"

namespace launcher {
namespace {

using platform::digest::Md5Text;

std::string Units(std::initializer_list<unsigned> units) {
  std::string bytes;
  for (unsigned u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

// Pieces cut anywhere: between the bytes of a unit, between the units of a surrogate pair, after
// a lone high surrogate, before a final odd byte.
TEST(FileCheckDigestTest, PiecesGiveTheDigestOfTheWhole) {
  const std::vector<std::string> inputs = {
      "",
      Units({'a', 'b', 0xE9, 0x20AC}),
      Units({0xD83D, 0xDE00, 'x', 0xD83D, 0xDE00}),  // pairs
      Units({'a', 0xD800, 'b', 0xDC00, 0xD800}),     // lone surrogates, one at the end
      Units({0xD800, 0xD801, 0xDC02}) + "z",         // high, pair, odd byte
      Units({0xFEFF, 'a', 0xDBFF, 0xDFFF}) + "\x01",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    const std::string expected = Md5Text::Of(Utf16LeToUtf8(input));
    EXPECT_EQ(FileCheckMd5(input), expected);
    for (std::size_t a = 0; a <= input.size(); ++a) {
      for (std::size_t b = a; b <= input.size(); ++b) {
        FileCheckDigest digest;
        digest.Update(bytes, a);
        digest.Update(bytes + a, b - a);
        digest.Update(bytes + b, input.size() - b);
        ASSERT_EQ(digest.Final(), expected) << "cut at " << a << " and " << b;
      }
    }
    // One byte at a time, and the object starts over after Final.
    FileCheckDigest digest;
    for (std::size_t i = 0; i < input.size(); ++i) digest.Update(bytes + i, 1);
    EXPECT_EQ(digest.Final(), expected);
    digest.Update(bytes, input.size());
    EXPECT_EQ(digest.Final(), expected);
  }
}

TEST(FileCheckDigestTest, FilesAreReadInBlocks) {
  testing_support::TempFolder temp;
  // Over two blocks, with a surrogate pair across the first block's end.
  std::string content(std::size_t{1} << 20, 'q');
  content.replace(content.size() - 2, 2, Units({0xD83D}));
  content += Units({0xDE00}) + std::string(1001, 'r');
  const auto file = temp.path() / "big";
  platform::io::WriteFile(file, content);
  EXPECT_EQ(FileCheckMd5OfFile("test", file), FileCheckMd5(content));
  EXPECT_EQ(FileCheckMd5OfFile("test", temp.path() / "none"), std::nullopt);
}

}  // namespace
}  // namespace launcher
