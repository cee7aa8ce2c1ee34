/*
 * Checks Md5Text against the published MD5 vectors in three ways: in one call, fed in pieces, and
 * reused after a digest was taken. The tests draw on one table and the later two pick rows by
 * index, so the order of the rows matters.
 */
#include "platform/digest/md5_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform::digest {
namespace {

// The test suite of RFC 1321, appendix A.5.
struct Known {
  std::string_view bytes;
  std::string_view md5;
};
constexpr Known kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5TextTest, GivesTheRfcSuiteInLowerCaseHex) {
  for (const Known& known : kRfcSuite) {
    EXPECT_EQ(Md5Text::Of(known.bytes), known.md5) << '"' << known.bytes << '"';
  }
}

TEST(Md5TextTest, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  const std::string_view whole = kRfcSuite[6].bytes;
  // The input is 80 bytes long: pieces of 7 leave a last one of 3, pieces of 64 fill one MD5 block
  // and leave 16, and the last size feeds everything in one go.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, whole.size()}) {
    Md5Text md5;
    for (std::size_t at = 0; at < whole.size(); at += piece) {
      const std::string_view part = whole.substr(at, piece);
      md5.Update(part.data(), part.size());
      // An empty update between pieces must not change the digest.
      md5.Update(part.data(), 0);
    }
    EXPECT_EQ(md5.Final(), kRfcSuite[6].md5) << "pieces of " << piece;
  }
}

TEST(Md5TextTest, StartsOverAfterFinal) {
  Md5Text md5;
  md5.Update("abc", 3);
  EXPECT_EQ(md5.Final(), kRfcSuite[2].md5);
  EXPECT_EQ(md5.Final(), kRfcSuite[0].md5) << "nothing fed since the last digest";
  md5.Update("a", 1);
  EXPECT_EQ(md5.Final(), kRfcSuite[1].md5);
}

}  // namespace
}  // namespace platform::digest
