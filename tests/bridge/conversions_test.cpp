/*
 * Checks the conversions from loosely typed JSON values to C++ types, mostly by tables of inputs
 * and expected results. CheckTable hands each input to a conversion as a pointer, null for an
 * absent key, and compares the result or expects a ConversionError. For the number and boolean
 * targets an absent value gives zero or false, while malformed text and results out of range are
 * errors and are never clamped or wrapped. The last tests cover the error messages and the text
 * readers, which report failure with an empty optional instead of an exception.
 */
#include "bridge/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/json_codec.h"

namespace {

namespace conv = bridge::conv;
using platform::json::Char;
using platform::json::EnumValue;
using platform::json::List;
using platform::json::Map;
using platform::json::TextArray;
using platform::json::Value;

// One row: an input value (nullopt = absent key) and the expected result, or nullopt when
// the conversion must fail with a ConversionError.
template <typename T>
struct Row {
  // Printed with a failure, since all rows of a table share the same assertion lines.
  std::string_view name;
  // An absent key is not the same as a present null: the first reaches the conversion as a null
  // pointer, the second as a pointer to an empty Value.
  std::optional<Value> input;
  std::optional<T> expected;
};

// Callers name T explicitly because it cannot be deduced from a braced list of rows. The type of
// the conversion is deduced.
template <typename T, typename F>
void CheckTable(const std::vector<Row<T>>& rows, F convert) {
  for (const Row<T>& row : rows) {
    // Points into the row, so it is valid for this row's call.
    const Value* input = row.input ? &*row.input : nullptr;
    if (row.expected) {
      try {
        EXPECT_EQ(convert(input), *row.expected) << row.name;
      } catch (const bridge::ConversionError& e) {
        // Catching the error here reports the row by name and lets the remaining rows run; an
        // escaping exception would end the whole test.
        ADD_FAILURE() << row.name << ": unexpected failure: " << e.what();
      }
    } else {
      EXPECT_THROW(convert(input), bridge::ConversionError) << row.name;
    }
  }
}

// Stands for a missing key; a null that is present is written Value() in the tables.
const std::optional<Value> kAbsent = std::nullopt;
const Value kList = Value(List{Value(1)});
const Value kMap = Value(Map{{"a", Value(1)}});

// Numbers lose a needless point, so 3.0 becomes 3, and exponents have a sign and at least two
// digits, as in 1E-05. Booleans are capitalized. The character 0xE9 turns into its two UTF-8 bytes
// C3 A9, and an enum gives its name or, when that is empty, its number. Containers have no text
// form and fail.
TEST(ConversionsTest, ToText) {
  CheckTable<std::string>(
      {
          {"absent", kAbsent, ""},
          {"null", Value(), ""},
          {"text unchanged", Value(" a\xC3\xA9 "), " a\xC3\xA9 "},
          {"integer", Value(-12), "-12"},
          {"unsigned", Value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
          {"double", Value(2.5), "2.5"},
          {"integral double", Value(3.0), "3"},
          {"double in exponent form", Value(1e15), "1E+15"},
          {"small double", Value(0.00001), "1E-05"},
          {"float", Value(0.1f), "0.1"},
          {"NaN", Value(std::nan("")), "NaN"},
          {"infinity", Value(-std::numeric_limits<double>::infinity()), "-Infinity"},
          {"true", Value(true), "True"},
          {"false", Value(false), "False"},
          {"char", Value(Char{0xE9}), "\xC3\xA9"},
          {"enum", Value(EnumValue{1, "Listener"}), "Listener"},
          {"enum without name", Value(EnumValue{4, ""}), "4"},
          {"map", kMap, std::nullopt},
          {"list", kList, std::nullopt},
          {"text array", Value(TextArray{"a"}), std::nullopt},
      },
      conv::ToText);
}

// Differs from ToText in refusing absent and null values, so a caller can tell a missing text from
// an empty one.
TEST(ConversionsTest, TextFormNeedsAPresentValue) {
  CheckTable<std::string>(
      {
          {"absent", kAbsent, std::nullopt},
          {"null", Value(), std::nullopt},
          {"empty text is a text", Value(""), ""},
          {"integer", Value(7), "7"},
          {"true", Value(true), "True"},
          {"map", kMap, std::nullopt},
      },
      conv::TextForm);
}

TEST(ConversionsTest, ToInt32) {
  // The smallest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
  // an int. The no-break space stands in a string piece of its own, since a hex escape would
  // otherwise swallow the digits 42 that follow it.
  CheckTable<std::int32_t>(
      {
          {"absent", kAbsent, 0},
          {"null", Value(), 0},
          {"integer", Value(-17), -17},
          {"largest", Value(2147483647), 2147483647},
          {"smallest", Value(-2147483648LL), -2147483647 - 1},
          {"above range", Value(2147483648LL), std::nullopt},
          {"below range", Value(-2147483649LL), std::nullopt},
          {"unsigned in range", Value(5u), 5},
          {"unsigned above range", Value(std::uint64_t{1} << 40), std::nullopt},
          {"double down", Value(1.4), 1},
          {"double up", Value(1.6), 2},
          {"tie to even down", Value(2.5), 2},
          {"tie to even up", Value(3.5), 4},
          {"negative tie", Value(-2.5), -2},
          {"negative tie up", Value(-3.5), -4},
          {"half", Value(0.5), 0},
          {"minus half", Value(-0.5), 0},
          {"double at the limit", Value(2147483647.4), 2147483647},
          {"double rounding past the limit", Value(2147483647.5), std::nullopt},
          {"double below range", Value(-2147483648.6), std::nullopt},
          {"NaN", Value(std::nan("")), std::nullopt},
          {"infinity", Value(std::numeric_limits<double>::infinity()), std::nullopt},
          {"float", Value(2.5f), 2},
          {"true", Value(true), 1},
          {"false", Value(false), 0},
          {"text", Value("42"), 42},
          {"text with sign", Value("-42"), -42},
          {"text with plus", Value("+42"), 42},
          {"text with white space", Value(" \t42\n"), 42},
          {"text with Unicode white space",
           Value("\xC2\xA0"
                 "42"),
           42},
          {"text minus zero", Value("-0"), 0},
          {"text out of range", Value("2147483648"), std::nullopt},
          {"text smallest", Value("-2147483648"), -2147483647 - 1},
          {"text with point", Value("1.0"), std::nullopt},
          {"text with inner space", Value("4 2"), std::nullopt},
          {"text sign alone", Value("-"), std::nullopt},
          {"text two signs", Value("+-1"), std::nullopt},
          {"empty text", Value(""), std::nullopt},
          {"word", Value("abc"), std::nullopt},
          {"hex", Value("0x10"), std::nullopt},
          {"enum", Value(EnumValue{3, "X"}), 3},
          {"map", kMap, std::nullopt},
          {"list", kList, std::nullopt},
      },
      conv::ToInt32);
}

// The same rounding and text rules with narrower limits: -32768.4 rounds to -32768 and fits,
// -32768.6 rounds to -32769 and fails. The text 40000 fits 32 bits but must fail here; cutting it
// to 16 bits would give -25536.
TEST(ConversionsTest, ToInt16) {
  CheckTable<std::int16_t>(
      {
          {"absent", kAbsent, 0},
          {"largest", Value(32767), 32767},
          {"above range", Value(32768), std::nullopt},
          {"smallest", Value(-32768), -32768},
          {"double", Value(-32768.4), -32768},
          {"double below range", Value(-32768.6), std::nullopt},
          {"text above range", Value("40000"), std::nullopt},
          {"text", Value(" -300 "), -300},
      },
      conv::ToInt16);
}

// The limits for doubles are not symmetric. The largest 64-bit integer has no exact double and
// would round up to 2^63, so 2^63 itself must be refused, while -2^63 is exact and allowed.
TEST(ConversionsTest, ToInt64) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Text at the limits has to be read as an integer, because a detour through double would lose
  // the last digits of 9223372036854775807.
  CheckTable<std::int64_t>(
      {
          {"absent", kAbsent, 0},
          {"largest", Value(kMax), kMax},
          {"smallest", Value(kMin), kMin},
          {"unsigned above range", Value(std::uint64_t{1} << 63), std::nullopt},
          {"double 2^62", Value(4611686018427387904.0), std::int64_t{1} << 62},
          {"double 2^63 is out of range", Value(9223372036854775808.0), std::nullopt},
          {"double -2^63 is in range", Value(-9223372036854775808.0), kMin},
          {"text largest", Value("9223372036854775807"), kMax},
          {"text smallest", Value("-9223372036854775808"), kMin},
          {"text above range", Value("9223372036854775808"), std::nullopt},
          {"text below range", Value("-9223372036854775809"), std::nullopt},
          {"text beyond 64 bits", Value("99999999999999999999"), std::nullopt},
      },
      conv::ToInt64);
}

// The sign is judged after rounding, so -0.4 becomes 0 and passes while -1.0 fails. 1e19 lies
// above the signed 64-bit range but below 2^64, so the conversion cannot go through a signed
// integer. Likewise the text -0 is accepted and -1 is not.
TEST(ConversionsTest, ToUInt64) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  CheckTable<std::uint64_t>(
      {
          {"absent", kAbsent, 0},
          {"unsigned largest", Value(kMax), kMax},
          {"integer", Value(5), 5},
          {"negative integer", Value(-1), std::nullopt},
          {"double", Value(1e19), 10000000000000000000ULL},
          {"double 2^64 is out of range", Value(18446744073709551616.0), std::nullopt},
          {"small negative double rounds to 0", Value(-0.4), 0},
          {"negative double", Value(-1.0), std::nullopt},
          {"text largest", Value("18446744073709551615"), kMax},
          {"text above range", Value("18446744073709551616"), std::nullopt},
          {"text negative", Value("-1"), std::nullopt},
          {"text minus zero", Value("-0"), 0},
          {"true", Value(true), 1},
      },
      conv::ToUInt64);
}

