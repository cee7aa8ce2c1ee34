/*
 * Checks the conversion between C++ structs and JSON values. A struct lists its keys and member
 * pointers in Fields(); ToValue walks that list to build a value, and FromValue starts from a
 * constructed record and overwrites the members whose keys are present. RecordOptions changes both
 * directions: it can rename keys, leave out default values and relax letter case. The tests
 * compare compact text for writing, whole records for reading, and exact messages for refused
 * input. They share the sample records below, so a changed initial value there alters many
 * expectations.
 */
#include "platform/json/record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace platform::json {
namespace {

// The underlying type sets the range accepted on read, not the listed members: 99 is taken for
// Mode, while 256 is refused for Small.
enum class Mode : std::int32_t { kNone = 0, kOne = 1, kTwo = 2 };
enum class Small : std::uint8_t { kZero = 0, kBig = 200 };

struct Point {
  int x = 0;
  int y = 0;
  // A constructor value that reading must keep where the JSON has no key.
  std::string label = "p";

  // Compares all members, which lets the read tests check a whole record at once.
  bool operator==(const Point&) const = default;
  // The order here is the order of keys in the output, and the text is the key before any
  // renaming. A member left out of the list would take no part in the conversion.
  static constexpr auto Fields() {
    return std::tuple{
        Field("x", &Point::x),
        Field("y", &Point::y),
        Field("label", &Point::label),
    };
  }
};

// Holds a member for each kind of value under test. Some initial values, such as 7 for I32 and {1,
// 2} for Numbers, differ from the type's own default, which tells a key that was missing from one
// that was read as empty or zero.
struct Everything {
  std::string Text = "t";
  std::optional<std::string> MaybeText;
  bool Flag = false;
  std::int8_t I8 = 0;
  std::uint16_t U16 = 0;
  std::int32_t I32 = 7;
  std::uint32_t U32 = 0;
  std::int64_t I64 = 0;
  std::uint64_t U64 = 0;
  double Real = 0;
  float Single = 0;
  Mode EnumMode = Mode::kNone;
  Small EnumSmall = Small::kZero;
  // A nested record held by value is always there, while the optional one below can be absent and
  // is written as null.
  Point At;
  std::optional<Point> MaybeAt;
  std::vector<int> Numbers = {1, 2};
  std::vector<Point> Points;
  std::optional<std::vector<std::string>> MaybeTexts;
  // Keys in here are data rather than member names, so renaming leaves them alone unless
  // transform_map_keys is set.
  Map Extra;
  // Takes a JSON value of whatever kind, null included.
  Value Any;
  std::optional<int> MaybeInt;

