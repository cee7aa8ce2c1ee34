#pragma once
// VLMJsonParseObject: base of the SDK's records that travel as JSON named by their members
// (notch and safe-area descriptions, ad records).
//
// A record derives from VLMJsonParseObject<Itself> and lists its members with Fields() (see
// platform/json/record.h). On the wire its keys are the member names in camel case, keys of
// maps it holds too; enumerations are integers.
//
//   struct Rect : bridge::VLMJsonParseObject<Rect> {
//     int left = 0;
//     static constexpr auto Fields() {
//       return std::tuple{platform::json::Field("left", &Rect::left)};
//     }
//   };
//   std::optional<Rect> r = Rect::FromJson(text);   // nullopt only for the JSON null
//   std::string shown = r->ToJson();                // indented, defaults left out
//
// A record may also derive from the base of another record type, VLMJsonParseObject<Other,
// Itself>: its FromJson and FromList then produce Other records, while ToJson still writes
// the record itself.
//
// FromJson never fails. A text that is not JSON of a T (an empty text included), or a value
// that cannot be written, gives a record made by T's default constructor and the engine
// info line "FromJson error: {0}", written whether or not the SDK log is switched on. The
// JSON null (a null value or the text "null") gives nullopt and no line. Keys match member
// names exactly first, otherwise without regard to ASCII letter case; unknown keys are
// ignored, missing ones keep the constructor's values, and a value of the wrong JSON type
// fails the whole read (an integer member refuses numbers written with a fraction, 5.0 too).

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/record.h"
#include "platform/json/strict_json.h"
#include "platform/json/value.h"

namespace bridge {

// Camel case of a name: a name beginning with a capital has its first letter lowered and,
// when it begins with a run of capitals, every capital of the run except a last one that
// is followed by a lower-case letter. ID -> id, AdUnitID -> adUnitID, URLPath -> urlPath,
// IsCMPEnabled -> isCMPEnabled; a name beginning otherwise stays. Letters are ASCII letters.
std::string ToCamelCase(std::string_view name);

// How VLMJsonParseObject records map: camel-case keys (map members' keys too), defaults
// left out when writing, case-insensitive second chance when reading.
inline constexpr platform::json::RecordOptions kVLMRecordOptions{
    .key_transform = &ToCamelCase,
    .transform_map_keys = true,
    .omit_defaults = true,
    .ignore_key_case = true,
};

namespace vlm_internal {
// Writes "FromJson error: {what}" to the engine's info log, when there is a player.
void LogFromJsonError(std::string_view what);
}  // namespace vlm_internal

template <class T, class Self = T>
class VLMJsonParseObject {
 public:
  virtual ~VLMJsonParseObject() = default;

  // The record as indented JSON, one member per line, members equal to their type's default
  // (0, false, an empty optional, an enumeration's 0) left out.
  std::string ToJson() const {
    return platform::json::WriteIndented(
        platform::json::ToValue(static_cast<const Self&>(*this), kVLMRecordOptions));
  }

  // ToJson read back into a map: the same keys and the same omissions.
  platform::json::Map ToTable() const {
    return std::move(platform::json::ParseStrict(ToJson()).AsMap());
  }

  virtual std::string ToString() const { return ToJson(); }

  // The base holds nothing, so records may default their comparisons.
  bool operator==(const VLMJsonParseObject&) const = default;

  // Reads a JSON text.
  static std::optional<T> FromJson(std::string_view json) {
    try {
      const platform::json::Value parsed = platform::json::ParseStrict(json);
      if (parsed.IsNull()) return std::nullopt;
      return platform::json::FromValue<T>(parsed, kVLMRecordOptions);
    } catch (const std::exception& e) {
      vlm_internal::LogFromJsonError(e.what());
      return T();
    }
  }
  static std::optional<T> FromJson(const std::string& json) {
    return FromJson(std::string_view(json));
  }
  // A missing text is no record, as the JSON null is.
  static std::optional<T> FromJson(const char* json) {
    if (json == nullptr) return std::nullopt;
    return FromJson(std::string_view(json));
  }
  static std::optional<T> FromJson(std::nullptr_t) { return std::nullopt; }

  // Reads a value from the bridge's decoder: a text is read as JSON text; anything else (a
  // map, a list, null) is first written as JSON and then read, so null gives nullopt.
  static std::optional<T> FromJson(const platform::json::Value& value) {
    if (const std::string* text = value.IfText()) return FromJson(std::string_view(*text));
    std::string json;
    try {
      json = platform::json::WriteCompact(value);
    } catch (const std::exception& e) {
      vlm_internal::LogFromJsonError(e.what());
      return T();
    }
    return FromJson(std::string_view(json));
  }

  // Reads a JSON array of records with the same matching. Failures reach the caller as
  // platform::json::JsonError; the array and its elements must not be null.
  static std::vector<T> FromList(std::string_view jsonString) {
    return platform::json::FromValue<std::vector<T>>(platform::json::ParseStrict(jsonString),
                                                     kVLMRecordOptions);
  }

 protected:
  VLMJsonParseObject() = default;
  VLMJsonParseObject(const VLMJsonParseObject&) = default;
  VLMJsonParseObject(VLMJsonParseObject&&) noexcept = default;
  VLMJsonParseObject& operator=(const VLMJsonParseObject&) = default;
  VLMJsonParseObject& operator=(VLMJsonParseObject&&) noexcept = default;
};

}  // namespace bridge
