#pragma once
// The version record of the resource store and its companions, as JSON-mapped records.
//
// The version service's answer, the packaged version file and the local version file all hold
// one MainVersionDataN: JSON keys are the field names exactly, unknown keys are skipped, a
// missing key keeps the default, a value of the wrong JSON type fails the whole read.
//
//   auto record = platform::json::FromValue<MainVersionDataN>(platform::json::ParseStrict(text));
//   std::string url = record.data ? record.data->url : "";

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "platform/json/record.h"

namespace launcher {

using platform::json::Field;

// Where the resource files of a version lie; only url (the content server's base address) is
// read.
struct VersionData {
  std::string burl;
  std::string md5;
  std::string size;
  std::string url;

  static constexpr auto Fields() {
    return std::tuple{Field("burl", &VersionData::burl), Field("md5", &VersionData::md5),
                      Field("size", &VersionData::size), Field("url", &VersionData::url)};
  }
  bool operator==(const VersionData&) const = default;
};

struct MainVersionDataN {
  std::string v = "-1";  // a.b.c: big version from a and b, small version from c
  std::string buildNum = "-1";
  std::int32_t VersionCode = 0;
  std::string client_ip;
  std::string country;  // the player's country as the service sees it
  std::string custom;
  std::int32_t ipSwitch = 0;
  std::string miniV;   // comma-separated a.b versions; when set it decides the big version
  std::string review;  // versions under store review, tested as a substring
  std::string tipsV;   // comma-separated a.b versions giving the tips version
  bool whitelist = false;
  // Absent by default; written as null then, and null reads back as absent, so a record
  // round-trips through the local version file.
  std::optional<VersionData> data;

  static constexpr auto Fields() {
    using R = MainVersionDataN;
    return std::tuple{Field("v", &R::v),
                      Field("buildNum", &R::buildNum),
                      Field("VersionCode", &R::VersionCode),
                      Field("client_ip", &R::client_ip),
                      Field("country", &R::country),
                      Field("custom", &R::custom),
                      Field("ipSwitch", &R::ipSwitch),
                      Field("miniV", &R::miniV),
                      Field("review", &R::review),
                      Field("tipsV", &R::tipsV),
                      Field("whitelist", &R::whitelist),
                      Field("data", &R::data)};
  }
  bool operator==(const MainVersionDataN&) const = default;
};

// Declared with the same conventions for the version service's other answers; nothing in the
// launcher builds or reads them.
struct ReviewVersionData {
  std::string sw;
  std::string v;

  static constexpr auto Fields() {
    return std::tuple{Field("sw", &ReviewVersionData::sw), Field("v", &ReviewVersionData::v)};
  }
};

struct MainVersionHttpData {
  std::int32_t code = 0;
  std::string msg;
  std::string payload;
  std::optional<MainVersionDataN> data;

  static constexpr auto Fields() {
    using R = MainVersionHttpData;
    return std::tuple{Field("code", &R::code), Field("msg", &R::msg), Field("payload", &R::payload),
                      Field("data", &R::data)};
  }
};

}  // namespace launcher
