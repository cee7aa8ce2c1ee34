/*
 * Turns JSON text into a tree of Values and Values back into JSON text. For a read, simdjson
 * builds its own tree, which Convert copies out; when the parser gives up on a number,
 * WidenHugeIntegers may rewrite the text for a second parse. A write is a recursive walk by one
 * Writer that appends to a single string. Texts and map keys both pass through AppendEscaped, so
 * the output is well-formed UTF-8 whatever bytes a Value holds.
 */
#include "platform/json/strict_json.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/json/utf8.h"

namespace platform::json {

namespace {

// ---------------------------------------------------------------------------------------
// Reading

Value Convert(simdjson::dom::element e) {
  using Type = simdjson::dom::element_type;
  // Each case asks for the type just tested, so value_unsafe can skip the error check. Texts and
  // keys are copied, because the element points into parser buffers that the next parse on this
  // thread overwrites.
  switch (e.type()) {
    case Type::OBJECT: {
      Map m;
      simdjson::dom::object object = e.get_object().value_unsafe();
      m.Reserve(object.size());
      // Set replaces, so a repeated key ends up with its later value.
      for (simdjson::dom::key_value_pair field : object) {
        m.Set(std::string(field.key), Convert(field.value));
      }
      return Value(std::move(m));
    }
    case Type::ARRAY: {
      List list;
      simdjson::dom::array array = e.get_array().value_unsafe();
      list.reserve(array.size());
      for (simdjson::dom::element item : array) list.push_back(Convert(item));
      return Value(std::move(list));
    }
    case Type::INT64:
      return Value(e.get_int64().value_unsafe());
    case Type::UINT64:
      return Value(e.get_uint64().value_unsafe());
    case Type::DOUBLE:
      return Value(e.get_double().value_unsafe());
    case Type::STRING:
      return Value(e.get_string().value_unsafe());
    case Type::BOOL:
      return Value(e.get_bool().value_unsafe());
    case Type::NULL_VALUE:
      break;
  }
  return Value();
}

// A negative number can pass only the signed read, as from_chars takes no minus sign for an
// unsigned type: -9223372036854775809 overflows the first and is refused by the second.
bool FitsSixtyFourBits(std::string_view digits) {
  const char* first = digits.data();
  const char* last = first + digits.size();
  std::int64_t s = 0;
  if (std::from_chars(first, last, s).ec == std::errc()) return true;
  std::uint64_t u = 0;
  return std::from_chars(first, last, u).ec == std::errc();
}

// The DOM parser refuses integers beyond 64 bits, which are valid JSON. Such a text is
// re-read with those integers turned into decimal literals ("…0" -> "…0.0") so that they
// become doubles like every other number outside the integer range. Returns false when the
// text has no such integer (the parse error stands).
bool WidenHugeIntegers(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() + 16);
  bool changed = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      // Strings are copied as they stand, so digits inside them stay untouched. A backslash takes
      // the next character with it, which keeps an escaped quote from ending the string; that step
      // can pass the end of an unterminated one, hence the clamp below.
      const std::size_t start = i++;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      i = i < text.size() ? i + 1 : text.size();
      out.append(text.substr(start, i - start));
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t start = i;
      bool integral = true;
      // Takes the whole run of number characters without checking its grammar, which is left to
      // the second parse.
      while (i < text.size()) {
        const char d = text[i];
        if (d == '.' || d == 'e' || d == 'E') {
          integral = false;
        } else if (!(d == '-' || d == '+' || (d >= '0' && d <= '9'))) {
          break;
        }
        ++i;
      }
      const std::string_view token = text.substr(start, i - start);
      out.append(token);
      // Tokens of up to 18 characters fit without a test. 18446744073709551616, one above the
      // unsigned maximum, fails both reads and becomes 18446744073709551616.0.
      if (integral && token.size() >= 19 && !FitsSixtyFourBits(token)) {
        out.append(".0");
        changed = true;
      }
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return changed;
}

// ---------------------------------------------------------------------------------------
// Writing

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at s[i], or 0 when it is ill-formed.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  std::size_t n = 0;
  // These bounds are for the second byte alone; later bytes have the full range 0x80 to 0xBF. E0
  // 80 80 is refused because a lead of E0 needs at least 0xA0 next.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  // Must come before the later bytes are read: a sequence cut off by the end of the text is
  // ill-formed.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return n;
}

void AppendEscaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const std::size_t n = Utf8SequenceLength(s, i);
      if (n == 0) {
        // One replacement for one byte, then a fresh start at the next, so good characters after a
        // bad byte survive: E2 82 41 gives two U+FFFD and then A.
        out.append(kReplacement);
        ++i;
      } else {
        out.append(s.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        // Control characters without a short escape get one hex digit per half byte: 0x1F ends in
        // 1f. 0x7F passes unescaped.
        if (c < 0x20) {
          out.append("\\u00");
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  out.push_back('"');
}

std::string CharToUtf8(char16_t code) {
  // A lone surrogate has no UTF-8 form (and strict readers refuse its escape).
  if (code >= 0xD800 && code <= 0xDFFF) return std::string(kReplacement);
  std::string s;
  AppendUtf8(s, code);
  return s;
}

// Keeps the type it is given: 0.1f widened to double would be written as 0.10000000149011612
// instead of 0.1.
template <typename F>
void AppendFloating(std::string& out, F f) {
  if (!std::isfinite(f)) {
    out.append("null");
    return;
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  out.append(text);
  // to_chars gives 3 for 3.0, which would read back as an integer; 1e+22 is already a double by
  // its exponent.
  if (text.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

template <typename I>
void AppendInteger(std::string& out, I i) {
  // The longest 64-bit values take 20 characters, so to_chars cannot run out of room.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
  out.append(buffer, result.ptr);
}

// Holds the state of one output: the text so far and the nesting depth. Write calls itself for
// nested maps and lists; Take moves the text out, so it comes last.
class Writer {
 public:
  explicit Writer(bool indented) : indented_(indented) {}

  std::string Take() { return std::move(out_); }

  void Write(const Value& v) {
    switch (v.kind()) {
      case Value::Kind::kNull:
        out_.append("null");
        break;
      case Value::Kind::kText:
        AppendEscaped(out_, v.AsText());
        break;
      case Value::Kind::kInt:
        AppendInteger(out_, v.AsInt());
        break;
      case Value::Kind::kUInt:
        AppendInteger(out_, v.AsUInt());
        break;
      case Value::Kind::kDouble:
        AppendFloating(out_, v.AsDouble());
        break;
      case Value::Kind::kFloat:
        AppendFloating(out_, v.AsFloat());
        break;
      case Value::Kind::kBool:
        out_.append(v.AsBool() ? "true" : "false");
        break;
      case Value::Kind::kChar:
        AppendEscaped(out_, CharToUtf8(v.AsChar().code));
        break;
      case Value::Kind::kEnum:
        AppendInteger(out_, v.AsEnum().value);
        break;
      case Value::Kind::kMap:
        WriteMap(v.AsMap());
        break;
      case Value::Kind::kList:
        WriteSequence(v.AsList(), [this](const Value& item) { Write(item); });
        break;
      case Value::Kind::kTextArray:
        WriteSequence(v.AsTextArray(),
                      [this](const std::string& item) { AppendEscaped(out_, item); });
        break;
    }
  }

 private:
  void NewLine() {
    // Compact output gets nothing from this call; indented, a member at depth 2 starts after four
    // spaces.
    if (!indented_) return;
    out_.push_back('\n');
    out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
  }

  void WriteMap(const Map& m) {
    if (m.empty()) {
      out_.append("{}");
      return;
    }
    out_.push_back('{');
    ++depth_;
    bool first = true;
    for (const Map::Entry& entry : m) {
      if (!first) out_.push_back(',');
      first = false;
      NewLine();
      AppendEscaped(out_, entry.first);
      out_.append(indented_ ? ": " : ":");
      Write(entry.second);
    }
    // Lowered before the line break, so that the closing brace is indented like the line that
    // opened the map.
    --depth_;
    NewLine();
    out_.push_back('}');
  }

  // Shared by lists and text arrays, which differ only in how an item is written.
  template <typename Sequence, typename WriteItem>
  void WriteSequence(const Sequence& items, WriteItem write_item) {
    if (items.empty()) {
      out_.append("[]");
      return;
    }
    out_.push_back('[');
    ++depth_;
    bool first = true;
    for (const auto& item : items) {
      if (!first) out_.push_back(',');
      first = false;
      NewLine();
      write_item(item);
    }
    --depth_;
    NewLine();
    out_.push_back(']');
  }

  bool indented_;
  int depth_ = 0;
  std::string out_;
};

}  // namespace

Value ParseStrict(std::string_view text) {
  // One parser per thread keeps its buffers between calls.
  thread_local simdjson::dom::parser parser;
  // simdjson may read a little past the end of its input, so the text is copied into a buffer with
  // spare room.
  const simdjson::padded_string padded(text);
  simdjson::dom::element root;
  simdjson::error_code error = parser.parse(padded).get(root);
  // Malformed numbers such as 01 give this error too; with no huge integer to widen, it is thrown
  // below.
  if (error == simdjson::NUMBER_ERROR) {
    std::string widened;
    if (WidenHugeIntegers(text, widened)) {
      const simdjson::padded_string padded_widened(widened);
      // Convert runs at once, while root still points into the parser. If this parse fails, the
      // first error is reported, as error is not overwritten.
      if (parser.parse(padded_widened).get(root) == simdjson::SUCCESS) return Convert(root);
    }
  }
  if (error != simdjson::SUCCESS) {
    throw JsonError(std::string("invalid JSON: ") + simdjson::error_message(error));
  }
  return Convert(root);
}

std::string WriteIndented(const Value& v) {
  Writer writer(/*indented=*/true);
  writer.Write(v);
  return writer.Take();
}

std::string WriteCompact(const Value& v) {
  Writer writer(/*indented=*/false);
  writer.Write(v);
  return writer.Take();
}

// The views point at string literals, so they stay valid after v is gone. A character and an
// enumeration value have names of their own, although they are written as a text and an integer.
std::string_view DescribeKind(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      return "null";
    case Value::Kind::kText:
      return "a text";
    case Value::Kind::kInt:
    case Value::Kind::kUInt:
      return "an integer";
    case Value::Kind::kDouble:
    case Value::Kind::kFloat:
      return "a floating-point number";
    case Value::Kind::kBool:
      return "a boolean";
    case Value::Kind::kChar:
      return "a character";
    case Value::Kind::kMap:
      return "an object";
    case Value::Kind::kList:
    case Value::Kind::kTextArray:
      return "an array";
    case Value::Kind::kEnum:
      return "an enumeration value";
  }
  return "a value";
}

}  // namespace platform::json
