/*
 * Turns JSON text into the host tables of a MainHttpCfg. FromJson parses the text and insists on
 * an object at the root, then calls ReadTable once per table. A bad table or item throws JsonError
 * out of FromJson, so a caller never receives a half-filled configuration.
 */
#include "launcher/main_http_cfg.h"

#include "platform/json/strict_json.h"

namespace launcher {

namespace {

MainHttpCfg::Table ReadTable(const platform::json::Map& root, const char* key) {
  MainHttpCfg::Table table;
  const platform::json::Value* value = root.Find(key);
  // An absent member is allowed and gives an empty table; one that is present but not an object
  // throws below.
  if (value == nullptr) return table;
  const platform::json::Map* items = value->IfMap();
  if (items == nullptr) {
    throw platform::json::JsonError(std::string(key) + ": expected an object, got " +
                                    std::string(platform::json::DescribeKind(*value)));
  }
  for (const auto& [name, item] : *items) {
    try {
      table[name] = platform::json::FromValue<MainHttpItem>(item);
    } catch (const platform::json::JsonError& error) {
      // Puts the place in front of the reason: a bad item "a" in CdnHttp reports "CdnHttp.a: " and
      // then the inner message.
      throw platform::json::JsonError(std::string(key) + "." + name + ": " + error.what());
    }
  }
  return table;
}

}  // namespace

MainHttpCfg MainHttpCfg::FromJson(std::string_view text) {
  const platform::json::Value value = platform::json::ParseStrict(text);
  const platform::json::Map* root = value.IfMap();
  if (root == nullptr) {
    throw platform::json::JsonError("expected an object, got " +
                                    std::string(platform::json::DescribeKind(value)));
  }
  MainHttpCfg cfg;
  cfg.CdnHttp = ReadTable(*root, "CdnHttp");
  cfg.VersionHttp = ReadTable(*root, "VersionHttp");
  cfg.VersionIP = ReadTable(*root, "VersionIP");
  cfg.WhiteListHttp = ReadTable(*root, "WhiteListHttp");
  cfg.WhiteListIP = ReadTable(*root, "WhiteListIP");
  return cfg;
}

}  // namespace launcher
