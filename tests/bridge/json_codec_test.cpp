/*
 * Pins down the JSON text that values are written as, the values that texts are read as, and the
 * round trip between the two. Most tests are tables of rows run through EncodeJson or
 * TryDecodeJson, with a row label in the failure message. The decode tables go through
 * ExpectDecodes, which tells a failed read from a null that was read. Reading is lenient about
 * commas and bad numbers but strict about brackets, words and keys. Two randomised tests compare
 * number handling with the standard library's conversions.
 */
#include "bridge/json_codec.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bridge::DecodeJson;
using bridge::EncodeJson;
using bridge::TryDecodeJson;
using platform::json::Char;
using platform::json::EnumValue;
using platform::json::List;
using platform::json::Map;
using platform::json::TextArray;
using platform::json::Value;

// A value as the failure messages show it: its JSON text, with the kind of a top-level
// number spelled out (12 and 12.0 must not look alike), and a top-level text as its bytes
// (a joined surrogate pair and two lone halves write the same JSON).
std::string Show(const std::optional<Value>& v) {
  if (!v) return "<failure>";
  if (v->IsText()) {
    std::string bytes = "text bytes ";
    for (const char byte : v->AsText()) {
      // Where char is signed, a byte such as 0xC3 is negative, and shifting it would index outside
      // kHex. As unsigned it splits into 12 and 3 and shows as \xC3.
      const auto c = static_cast<unsigned char>(byte);
      static constexpr char kHex[] = "0123456789ABCDEF";
      bytes += (c >= 0x20 && c < 0x7F) ? std::string(1, static_cast<char>(c))
                                       : std::string{'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    }
    return bytes;
  }
  // Only the outermost number gets a tag; numbers inside a list or map print as plain JSON.
  const char* tag = v->IsInt() ? "int " : v->IsDouble() ? "double " : "";
  return tag + EncodeJson(*v);
}

// Deep equality that also tells the integer 1 from the double 1.0 inside containers.
bool Same(const std::optional<Value>& a, const std::optional<Value>& b) {
  // Presence is compared first, so both values exist by the time they are dereferenced. Two
  // failures count as equal.
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

// ---------------------------------------------------------------------------------------
// Writing strings

struct TextCase {
  std::string_view name;
  // A std::string rather than a C string, so that a row can hold a zero byte.
  std::string text;
  std::string_view json;
};

TEST(JsonEncodeTest, StringsAreEscapedPerUtf16CodeUnit) {
  // The emoji is U+1F600. Less 0x10000 that leaves 0xF600, whose upper ten bits are 0x3D and lower
  // ten 0x200, giving d83d and de00. For bad UTF-8, a sequence cut short but valid so far (E2 82)
  // becomes one replacement, while bytes that can't form a sequence become one each: two for C0
  // AF, four for F4 90 80 80. Encoded surrogates are the exception and keep their value.
  const std::vector<TextCase> cases = {
      {"e acute", "\xC3\xA9", R"("\u00e9")"},
      {"tab", "\t", R"("\t")"},
      {"vertical tab", "\v", R"("\u000b")"},
      {"solidus stays", "a/b", R"("a/b")"},
      {"delete", "\x7F", R"("\u007f")"},
      {"emoji as two halves", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
      {"quote and backslash", "\"\\", R"("\"\\")"},
      {"short escapes", "\b\f\n\r", R"("\b\f\n\r")"},
      {"nul", std::string(1, '\0'), R"("\u0000")"},
      {"unit separator", "\x1F", R"("\u001f")"},
      {"printable ASCII unchanged", " ~!#$%&'()*+,-.:;<=>?@[]^_`{|}",
       R"(" ~!#$%&'()*+,-.:;<=>?@[]^_`{|}")"},
      {"no-break space", "\xC2\xA0", R"("\u00a0")"},
      {"CJK", "\xE9\x94\x99", R"("\u9519")"},
      {"last BMP unit", "\xEF\xBF\xBF", R"("\uffff")"},
      {"last code point", "\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},
      {"invalid byte", "a\xFFz", R"("a\ufffdz")"},
      {"truncated sequence is one replacement", "\xE2\x82", R"("\ufffd")"},
      {"truncated sequence before ASCII", "\xE2\x82z", R"("\ufffdz")"},
      {"overlong form", "\xC0\xAF", R"("\ufffd\ufffd")"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"lone high surrogate kept", "\xED\xA0\x80", R"("\ud800")"},
      {"lone low surrogate kept", "\xED\xBF\xBF", R"("\udfff")"},
      // Long enough to take the eight-bytes-at-a-time path, with the special byte late.
      {"long plain run", "abcdefghijklmnopqrstuvwxyz0123456789\n",
       R"("abcdefghijklmnopqrstuvwxyz0123456789\n")"},
      {"empty", "", R"("")"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(EncodeJson(Value(c.text)), c.json) << c.name;
  }
}

TEST(JsonEncodeTest, OutputIsPrintableAsciiForAnyBytes) {
  std::string all;
  // The counter is an int because a char can't reach 256, and the loop would not end.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  const std::string json = EncodeJson(Value(all));
  for (char c : json) {
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(static_cast<unsigned char>(c));
  }
}

// ---------------------------------------------------------------------------------------
// Writing numbers

TEST(JsonEncodeTest, DoublesUseShortestTextWithFixedExponentRule) {
  // The rows fix where the notation changes: plain digits from 0.0001 up to just below 1E+15, an
  // exponent outside that. The exponent has a sign and at least two digits. A whole double loses
  // its point, so 1.0 is written as 1 and reads back as an integer. NaN and the infinities have no
  // JSON form and become null.
  const struct {
    double value;
    std::string_view json;
  } cases[] = {
      {0.1, "0.1"},
      {-3.5, "-3.5"},
      {1.0, "1"},
      {0.0, "0"},
      {-0.0, "-0"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-05"},
      {1.5e-5, "1.5E-05"},
      {1e14, "100000000000000"},
      {123456789012345.6, "123456789012345.6"},
      {1e15, "1E+15"},
      {1.2345678901234568e17, "1.2345678901234568E+17"},
      {1e100, "1E+100"},
      {-2.5e-100, "-2.5E-100"},
      {5e-324, "5E-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
      {12345.678, "12345.678"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeJson(Value(c.value)), c.json) << c.json;
  }
}

TEST(JsonEncodeTest, FloatsUseTheirOwnShortestText) {
  // Widening 0.1f to double first would give 0.10000000149011612, so the float's own precision has
  // to decide the digits. Near 123456792 neighbouring floats are 8 apart, so 123456790 is enough
  // to find the same float again, and the last digit is filled with a zero.
  const struct {
    float value;
    std::string_view json;
  } cases[] = {
      {0.1f, "0.1"},
      {1.5f, "1.5"},
      {0.7f, "0.7"},
      {16777216.0f, "16777216"},
      // Above 2^24 floats are more than 1 apart: the shortest text is not the integer.
      {123456792.0f, "123456790"},
      {-3e9f, "-3000000000"},
      {1e15f, "1E+15"},
      {std::numeric_limits<float>::max(), "3.4028235E+38"},
      {1e-5f, "1E-05"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeJson(Value(c.value)), c.json) << c.json;
  }
}

// ---------------------------------------------------------------------------------------
// Writing the other kinds

TEST(JsonEncodeTest, EveryKindIsWrittenCompactly) {
  // The keys go in against alphabetical order, so a writer that sorted them would fail the row
  // that uses this map.
  Map ordered;
  ordered.Set("z", 1);
  ordered.Set("a", 2);
  const struct {
    // The uint64 row would come out as -1 if the value passed through a signed integer. An enum
    // value without a name is still written as a string holding its number, "7", not as a bare 7.
    std::string_view name;
    Value value;
    std::string_view json;
  } cases[] = {
      {"null", Value(), "null"},
      {"null text pointer", Value(static_cast<const char*>(nullptr)), "null"},
      {"null char pointer", Value(static_cast<char*>(nullptr)), "null"},
      {"true", Value(true), "true"},
      {"false", Value(false), "false"},
      {"int", Value(-42), "-42"},
      {"int64 min", Value(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {"uint64 max", Value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {"char", Value(Char{u'x'}), R"("x")"},
      {"char quote", Value(Char{u'"'}), R"("\"")"},
      {"char newline", Value(Char{u'\n'}), R"("\n")"},
      {"char non-ASCII", Value(Char{0xE9}), R"("\u00e9")"},
      {"char surrogate", Value(Char{0xD800}), R"("\ud800")"},
      {"text array", Value(TextArray{"a", "\xC3\xA9"}), R"(["a","\u00e9"])"},
      {"empty text array", Value(TextArray{}), "[]"},
      {"list", Value(List{Value(1), Value("x"), Value(), Value(true), Value(2.5)}),
       R"([1,"x",null,true,2.5])"},
      {"empty list", Value(List{}), "[]"},
      {"empty map", Value(Map{}), "{}"},
      {"map in its iteration order", Value(ordered), R"({"z":1,"a":2})"},
      {"nested", Value(Map{{"k", Value(List{Value(Map{{"n", Value()}})})}}),
       R"({"k":[{"n":null}]})"},
      {"escaped key", Value(Map{{"a\"b", Value(1)}}), R"({"a\"b":1})"},
      {"enum by name", Value(EnumValue{1, "Listener"}), R"("Listener")"},
      {"enum without name", Value(EnumValue{7, ""}), R"("7")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeJson(c.value), c.json) << c.name;
  }
}

TEST(JsonEncodeTest, AppendingFormsAddToTheText) {
  std::string out = "x=";
  // This overload appends to its argument without clearing it, so the "x=" prefix and the first
  // result must both survive the second call.
  EncodeJson(Value(List{Value(1)}), out);
  EncodeJson(Map{{"a", Value("b")}}, out);
  EXPECT_EQ(out, R"(x=[1]{"a":"b"})");
  EXPECT_EQ(EncodeJson(Map{}), "{}");
}

// ---------------------------------------------------------------------------------------
// Reading

struct DecodeCase {
  std::string_view name;
  std::string text;
  std::optional<Value> expected;  // nullopt: the text does not read
};

// Runs each row through both readers. TryDecodeJson keeps failure apart from null, while
// DecodeJson gives null for both, so only the first check can tell an expected Value() from
// kFailure.
void ExpectDecodes(const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) {
    const std::optional<Value> got = TryDecodeJson(c.text);
    // Same is used rather than a bare comparison so that the message can show both sides through
    // Show.
    EXPECT_TRUE(Same(got, c.expected))
        << c.name << ": got " << Show(got) << ", want " << Show(c.expected);
    // DecodeJson is the same with null for a failure.
    EXPECT_EQ(DecodeJson(c.text), c.expected.value_or(Value())) << c.name;
  }
}

// Has the type of DecodeCase::expected, so a failing row can't be confused with Value(), which
// stands for a null that was read.
const std::optional<Value> kFailure = std::nullopt;

TEST(JsonDecodeTest, Numbers) {
  ExpectDecodes({
      {"integer", "12", Value(12)},
      {"negative", "-5", Value(-5)},
      {"double with point", "12.0", Value(12.0)},
      {"double with exponent", "1e2", Value(100.0)},
      {"double with upper-case exponent", "1E2", Value(100.0)},
      {"signed exponent", "2.5E-3", Value(0.0025)},
      {"minus alone", "-", Value(0)},
      {"integer beyond 64 bits", "99999999999999999999", Value(0)},
      {"largest int64", "9223372036854775807", Value(std::numeric_limits<std::int64_t>::max())},
      {"smallest int64", "-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
      {"leading zeros", "007", Value(7)},
      {"double beyond range", "1.5e999", Value(0.0)},
      {"two points", "1.2.3", Value(0.0)},
      {"exponent without digits", "1e", Value(0.0)},
      {"letters after digits", "12abc", Value(0)},
      {"not-a-number spelling", "-nan(e)", Value(0.0)},
      {"ends at a break character", "12]", Value(12)},
      {"in a list", "[1,-2,3.5]", Value(List{Value(1), Value(-2), Value(3.5)})},
  });
}

TEST(JsonDecodeTest, ANumberTooCloseToZeroKeepsItsSign) {
  struct Case {
    const char* text;
    bool negative;
  };
  // The smallest double above zero is about 4.94e-324, and anything below half of it rounds to
  // zero, as 2e-324 does. The long mantissa row comes to about 1.2e-331, so the digits before the
  // point must be weighed together with the exponent. One row has an exponent too large for a
  // 64-bit integer and must still count as tiny.
  const Case cases[] = {
      {"-1e-400", true},
      {"1e-400", false},
      {"-2e-324", true},
      {"-0.000001e-320", true},
      {"-00.5E-330", true},
      {"-1e-99999999999999999999", true},
      {"-1e400", false},  // beyond the range: no value, 0
      {"-12345678901234567890e-350", true},
  };
  for (const Case& c : cases) {
    const Value v = bridge::DecodeJson(c.text);
    ASSERT_TRUE(v.IsDouble()) << c.text;
    EXPECT_EQ(v.AsDouble(), 0.0) << c.text;
    // 0.0 and -0.0 compare equal, so the check above can't see the sign and signbit has to.
    EXPECT_EQ(std::signbit(v.AsDouble()), c.negative) << c.text;
  }
  // Inside a container too, and written back with its sign.
  EXPECT_EQ(bridge::EncodeJson(bridge::DecodeJson(R"({"v":-1e-400})")), R"({"v":-0})");
}

TEST(JsonDecodeTest, ListsSkipCommasAndFailAsAWhole) {
  // Commas carry no meaning between elements: they may be missing, doubled or at either end, and
  // an empty place adds no null. A bad element or a wrong closer fails the whole text, even from
  // an inner list, so no partial list is returned.
  ExpectDecodes({
      {"empty place", "[1,,2]", Value(List{Value(1), Value(2)})},
      {"leading and trailing commas", "[,1,]", Value(List{Value(1)})},
      {"missing comma", "[1 2]", Value(List{Value(1), Value(2)})},
      {"null element kept", "[null]", Value(List{Value()})},
      {"empty", "[]", Value(List{})},
      {"words", "[true false null]", Value(List{Value(true), Value(false), Value()})},
      {"missing bracket", "[1", kFailure},
      {"wrong closer", "[1,}", kFailure},
      {"colon element", "[:]", kFailure},
      {"unknown word", "[1,tru]", kFailure},
      {"failing inner list", "[[1,[2,x]],3]", kFailure},
  });
}

TEST(JsonDecodeTest, ObjectsFollowTheLenientRules) {
  // Built with Set so that the expected map holds a key whose value is null.
  Map nullMember;
  nullMember.Set("a", nullptr);
  ExpectDecodes({
      {"missing comma", R"({"a":1 "b":2})", Value(Map{{"a", Value(1)}, {"b", Value(2)}})},
      {"stray commas", R"({,,"a":1,,})", Value(Map{{"a", Value(1)}})},
      {"later duplicate wins", R"({"a":1,"a":2})", Value(Map{{"a", Value(2)}})},
      {"later duplicate of another kind wins", R"({"a":{"b":[1]},"a":null,"c":1})",
       Value(Map{{"a", Value()}, {"c", Value(1)}})},
      {"duplicate written with an escape", R"({"a":[1],"\u0061":"x"})",
       Value(Map{{"a", Value("x")}})},
      {"null member kept", R"({"a":null})", Value(nullMember)},
      {"text after the value ignored", R"({"a":1} junk)", Value(Map{{"a", Value(1)}})},
      {"second value ignored", R"({"a":1}{"b":2})", Value(Map{{"a", Value(1)}})},
      {"empty", "{}", Value(Map{})},
      {"unknown word member", R"({"a":tru})", kFailure},
      {"failure inside makes everything fail", R"({"a":{"b":[1,}}})", kFailure},
      {"key not a string", "{a:1}", kFailure},
      {"number key", "{1:1}", kFailure},
      {"missing colon", R"({"a" 1})", kFailure},
      {"missing value", R"({"a":})", kFailure},
      {"ends after colon", R"({"a":)", kFailure},
      {"missing brace", R"({"a":1)", kFailure},
      {"colon after value", R"({"a":1:2})", kFailure},
      {"list closer", R"({"a":1])", kFailure},
      {"bad string member", R"({"a":"\u00zz"})", kFailure},
  });
  // The null member is present, not absent.
  const Value v = DecodeJson(R"({"a":null})");
  ASSERT_TRUE(v.IsMap());
  // An ASSERT, because the next line dereferences the pointer and must not run when the key is
  // absent.
  ASSERT_NE(v.AsMap().Find("a"), nullptr);
  EXPECT_TRUE(v.AsMap().Find("a")->IsNull());
}

TEST(JsonDecodeTest, Strings) {
  ExpectDecodes({
      {"plain", R"("abc")", Value("abc")},
      {"unknown escape dropped", R"("\q")", Value("")},
      {"unknown escape inside", R"("a\qb")", Value("ab")},
      {"escaped non-ASCII character dropped whole", "\"a\\\xC3\xA9z\"", Value("az")},
      {"short escapes", R"("\"\\\/\b\f\n\r\t")", Value("\"\\/\b\f\n\r\t")},
      {"unicode escape", R"("\u00e9")", Value("\xC3\xA9")},
      {"unicode escape upper case", R"("\u00E9")", Value("\xC3\xA9")},
      {"three-byte escape", R"("\u9519")", Value("\xE9\x94\x99")},
      {"nul escape", R"("\u0000")", Value(std::string(1, '\0'))},
      {"surrogate pair joins", R"("\ud83d\ude00")", Value("\xF0\x9F\x98\x80")},
      {"pair joins across a dropped escape", R"("\ud83d\q\ude00")", Value("\xF0\x9F\x98\x80")},
      {"lone high surrogate kept", R"("\ud800")", Value("\xED\xA0\x80")},
      {"low before high stay apart", R"("\udc00\ud800")", Value("\xED\xB0\x80\xED\xA0\x80")},
      {"non-hex digit", R"("\u00zz")", kFailure},
      {"too few digits", R"("\u12")", kFailure},
      {"text ends in escape", R"("\u12)", kFailure},
      {"unterminated", R"("abc)", Value("abc")},
      {"ends on backslash", R"("abc\)", Value("abc")},
      {"raw UTF-8 kept", "\"\xC3\xA9\xF0\x9F\x98\x80\"", Value("\xC3\xA9\xF0\x9F\x98\x80")},
      {"invalid byte replaced", "\"a\xFFz\"", Value("a\xEF\xBF\xBDz")},
      {"raw surrogate bytes replaced", "\"\xED\xA0\x80\"",
       Value("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")},
      {"raw control characters kept", "\"a\tb\"", Value("a\tb")},
      {"long text with late escape", R"("abcdefghijklmnopqrstuvwxyz\n")",
       Value("abcdefghijklmnopqrstuvwxyz\n")},
      {"escaped key", R"({"a\"b":1})", Value(Map{{"a\"b", Value(1)}})},
  });
}

TEST(JsonDecodeTest, WordsAndWhiteSpace) {
  // A word must match completely and in lower case. White space includes multi-byte characters,
  // and the whole sequence decides: C2 A0 is a space, while C2 A1 shares its lead byte and stays
  // part of the word. Some literals are split in two because a hex escape takes in each hex digit
  // that follows, so "\xA0" directly before "2" would become a single escape.
  ExpectDecodes({
      {"true", "true", Value(true)},
      {"false", "false", Value(false)},
      {"null", "null", Value()},
      {"short word", "tru", kFailure},
      {"longer word", "truex", kFailure},
      {"letter case", "True", kFailure},
      {"empty text", "", kFailure},
      {"white space only", " \t\r\n", kFailure},
      {"Unicode white space only", "\xC2\xA0\xE3\x80\x80", kFailure},
      {"Unicode white space around", "\xC2\xA0 12 \xE2\x80\xA8", Value(12)},
      {"line separator between tokens", "[1\xE2\x80\xA9,2]", Value(List{Value(1), Value(2)})},
      {"no-break space ends a number",
       "[1\xC2\xA0"
       "2]",
       Value(List{Value(1), Value(2)})},
      {"non-space Unicode is part of a word", "true\xC2\xA1", kFailure},
      {"Unicode white space around a member",
       "{\xC2\xA0\"a\"\xE3\x80\x80:\xE2\x80\xAF"
       "1\xC2\xA0,\xC2\x85\"b\":\"x\"}",
       Value(Map{{"a", Value(1)}, {"b", Value("x")}})},
      {"a lead byte of white space that starts none", "{\"a\":\xC3\xA9}", kFailure},
      {"closer at top level", "}", kFailure},
      {"comma at top level", ",1", kFailure},
      {"stray quote-less text", "abc", kFailure},
  });
}

TEST(JsonDecodeTest, NestingDeeperThanTheLimitFails) {
  // Builds balanced lists, so depth 3 gives "[[[]]]". With the text otherwise valid, only the
  // depth can make it fail.
  const auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  // The limit itself still reads and one more level fails, so the outermost container counts as
  // level 1.
  EXPECT_TRUE(TryDecodeJson(nested(bridge::kMaxJsonDepth)).has_value());
  EXPECT_FALSE(TryDecodeJson(nested(bridge::kMaxJsonDepth + 1)).has_value());
  // Far past the limit, unclosed and closed, objects and lists mixed: no stack exhaustion.
  EXPECT_FALSE(TryDecodeJson(std::string(1000000, '[')).has_value());
  std::string mixed;
  // Each round opens an object and a list, so the text goes 200000 levels deep.
  for (int i = 0; i < 100000; ++i) mixed += R"({"a":[)";
  EXPECT_FALSE(TryDecodeJson(mixed).has_value());
  // Siblings do not add up: depth is nesting, not the number of containers.
  std::string wide = "[";
  // Nesting never passes 2 here, though the text holds 2001 containers.
  for (int i = 0; i < 2000; ++i) wide += "[],";
  wide += "]";
  const std::optional<Value> v = TryDecodeJson(wide);
  ASSERT_TRUE(v.has_value());
  // The comma after the last "[]" adds no element.
  EXPECT_EQ(v->AsList().size(), 2000u);
}

TEST(JsonDecodeTest, ManyMembersStayFindable) {
  // Past the size at which the map starts hashing its keys; duplicates still replace.
  std::string text = "{";
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // Repeats a key long after its first use, so it must be found among 100 others and its 7
  // replaced by 700.
  text += "\"k7\":700}";
  const Value v = DecodeJson(text);
  ASSERT_TRUE(v.IsMap());
  // 101 members were written, but the repeated key takes up no second entry.
  EXPECT_EQ(v.AsMap().size(), 100u);
  EXPECT_EQ(*v.AsMap().Find("k7"), Value(700));
  EXPECT_EQ(*v.AsMap().Find("k99"), Value(99));
}

TEST(JsonDecodeTest, TextsOfChangingShapesReadTheSameInAnyOrder) {
  // The reader keeps storage hints per shape between reads; a hint from another text, too
  // small or too large, must never change what is read.
  std::vector<std::string> texts = {
      R"({"a":[1,2,3,4,5,6,7,8,9],"b":{"x":1,"y":2,"z":3,"w":4}})",
      R"({"a":[1],"b":{"x":1}})",
      R"({"a":[],"b":{}})",
      R"([{"a":1,"b":2,"c":3},{"a":1},{"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8}])",
      R"({"a":{"a":{"a":[[1,2],[3],[4,5,6,7]]}}})",
  };
  // Eighty members with a one-element list each, far wider than the other texts, and ending in an
  // "a" that is a number where others have a container.
  std::string wide = "{";
  for (int i = 0; i < 80; ++i)
    wide += "\"m" + std::to_string(i) + "\":[" + std::to_string(i) + "],";
  texts.push_back(wide + "\"a\":1}");
  std::vector<Value> first;
  for (const std::string& text : texts) first.push_back(DecodeJson(text));
  for (int round = 0; round < 3; ++round) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
      // Stepping by 5 through six texts visits each once a round in a new order: 0,5,4,3,2,1, then
      // 1,0,5,4,3,2. The number of texts must not become a multiple of 5, or some would be
      // skipped.
      const std::size_t i = (k * 5 + round) % texts.size();
      EXPECT_EQ(DecodeJson(texts[i]), first[i]) << texts[i];
      EXPECT_EQ(EncodeJson(DecodeJson(texts[i])), EncodeJson(first[i])) << texts[i];
    }
  }
  // The loop only compares readings with each other, so one result is checked against a map built
  // by hand.
  EXPECT_EQ(first[1], Value(Map{{"a", Value(List{Value(1)})}, {"b", Value(Map{{"x", Value(1)}})}}));
}

