/*
 * Pulls a version number out of loose text and writes it back in several text forms. Parsing cuts
 * the text into runs of digits and fills the fields in order, logging and stopping at the first
 * number that is missing or too large. The formatters read those fields; only the full form
 * changes one, stamping an empty build number from a replaceable clock. That clock and the two
 * static fields are process-wide, and a process reset returns them to their defaults.
 */
#include "launcher/versions.h"

#include <fmt/core.h>

#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

#include "launcher/launcher_log.h"
#include "launcher/text_pieces.h"
#include "platform/process/process_state.h"
#include "platform/process/stored_call.h"

namespace launcher {

namespace {

std::time_t RealClock() { return std::time(nullptr); }

struct ClockState {
  std::function<std::time_t()> clock = RealClock;
};

// The two shared fields go back to their start with every other process-wide state.
[[maybe_unused]] const bool kSharedFieldsReset = [] {
  // The bool exists only so that its initialiser registers this hook; nothing reads its value.
  platform::ProcessState::OnReset([] {
    Versions::NewVer.clear();
    Versions::isFullAsset = true;
  });
  return true;
}();

// The state is built at the first call, so use during static initialisation does not depend on the
// order of other globals.
ClockState& Clock() {
  static platform::ProcessWide<ClockState> state;
  return state.Get();
}

// The views point into the characters behind text, so they must not outlive them. Signs and
// letters only separate runs: "v1_-2b3" gives "1", "2" and "3".
std::vector<std::string_view> DigitRuns(std::string_view text) {
  std::vector<std::string_view> runs;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    runs.push_back(text.substr(start, i - start));
  }
  return runs;
}

template <class I>
bool ReadRun(std::string_view run, I& out) {
  // Out is written only once the whole run has been read, so a failed read leaves the caller's
  // field alone. For a 32-bit field "2147483648" is one too large and returns false.
  I value{};
  const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
  if (error != std::errc() || end != run.data() + run.size()) return false;
  out = value;
  return true;
}

}  // namespace

void Versions::SetClock(std::function<std::time_t()> clock) {
  // An empty function selects the real clock, so the stored one can be called without a check.
  Clock().clock = clock ? std::move(clock) : RealClock;
}

Versions Versions::FromString(std::string_view define) {
  const std::string_view text = Trim(define);
  const std::vector<std::string_view> runs = DigitRuns(text);
  Versions version;
  // Captures by reference, so it returns a copy of the version as filled at that moment: "3.x"
  // logs the missing minor number and yields 3.0.0.
  const auto fail = [&](std::string_view what) {
    LogError(fmt::format("Versions.FromString: {} in \"{}\"", what, LogPrefix(text)));
    return version;
  };
  // Filled in order, so a failure leaves the later fields at 0.
  if (runs.empty()) return fail("no major number");
  if (!ReadRun(runs[0], version.Major)) return fail("major number out of range");
  if (runs.size() < 2) return fail("no minor number");
  if (!ReadRun(runs[1], version.Minor)) return fail("minor number out of range");
  // A missing third or fourth number is no error: "2.5" gives 2.5.0 with build 0 and no log line.
  if (runs.size() >= 3 && !ReadRun(runs[2], version.Revision)) {
    return fail("revision number out of range");
  }
  if (runs.size() >= 4 && !ReadRun(runs[3], version.Build)) {
    return fail("build number out of range");
  }
  return version;
}

std::string Versions::ToVersionString() {
  // Because the stamp is kept, repeated calls give the same text. It also takes part in the
  // defaulted ==, so a stamped value no longer equals a copy made before the call.
  if (Build == 0) {
    const std::time_t now = platform::CallStored(Clock().clock);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    std::uint64_t build = 0;
    // With a four-digit year the stamp has fourteen digits, which needs the 64-bit field. If
    // formatting or reading fails, Build stays 0 and the text ends in "build0".
    if (n > 0 && ReadRun(std::string_view(stamp, n), build)) Build = build;
  }
  return fmt::format("{0}.{1}.{2} build{3}", Major, Minor, Revision, Build);
}

std::string Versions::ToVersionStringLite() const {
  return fmt::format("{0}.{1}.{2}", Major, Minor, Revision);
}

std::string Versions::ToString() const { return ToVersionStringLite(); }

std::string Versions::GetAppVersionSuffix() const {
  return fmt::format("{0}_{1}_{2}", Major, Minor, Revision);
}

std::string Versions::GetLastVersion() const {
  // In 64 bits: a revision of INT32_MIN cannot come from parsing, but the field is public.
  return fmt::format("{0}_{1}_{2}", Major, Minor, static_cast<std::int64_t>(Revision) - 1);
}

std::string Versions::GetLastVersion(const std::optional<std::string>& resRelativeVersion) const {
  if (!resRelativeVersion || resRelativeVersion->empty()) return GetLastVersion();
  const std::vector<std::string_view> pieces = Split(Trim(*resRelativeVersion), '.');
  if (pieces.size() < 3) {
    throw std::invalid_argument("GetLastVersion: \"" + *resRelativeVersion +
                                "\" has fewer than three pieces");
  }
  // Only the third piece comes from the argument, copied as text without a number check: 1.2.3
  // given "9.9.7b.1" returns "1_2_7b".
  return fmt::format("{0}_{1}_{2}", Major, Minor, pieces[2]);
}

std::string Versions::GetAppBigVersion() const { return fmt::format("{0}_{1}_", Major, Minor); }

std::string Versions::GetSendVersion() const { return fmt::format("{0}.{1}.1", Major, Minor); }

Versions::Comparison Versions::CompareWith(const Versions& toVersion) const {
  // A differing field must return at once, even with None. Otherwise 2.0.0 compared with 1.9.0
  // would go on to the minor numbers and report an update.
  if (Major != toVersion.Major) {
    return toVersion.Major > Major ? Comparison::MajorUpdate : Comparison::None;
  }
  if (Minor != toVersion.Minor) {
    return toVersion.Minor > Minor ? Comparison::MinorUpdate : Comparison::None;
  }
  return toVersion.Revision > Revision ? Comparison::RevisionUpdate : Comparison::None;
}

}  // namespace launcher
