// launcher: the program a user runs (see launcher_run.h and the README).

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "launcher/command_line.h"
#include "launcher/launcher_run.h"

int main(int argc, char** argv) {
  try {
    CLI::App app{"launcher"};
    launcher_app::LauncherOptions options;
    launcher_app::AddLauncherFlags(app, options);
    if (const auto code = launcher_app::ParseCommandLine(app, argc, argv)) return *code;
    // Input and output are tested separately because either can be redirected alone: with only the
    // output sent to a file, dialogs still wait for typed answers while progress is written as
    // plain lines.
    options.interactive = isatty(STDIN_FILENO) != 0;
    options.inPlace = isatty(STDOUT_FILENO) != 0;
    return launcher_app::RunLauncher(options, std::cout, std::cin);
  } catch (const std::exception& e) {
    std::cerr << "launcher: " << e.what() << '\n';
    return launcher_app::kSetupError;
  }
}
