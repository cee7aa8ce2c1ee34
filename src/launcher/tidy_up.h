#pragma once
// The tidy-up of a finished download pass as a list of steps: each downloaded file goes from
// its stored name to its path, and what stands in the way goes first.
//
//   std::string error;
//   auto steps = PlanTidyUp(bundle, placed, remoteList, &error);
//   if (!steps) { ...dialog 1011... }
//   for (const TidyStep& step : *steps) RunTidyStep(step);   // IoError on failure
//
// Every move and copy replaces its target in one rename, so a process that dies between two
// steps leaves each path with its old or its new file, never with none. The last item of a
// group sharing one stored file moves it; the earlier ones get copies. What stands in the way
// (a file where a folder is needed, a folder where the file goes) is removed just before the
// step that needs its place, and only when the new list names neither it nor anything below
// it; otherwise the plan fails, as it does for a missing stored file, an unsafe name or one of
// the launcher's own records in the way.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher/update_file_data.h"
#include "launcher/update_file_item.h"

namespace launcher {

struct TidyStep {
  enum class Kind { RemoveFile, RemoveFolder, Copy, Move };
  Kind kind;
  std::filesystem::path from;  // empty for a removal
  std::filesystem::path to;    // the path a removal clears

  bool operator==(const TidyStep&) const = default;
};

// The steps for the items in the order given; nullopt with the reason in *error when one of
// them cannot be placed. Reads the file system, changes nothing.
std::optional<std::vector<TidyStep>> PlanTidyUp(const std::filesystem::path& bundle,
                                                const std::vector<const UpdateFileItem*>& placed,
                                                const UpdateFileData& remote, std::string* error);

// Carries out one step (creating the target's folders first); throws platform::io::IoError.
void RunTidyStep(const TidyStep& step);

}  // namespace launcher