// A number is true when it is not zero, with no rounding first, so 0.1 is true. Text must spell
// true or false, in any case and with outer white space allowed. The text 1 therefore fails
// although the number 1 converts to true.
TEST(ConversionsTest, ToBool) {
  CheckTable<bool>(
      {
          {"absent", kAbsent, false},
          {"null", Value(), false},
          {"true", Value(true), true},
          {"false", Value(false), false},
          {"integer zero", Value(0), false},
          {"integer", Value(-3), true},
          {"unsigned", Value(2u), true},
          {"double zero", Value(0.0), false},
          {"double", Value(0.1), true},
          {"float", Value(0.5f), true},
          {"text true", Value("true"), true},
          {"text any case", Value("TrUe"), true},
          {"text false", Value("FALSE"), false},
          {"text with white space", Value("  false\n"), false},
          {"text one", Value("1"), std::nullopt},
          {"text yes", Value("yes"), std::nullopt},
          {"empty text", Value(""), std::nullopt},
          {"text with more", Value("truex"), std::nullopt},
          {"map", kMap, std::nullopt},
          {"list", kList, std::nullopt},
      },
      conv::ToBool);
}

// Text is read in a fixed format with a point as decimal separator, so 3,25 fails instead of
// stopping at 3. Names such as NaN and inf and the hexadecimal form are refused, and 1e999 is an
// error, not infinity. The unsigned row uses 2^60 because a power of two is exact in a double and
// can be compared for equality.
TEST(ConversionsTest, ToDouble) {
  CheckTable<double>(
      {
          {"absent", kAbsent, 0.0},
          {"null", Value(), 0.0},
          {"double", Value(2.5), 2.5},
          {"integer", Value(-7), -7.0},
          {"unsigned", Value(std::uint64_t{1} << 60), 1152921504606846976.0},
          {"float", Value(0.5f), 0.5},
          {"true", Value(true), 1.0},
          {"false", Value(false), 0.0},
          {"text", Value("3.25"), 3.25},
          {"text integer", Value("-4"), -4.0},
          {"text with plus", Value("+4.5"), 4.5},
          {"text exponent", Value("1.5e3"), 1500.0},
          {"text leading point", Value(".5"), 0.5},
          {"text with white space", Value(" 0.1 "), 0.1},
          {"text with comma", Value("3,25"), std::nullopt},
          {"text NaN", Value("NaN"), std::nullopt},
          {"text infinity", Value("inf"), std::nullopt},
          {"text beyond range", Value("1e999"), std::nullopt},
          {"text two signs", Value("+-1"), std::nullopt},
          {"empty text", Value(""), std::nullopt},
          {"text hex", Value("0x1p3"), std::nullopt},
          {"map", kMap, std::nullopt},
          {"list", kList, std::nullopt},
      },
      conv::ToDouble);
}

