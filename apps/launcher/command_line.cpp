/*
 * Turns CLI11's parse exception into a plain return value, so callers need no try block.
 */
#include "launcher/command_line.h"

#include <CLI/CLI.hpp>

namespace launcher_app {

std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kUsageExitCode;
  }
}

}  // namespace launcher_app
