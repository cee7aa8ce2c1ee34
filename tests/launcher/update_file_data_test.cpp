/*
 * Pins down how a list of update files is read from JSON, written back, compared with another list
 * and checked against the disk. Tests build an UpdateFileData from text or entry by entry, then
 * hold its entries, its ToJson text or its error message against exact expectations. The fast
 * reader is held to the full one, and the difference is held to a plain lookup, so a shortcut may
 * not change a result. CalcResDiffList both returns the items to fetch and writes a record file,
 * which is why the difference tests look at the disk or the log as well as the returned items. The
 * base fixture supplies the device folders and the log whose errors are counted.
 */
#include "launcher/update_file_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "launcher/main_io_utils.h"
#include "launcher_test.h"
#include "platform/io/file_ops.h"
#include "platform/json/strict_json.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
namespace io = platform::io;
using launcher_testing::LauncherTest;

class UpdateFileDataTest : public LauncherTest {
 protected:
  // A faulty text makes FromJson throw, so a slip in a test's own JSON ends that test instead of
  // quietly giving it an empty list.
  static UpdateFileData ListOf(std::string_view json) { return UpdateFileData::FromJson(json); }
  // Reads the file anew on each call, so it shows what the latest CalcResDiffList left behind.
  std::string Record() const { return io::ReadText(MainIoUtils::UpdateRecordPath()); }
};

std::vector<std::string> PathsOf(const std::vector<UpdateFileItem>& items) {
  std::vector<std::string> paths;
  for (const UpdateFileItem& item : items) paths.push_back(item.path.value_or("<none>"));
  return paths;
}

// The MD5 text of the file check rule for the two bytes "A\0" (the text "A").
constexpr const char* kMd5OfA = "7fc56270e7a70fa81a5935b72eacbe29";

// Covers what reading keeps and what it drops: keys stay in text order instead of being sorted,
// while unknown members such as "extra" and "note" vanish from the list. The members of an entry
// may come in any order but are written as path, md5, size.
TEST_F(UpdateFileDataTest, ReadsInOrderAndWritesCompactInFieldOrder) {
  const UpdateFileData list = ListOf(R"( {"extra": [1, {"x": 2}],
      "Files": {
        "z/last.bundle": {"size": 12, "md5": "aa", "path": "z/last.bundle", "note": true},
        "a/first.bundle": {"path": "a/first.bundle", "md5": "bb", "size": 0},
        "m/only-md5": {"md5": "cc"},
        "n/nulls": {"path": null, "md5": null, "size": 0},
        "q/\"quoted\" \u00e9": {"path": "q/\"quoted\" \u00e9", "md5": "dd", "size": 9007199254740993}
      }} )");
  std::vector<std::string> keys;
  for (const auto& [key, item] : list.Files) keys.emplace_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z/last.bundle", "a/first.bundle", "m/only-md5",
                                            "n/nulls", "q/\"quoted\" \u00e9"}));
  const UpdateFileItem* onlyMd5 = list.Files.Find("m/only-md5");
  ASSERT_NE(onlyMd5, nullptr);
  // A member that is not given leaves its default: no path and a size of 0.
  EXPECT_EQ(*onlyMd5, (UpdateFileItem{std::nullopt, "cc", 0}));
  // Lookup of a key is case-sensitive.
  EXPECT_EQ(list.Files.Find("M/ONLY-MD5"), nullptr);

  const std::string written = list.ToJson();
  // The last entry's size is 2^53 + 1, which a double cannot hold, so getting it back digit for
  // digit shows that sizes are not rounded through one. That entry also stands in ordinary
  // literals because the writer puts out the accented character itself, not its escape.
  EXPECT_EQ(written,
            R"({"Files":{"z/last.bundle":{"path":"z/last.bundle","md5":"aa","size":12},)"
            R"("a/first.bundle":{"path":"a/first.bundle","md5":"bb","size":0},)"
            R"("m/only-md5":{"path":null,"md5":"cc","size":0},)"
            R"("n/nulls":{"path":null,"md5":null,"size":0},)"
            "\"q/\\\"quoted\\\" \u00e9\":{\"path\":\"q/\\\"quoted\\\" \u00e9\",\"md5\":\"dd\","
            "\"size\":9007199254740993}}}");
  // The round trip holds although "m/only-md5" had no path and is written with "path":null: an
  // absent text and a null one read as the same value.
  EXPECT_EQ(UpdateFileData::FromJson(written), list);
  EXPECT_EQ(UpdateFileData().ToJson(), R"({"Files":{}})");
  EXPECT_TRUE(ListOf(R"({"Files":{},"other":1})").Files.empty());
  // One leading byte-order mark is skipped; what is written back never has one.
  EXPECT_EQ(ListOf("\xEF\xBB\xBF" + written), list);
}