// ---------------------------------------------------------------------------------------
// Round trips

TEST(JsonRoundTripTest, DecodedValuesEncodeBackToTheSameText) {
  // The comparison is byte for byte, so a row must already be in the form the writer produces: no
  // white space, lower-case hex digits, "/" unescaped, and exponents like 1E-05.
  const std::string_view texts[] = {
      R"({"method_class":"VelmoTool","method_name":"trn_carrier","method_params":{}})",
      R"({"code":1,"result":[1,-2,2.5,"x\u00e9\ud83d\ude00",true,false,null,{},[]]})",
      R"(["\ud800","\udfff","a\"\\/\b\f\n\r\t\u0001\u007f"])",
      R"([0.0001,1E-05,1E+15,1.2345678901234568E+17,-0.5,100000000000000])",
  };
  for (std::string_view text : texts) {
    const std::optional<Value> v = TryDecodeJson(text);
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_EQ(EncodeJson(*v), text);
  }
}

TEST(JsonRoundTripTest, DoublesReadBackExactly) {
  // The last literal is 2^53 + 1, which no double can hold; it is stored as 9007199254740992, and
  // that is the value that must come back.
  const double values[] = {
      0.1,   1.0 / 3.0, 2.0 / 3.0e-7, 1e-5 * 1.234,        6.02214076e23, 5e-324,
      1e308, -1.5e-300, 123456.789,   0.30000000000000004, 1e15 + 1,      9007199254740993.0};
  for (double d : values) {
    const Value v = DecodeJson(EncodeJson(Value(d)));
    // A whole double below 1E+15 is written without a point and so reads as an integer, which is
    // why both kinds are accepted.
    ASSERT_TRUE(v.IsDouble() || v.IsInt()) << d;
    const double back = v.IsDouble() ? v.AsDouble() : static_cast<double>(v.AsInt());
    EXPECT_EQ(back, d) << EncodeJson(Value(d));
  }
}

