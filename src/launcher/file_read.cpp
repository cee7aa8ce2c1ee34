#include "launcher/file_read.h"

#include <fmt/format.h>

#include "launcher/launcher_log.h"
#include "platform/io/file_ops.h"

namespace launcher {

namespace {

// A path comes from a file list's key often enough that the line is bounded as outside text.
void LogFailure(std::string_view what, std::string_view failure) {
  LogError(LogPrefix(fmt::format("{} {}", what, failure)));
}

}  // namespace

std::optional<std::string> ReadFileLogged(std::string_view what,
                                          const std::filesystem::path& path) {
  try {
    return platform::io::ReadText(path);
  } catch (const platform::io::IoError& error) {
    // The error names the operation, the path and the reason already.
    LogFailure(what, error.what());
    return std::nullopt;
  }
}

void LogFileReadFailure(std::string_view what, std::string_view operation,
                        const std::filesystem::path& path, std::string_view reason) {
  LogFailure(what, fmt::format("cannot {} {}: {}", operation, path.string(), reason));
}

}  // namespace launcher