// Every text must fail through both entry points: TryParse returns nothing and fills in the
// message, FromJson throws. Messages name the place as a dotted path, such as Files.a.size. Sizes
// are judged by how they are spelled, so 5.0 and 1e2 are refused though their values are whole,
// and 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds.
TEST_F(UpdateFileDataTest, UnreadableListsNameTheirFault) {
  struct Case {
    const char* text;
    // Only the start of the message is compared, so the detail that follows "invalid JSON: " is
    // left open.
    const char* error;
  } cases[] = {
      {"", "invalid JSON: "},
      {R"({"Files":{})", "invalid JSON: "},
      {R"([])", "file list: expected an object"},
      {R"({"Files":[]})", "Files: expected an object"},
      {R"({"Files":{"a":"x"}})", "Files.a: expected an object"},
      {R"({"Files":{"a":{"size":1.5}}})", "Files.a.size: expected an integer"},
      {R"({"Files":{"a":{"size":5.0}}})", "Files.a.size: expected an integer"},
      {R"({"Files":{"a":{"size":1e2}}})", "Files.a.size: expected an integer"},
      {R"({"Files":{"a":{"size":"7"}}})", "Files.a.size: expected an integer"},
      {R"({"Files":{"a":{"size":null}}})", "Files.a.size: expected an integer"},
      {R"({"Files":{"a":{"size":9223372036854775808}}})",
       "Files.a.size: the integer does not fit 64 signed bits"},
      {R"({"Files":{"a":{"path":7}}})", "Files.a.path: expected a text"},
      {R"({"Files":{"a":{"md5":false}}})", "Files.a.md5: expected a text"},
      {R"({"Files":{"a":{},"b":{},"a":{}}})", "Files.a: the key is repeated"},
      // The first fault in the text is the one named, whichever kind it is.
      {R"({"Files":{"a":{},"a":{},"b":{"size":"x"}}})", "Files.a: the key is repeated"},
      {R"({"Files":{"a":{},"b":{"size":"x"},"a":{}}})", "Files.b.size: expected an integer"},
      // An empty answer is no list at all, not a list of nothing to fetch.
      {R"({})", "file list: no \"Files\" member"},
      {R"({"files":{}})", "file list: no \"Files\" member"},
      {R"({"Files":{"a":{"size":-1}}})", "Files.a.size: a size is never negative"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{\"Files\":{}}", "invalid JSON: "},
      {"\xEF\xBB{\"Files\":{}}", "invalid JSON: "},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(UpdateFileData::TryParse(c.text, &error)) << c.text;
    EXPECT_TRUE(error.starts_with(c.error)) << c.text << " -> " << error;
    EXPECT_THROW(UpdateFileData::FromJson(c.text), platform::json::JsonError) << c.text;
  }
}

// What a reader made of a text: the list, or the error it threw.
struct Outcome {
  // Without a value exactly when the read threw a JsonError; the error text is then that
  // exception's message, and otherwise it is empty.
  std::optional<UpdateFileData> list;
  std::string error;
  // Compares the list by its own equality and the error by its full text, so two readers agree
  // only if they also word a fault alike.
  bool operator==(const Outcome&) const = default;
};

template <typename Read>
Outcome OutcomeOf(Read read) {
  // Only JsonError counts as an outcome. Another exception passes through and fails the test
  // rather than being compared as a result.
  try {
    return {read(), ""};
  } catch (const platform::json::JsonError& e) {
    return {std::nullopt, e.what()};
  }
}

// Lets the test library print both sides of a failed comparison as readable text: the list as
// JSON, or the error.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << (outcome.list ? outcome.list->ToJson() : "error: " + outcome.error);
}