// A double is narrowed to the nearest float, so 0.1 equals 0.1f afterwards. The largest float is
// about 3.4e38, so 1e39 fails both as a number and as text where a plain cast could not represent
// it.
TEST(ConversionsTest, ToFloat) {
  CheckTable<float>(
      {
          {"absent", kAbsent, 0.0f},
          {"float", Value(0.1f), 0.1f},
          {"double", Value(0.1), 0.1f},
          {"double beyond float range", Value(1e39), std::nullopt},
          {"integer", Value(3), 3.0f},
          {"true", Value(true), 1.0f},
          {"text", Value("0.25"), 0.25f},
          {"text beyond float range", Value("1e39"), std::nullopt},
          {"word", Value("x"), std::nullopt},
          {"map", kMap, std::nullopt},
      },
      conv::ToFloat);
}

TEST(ConversionsTest, AsMap) {
  const Value map = kMap;
  EXPECT_EQ(conv::AsMap(nullptr), nullptr);
  // A null value and a null pointer both mean that there is no map, which is a valid answer and
  // not an error.
  const Value null;
  EXPECT_EQ(conv::AsMap(&null), nullptr);
  // Compares addresses: the result points at the map inside the value, so it must not be used
  // after that value is gone.
  EXPECT_EQ(conv::AsMap(&map), &map.AsMap());
  // The text {} is not parsed into a map, and an empty text array does not pass for an empty one.
  const Value others[] = {Value("{}"), Value(1), Value(true), kList, Value(TextArray{})};
  for (const Value& v : others) {
    EXPECT_THROW(conv::AsMap(&v), bridge::ConversionError) << bridge::EncodeJson(v);
  }
}

