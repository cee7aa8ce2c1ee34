/*
 * Checks helper calls that work locally, such as digests, file copies and the JSON for sharing,
 * and calls passed on to a Java plug-in object, for which tools gives scripted answers and records
 * the arguments. The file check has a rule of its own: a file's bytes are read as UTF-16 with the
 * low byte first, turned into UTF-8 and only then hashed, so "abc" does not get its plain MD5.
 * Reference spells the decoding out slowly, and random input holds the fast transcoder to it.
 */
#include "launcher/tarn_plugin_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "launcher/file_check_rule.h"
#include "launcher_test.h"
#include "platform/digest/md5_text.h"
#include "platform/engine/application.h"
#include "platform/io/file_ops.h"
#include "platform/json/strict_json.h"
#include "platform/process/process_state.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using launcher_testing::LauncherTest;
using platform::digest::Md5Text;
using platform::java::JavaException;

class TarnPluginToolsTest : public LauncherTest {};

// The decoding rule written plainly, unit by unit, to hold the fast transcoder to.
std::string Reference(std::string_view bytes) {
  std::u32string codes;
  const std::size_t units = bytes.size() / 2;
  // The low byte comes first: "ab" is 0x61, 0x62 and gives 0x6261. The casts to unsigned char keep
  // bytes from 0x80 up from turning negative and filling the high bits.
  const auto unit = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t c = unit(i);
    // A high half counts as a pair only with a low half right after it, and the bound is tested
    // before that unit is read. 0xD83D with 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600;
    // the extra step of i then skips the low half. A half left alone becomes one U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      codes.push_back(0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      codes.push_back(0xFFFD);
    } else {
      codes.push_back(c);
    }
  }
  if (bytes.size() % 2 != 0) codes.push_back(0xFFFD);
  std::string out;
  for (char32_t c : codes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

TEST_F(TarnPluginToolsTest, Md5OfTexts) {
  EXPECT_EQ(TarnPluginTools::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(TarnPluginTools::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(TarnPluginTools::MD5("é€"), Md5Text::Of("\xC3\xA9\xE2\x82\xAC"));
  // A lone surrogate, as a UTF-16 text and as the 3-byte form a UTF-8 string keeps it in.
  EXPECT_EQ(TarnPluginTools::MD5(std::u16string_view(u"a\xD800"
                                                     "b")),
            Md5Text::Of("a\xEF\xBF\xBD"
                        "b"));
  // The literal breaks before "b" because a hex escape runs on through the hex digits that follow
  // and would swallow the letter. The three bytes give one U+FFFD, not three.
  EXPECT_EQ(TarnPluginTools::MD5("a\xED\xA0\x80"
                                 "b"),
            Md5Text::Of("a\xEF\xBF\xBD"
                        "b"));
  // A pair kept as two 3-byte forms is the code point; a stray byte is U+FFFD.
  EXPECT_EQ(TarnPluginTools::MD5("\xED\xA0\xBD\xED\xB8\x80"), Md5Text::Of("\xF0\x9F\x98\x80"));
  EXPECT_EQ(TarnPluginTools::MD5("x\xFFy"), Md5Text::Of("x\xEF\xBF\xBDy"));
}

TEST_F(TarnPluginToolsTest, FileCheckRule) {
  // Texts with a zero byte are built with an explicit length, since a plain literal would end at
  // that byte. In "abc" the bytes 61 62 form U+6261 and the third byte has no partner, so it
  // becomes U+FFFD.
  struct Case {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"", ""},
      {"abc", "\xE6\x89\xA1\xEF\xBF\xBD"},  // U+6261, then the odd byte
      {std::string("\xFF\xFE"
                   "a\0",
                   4),
       "\xEF\xBB\xBF"
       "a"},  // the mark stays
      {std::string("\x00\xD8\x41\x00", 4),
       "\xEF\xBF\xBD"
       "A"},                                                     // lone high surrogate
      {std::string("\x00\xDC", 2), "\xEF\xBF\xBD"},              // lone low surrogate
      {std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},  // a pair
      {std::string("\xE9\x00\xAC\x20", 4), "\xC3\xA9\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16LeToUtf8(c.bytes), c.utf8);
    EXPECT_EQ(FileCheckMd5(c.bytes), Md5Text::Of(c.utf8));
  }
  EXPECT_EQ(FileCheckMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
  const std::string digest = FileCheckMd5("abc");
  // The computed digest has to be a prefix of the listed text, in lower case: extra characters
  // after the 32 are accepted, 31 are too few. The last check shows that the MD5 of the raw bytes
  // is refused.
  EXPECT_TRUE(FileCheckMatches("abc", digest));
  EXPECT_TRUE(FileCheckMatches("abc", digest + "xy")) << "a longer listed text is a prefix match";
  std::string upper = digest;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_FALSE(FileCheckMatches("abc", upper));
  EXPECT_FALSE(FileCheckMatches("abc", digest.substr(0, 31)));
  EXPECT_FALSE(FileCheckMatches("abc", Md5Text::Of("abc")));
}

TEST_F(TarnPluginToolsTest, TranscoderMatchesThePlainRuleOnEveryKindOfUnit) {
  // Random units, then runs that mix ASCII, two-byte, three-byte, pairs and lone surrogates at
  // every offset of the vector steps and across the block size of the digest.
  std::mt19937 random(7);
  const std::uint16_t kinds[] = {0x41,   0x7F,   0x80,   0x7FF,  0x800,  0xD7FF, 0xD800,
                                 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0x0000};
  for (int round = 0; round < 200; ++round) {
    // Even rounds draw from the full range of 16-bit values, odd rounds from the edges in kinds.
    // Rounds below 100 stay under 64 drawn units; later ones have at least 4000 and can cross the
    // 4096 mark.
    const std::size_t units = round < 100 ? random() % 64 : 4000 + random() % 300;
    std::string bytes;
    for (std::size_t i = 0; i < units; ++i) {
      std::uint16_t u = round % 2 == 0 ? static_cast<std::uint16_t>(random())
                                       : kinds[random() % std::size(kinds)];
      if (random() % 17 == 0) {  // a pair
        bytes += static_cast<char>(0x3D);
        bytes += static_cast<char>(0xD8);
        u = 0xDE00;
      }
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    if (round % 3 == 0) bytes += 'z';
    ASSERT_EQ(Utf16LeToUtf8(bytes), Reference(bytes)) << "round " << round;
    ASSERT_EQ(FileCheckMd5(bytes), Md5Text::Of(Reference(bytes))) << "round " << round;
  }
  // A pair split exactly at the digest's block boundary (4096 units).
  std::string bytes(2 * 4095, 'a');
  bytes += std::string("\x3D\xD8\x00\xDE", 4);
  EXPECT_EQ(Utf16LeToUtf8(bytes), Reference(bytes));
}

TEST_F(TarnPluginToolsTest, PlugInCallsPassTheActivityWhereTheMethodTakesIt) {
  tools->Script("getMemorySize", std::int64_t{4096});
  EXPECT_EQ(TarnPluginTools::MemoryUsage(), 4096);
  tools->Script("getNetState", std::int32_t{2});
  EXPECT_EQ(TarnPluginTools::GetNetState(), 2);
  TarnPluginTools::CopyToClipboard("clip");
  EXPECT_EQ(TarnPluginTools::PasteFromClipboard(), "clip");
  EXPECT_FALSE(TarnPluginTools::StatusBarHidden(true));
  EXPECT_GE(TarnPluginTools::FreeDiskSize(), 0);
  EXPECT_EQ(tools->ObjectsCreated(), 1);
  EXPECT_EQ(TarnPluginTools::currentActivity(), tools->Activity());
  // Four methods are called without the activity; the others must have a Java object as first
  // argument. The test for empty arguments comes first because args[0] would otherwise be read
  // from an empty list.
  for (const auto& call : tools->Calls()) {
    const bool noActivity = call.method == "getFreeDiskSpace" || call.method == "getBatteryLevel" ||
                            call.method == "getCpuInfo" || call.method == "getElapsedRealtime";
    ASSERT_EQ(!call.args.empty() &&
                  std::holds_alternative<std::shared_ptr<platform::java::JavaObject>>(call.args[0]),
              !noActivity)
        << call.method;
  }
  tools->Throw("getNetState", "SecurityException: no permission");
  EXPECT_THROW(TarnPluginTools::GetNetState(), JavaException);
}

TEST_F(TarnPluginToolsTest, AnswersShapedLocally) {
  using Text = std::optional<std::string>;
  // The last character is cut off whatever it is and the rest read as a number: "85%" gives 85 but
  // "85" gives 8. Null and empty answers mean 100, while "%" leaves nothing to read and throws.
  const std::pair<Text, float> battery[] = {
      {std::nullopt, 100}, {"", 100}, {"85%", 85}, {"85", 8}, {"42.5%", 42.5f}};
  for (const auto& [answer, level] : battery) {
    tools->Script("getBatteryLevel", answer);
    EXPECT_EQ(TarnPluginTools::GetBatteryLevel(), level) << answer.value_or("null");
  }
  for (const char* bad : {"%", "x%"}) {
    tools->Script("getBatteryLevel", Text(bad));
    EXPECT_THROW(TarnPluginTools::GetBatteryLevel(), std::invalid_argument) << bad;
  }
  // Only one leading space goes: of two, the second is kept, and trailing spaces stay. Null stays
  // null.
  const std::pair<Text, Text> cpu[] = {
      {" x", "x"}, {"  x", " x"}, {"", ""}, {std::nullopt, std::nullopt}, {"x ", "x "}};
  for (const auto& [answer, info] : cpu) {
    tools->Script("getCpuInfo", answer);
    EXPECT_EQ(TarnPluginTools::GetCPUInfo(), info);
  }
  EXPECT_EQ(TarnPluginTools::GetIOSDeviceGeneration(), 0);
}

TEST_F(TarnPluginToolsTest, CopyAssetsFileNeedsBothPaths) {
  TarnPluginTools::CopyAssetsFile("a", "");
  TarnPluginTools::CopyAssetsFile("", "b");
  EXPECT_TRUE(tools->CallsTo("copyAssetsFile").empty());
}

TEST_F(TarnPluginToolsTest, SystemShareSendsValidJson) {
  TarnPluginTools::SystemShare(std::string("say \"hi\"\\ \n\x01 é"), std::nullopt, std::nullopt);
  const auto calls = tools->CallsTo("shareBySystem");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].args.size(), 4u);
  // Argument 1 is the JSON and argument 3 the byte count, 0 without data and 3 for three bytes. A
  // missing url is sent as an empty text, not left out.
  const std::string content = std::get<std::string>(calls[0].args[1]);
  EXPECT_EQ(content, "{\"text\":\"say \\\"hi\\\"\\\\ \\n\\u0001 é\",\"url\":\"\"}");
  const auto parsed = platform::json::ParseStrict(content);
  EXPECT_EQ(parsed.AsMap().Find("text")->AsText(), "say \"hi\"\\ \n\x01 é");
  EXPECT_EQ(std::get<std::int32_t>(calls[0].args[3]), 0);

  TarnPluginTools::SystemShare(std::nullopt, std::string("u"), std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_EQ(std::get<std::int32_t>(tools->CallsTo("shareBySystem")[1].args[3]), 3);
}

TEST_F(TarnPluginToolsTest, CopyFile) {
  const fs::path data = device->device.DataFolder();
  platform::io::WriteFile(data / "src", "new");
  EXPECT_TRUE(TarnPluginTools::CopyFile((data / "src").string(), (data / "a/b/dst").string()));
  EXPECT_EQ(platform::io::ReadText(data / "a/b/dst"), "new");
  platform::io::WriteFile(data / "src", "newer");
  EXPECT_TRUE(TarnPluginTools::CopyFile((data / "src").string(), (data / "a/b/dst").string()));
  EXPECT_EQ(platform::io::ReadText(data / "a/b/dst"), "newer");
  EXPECT_FALSE(TarnPluginTools::CopyFile((data / "none").string(), (data / "c").string()));
  EXPECT_EQ(Warnings().size(), 1u);
  // Making the folder is not guarded: below a regular file it fails to the caller.
  EXPECT_ANY_THROW(TarnPluginTools::CopyFile((data / "src").string(), (data / "src/x").string()));
}

TEST_F(TarnPluginToolsTest, WithoutThePlugInClassCallsFailButLocalOnesWork) {
  // The plug-in object is made once and reused, so process state is reset before the class
  // registry is emptied; a kept object could otherwise still answer. MD5 needs no plug-in and goes
  // on working.
  platform::ProcessState::ResetAllForTests();
  platform::java::ClassRegistry::Instance().Clear();
  EXPECT_THROW(TarnPluginTools::FreeDiskSize(), JavaException);
  EXPECT_EQ(TarnPluginTools::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace launcher