  bool operator==(const Everything&) const = default;
  // A new member must be added here as well as above, and the expected texts of the write tests
  // follow this order.
  static constexpr auto Fields() {
    return std::tuple{
        Field("Text", &Everything::Text),
        Field("MaybeText", &Everything::MaybeText),
        Field("Flag", &Everything::Flag),
        Field("I8", &Everything::I8),
        Field("U16", &Everything::U16),
        Field("I32", &Everything::I32),
        Field("U32", &Everything::U32),
        Field("I64", &Everything::I64),
        Field("U64", &Everything::U64),
        Field("Real", &Everything::Real),
        Field("Single", &Everything::Single),
        Field("EnumMode", &Everything::EnumMode),
        Field("EnumSmall", &Everything::EnumSmall),
        Field("At", &Everything::At),
        Field("MaybeAt", &Everything::MaybeAt),
        Field("Numbers", &Everything::Numbers),
        Field("Points", &Everything::Points),
        Field("MaybeTexts", &Everything::MaybeTexts),
        Field("Extra", &Everything::Extra),
        Field("Any", &Everything::Any),
        Field("MaybeInt", &Everything::MaybeInt),
    };
  }
};

// A record that extends another one lists the base's fields first.
struct Point3 : Point {
  int z = 0;
  static constexpr auto Fields() {
    // The base's entries hold pointers to members of Point, which also apply to a Point3, so they
    // can be reused as they are.
    return std::tuple_cat(Point::Fields(), std::tuple{Field("z", &Point3::z)});
  }
};

// Changes ASCII letters only, giving "LABEL" for "label"; other characters pass through.
std::string Upper(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return s;
}

std::string Prefixed(std::string_view name) { return "k_" + std::string(name); }

// Gives each member a value other than its initial one, so a round trip that loses a member shows
// up as a difference.
Everything Full() {
  Everything e;
  e.Text = "";
  e.MaybeText = "m";
  e.Flag = true;
  e.I8 = -8;
  e.U16 = 65535;
  e.I32 = -32;
  e.U32 = 4000000000u;
  // The 64-bit limits lie beyond the 2^53 up to which a double is exact for whole numbers, so a
  // detour through floating point would be noticed.
  e.I64 = std::numeric_limits<std::int64_t>::min();
  e.U64 = std::numeric_limits<std::uint64_t>::max();
  e.Real = 0.5;
  // 0.5 and 1.25 are exact in binary, which keeps their text short and the comparison exact.
  e.Single = 1.25f;
  e.EnumMode = Mode::kTwo;
  e.EnumSmall = Small::kBig;
  e.At = {1, 2, "a"};
  e.MaybeAt = Point{3, 4, "b"};
  e.Numbers = {5};
  e.Points = {{6, 7, "c"}};
  e.MaybeTexts = std::vector<std::string>{"x", "y"};
  e.Extra = Map{{"Key", Value(Map{{"Nested", Value(1)}})}};
  e.Any = Value(List{Value(Map{{"Deep", Value(true)}})});
  // Zero inside an optional is a present value and must not be mistaken for an empty one.
  e.MaybeInt = 0;
  return e;
}

TEST(RecordWriteTest, PlainPolicyWritesEveryFieldInFieldOrder) {
  // Empty optionals appear as null, enumerations as their numbers, and a zero double as 0.0 so
  // that it stays a floating-point number.
  EXPECT_EQ(WriteCompact(ToValue(Everything{})),
            R"({"Text":"t","MaybeText":null,"Flag":false,"I8":0,"U16":0,"I32":7,"U32":0,)"
            R"("I64":0,"U64":0,"Real":0.0,"Single":0.0,"EnumMode":0,"EnumSmall":0,)"
            R"("At":{"x":0,"y":0,"label":"p"},"MaybeAt":null,"Numbers":[1,2],"Points":[],)"
            R"("MaybeTexts":null,"Extra":{},"Any":null,"MaybeInt":null})");
  EXPECT_EQ(WriteCompact(ToValue(Point3{})), R"({"x":0,"y":0,"label":"p","z":0})");
}

TEST(RecordWriteTest, OmitDefaultsLeavesOutOnlyTheTypeDefaults) {
  RecordOptions omit;
  omit.omit_defaults = true;
  Everything e;
  // Omission compares with the type's zero, not with the initial value 7. So I32 = 0 disappears
  // here, while an untouched I32 of 7 would be written.
  e.I32 = 0;
  e.Real = -0.0;  // equal to 0
  // Texts (even ""), vectors, maps and nested records by value are never "no value".
  e.Text = "";
  // Omission reaches into At, where x and y are zero and vanish while the label stays. The empty
  // optionals and the null Any go as well.
  EXPECT_EQ(WriteCompact(ToValue(e, omit)),
            R"({"Text":"","At":{"label":"p"},"Numbers":[1,2],"Points":[],"Extra":{}})");
  // An optional holding its type's default is not empty, so it stays.
  EXPECT_EQ(WriteCompact(ToValue(Full(), omit)),
            R"({"Text":"","MaybeText":"m","Flag":true,"I8":-8,"U16":65535,"I32":-32,)"
            R"("U32":4000000000,"I64":-9223372036854775808,"U64":18446744073709551615,)"
            R"("Real":0.5,"Single":1.25,"EnumMode":2,"EnumSmall":200,)"
            R"("At":{"x":1,"y":2,"label":"a"},"MaybeAt":{"x":3,"y":4,"label":"b"},)"
            R"("Numbers":[5],"Points":[{"x":6,"y":7,"label":"c"}],"MaybeTexts":["x","y"],)"
            R"("Extra":{"Key":{"Nested":1}},"Any":[{"Deep":true}],"MaybeInt":0})");
}

TEST(RecordWriteTest, KeyTransformReachesNestedRecordsAndOptionallyMapKeys) {
  RecordOptions names;
  // The function is applied to member names at each level, so "label" inside At becomes "k_label".
  names.key_transform = &Prefixed;
  names.omit_defaults = true;
  Everything e;
  e.Extra = Map{{"Key", Value(Map{{"Nested", Value(1)}})}};
  e.Any = Value(List{Value(Map{{"Deep", Value(true)}})});
  // Member names carry the prefix, but "Key", "Nested" and "Deep" are map keys and stay as they
  // are.
  EXPECT_EQ(WriteCompact(ToValue(e, names)),
            R"({"k_Text":"t","k_I32":7,"k_At":{"k_label":"p"},"k_Numbers":[1,2],)"
            R"("k_Points":[],"k_Extra":{"Key":{"Nested":1}},"k_Any":[{"Deep":true}]})");
  names.transform_map_keys = true;
  // With the flag set, map keys are renamed at any depth, also in a map that sits in a list.
  EXPECT_EQ(WriteCompact(ToValue(e, names)),
            R"({"k_Text":"t","k_I32":7,"k_At":{"k_label":"p"},"k_Numbers":[1,2],)"
            R"("k_Points":[],"k_Extra":{"k_Key":{"k_Nested":1}},"k_Any":[{"k_Deep":true}]})");
}

TEST(RecordReadTest, RoundTripUnderBothPolicies) {
  // The function comes first, followed by the three flags, all of them on.
  RecordOptions lenient{&Prefixed, true, true, true};
  for (const Everything& e : {Everything{}, Full()}) {
    EXPECT_EQ(FromValue<Everything>(ParseStrict(WriteCompact(ToValue(e)))), e);
    // Map keys are not transformed back on read, so leave them out of this round trip.
    Everything without_maps = e;
    without_maps.Extra = Map{};
    without_maps.Any = Value();
    const Value written = ParseStrict(WriteIndented(ToValue(without_maps, lenient)));
    // The read needs the same options, because keys are matched by their renamed form. Omitted
    // members come back from the constructor, which works as both samples have a nonzero I32: a
    // zero would be left out and return as 7.
    EXPECT_EQ(FromValue<Everything>(written, lenient), without_maps);
  }
}

TEST(RecordReadTest, MissingKeysKeepConstructorValuesAndUnknownKeysAreIgnored) {
  const Everything e = FromValue<Everything>(ParseStrict(
      R"({"Flag": true, "Unknown": [1, {"x": 2}], "At": {"x": 5}, "MaybeAt": {"y": 6}})"));
  Everything expected;
  expected.Flag = true;
  expected.At.x = 5;                    // nested record filled in place: label stays "p"
  expected.MaybeAt = Point{0, 6, "p"};  // a new nested record starts from its constructor
  EXPECT_EQ(e, expected);
  // An object without keys is valid input and gives the constructed record.
  EXPECT_EQ(FromValue<Everything>(ParseStrict("{}")), Everything{});
}

TEST(RecordReadTest, ContainersAreReplacedAndNullEmptiesOptionals) {
  Everything start;
  start.MaybeText = "was";
  const Everything e = FromValue<Everything>(ParseStrict(
      R"({"Numbers": [9], "Extra": {"Odd Key": null}, "MaybeText": null, "MaybeInt": null,
          "MaybeTexts": ["a"], "Any": {"k": [1]}, "MaybeAt": null})"));
  EXPECT_EQ(e.Numbers, std::vector<int>{9});  // not appended to the constructor's {1, 2}
  // Null inside a map is kept as a value under its key, whereas null for an optional member
  // empties it.
  EXPECT_EQ(e.Extra, (Map{{"Odd Key", Value()}}));
  EXPECT_EQ(e.MaybeText, std::nullopt);
  EXPECT_EQ(e.MaybeInt, std::nullopt);
  EXPECT_EQ(e.MaybeTexts, std::vector<std::string>{"a"});
  EXPECT_EQ(e.Any, ParseStrict(R"({"k": [1]})"));
  EXPECT_EQ(e.MaybeAt, std::nullopt);
}

TEST(RecordReadTest, KeyMatching) {
  // Two of the keys differ by letter case alone, and "id" is listed first. That order decides
  // which one takes a key such as "iD" when case is ignored.
  struct TwoCase {
    int id = 0;
    int ID = 0;
    int other = 0;
    static constexpr auto Fields() {
      return std::tuple{Field("id", &TwoCase::id), Field("ID", &TwoCase::ID),
                        Field("other", &TwoCase::other)};
    }
  };
  // Default options: names must match exactly, and an unmatched key is ignored without an error.
  RecordOptions exact;
  RecordOptions any_case;
  any_case.ignore_key_case = true;

  struct Case {
    const char* json;
    // Refers to one of the two option objects above, which must outlive the table.
    const RecordOptions& options;
    int id, ID, other;
  };
  // Keys are applied in the order of the JSON text, and for each an exact name is sought before a
  // match by case. In the row with "Other" and "other" both reach the same member, so it is set to
  // 6 and then overwritten with 7.
  const Case kCases[] = {
      {R"({"ID": 1, "id": 2})", exact, 2, 1, 0},
      {R"({"OTHER": 3})", exact, 0, 0, 0},  // plain policy: exact names only
      {R"({"OTHER": 3})", any_case, 0, 0, 3},
      {R"({"iD": 4})", any_case, 4, 0, 0},  // no exact member: the first one by case
      {R"({"ID": 5})", any_case, 0, 5, 0},  // exact match wins over the earlier member
      {R"({"Other": 6, "other": 7})", any_case, 0, 0, 7},  // later key wins
      {R"({"other": 7, "OTHER": 6})", any_case, 0, 0, 6},
  };
  for (const Case& c : kCases) {
    const TwoCase r = FromValue<TwoCase>(ParseStrict(c.json), c.options);
    EXPECT_EQ(r.id, c.id) << c.json;
    EXPECT_EQ(r.ID, c.ID) << c.json;
    EXPECT_EQ(r.other, c.other) << c.json;
  }

  // Keys are compared with the transformed names.
  RecordOptions upper{&Upper, false, false, false};
  // The member x is looked up as "X" and found. The key "y" equals neither "X", "Y" nor "LABEL",
  // so y keeps its 0.
  EXPECT_EQ(FromValue<Point>(ParseStrict(R"({"X": 1, "y": 2})"), upper).x, 1);
  EXPECT_EQ(FromValue<Point>(ParseStrict(R"({"X": 1, "y": 2})"), upper).y, 0);
}

TEST(RecordReadTest, WrongTypesFailTheWholeReadNamingTheMember) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The message starts with the path to the value: dots join members, and brackets give the index
  // counted from 0. A wrong top-level value has no path. The numbers lie just past the limits: 128
  // for 8 signed bits, 4294967296 = 2^32, and 9223372036854775808 = 2^63. 1e39 exceeds the largest
  // float, about 3.4e38. A floating-point 5.0 is refused for an integer even though it is whole.
  const Case kCases[] = {
      {R"({"Text": null})", "Text: expected a text, got null"},
      {R"({"Text": 1})", "Text: expected a text, got an integer"},
      {R"({"Flag": 1})", "Flag: expected a boolean, got an integer"},
      {R"({"I32": 5.0})", "I32: expected an integer, got a floating-point number"},
      {R"({"I32": "5"})", "I32: expected an integer, got a text"},
      {R"({"I32": null})", "I32: expected an integer, got null"},
      {R"({"I8": 128})", "I8: 128 is out of range"},
      {R"({"U16": -1})", "U16: -1 is out of range"},
      {R"({"U32": 4294967296})", "U32: 4294967296 is out of range"},
      {R"({"I64": 9223372036854775808})", "I64: 9223372036854775808 is out of range"},
      {R"({"EnumSmall": 256})", "EnumSmall: 256 is out of range"},
      {R"({"EnumMode": "kOne"})", "EnumMode: expected an integer, got a text"},
      {R"({"Real": true})", "Real: expected a number, got a boolean"},
      {R"({"Single": 1e39})", "Single: 1e+39 is out of range"},
      {R"({"At": null})", "At: expected an object, got null"},
      {R"({"At": {"y": "2"}})", "At.y: expected an integer, got a text"},
      {R"({"MaybeAt": {"label": 3}})", "MaybeAt.label: expected a text, got an integer"},
      {R"({"Numbers": [1, "2"]})", "Numbers[1]: expected an integer, got a text"},
      {R"({"Points": [{}, {"x": []}]})", "Points[1].x: expected an integer, got an array"},
      {R"({"Numbers": null})", "Numbers: expected an array, got null"},
      {R"({"Extra": []})", "Extra: expected an object, got an array"},
      {R"({"MaybeTexts": [null]})", "MaybeTexts[0]: expected a text, got null"},
      {R"([])", "expected an object, got an array"},
      {R"(null)", "expected an object, got null"},
  };
  for (const Case& c : kCases) {
    try {
      // The result is dropped because the read is expected to throw; no partly filled record
      // reaches the caller.
      FromValue<Everything>(ParseStrict(c.json));
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const JsonError& e) {
      // Compares the characters; a plain equality check would compare the two pointers.
      EXPECT_STREQ(e.what(), c.message) << c.json;
    }
  }
}