// Each row is read three ways: by the full reader, which sets the reference, by the fast reader,
// and by FromJson. The flag in a row pins whether the fast reader takes the text, so a change that
// made it decline everything would fail here even though FromJson still gave correct lists.
TEST_F(UpdateFileDataTest, TheFastReaderTakesOnlyTheCanonicalFormAndAgreesWithTheFullOne) {
  // A text the fast reader declines is read by the full one, so FromJson must always give the
  // full reader's list or error, and the fast reader may only take what it reads the same way.
  const std::string entry = R"("a":{"path":"a","md5":"m","size":1})";
  std::string many;  // more entries than the reader samples to size the list, of unequal lengths
  for (int i = 0; i < 40; ++i) {
    // The run of x's is 0 to 54 bytes long. For i = 8 it is nine, which gives the name
    // "dir/xxxxxxxxx8.ab" with md5 "56" and size 8. The number in the name keeps the keys
    // distinct, as a repeated key is a fault.
    const std::string name =
        "dir/" + std::string(static_cast<std::size_t>(i % 7) * 9, 'x') + std::to_string(i) + ".ab";
    // The comma goes before each entry but the first, so the text has no trailing comma, which
    // would make it invalid.
    many +=
        (i == 0 ? "" : ",") + ("\"" + name + "\":{\"path\":\"" + name + "\",\"md5\":\"" +
                               std::to_string(i * 7) + "\",\"size\":" + std::to_string(i) + "}");
  }
  // The size rows sit at the edges of the range: 9223372036854775807 is the largest signed 64-bit
  // value and is taken, while one more is not. 18446744073709551616 is 2^64, which would wrap
  // round to 0 in unchecked 64-bit arithmetic and so pass for a good size.
  struct Case {
    std::string text;
    bool fast;  // the fast reader takes it
  } cases[] = {
      // The canonical form, in any member order and spacing.
      {R"({"Files":{}})", true},
      {"{\"Files\":{" + entry + "}}", true},
      {"{\"Files\":{" + many + "}}", true},
      {R"({"Files":{"k":{"size":0,"md5":"","path":"elsewhere"},"":{"md5":"x","path":"","size":2}}})",
       true},
      {" \t\r\n{ \"Files\" :\n{ \"a:b\" : { \"path\" : \"a\" , \"md5\" : \"m\"\t, \"size\" : "
       "9223372036854775807 } , \"c\"\n:{\"md5\":\"m\" ,\"size\":3 ,\"path\":\"c\" }\n} }\n ",
       true},
      {"\xEF\xBB\xBF{\"Files\":{" + entry + "}}", true},
      {"{\"Files\":{\"q/\xC3\xA9\":{\"path\":\"q/\xC3\xA9\",\"md5\":\"\xE2\x82\xAC\",\"size\":0}}}",
       true},
      // Valid, but outside the canonical form.
      {R"({"Files":{"a\/b":{"path":"a","md5":"m","size":1}}})", false},
      {R"({"Files":{"a\"":{"path":"a","md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"\u00e9","md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"\\","size":1}}})", false},
      {"{\"Files\":{" + many + R"(,"z":{"path":"z","md5":"\u0030","size":1}}})", false},
      {R"({"Files":{"a":{"path":null,"md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":null,"size":1}}})", false},
      {R"({"Files":{"a":{"md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"a","size":1}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m"}}})", false},
      {R"({"Files":{"a":{}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1,"note":true}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1,"size":2}}})", false},
      {R"({"Files":{"a":{"path":"a","path":"b","md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"p\u0061th":"a","md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"Path":"a","md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":-0}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":0}},"Files":{}})", false},
      {R"({"Files":{},"Files":{"a":{"path":"a","md5":"m","size":0}}})", false},
      {"{\"extra\":[1,{\"x\":2}],\"Files\":{" + entry + "}}", false},
      {"{\"Files\":{" + entry + "},\"extra\":null}", false},
      {"{\"\\u0046iles\":{" + entry + "}}", false},
      // Faulty: the full reader names the fault.
      {"", false},
      {" ", false},
      {"[]", false},
      {"\"Files\"", false},
      {"{}", false},
      {R"({"files":{}})", false},
      {R"({"Files":[]})", false},
      {R"({"Files":null})", false},
      {R"({"Files":{"a":[]}})", false},
      {R"({"Files":{"a":"x"}})", false},
      {R"({"Files":{"a":{"path":7,"md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":false,"size":1}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":-1}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":01}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1.0}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1e2}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":"1"}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":null}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":9223372036854775808}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":18446744073709551616}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1x}}})", false},
      {"{\"Files\":{" + entry + "," + entry + "}}", false},
      {"{\"Files\":{" + entry + R"(,"b":{"path":"b","md5":"m","size":"x"},)" + entry + "}}", false},
      {"{\"Files\":{" + entry + "}} x", false},
      {"{\"Files\":{" + entry + "}}{}", false},
      {"{\"Files\":{" + entry + "}}}", false},
      {"{\"Files\":{" + entry + "}]", false},
      {"{\"Files\":{" + entry + "}", false},
      {"{\"Files\":{" + entry, false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1},}})", false},
      {R"({"Files":{"a":{"path":"a" "b","md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"a"b","md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"a\x","md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"\ud800","md5":"m","size":1}}})", false},
      {"{\"Files\":{\"a\":{\"path\":\"a\x01\",\"md5\":\"m\",\"size\":1}}}", false},
      {"{\"Files\":{\"a\xFF\":{\"path\":\"a\",\"md5\":\"m\",\"size\":1}}}", false},
      {"{\"Files\":{\"a\":{\"path\":\"a\",\"md5\":\"\xC3\",\"size\":1}}}", false},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{\"Files\":{}}", false},
      // A member that goes on past its value: a colon where a comma or the end belongs.
      {R"({"Files":{"a.txt":{"path":"a.txt","md5":"0123":19},"size":19}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1:2}}})", false},
      {R"({"Files":{"a":{"path":"a":"b","md5":"m","size":1}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m":1,"size":1}}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1}:1}})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1}}:1})", false},
      {R"({"Files":{"a":{"path":"a","md5":"m","size":1},"b":{"path":"b":2,"md5":"m","size":1}}})",
       false},
  };
  for (const Case& c : cases) {
    const Outcome full = OutcomeOf([&] { return UpdateFileData::FullReadForTests(c.text); });
    // Called outside OutcomeOf on purpose: declining is reported by an empty optional, and a throw
    // from the fast reader would fail the test.
    const std::optional<UpdateFileData> fast = UpdateFileData::FastReadForTests(c.text);
    EXPECT_EQ(fast.has_value(), c.fast) << c.text;
    if (fast) {
      // The empty error matters. If the full reader found a fault in a text the fast one took, the
      // two outcomes differ and the row fails.
      EXPECT_EQ((Outcome{fast, ""}), full) << c.text;
    }
    // Checked for declined texts too, which shows that the fallback gives the full reader's own
    // list or its own error message.
    EXPECT_EQ(OutcomeOf([&] { return UpdateFileData::FromJson(c.text); }), full) << c.text;
  }
}

