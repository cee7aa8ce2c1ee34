/*
 * Parses version texts into a record and derives comparable numbers from its dotted version
 * fields. Both loaders go through Read and fall back to a default record when the JSON cannot be
 * read; they differ in what VersionStr keeps. The number getters split the fields anew on each
 * call, log what they find and give -1 when no usable piece is left.
 */
#include "launcher/update_ver.h"

#include <fmt/core.h>

#include <optional>
#include <vector>

#include "launcher/launcher_log.h"
#include "launcher/runtime_settings.h"
#include "launcher/text_pieces.h"
#include "platform/json/record.h"
#include "platform/json/strict_json.h"
#include "platform/web/address_escape.h"

namespace launcher {

namespace {

// A piece that has to be a number; one that is not writes an error line and counts as missing.
std::optional<std::int64_t> Number(std::string_view piece, std::string_view field,
                                   std::string_view whole) {
  // Each piece must fit 32 bits, so first * 1000 + second in BigOf cannot overflow 64 bits.
  const std::optional<std::int32_t> n = ParseInt32(piece);
  if (!n) {
    LogError(fmt::format("Version piece \"{}\" of {} \"{}\" is not a number", LogPrefix(piece),
                         field, LogPrefix(whole)));
    return std::nullopt;
  }
  return *n;
}

// first * 1000 + second of an "a.b..." text, or nullopt when it has fewer than two pieces or
// either of them is not a number.
std::optional<std::int64_t> BigOf(std::string_view text, std::string_view field,
                                  std::string_view whole) {
  // "1.12.3" gives 1 * 1000 + 12 = 1012; pieces after the second are ignored here.
  const std::vector<std::string_view> pieces = Split(text, '.');
  if (pieces.size() < 2) return std::nullopt;
  const std::optional<std::int64_t> first = Number(pieces[0], field, whole);
  if (!first) return std::nullopt;
  const std::optional<std::int64_t> second = Number(pieces[1], field, whole);
  if (!second) return std::nullopt;
  return *first * 1000 + *second;
}

MainVersionDataN Read(std::string_view ver) {
  return platform::json::FromValue<MainVersionDataN>(platform::json::ParseStrict(ver));
}

}  // namespace

void UpdateVer::LoadVersion(const std::string& ver) {
  // Stored before parsing, so VersionStr holds the raw text even when it is empty or unreadable.
  VersionStr = ver;
  LogInfo(" MainUpdate Version  " + LogPrefix(ver));
  if (ver.empty()) return;
  try {
    MainVersionData = Read(ver);
  } catch (const platform::json::JsonError& error) {
    LogError(fmt::format("ReadVersion {}ver {}", LogPrefix(error.what()), LogPrefix(ver)));
    MainVersionData = MainVersionDataN();
  }
}

void UpdateVer::LoadRemoteVersion(const std::string& ver) {
  LogInfo(" MainUpdate LoadRemoteVersion Version  " + LogPrefix(ver));
  if (!ver.empty()) {
    try {
      // Unlike LoadVersion, this skips a leading byte order mark before the strict parse.
      MainVersionData = Read(SkipByteOrderMark(ver));
    } catch (const platform::json::JsonError& error) {
      LogError(fmt::format("ReadVersion {}", LogPrefix(error.what())));
      MainVersionData = MainVersionDataN();
    }
  }
  // Runs on every path, so after an empty or unreadable answer the text still matches the record.
  VersionStr = platform::json::WriteCompact(platform::json::ToValue(MainVersionData));
}

std::int64_t UpdateVer::GetBigVersion() const {
  const MainVersionDataN& d = MainVersionData;
  std::int64_t big = -1;
  if (d.miniV.empty()) {
    if (const auto value = BigOf(d.v, "v", d.v)) big = *value;
  } else {
    // "1.2,1.10" gives 1002 and 1010, so 1010 wins. A malformed item is passed over, and v is not
    // consulted even when every item fails.
    for (std::string_view item : Split(d.miniV, ',')) {
      const auto value = BigOf(item, "miniV", d.miniV);
      if (value && *value > big) big = *value;
    }
  }
  LogInfo(fmt::format("bigVersion {}", big));
  return big;
}

std::int64_t UpdateVer::GetSmallVersion() const {
  const std::vector<std::string_view> pieces = Split(MainVersionData.v, '.');
  if (pieces.size() != 3) return -1;
  return Number(pieces[2], "v", MainVersionData.v).value_or(-1);
}

std::int64_t UpdateVer::GetTipsVersion() const {
  const std::string& tips = MainVersionData.tipsV;
  LogInfo("Tipsv " + LogPrefix(tips));
  std::int64_t result = -1;
  if (!tips.empty()) {
    const std::vector<std::string_view> items = Split(tips, ',');
    LogInfo(fmt::format("11 Tipsv {}", items.size()));
    for (std::string_view item : items) {
      LogInfo(fmt::format("22 Tipsv {}", LogPrefix(item)));
      // A bad item does not spoil the rest: "1.5,x.2" logs an error for x and still gives 1005.
      const auto value = BigOf(item, "tipsV", tips);
      if (value && *value > result) result = *value;
    }
  }
  LogInfo(fmt::format("tipsVersion {}", result));
  return result;
}

// On the HuaWei channel the result is an app package name rather than the configured appUrl, so
// callers must cope with both forms.
std::string UpdateVer::GetUrl() const {
  return RuntimeSettings::Channel == PackageChannel::HuaWei ? std::string("com.huawei.appmarket")
                                                            : RuntimeSettings::appUrl;
}

std::string UpdateVer::GetFileUrl(std::string_view fileName) const {
  // Without data the base is empty, and "FileList" becomes "/FileList".
  const std::string base = MainVersionData.data ? MainVersionData.data->url : std::string();
  return base + "/" + platform::web::EscapePath(fileName);
}

}  // namespace launcher