TEST(RecordReadTest, NumbersWithinRangeAndAnyIntegerForAnEnumeration) {
  // These are the outermost values still accepted, such as -128 for 8 bits, beside the refused
  // ones in the test above.
  const Everything e = FromValue<Everything>(ParseStrict(
      R"({"I8": -128, "U64": 18446744073709551615, "Real": 5, "Single": 3, "EnumMode": 99,
          "EnumSmall": 200, "I64": -9223372036854775808})"));
  EXPECT_EQ(e.I8, -128);
  EXPECT_EQ(e.U64, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(e.Real, 5.0);  // an integer is taken for a double
  EXPECT_EQ(e.Single, 3.0f);
  EXPECT_EQ(static_cast<int>(e.EnumMode), 99);  // names no member, still a value of Mode
  EXPECT_EQ(e.EnumSmall, Small::kBig);
  EXPECT_EQ(e.I64, std::numeric_limits<std::int64_t>::min());
}

TEST(RecordReadTest, ValuesBuiltInCodeReadLikeParsedOnes) {
  // A map from the bridge may hold the richer kinds; they read as their JSON would.
  const Value v(Map{{"MaybeTexts", Value(TextArray{"a", "b"})},
                    {"EnumMode", Value(EnumValue{2, "kTwo"})},
                    {"Single", Value(0.5f)},
                    {"U16", Value(std::uint8_t{9})}});
  // The enumeration is read from the number 2 held by EnumValue, as a plain text naming a member
  // is refused. The 8-bit 9 widens into the 16-bit member, and the text array fills a vector of
  // strings.
  const Everything e = FromValue<Everything>(v);
  EXPECT_EQ(e.MaybeTexts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(e.EnumMode, Mode::kTwo);
  EXPECT_EQ(e.Single, 0.5f);
  EXPECT_EQ(e.U16, 9);
}

TEST(RecordReadTest, ListsOfRecords) {
  // The target type need not be a record: a vector at the top level reads an array.
  const auto points =
      FromValue<std::vector<Point>>(ParseStrict(R"([{"x": 1}, {"y": 2, "label": "q"}])"));
  // Each element starts from its own constructed Point, so the first keeps the label "p" and the
  // second has x = 0.
  EXPECT_EQ(points, (std::vector<Point>{{1, 0, "p"}, {0, 2, "q"}}));
  // A null element is not skipped and does not become a default Point; the whole read fails.
  EXPECT_THROW(FromValue<std::vector<Point>>(ParseStrict(R"([{"x": 1}, null])")), JsonError);
  // Keys of the base and of the derived record are read alike, and the absent y causes no error.
  const Point3 p = FromValue<Point3>(ParseStrict(R"({"x": 1, "z": 3})"));
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.z, 3);
}

}  // namespace
}  // namespace platform::json