TEST_F(UpdateFileDataTest, ReadListsEqualBuiltOnesAndTheirCopiesOutliveThem) {
  // Read texts live in the list's arena (a path equal to its key shares the key's bytes);
  // lists built entry by entry own every text. Both must read and compare alike, and a copy
  // of a list or of an entry must not point into the list it came from.
  const std::string text =
      R"({"Files":{"a/same.ab":{"path":"a/same.ab","md5":"m1","size":1},)"
      R"("b/other.ab":{"path":"c/elsewhere.ab","md5":"m2","size":2},)"
      R"("d/empty.ab":{"path":"","md5":"","size":3},"e/none.ab":{"path":null,"md5":null,"size":0}}})";
  // The same four entries as in the text, in the same order: a path equal to its key, a path
  // unlike its key, empty texts, and null texts.
  UpdateFileData built;
  built.Files.Set("a/same.ab", {"a/same.ab", "m1", 1});
  built.Files.Set("b/other.ab", {"c/elsewhere.ab", "m2", 2});
  built.Files.Set("d/empty.ab", {"", "", 3});
  built.Files.Set("e/none.ab", {std::nullopt, std::nullopt, 0});

  // Held in an optional so that the list can be destroyed partway through the test while its
  // copies live on.
  std::optional<UpdateFileData> read = UpdateFileData::FromJson(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, built);
  EXPECT_EQ(read->ToJson(), built.ToJson());
  // The text is already compact and in the written field order, so reading and writing it back
  // must reproduce it byte for byte.
  EXPECT_EQ(read->ToJson(), text);
  const UpdateFileItem* empty = read->Files.Find("d/empty.ab");
  ASSERT_NE(empty, nullptr);
  // An empty path is a value and a null one is not. The two must stay apart even though both have
  // no bytes to point at.
  EXPECT_TRUE(empty->path.has_value());
  EXPECT_FALSE(read->Files.Find("e/none.ab")->path.has_value());

  // Everything that should outlive the list is taken here, before the reset: a copy, an
  // assignment, a single entry, and the items of a difference. Moving these lines below the move
  // would read from a moved-from list.
  UpdateFileData copied = *read;
  UpdateFileData assigned;
  assigned = *read;
  const UpdateFileItem item = *read->Files.Find("b/other.ab");
  // Against an empty local list every remote entry is new, so the result holds a copy of all four.
  const std::vector<UpdateFileItem> todo = UpdateFileData::CalcResDiffList(UpdateFileData(), *read);
  // The moved-to list has to take the storage of the texts with it, since the source is destroyed
  // on the next line.
  UpdateFileData moved = std::move(*read);
  read.reset();
  EXPECT_EQ(copied, built);
  EXPECT_EQ(assigned, built);
  EXPECT_EQ(moved, built);
  EXPECT_EQ(item, (UpdateFileItem{"c/elsewhere.ab", "m2", 2}));
  EXPECT_EQ(PathsOf(todo), (std::vector<std::string>{"a/same.ab", "c/elsewhere.ab", "", "<none>"}));
  // Clearing one copy must leave the others whole; the entry looked up in the moved list below
  // shows that they share no state that Clear would empty.
  copied.Files.Clear();
  EXPECT_TRUE(copied.Files.empty());
  EXPECT_EQ(moved.Files.Find("a/same.ab")->md5, "m1");
  // The reader keeps its buffer between lists: a shorter list after a longer one reads alone.
  EXPECT_EQ(UpdateFileData::FromJson(R"({"Files":{"x":{}}})").ToJson(),
            R"({"Files":{"x":{"path":null,"md5":null,"size":0}}})");
}

