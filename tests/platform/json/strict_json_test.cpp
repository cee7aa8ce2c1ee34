/*
 * Holds the JSON reader and its two writers to each other: ParseStrict turns text into a Value
 * tree, and WriteCompact and WriteIndented turn a tree back into text. The reading tests fix which
 * kind a number takes, how escapes and repeated keys are stored, and that malformed text ends in a
 * JsonError. The writing tests compare exact bytes, and several feed the result back through
 * ParseStrict, so a change on one side that breaks the round trip shows up here. The tests share
 * no state.
 */
#include "platform/json/strict_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace platform::json {
namespace {

// Values of different kinds never compare equal, so each comparison here checks the kind as well
// as the number. Whole numbers are signed if they fit in 64 bits, then unsigned, then double.
TEST(ParseStrictTest, NumbersKeepTheirKinds) {
  const Value v = ParseStrict(
      R"([0, -12, 9223372036854775807, -9223372036854775808, 9223372036854775808,
          18446744073709551615, 18446744073709551616, -9223372036854775809, 1.5, 1e2, -0.25])");
  const List& l = v.AsList();
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[0], Value(0));
  EXPECT_EQ(l[1], Value(-12));
  EXPECT_EQ(l[2], Value(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(l[3], Value(std::numeric_limits<std::int64_t>::min()));
  // One above the largest signed value, so it is kept exactly as an unsigned integer.
  EXPECT_EQ(l[4], Value(std::uint64_t{9223372036854775808u}));
  EXPECT_EQ(l[5], Value(std::numeric_limits<std::uint64_t>::max()));
  // Beyond 64 bits an integer is still JSON: it becomes a double.
  EXPECT_EQ(l[6], Value(18446744073709551616.0));
  // One below the smallest signed value. An unsigned integer cannot hold it, so it becomes a
  // double.
  EXPECT_EQ(l[7], Value(-9223372036854775809.0));
  EXPECT_EQ(l[8], Value(1.5));
  // The exponent alone makes this a double: 1e2 is 100.0, not the integer 100.
  EXPECT_EQ(l[9], Value(100.0));
  EXPECT_EQ(l[10], Value(-0.25));
}

TEST(ParseStrictTest, HugeIntegerRewriteLeavesTextsAlone) {
  // The same digits stand inside two strings and once as a bare number, and only the bare one may
  // turn into a double. In "q" an escaped quote comes right before the digits; a scan that took it
  // for the end of the string would treat them as a number.
  const Value v =
      ParseStrict(R"({"t": "123456789012345678901234", "q": "a\"123456789012345678901234", )"
                  R"("n": 123456789012345678901234})");
  EXPECT_EQ(*v.AsMap().Find("t"), Value("123456789012345678901234"));
  EXPECT_EQ(*v.AsMap().Find("q"), Value("a\"123456789012345678901234"));
  EXPECT_EQ(*v.AsMap().Find("n"), Value(123456789012345678901234.0));
}

TEST(ParseStrictTest, TextsObjectsAndRepeatedKeys) {
  const Value v = ParseStrict(
      " \n{\"a\": \"x\\n\\u00e9\\ud83d\\ude00\\\"\", \"b\": [true, false, null], "
      "\"c\": {}, \"a2\": [], \"d\": 1, \"d\": 2}\t ");
  const Map& m = v.AsMap();
  EXPECT_EQ(*m.Find("a"), Value("x\n\xC3\xA9\xF0\x9F\x98\x80\""));
  EXPECT_EQ(*m.Find("b"), Value(List{Value(true), Value(false), Value()}));
  EXPECT_EQ(*m.Find("c"), Value(Map{}));
  EXPECT_EQ(*m.Find("a2"), Value(List{}));
  EXPECT_EQ(*m.Find("d"), Value(2));  // the later one wins
  // Six members are written, but "d" appears twice and takes a single entry.
  EXPECT_EQ(m.size(), 5u);
}

TEST(ParseStrictTest, RefusesEverythingThatIsNotExactlyOneJsonValue) {
  const char* const kBad[] = {
      "",
      "   \n",
      "1 2",
      "{} x",
      "[1,]",
      "{'a':1}",
      "nul",
      "01",
      "1e400",
      "\"\\ud800\"",
      "\"\xff\"",
      "{\"a\"}",
      "NaN",
      "[",
      "\"abc",
      "{\"a\":1,}",
      "// c\n1",
      "[1] [2]",
      "\"\\x41\"",
      "\"a\tb\"",
      "+1",
      ".5",
      "123456789012345678901234 x",
  };
  for (const char* text : kBad) {
    try {
      ParseStrict(text);
      // Reached only when the text was accepted. It records the failure without leaving the loop,
      // so the remaining texts are still tried.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const JsonError& e) {
      // Searching backwards from position 0 can match only at the very start, so this is a
      // starts-with check.
      EXPECT_EQ(std::string(e.what()).rfind("invalid JSON: ", 0), 0u) << e.what();
      EXPECT_GT(std::string(e.what()).size(), std::string("invalid JSON: ").size());
    }
  }
}