// The significant digits of a number text ("-0.0012300" -> "123", "1.5E+17" -> "15").
std::string SignificantDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    // Digits of the exponent say nothing about the mantissa and must not be collected.
    if (c == 'e' || c == 'E') break;
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  const std::size_t first = digits.find_first_not_of('0');
  // Zero has no significant digit to keep. "0" and "0e+00" both end up as "0", so the two
  // spellings match.
  if (first == std::string::npos) return "0";
  digits.erase(0, first);
  // Dropping trailing zeros makes 100 and 1 look alike, so the result says nothing about
  // magnitude. Callers need a separate check of the value.
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

TEST(JsonRoundTripTest, DoublesGetTheSameShortestDigitsAsTheGeneralSearch) {
  // Decimal-looking doubles take a faster path than arbitrary ones; both must give the
  // digits of std::to_chars' shortest form, and read back exactly.
  std::mt19937_64 random(20240501);
  std::vector<double> values;
  for (int i = 0; i < 100000; ++i) {
    const auto m = static_cast<double>(random() % 100000000);
    // Up to eight digits divided by a power of ten from 1 to 10^11, which gives values that look
    // like typed decimals.
    values.push_back(m / std::pow(10.0, static_cast<double>(random() % 12)));
    std::uint64_t bits = random();
    double any;
    // Copying the bits reaches doubles of all magnitudes, and memcpy does it without breaking
    // aliasing rules. Bit patterns that are infinite or NaN are left out because they are written
    // as null.
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(
        std::ldexp(static_cast<double>(random() % 1000000), -static_cast<int>(random() % 40)));
  }
  // At a power of two the gap to the next lower double is half the gap to the next higher one,
  // which is a hard case for a shortest-digit search. The range also crosses both points where the
  // notation changes.
  for (int e = -20; e < 60; ++e) values.push_back(std::ldexp(1.0, e));
  // Includes values right at the edges of the plain notation: 1e-4 and a value just below it, and
  // 1e15 - 0.125, the last double before 1e15.
  values.insert(values.end(), {0.5, 2.5, 1e-4, 9.9999999999999991e-5, 1e15 - 0.125, 0.3, 1.0 / 3});
  int mismatches = 0;
  for (double d : values) {
    const std::string text = EncodeJson(Value(d));
    // The longest shortest form in scientific notation has 24 characters, such as
    // -1.7976931348623157e+308, so the conversion always fits.
    char expected[64];
    const auto end =
        std::to_chars(expected, expected + sizeof expected, d, std::chars_format::scientific).ptr;
    const Value back = DecodeJson(text);
    const double read = back.IsDouble() ? back.AsDouble() : static_cast<double>(back.AsInt());
    // Both halves are needed: reading back catches a wrong scale or sign, and comparing digits
    // catches text that is correct but longer than necessary.
    if (read != d ||
        SignificantDigits(text) != SignificantDigits(std::string_view(
                                       expected, static_cast<std::size_t>(end - expected)))) {
      // Only the first ten mismatches are printed, while the counter still takes in all of them
      // for the final check.
      if (++mismatches <= 10) ADD_FAILURE() << std::string(expected, end) << " written as " << text;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(JsonDecodeTest, DecimalsReadExactlyAsFromChars) {
  // Short decimals take a faster path than other number texts; both must give the
  // correctly rounded double.
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    std::string text = random() % 2 == 0 ? "-" : "";
    // Up to 10 + 12 = 22 digits, more than a 64-bit integer can hold, so the texts range from very
    // short decimals to ones that need careful rounding. Leading zeros can occur too.
    const auto intDigits = 1 + random() % 10;
    const auto fractionDigits = 1 + random() % 12;
    for (std::uint64_t d = 0; d < intDigits; ++d) text += static_cast<char>('0' + random() % 10);
    text += '.';
    for (std::uint64_t d = 0; d < fractionDigits; ++d) {
      text += static_cast<char>('0' + random() % 10);
    }
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    // Inside a list the number has to end at the bracket rather than at the end of the text.
    const Value v = DecodeJson("[" + text + "]");
    ASSERT_TRUE(v.IsList()) << text;
    ASSERT_TRUE(v.AsList()[0].IsDouble()) << text;
    const double got = v.AsList()[0].AsDouble();
    // Comparing bytes tells -0.0 from 0.0, which == would not; a text such as "-0.0" can come up.
    // ASSERT stops at the first difference instead of reporting thousands.
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
  }
}

TEST(JsonRoundTripTest, BuiltMapsDecodeToEqualMaps) {
  Map inner;
  inner.Set("t", "\xE4\xBD\xA0\xE5\xA5\xBD \"q\" \\ /");
  inner.Set("n", nullptr);
  inner.Set("l", List{Value(1), Value(List{}), Value(Map{})});
  Map outer;
  outer.Set("inner", inner);
  // The magnitude of this value is one more than the largest int64, so a reader can't parse the
  // digits as a positive int64 and then negate them.
  outer.Set("i", std::numeric_limits<std::int64_t>::min());
  // A double with a fraction is chosen on purpose: 1.0 would be written as 1, come back as an
  // integer and make the maps unequal.
  outer.Set("d", 0.1);
  outer.Set("b", false);
  const Value v(outer);
  EXPECT_EQ(DecodeJson(EncodeJson(v)), v);
}

}  // namespace
