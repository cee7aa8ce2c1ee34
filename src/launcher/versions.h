#pragma once
// Versions: an application version value (major, minor, revision, build) with its text
// forms and the comparison that tells whether an update is needed.
//
//   Versions v = Versions::FromString("v1_2_3");      // 1.2.3, build 0
//   v.ToVersionStringLite();                           // "1.2.3"
//   v.CompareWith(Versions::FromString("2.0.0"));      // Comparison::MajorUpdate
//
// Parsing never fails toward the caller: a text with too few numbers, or a number out of
// range, writes an engine error line and gives the value as far as it was filled.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

class Versions {
 public:
  // Bit 0 set means an update is needed.
  enum class Comparison : std::int32_t {
    None = 0,
    UpdateNeeded = 1,  // never produced by CompareWith
    MajorUpdate = 3,
    MinorUpdate = 5,
    RevisionUpdate = 7,
  };

  // Shared by every value; kept for the game code, not read by the launcher.
  static inline std::string NewVer;
  static inline bool isFullAsset = true;

  std::int32_t Major = 0;
  std::int32_t Minor = 0;
  std::int32_t Revision = 0;
  std::uint64_t Build = 0;  // 0 = none

  // Every maximal run of ASCII digits of the trimmed text, in order: major, minor, then
  // revision and build when present; whatever lies between the runs is ignored.
  static Versions FromString(std::string_view define);

  // "{0}.{1}.{2} build{3}"; a zero Build first becomes the local time as yyyyMMddHHmmss and
  // stays so in the value.
  std::string ToVersionString();
  std::string ToVersionStringLite() const;  // "{0}.{1}.{2}"
  std::string ToString() const;             // "{0}.{1}.{2}"
  std::string GetAppVersionSuffix() const;  // "{0}_{1}_{2}"
  // "{0}_{1}_{2}" with Revision - 1.
  std::string GetLastVersion() const;
  // Empty or absent: as above. Otherwise major, minor and the third "."-piece of the trimmed
  // text; std::invalid_argument when the text has fewer than three pieces.
  std::string GetLastVersion(const std::optional<std::string>& resRelativeVersion) const;
  std::string GetAppBigVersion() const;  // "{0}_{1}_"
  std::string GetSendVersion() const;    // "{0}.{1}.1"

  // The first of major, minor, revision that differs decides; a lower other value gives None.
  // Build is ignored.
  Comparison CompareWith(const Versions& toVersion) const;

  // The clock ToVersionString reads (local time). Tests set a fixed one; a process reset puts
  // the real clock back.
  static void SetClock(std::function<std::time_t()> clock);

  bool operator==(const Versions&) const = default;
};

}  // namespace launcher