TEST_F(UpdateFileDataTest, WrittenTextsAreTheStrictWritersWhereverTheirSpecialByteStands) {
  // Plain texts are written as they are after a check of eight bytes at a time: a byte that
  // needs escaping must be caught at every place of a word and in the tail after the words.
  const std::string specials[] = {
      "\"", "\\", std::string(1, '\0'), "\x1f", "\x80", "\xc3\xa9", " ", "~", "!", "#"};
  // The samples include neighbours of the bytes that need escaping: a space comes right after the
  // control byte 0x1f, and "!" and "#" lie on either side of the quote. A range test that is off
  // by one would show up on these. The zero byte is built with a count because a literal would end
  // at it.
  for (const std::string& special : specials) {
    // The insert makes 18 bytes, or 19 for the two-byte character: two words of eight and a short
    // tail. Position 7 is the last place of the first word, 8 the first of the second, and 16 and
    // 17 fall in the tail.
    for (std::size_t at = 0; at <= 17; ++at) {
      std::string text(17, 'a');
      text.insert(at, special);
      UpdateFileData list;
      // The same text serves as key, path and md5, so all three places where a text is written are
      // covered at once.
      list.Files.Set(text, {text, text, 1});
      // The strict JSON writer is the reference, so the expected escapes need not be spelled out
      // here, not even for the lone byte 0x80.
      const std::string written = platform::json::WriteCompact(platform::json::Value(text));
      EXPECT_EQ(list.ToJson(), R"({"Files":{)" + written + R"(:{"path":)" + written + R"(,"md5":)" +
                                   written + R"(,"size":1}}})")
          << written;
    }
  }
}

// Both failures return nothing and add one error each to the log, which keeps its entries: the
// count goes 1, 2, and stays 2 after the good read. The size is asserted before an entry is
// indexed, so a missing error stops the test instead of reading past the end.
TEST_F(UpdateFileDataTest, ReadFileTellsMissingAndUnreadableFromGood) {
  const fs::path folder = device->device.DataFolder();
  io::WriteFile(folder / "good", R"({"Files":{"a":{"path":"a","md5":"m","size":1}}})");
  // Differs from the good file only in 1.0 for 1, so the failure can come from nothing but the
  // size rule.
  io::WriteFile(folder / "bad", R"({"Files":{"a":{"path":"a","md5":"m","size":1.0}}})");
  EXPECT_FALSE(UpdateFileData::ReadFile("Step", folder / "absent"));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("absent"), std::string::npos) << Errors()[0];
  EXPECT_FALSE(UpdateFileData::ReadFile("Step", folder / "bad"));
  ASSERT_EQ(Errors().size(), 2u);
  // The log line ends with the parser's own message, which lets a reader of the log find the
  // faulty member.
  EXPECT_TRUE(Errors()[1].ends_with(": Files.a.size: expected an integer")) << Errors()[1];
  const auto good = UpdateFileData::ReadFile("Step", folder / "good");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->Files.size(), 1u);
  EXPECT_EQ(Errors().size(), 2u);
}

