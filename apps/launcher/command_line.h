#pragma once
// The command line of the launcher's programs: CLI11 parses it, and every way it can fail ends
// the program with one documented exit code instead of CLI11's own (105, 107, 109, 114, ...).
//
//   CLI::App app{"launcher"};
//   ...flags...
//   if (const auto code = launcher_app::ParseCommandLine(app, argc, argv)) return *code;

#include <optional>

namespace CLI {
class App;
}

namespace launcher_app {

// Exit code of a command line that cannot be read (as sysexits' EX_USAGE).
inline constexpr int kUsageExitCode = 64;

// Parses; nothing when the program goes on. Otherwise the exit code to end with: 0 after
// --help (printed to standard output), kUsageExitCode after a parse error (printed to standard
// error with a hint to --help).
std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv);

}  // namespace launcher_app
