// Fuzzes the bridge's JSON reader with arbitrary bytes, and checks that whatever it reads
// survives a write and a second read.
//
// The property, for a text t that reads as v1:
//   - DecodeJson(t) is v1 (and null exactly when TryDecodeJson fails or reads null);
//   - the writer's text of v1 is printable ASCII only;
//   - that text reads back as v1, up to one normalisation: a double with an integral value
//     below 1E+15 is written without point or exponent ("1", "-0"), so it reads back as the
//     integer of that value. Doubles the reader gives are always finite (a token beyond the
//     double range reads as 0), so no NaN or infinity needs the writer's null;
//   - from then on the text is a fixed point: writing the second value and reading it again
//     gives the same value and the same text.
// Any break of it aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/json_codec.h"

namespace {

using platform::json::List;
using platform::json::Map;
using platform::json::Value;

// v1 as the second read must give it.
Value Normalised(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kDouble: {
      const double d = v.AsDouble();
      if (std::trunc(d) == d && std::fabs(d) < 1e15) return Value(static_cast<std::int64_t>(d));
      return v;
    }
    case Value::Kind::kMap: {
      Map out;
      for (const Map::Entry& e : v.AsMap()) out.Set(e.first, Normalised(e.second));
      return Value(std::move(out));
    }
    case Value::Kind::kList: {
      List out;
      for (const Value& item : v.AsList()) out.push_back(Normalised(item));
      return Value(std::move(out));
    }
    default:
      return v;
  }
}

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "property broken: %s\ntext: %s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::optional<Value> first = bridge::TryDecodeJson(input);
  if (!(bridge::DecodeJson(input) == first.value_or(Value()))) {
    Fail("DecodeJson differs from TryDecodeJson", std::string(input));
  }
  if (!first) return 0;

  const std::string text1 = bridge::EncodeJson(*first);
  for (char c : text1) {
    if (c < 0x20 || c > 0x7E) Fail("writer output is not printable ASCII", text1);
  }
  const std::optional<Value> second = bridge::TryDecodeJson(text1);
  if (!second) Fail("written text does not read", text1);
  if (!(*second == Normalised(*first))) Fail("second read differs from the first", text1);

  const std::string text2 = bridge::EncodeJson(*second);
  const std::optional<Value> third = bridge::TryDecodeJson(text2);
  if (!third || !(*third == *second)) Fail("third read differs from the second", text2);
  if (bridge::EncodeJson(*third) != text2) Fail("written text is not a fixed point", text2);
  return 0;
}
