/*
 * Holds the parts of record mapping that do not depend on the record's type: forming and comparing
 * keys, renaming keys in nested values, and raising read errors that start with the member's path.
 */
#include "platform/json/record.h"

namespace platform::json::detail {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The path is empty when the top-level value itself is at fault, and the message then has no
// prefix.
std::string Where(const ReadContext& ctx) { return ctx.path.empty() ? "" : ctx.path + ": "; }

}  // namespace

std::string KeyFor(std::string_view name, const RecordOptions& options) {
  return options.key_transform != nullptr ? options.key_transform(name) : std::string(name);
}

// Only A to Z are folded, so "Top" matches "tOP" while non-ASCII bytes must be identical.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Lists are walked to reach maps inside them: {"a": [{"b": 1}]} gets both a and b renamed, and the
// 1 is copied as it is.
Value TransformKeys(const Value& v, KeyTransform transform) {
  if (const Map* map = v.IfMap()) {
    Map out;
    out.Reserve(map->size());
    for (const Map::Entry& entry : *map) {
      out.Set(transform(entry.first), TransformKeys(entry.second, transform));
    }
    return Value(std::move(out));
  }
  if (const List* list = v.IfList()) {
    List out;
    out.reserve(list->size());
    for (const Value& item : *list) out.push_back(TransformKeys(item, transform));
    return Value(std::move(out));
  }
  return v;
}

void ThrowWrongType(const ReadContext& ctx, std::string_view expected, const Value& got) {
  throw JsonError(Where(ctx) + "expected " + std::string(expected) + ", got " +
                  std::string(DescribeKind(got)));
}

void ThrowOutOfRange(const ReadContext& ctx, const Value& got) {
  throw JsonError(Where(ctx) + WriteCompact(got) + " is out of range");
}

}  // namespace platform::json::detail