// Each key names the case it stands for. An entry is fetched if its key is unknown locally or if
// its md5 or size differs. Texts are compared exactly: "0c" and "0C" differ, and so do a missing
// md5 and an empty one, whereas two empty ones are equal.
TEST_F(UpdateFileDataTest, DifferenceTakesNewAndChangedRemoteEntriesInRemoteOrder) {
  const UpdateFileData local = ListOf(R"({"Files":{
      "same": {"path":"same","md5":"0a","size":1},
      "other-md5": {"path":"other-md5","md5":"0b","size":2},
      "case-md5": {"path":"case-md5","md5":"0c","size":3},
      "other-size": {"path":"other-size","md5":"0d","size":4},
      "no-md5-locally": {"path":"no-md5-locally","size":5},
      "empty-md5-locally": {"path":"empty-md5-locally","md5":"","size":6},
      "local-only": {"path":"local-only","md5":"0e","size":7}}})");
  const UpdateFileData remote = ListOf(R"({"Files":{
      "new": {"path":"new","md5":"1a","size":8},
      "other-size": {"path":"other-size","md5":"0d","size":40},
      "same": {"path":"same","md5":"0a","size":1},
      "case-md5": {"path":"case-md5","md5":"0C","size":3},
      "no-md5-locally": {"path":"no-md5-locally","md5":"","size":5},
      "empty-md5-locally": {"path":"empty-md5-locally","md5":"","size":6},
      "other-md5": {"path":"renamed","md5":"1b","size":2}}})");
  // Gives the entry that is only in the local list a real file, so the check further down can show
  // that the difference does not delete it.
  io::WriteFile(fs::path(MainIoUtils::BundlePath()) / "local-only", "kept");

  const std::vector<UpdateFileItem> todo = UpdateFileData::CalcResDiffList(local, remote);
  // Entries are matched by key, not by path: "other-md5" is found under its key and yields the
  // remote path "renamed".
  EXPECT_EQ(PathsOf(todo), (std::vector<std::string>{"new", "other-size", "case-md5",
                                                     "no-md5-locally", "renamed"}));
  // The item carries the remote size, 40, not the local 4.
  EXPECT_EQ(todo[1].size, 40);
  // The record is itself a file list, with just the entries to fetch under their remote keys and
  // in remote order.
  EXPECT_EQ(Record(), R"({"Files":{"new":{"path":"new","md5":"1a","size":8},)"
                      R"("other-size":{"path":"other-size","md5":"0d","size":40},)"
                      R"("case-md5":{"path":"case-md5","md5":"0C","size":3},)"
                      R"("no-md5-locally":{"path":"no-md5-locally","md5":"","size":5},)"
                      R"("other-md5":{"path":"renamed","md5":"1b","size":2}}})");
  EXPECT_EQ(io::ReadText(fs::path(MainIoUtils::BundlePath()) / "local-only"), "kept");

  // Nothing to fetch still replaces the record.
  EXPECT_TRUE(UpdateFileData::CalcResDiffList(local, UpdateFileData()).empty());
  EXPECT_EQ(Record(), R"({"Files":{}})");
  EXPECT_TRUE(UpdateFileData::CalcResDiffList(remote, remote).empty());
  EXPECT_EQ(Record(), R"({"Files":{}})");
}

