// launcher-content: builds, from a folder of game resources, the file list, the version record,
// the content-server folder and the installed package (see content_tool.h).

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "launcher/command_line.h"
#include "launcher/content_tool.h"

namespace {

// These promises are kept elsewhere: 0 and 1 are the returns of main below, the code for an
// unreadable command line comes from ParseCommandLine, and the refusals and the write order belong
// to PublishVersion. A change to any of them has to be made in this text too.
constexpr const char* kHelp = R"(
Writes: <out>/ (replaced as a whole: written beside it under a temporary name, then renamed
into place), <out>/../version.json (last, once the folder is in place) and the --package file.
Reads only --resources and --packaged-only. An existing <out> is replaced only when it is an
earlier publish (its FileList names exactly the files in it).

For the game to be entered, --resources holds catalog.json (the asset catalogue) and
SData/logo_36_ct.bytes (the game module), and --packaged-only holds WWW1.bytes..WWW5.bytes
(the ahead-of-time metadata, which go into the package only).

Refused, with nothing written: a version that is not a.b.c; a base address that is not
absolute https (or plain http to a loopback host, which is all a device fetches remote content
over); an --out inside --resources or holding it; resource names that are no safe relative path,
that clash with the launcher's own files in the bundle folder (FileList, Version, VersionTemp,
UpdateRecordMMM) or look like stored downloads (32 hex digits). Blanks, '#', '?' and '%' in
names are fine.

Exit codes: 0 published, 1 refused or failed (the reason on standard error), 64 the command line
cannot be read.)";

}  // namespace

int main(int argc, char** argv) {
  try {
    CLI::App app{"launcher-content: publishes one resource version for the launcher"};
    app.footer(kHelp);
    launcher_app::PublishRequest request;
    // Options are bound to the fields of request by reference, so request must outlive the parse,
    // and its fields hold the user's values only after ParseCommandLine has run. The directory
    // check belongs to the parse, so a missing folder is reported there and PublishVersion is not
    // reached.
    app.add_option("--resources", request.resources, "Folder of the version's resource files")
        ->required()
        ->check(CLI::ExistingDirectory);
    // Only the presence of the flag is checked here. A malformed value such as "1.0" passes the
    // parse and is left for PublishVersion to refuse.
    app.add_option("--version", request.version, "The version, a.b.c")->required();
    app.add_option("--base-url", request.baseUrl,
                   "Address the content server serves the --out folder at (the record's data.url)")
        ->required();
    app.add_option("--out", request.out,
                   "Content-server folder to write: <out>/FileList, the files, and "
                   "<out>/../version.json (the version service's record)")
        ->required();
    // Optional: when the flag is left out the path stays empty, which is what the test before the
    // second message relies on.
    app.add_option("--package", request.package,
                   "Also write the installed package (zip) with this version");
    app.add_option("--packaged-only", request.packagedOnly,
                   "Folder of files that go into the package only (the ahead-of-time metadata)")
        ->check(CLI::ExistingDirectory);
    // A value means the program should end now with that code. The test is on the optional, not on
    // the number, so a code of 0 also ends the program before anything is published.
    if (const auto code = launcher_app::ParseCommandLine(app, argc, argv)) return *code;
    const launcher_app::ContentSet set = launcher_app::PublishVersion(request);
    std::cout << "Published " << set.files.size() << " files of " << request.version << " to "
              << request.out.string() << '\n';
    if (!request.package.empty())
      std::cout << "Wrote the package " << request.package.string() << '\n';
    return 0;
  } catch (const std::exception& e) {
    // The reason goes to standard error, so standard output carries the success messages alone.
    std::cerr << "launcher-content: " << e.what() << '\n';
    return 1;
  }
}
