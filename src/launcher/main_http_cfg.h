#pragma once
// MainHttpCfg: the host tables of the built-in text "UrlPath" (content, version and white-list
// hosts for testers and for release). Read once with the store paths; nothing reads them
// further, so a missing or unreadable text only costs an error line and empty tables.

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/json/record.h"

namespace launcher {

struct MainHttpItem {
  std::string QAPath;
  std::string ReleasePath;

  static constexpr auto Fields() {
    using platform::json::Field;
    return std::tuple{Field("QAPath", &MainHttpItem::QAPath),
                      Field("ReleasePath", &MainHttpItem::ReleasePath)};
  }
  bool operator==(const MainHttpItem&) const = default;
};

struct MainHttpCfg {
  using Table = std::map<std::string, MainHttpItem>;
  Table CdnHttp;
  Table VersionHttp;
  Table VersionIP;
  Table WhiteListHttp;
  Table WhiteListIP;

  // Strict reading: an object whose five members (each optional) are objects of items.
  // Throws platform::json::JsonError.
  static MainHttpCfg FromJson(std::string_view text);
};

}  // namespace launcher