TEST_F(UpdateFileDataTest, DifferenceIsTheSameWhateverTheOrderOfTheTwoLists) {
  // The difference tries the local entry after the last one found before its index; in every
  // order of the two lists it must find what a lookup of each remote key finds.
  const auto entryOf = [](int i, int version) {
    // The number makes the key unique and i % 7 spreads the keys over seven folders, so entry 8 is
    // "g1/f8.ab".
    const std::string key = "g" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".ab";
    // Every fifth file changes between versions, every eleventh only in size.
    const std::string md5 = std::to_string(i) + (i % 5 == 0 ? "v" + std::to_string(version) : "");
    // Entry 10 has md5 "10v1" and then "10v2" with its size unchanged. Entry 11 keeps md5 "11"
    // while its size goes from 12 to 13. Entries 0 and 55 change in both.
    return std::pair{key, UpdateFileItem{key, md5, i % 11 == 0 ? i + version : i}};
  };
  const auto listOf = [&](const std::vector<int>& order, int version) {
    UpdateFileData list;
    for (const int i : order) {
      auto [key, item] = entryOf(i, version);
      list.Files.Set(key, item);
    }
    return ListOf(list.ToJson());  // read, as the launcher reads its lists
  };
  // The upper end is not included: range(0, 60) gives 0 to 59.
  const auto range = [](int from, int to) {
    std::vector<int> order;
    for (int i = from; i < to; ++i) order.push_back(i);
    return order;
  };
  // Drops the numbers whose remainder is 3; with 4 these are 3, 7, 11 and so on up to 59. Entry 0
  // is kept for each divisor used here.
  const auto without = [](std::vector<int> order, int every) {
    std::erase_if(order, [every](int i) { return i % every == 3; });
    return order;
  };
  const std::vector<int> all = range(0, 60);
  std::vector<int> reversed(all.rbegin(), all.rend());
  std::vector<int> shuffled;  // a fixed permutation: 0, 7, 14, ..., 1, 8, ...
  for (int start = 0; start < 7; ++start) {
    for (int i = start; i < 60; i += 7) shuffled.push_back(i);
  }
  std::vector<int> swapped = all;  // in order but for a few neighbours
  // Swaps the pairs at 10, 23, 36 and 49. The bound on i + 1 keeps the second of a pair inside the
  // vector.
  for (std::size_t i = 10; i + 1 < swapped.size(); i += 13) std::swap(swapped[i], swapped[i + 1]);
  std::vector<int> moved = range(30, 60);  // the second half first
  for (int i = 0; i < 30; ++i) moved.push_back(i);
  // Each row pairs a local order with a remote one. Missing entries on either side, reversals and
  // jumps make the entry after the last match the wrong guess in different ways, so the lookup has
  // to step in.
  struct Case {
    const char* name;
    std::vector<int> local;
    std::vector<int> remote;
  } cases[] = {
      {"same order", all, all},
      {"new remote files", without(all, 4), all},
      {"local-only files", all, without(all, 4)},
      {"both", without(all, 5), without(all, 4)},
      {"new files at both ends", range(10, 50), all},
      {"reversed", reversed, all},
      {"shuffled", shuffled, without(all, 6)},
      {"neighbours swapped", swapped, without(all, 9)},
      {"halves moved", moved, all},
      {"no local list", {}, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Local lists are built at version 1 and remote ones at version 2, so entries with the same
    // number can differ in md5 or size.
    const UpdateFileData local = listOf(c.local, 1);
    const UpdateFileData remote = listOf(c.remote, 2);
    UpdateFileData expected;
    // Works out the expected difference the plain way, with one lookup for each remote key. This
    // does not depend on the local order, and adding entries as they come keeps the remote order.
    for (const auto& [key, item] : remote.Files) {
      const UpdateFileItem* known = local.Files.Find(key);
      if (known == nullptr || known->md5 != item.md5 || known->size != item.size) {
        expected.Files.Set(key, item);
      }
    }
    // Keeps the comparison from passing on two empty results. Entry 0 is in every remote list here
    // and is either new or has a changed md5.
    ASSERT_FALSE(expected.Files.empty());
    std::vector<UpdateFileItem> expectedItems;
    for (const auto& entry : expected.Files) expectedItems.push_back(entry.second);
    EXPECT_EQ(UpdateFileData::CalcResDiffList(local, remote), expectedItems);
    // Comparing the text checks the keys and their order in the record, which the returned items
    // alone do not show.
    EXPECT_EQ(Record(), expected.ToJson());
  }
}

// A failed write of the record costs one logged error but not the result: the caller still gets
// every item to fetch.
TEST_F(UpdateFileDataTest, DifferenceGoesOnWhenTheRecordCannotBeWritten) {
  // A folder where the record file should be makes the write fail.
  io::CreateFolders(fs::path(MainIoUtils::UpdateRecordPath()) / "blocker");
  // Has to come before the difference is taken, or an earlier log entry could upset the count of
  // one error below.
  log->Clear();  // the store's first use may log its missing built-in texts
  const UpdateFileData remote = ListOf(R"({"Files":{"a":{"path":"a","md5":"1","size":1}}})");
  EXPECT_EQ(PathsOf(UpdateFileData::CalcResDiffList(UpdateFileData(), remote)),
            std::vector<std::string>{"a"});
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].starts_with("UpdateRecord write failed: ")) << Errors()[0];
}