TEST(WriteTest, IndentedLayout) {
  const Value v(Map{
      {"name", Value("a")},
      {"n", Value(1)},
      {"inner", Value(Map{{"x", Value(true)}, {"list", Value(List{Value(1), Value()})}})},
      {"empty", Value(Map{})},
      {"none", Value(List{})},
  });
  // Members come out in the order they were given, each level adds two spaces, empty containers
  // stay on one line, and no newline follows the last brace.
  EXPECT_EQ(WriteIndented(v),
            "{\n"
            "  \"name\": \"a\",\n"
            "  \"n\": 1,\n"
            "  \"inner\": {\n"
            "    \"x\": true,\n"
            "    \"list\": [\n"
            "      1,\n"
            "      null\n"
            "    ]\n"
            "  },\n"
            "  \"empty\": {},\n"
            "  \"none\": []\n"
            "}");
  EXPECT_EQ(WriteCompact(v),
            R"({"name":"a","n":1,"inner":{"x":true,"list":[1,null]},"empty":{},"none":[]})");
  EXPECT_EQ(WriteIndented(Value("top")), "\"top\"");
  EXPECT_EQ(WriteIndented(Value()), "null");
}

TEST(WriteTest, NumbersInShortestRoundTripForm) {
  struct Case {
    Value value;
    const char* text;
  };
  // Whole doubles keep ".0" so that they read back as doubles. A float is shortened by its own
  // precision: 0.1f gives 0.1, not the longer digits it would show once widened to double. NaN and
  // the infinities have no JSON form and become null.
  const Case kCases[] = {
      {Value(5.0), "5.0"},
      {Value(0.1), "0.1"},
      {Value(-0.0), "-0.0"},
      {Value(1e300), "1e+300"},
      {Value(1.0 / 3.0), "0.3333333333333333"},
      {Value(0.1f), "0.1"},
      {Value(3.0f), "3.0"},
      {Value(std::numeric_limits<double>::quiet_NaN()), "null"},
      {Value(std::numeric_limits<double>::infinity()), "null"},
      {Value(-std::numeric_limits<float>::infinity()), "null"},
      {Value(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
  };
  for (const Case& c : kCases) EXPECT_EQ(WriteCompact(c.value), c.text);

  // Every double reads back as the same double, and stays a double.
  for (double d : {5.0, 0.1, 1e300, 4.9e-324, 123456.789, -2.5e-10, 9007199254740993.0}) {
    const Value back = ParseStrict(WriteCompact(Value(d)));
    // Equality alone could hide a changed kind: 5.0 written as 5 would come back as an integer.
    ASSERT_TRUE(back.IsDouble()) << d;
    EXPECT_EQ(back.AsDouble(), d);
  }
}

TEST(WriteTest, EscapesAndUtf8) {
  const std::string text = std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f \xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(WriteCompact(Value(text)),
            "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f \xC3\xA9\xF0\x9F\x98\x80\"");
  EXPECT_EQ(ParseStrict(WriteCompact(Value(text))), Value(text));

  // Ill-formed UTF-8 (a stray continuation, a truncated sequence, an overlong form, an
  // encoded surrogate) cannot be written as JSON text: each bad byte becomes U+FFFD.
  EXPECT_EQ(WriteCompact(Value(std::string("a\x80z"))), "\"a\xEF\xBF\xBDz\"");
  EXPECT_EQ(WriteCompact(Value(std::string("\xC3"))), "\"\xEF\xBF\xBD\"");
  EXPECT_EQ(WriteCompact(Value(std::string("\xC0\xAF"))), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(WriteCompact(Value(std::string("\xED\xA0\x80"))),
            "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  // Whatever the writer produces, the strict reader takes.
  for (const char* raw : {"\xF4\x90\x80\x80", "\xE0\x80\x80", "ok\xFF"}) {
    // The first text encodes a code point above U+10FFFF, the second is an overlong form, and the
    // third ends in a byte that UTF-8 never uses.
    EXPECT_NO_THROW(ParseStrict(WriteCompact(Value(std::string(raw))))) << raw;
  }
  // Map keys are escaped the same way.
  EXPECT_EQ(WriteCompact(Value(Map{{"a\"b", Value(1)}})), R"({"a\"b":1})");
}

TEST(WriteTest, RicherKinds) {
  const Value v(List{Value(Char{u'x'}), Value(Char{u'\u00e9'}), Value(Char{0xD800}),
                     Value(Char{u'"'}), Value(TextArray{"a", "b"}), Value(TextArray{}),
                     Value(EnumValue{20, "TraditionalCH"}), Value(std::uint8_t{7})});
  // The enum value is written as its number, 20, and its name is dropped. The lone surrogate
  // 0xD800 has no UTF-8 form and becomes U+FFFD.
  EXPECT_EQ(WriteCompact(v),
            "[\"x\",\"\xC3\xA9\",\"\xEF\xBF\xBD\",\"\\\"\",[\"a\",\"b\"],[],20,7]");
  EXPECT_EQ(WriteIndented(Value(TextArray{"a"})), "[\n  \"a\"\n]");
}

TEST(WriteTest, RoundTripsThroughTheStrictReader) {
  const char* const kTexts[] = {
      R"({"a":[1,-2,3.5,"x",{"b":null,"c":[[]]}],"d":false,"e":18446744073709551615})",
      R"([])",
      R"("\u0000 nul")",
      R"(-9223372036854775808)",
  };
  for (const char* text : kTexts) {
    const Value v = ParseStrict(text);
    // The texts are already in the writer's compact form, with no spaces, so the output must match
    // them byte for byte, member order included.
    EXPECT_EQ(WriteCompact(v), text);
    EXPECT_EQ(ParseStrict(WriteIndented(v)), v) << text;
  }
}

}  // namespace
}  // namespace platform::json