// An error names the kind of value that failed and the target, never the value: it may be a
// password or a token, and error lines reach the always-on engine log.
TEST(ConversionsTest, ErrorsNameTheKindAndNotTheValue) {
  const Value secretText("hunter2");
  const Value secretNumber(4321);
  const Value secretDouble(98.765);
  const struct {
    const Value* value;
    // A common signature lets conversions with different result types share one table; the results
    // are dropped because only the error matters.
    std::function<void(const Value*)> convert;
    const char* message;
  } cases[] = {
      {&secretText, [](const Value* v) { conv::ToInt32(v); },
       "cannot convert a text to a 32-bit integer"},
      {&secretText, [](const Value* v) { conv::ToBool(v); }, "cannot convert a text to a boolean"},
      {&secretText, [](const Value* v) { conv::AsMap(v); }, "cannot convert a text to a map"},
      {&secretNumber, [](const Value* v) { conv::AsMap(v); }, "cannot convert an integer to a map"},
      {&secretDouble, [](const Value* v) { conv::AsMap(v); }, "cannot convert a number to a map"},
      {nullptr, [](const Value* v) { conv::TextForm(v); },
       "cannot convert an absent value to a text"},
  };
  for (const auto& c : cases) {
    try {
      c.convert(c.value);
      // Reached only when the conversion returned normally, which would otherwise let the case
      // pass unnoticed.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const bridge::ConversionError& e) {
      // Comparing the whole message also proves that nothing of the value was added to it. An
      // integer and a double have different names here, an integer and a number.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The optional result separates a failed read from a valid zero or false: False gives an optional
// that holds false, while 0 is no boolean text and gives an empty one.
TEST(ConversionsTest, TextReadersAgreeWithTheConversions) {
  EXPECT_EQ(conv::ParseInt64Text(" 12 "), 12);
  // The whole text must be used up; the 12 in front of the x is not accepted on its own.
  EXPECT_EQ(conv::ParseInt64Text("12x"), std::nullopt);
  EXPECT_EQ(conv::ParseIntegerText<std::int32_t>("2147483648"), std::nullopt);
  // The limits follow the template type, so -128 just fits a signed byte, and 256 is one more than
  // an unsigned byte can hold.
  EXPECT_EQ(conv::ParseIntegerText<std::int8_t>("-128"), std::int8_t{-128});
  EXPECT_EQ(conv::ParseIntegerText<std::uint8_t>("256"), std::nullopt);
  EXPECT_EQ(conv::ParseBoolText("False"), false);
  EXPECT_EQ(conv::ParseBoolText("0"), std::nullopt);
  EXPECT_EQ(conv::ParseDoubleText("-1E-05"), -1e-5);
  // The largest float is about 3.4028235e38. This text lies far enough above it to round out of
  // range and not back down to it.
  EXPECT_EQ(conv::ParseFloatText("3.4028236e38"), std::nullopt);
}

}  // namespace