// Names in a list come from outside the program, so they become paths only after a check. Each
// name is tried as a path, as a key and as an md5, with the first two sharing one verdict.
// Climbing names such as "a/../../x", absolute ones, backslashes, zero bytes and the empty name
// are refused.
TEST_F(UpdateFileDataTest, NamesFromTheListBecomePathsOnlyInsideTheBundle) {
  const fs::path bundle = MainIoUtils::BundlePath();
  const fs::path outside = device->device.DataFolder() / "outside";
  io::CreateFolders(outside);
  // The link lies in the bundle but leads out of it. "escape/x" has no ".." in it, so a check of
  // the text alone would let it through; links must be resolved as well.
  fs::create_directory_symlink(outside, bundle / "escape");
  const std::string hex32(kMd5OfA);
  struct Case {
    std::string name;
    bool asPath;  // as a path or key
    // In these rows a stored name needs at least 32 lower-case hex digits. The digest with "ff"
    // added passes, whereas 31 digits, a "g" in the last place, or a digest followed by "/../../x"
    // do not.
    bool asMd5;   // as the stored name of a download
  } cases[] = {
      {"ui/atlas.bundle", true, false},
      {"a/./b", true, false},
      {hex32, true, true},
      {hex32 + "ff", true, true},
      // A stored name is a digest: anything else could name a file of the store itself.
      {"c.txt", true, false},
      {hex32.substr(0, 31), true, false},
      {hex32.substr(0, 31) + "g", true, false},
      {"../x", false, false},
      {"a/../../x", false, false},
      {"..", false, false},
      {"/etc/passwd", false, false},
      {"a\\..\\x", false, false},
      {std::string("a\0b", 3), false, false},
      {"", false, false},
      {hex32 + "/../../x", false, false},
      {".", true, false},
      {"escape/x", false, false},
      {"escape", false, false},
  };
  for (const Case& c : cases) {
    const UpdateFileItem item{c.name, c.name, 1};
    const auto path = item.CheckedPath(bundle);
    EXPECT_EQ(path.has_value(), c.asPath) << c.name;
    EXPECT_EQ(CheckedKeyPath(bundle, c.name).has_value(), c.asPath) << c.name;
    if (path) {
      // The accepted path is the folder joined with the name as given: paths compare part by part,
      // so "a/./b" has to keep its dot.
      EXPECT_EQ(*path, bundle / c.name);
    }
    EXPECT_EQ(item.CheckedMd5Path(bundle).has_value(), c.asMd5) << c.name;
  }
  std::string upper = hex32;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can have.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE((UpdateFileItem{"x", upper, 1}).CheckedMd5Path(bundle));
  // Null texts give no path at all. Falling back to an empty name would point at the bundle folder
  // itself.
  const UpdateFileItem missing{std::nullopt, std::nullopt, 0};
  EXPECT_FALSE(missing.CheckedPath(bundle));
  EXPECT_FALSE(missing.CheckedMd5Path(bundle));
}

// Matches and MatchesFile are run on the same two bytes, one from memory and one from disk, and
// must give the same answer for each md5.
TEST_F(UpdateFileDataTest, ItemsTestBytesAndFilesByTheFileCheckRule) {
  // The length is needed to keep the zero byte; without it the string would end after "A" and have
  // another digest.
  const std::string bytes("A\0", 2);
  const std::string hex32(kMd5OfA);
  std::string upper = hex32;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    // Text after the first 32 digits does not count, so the digest with "x1" added still matches.
    // Case does count, a digest one digit short fails, and an entry without an md5 matches
    // nothing.
    std::optional<std::string> md5;
    bool matches;
  } cases[] = {
      {hex32, true},
      {hex32 + "x1", true},
      {upper, false},
      {hex32.substr(0, 31), false},
      {"d41d8cd98f00b204e9800998ecf8427e", false},
      {std::nullopt, false},
  };
  const fs::path file = device->device.DataFolder() / "file";
  io::WriteFile(file, bytes);
  for (const Case& c : cases) {
    const UpdateFileItem item{"file", c.md5, 2};
    EXPECT_EQ(item.Matches(bytes), c.matches) << c.md5.value_or("<none>");
    EXPECT_EQ(item.MatchesFile(file), c.matches) << c.md5.value_or("<none>");
  }
  // A file that does not exist is simply no match, even with the right digest, and raises no
  // exception.
  EXPECT_FALSE((UpdateFileItem{"x", hex32, 2}).MatchesFile(device->device.DataFolder() / "none"));
}

}  // namespace
}  // namespace launcher
