/*
 * Keeps typed settings in a map in memory and converts the whole map to and from JSON text. Open
 * fixes the path and fills the map, the getters, setters and deletions work on the map alone, and
 * Save turns it back into one JSON object for that same path. The variant alternative an entry
 * holds is its kind, so it decides both which getter can see the value and which tag Save writes.
 */
#include "platform/engine/preferences.h"

#include <fmt/core.h>

#include <cstdint>
#include <exception>

#include "platform/engine/log_hub.h"
#include "platform/io/file_ops.h"
#include "platform/json/strict_json.h"
#include "platform/json/value.h"

namespace platform::engine {

// The file: {"<key>": {"int": 1}, "<key>": {"float": 0.5}, "<key>": {"text": "FR"}}. The kind
// is kept explicitly so that an integral float reads back as a float.
namespace {

constexpr std::string_view kInt = "int";
constexpr std::string_view kFloat = "float";
constexpr std::string_view kText = "text";

}  // namespace

bool Preferences::Open(std::filesystem::path file) {
  file_ = std::move(file);
  // The path is bound and the old entries dropped before anything is read, so after a failed load
  // the store is empty yet still tied to the file, and a Save then replaces its content.
  entries_.clear();
  if (!io::Exists(*file_)) return true;
  try {
    const json::Value root = json::ParseStrict(io::ReadText(*file_));
    if (!root.IsMap()) throw json::JsonError("not a JSON object");
    // Entries gather in a local map, so an error in a late entry leaves entries_ empty instead of
    // half filled.
    std::map<std::string, Entry, std::less<>> loaded;
    for (const auto& [key, value] : root.AsMap()) {
      if (!value.IsMap() || value.AsMap().size() != 1) {
        throw json::JsonError("bad entry " + key);
      }
      const auto& [kind, held] = *value.AsMap().begin();
      if (kind == kInt && held.IsInt()) {
        const std::int64_t v = held.AsInt();
        // The cast below would wrap a value such as 2147483648 to a negative number, so it is
        // refused, and the whole load fails with it.
        if (v < INT32_MIN || v > INT32_MAX) throw json::JsonError("int out of range: " + key);
        loaded.insert_or_assign(key, static_cast<std::int32_t>(v));
      } else if (kind == kFloat && (held.IsDouble() || held.IsInt())) {
        // A whole number is accepted under the float tag, so {"float": 1} loads as 1.0f.
        const double v = held.IsDouble() ? held.AsDouble() : static_cast<double>(held.AsInt());
        loaded.insert_or_assign(key, static_cast<float>(v));
      } else if (kind == kText && held.IsText()) {
        loaded.insert_or_assign(key, held.AsText());
      } else {
        throw json::JsonError("bad entry " + key);
      }
    }
    entries_ = std::move(loaded);
    return true;
  } catch (const std::exception& e) {
    log_.Error(fmt::format("Preferences: cannot read {}: {}", file_->string(), e.what()));
    return false;
  }
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  // get_if gives null when the entry holds another kind, so a key set to 2.5f yields the default
  // here; nothing is converted.
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value ? *value : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  const auto* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::string(defaultValue);
  const auto* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

void Preferences::SetInt(std::string key, std::int32_t value) {
  entries_.insert_or_assign(std::move(key), value);
}

void Preferences::SetFloat(std::string key, float value) {
  entries_.insert_or_assign(std::move(key), value);
}

void Preferences::SetString(std::string key, std::string value) {
  entries_.insert_or_assign(std::move(key), std::move(value));
}

bool Preferences::HasKey(std::string_view key) const {
  return entries_.find(key) != entries_.end();
}

void Preferences::DeleteKey(std::string_view key) {
  if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
}

void Preferences::DeleteAll() { entries_.clear(); }

bool Preferences::Save() {
  if (!file_) return true;
  json::Map root;
  for (const auto& [key, entry] : entries_) {
    json::Map held;
    if (const auto* i = std::get_if<std::int32_t>(&entry)) {
      held.Set(std::string(kInt), static_cast<std::int64_t>(*i));
    } else if (const auto* f = std::get_if<float>(&entry)) {
      // Widening a float to double is exact, so this step loses no precision.
      held.Set(std::string(kFloat), static_cast<double>(*f));
    } else {
      held.Set(std::string(kText), std::get<std::string>(entry));
    }
    root.Set(key, std::move(held));
  }
  try {
    io::WriteFile(*file_, json::WriteCompact(json::Value(std::move(root))));
    return true;
  } catch (const std::exception& e) {
    log_.Error(fmt::format("Preferences: cannot save: {}", e.what()));
    return false;
  }
}

}  // namespace platform::engine
