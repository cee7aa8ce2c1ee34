#include "launcher/tidy_up.h"

#include <array>
#include <iterator>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "launcher/launcher_log.h"
#include "platform/io/file_ops.h"

namespace launcher {

namespace fs = std::filesystem;
namespace io = platform::io;

namespace {

// The launcher's own records in the bundle folder: never cleared out of a resource's way.
constexpr std::array<std::string_view, 4> kOwnRecords = {"FileList", "Version", "VersionTemp",
                                                         "UpdateRecordMMM"};

// What the new list names, relative to the bundle folder: its paths and every folder above
// one. Built only when something stands in the way, which is rare.
class Named {
 public:
  explicit Named(const UpdateFileData& remote) : remote_(remote) {}

  bool Names(const fs::path& relative) {
    Build();
    return paths_.contains(relative.generic_string());
  }
  bool NamesBelow(const fs::path& relative) {
    Build();
    return folders_.contains(relative.generic_string());
  }

 private:
  void Build() {
    if (built_) return;
    built_ = true;
    for (const auto& [key, item] : remote_.Files) {
      if (!item.path) continue;
      const fs::path relative = fs::path(*item.path).lexically_normal();
      paths_.insert(relative.generic_string());
      for (fs::path folder = relative.parent_path(); !folder.empty();
           folder = folder.parent_path()) {
        if (!folders_.insert(folder.generic_string()).second) break;
      }
    }
  }

  const UpdateFileData& remote_;
  bool built_ = false;
  std::unordered_set<std::string> paths_;
  std::unordered_set<std::string> folders_;
};

fs::file_status StatusOf(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored);
}

bool IsOwnRecord(const fs::path& relative) {
  for (std::string_view own : kOwnRecords) {
    if (relative == fs::path(own)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<TidyStep>> PlanTidyUp(const fs::path& bundle,
                                                const std::vector<const UpdateFileItem*>& placed,
                                                const UpdateFileData& remote, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<TidyStep>> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  // Where each stored file is needed last: earlier paths of the group get copies.
  std::unordered_map<std::string_view, std::size_t> lastUse;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (placed[i]->md5) lastUse[*placed[i]->md5] = i;
  }
  Named named(remote);
  std::unordered_set<std::string> cleared;
  std::vector<TidyStep> steps;
  steps.reserve(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const UpdateFileItem& entry = *placed[i];
    const auto stored = entry.CheckedMd5Path(bundle);
    const auto target = entry.CheckedPath(bundle);
    if (!stored || !target || !io::IsFile(*stored)) {
      return fail("missing " + LogPrefix(stored ? stored->string() : entry.md5.value_or("")));
    }
    const fs::path relative = fs::path(*entry.path).lexically_normal();
    if (relative.empty() || relative == "." || !relative.has_filename()) {
      // "." or "d/." would name a folder, the bundle folder itself among them.
      return fail("not a file name: " + LogPrefix(*entry.path));
    }
    // Each folder above the target, from the top: a non-folder there blocks every one below.
    fs::path above;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
      const bool last = std::next(part) == relative.end();
      above /= *part;
      // Removed by an earlier step, or never there: nothing further down exists.
      if (cleared.contains(above.generic_string())) break;
      const fs::path place = bundle / above;
      const fs::file_status status = StatusOf(place);
      if (!fs::exists(status)) break;
      const bool folder = fs::is_directory(status);
      if (last ? !folder : folder) continue;
      // A folder where the file goes, or a file (or link) where a folder is needed.
      if (IsOwnRecord(above) || (folder ? named.NamesBelow(above) : named.Names(above))) {
        return fail("in the way of " + LogPrefix(*entry.path) + ": " +
                    LogPrefix(above.generic_string()));
      }
      cleared.insert(above.generic_string());
      steps.push_back(
          {folder ? TidyStep::Kind::RemoveFolder : TidyStep::Kind::RemoveFile, {}, place});
      break;
    }
    const auto use = lastUse.find(*entry.md5);
    const bool move = use != lastUse.end() && use->second == i;
    steps.push_back({move ? TidyStep::Kind::Move : TidyStep::Kind::Copy, *stored, *target});
  }
  return steps;
}

void RunTidyStep(const TidyStep& step) {
  switch (step.kind) {
    case TidyStep::Kind::RemoveFile:
      io::DeleteFile(step.to);
      return;
    case TidyStep::Kind::RemoveFolder:
      io::DeleteFolder(step.to);
      return;
    case TidyStep::Kind::Copy:
      io::CreateFolders(step.to.parent_path());
      io::CopyFile(step.from, step.to);
      return;
    case TidyStep::Kind::Move:
      io::CreateFolders(step.to.parent_path());
      io::Move(step.from, step.to);
      return;
  }
}

}  // namespace launcher
