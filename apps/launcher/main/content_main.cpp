// launcher-content: builds, from a folder of game resources, the file list, the version record,
// the content-server folder and the installed package (see content_tool.h).

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>

#include "launcher/content_tool.h"
#include "platform/io/file_ops.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  try {
    CLI::App app{"launcher-content: publishes one resource version for the launcher"};
    fs::path resources, out, package, packagedOnly;
    std::string version, baseUrl;
    app.add_option("--resources", resources, "Folder of the version's resource files")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--version", version, "The version, a.b.c")->required();
    app.add_option("--base-url", baseUrl,
                   "Address the content server serves the --out folder at (the record's data.url)")
        ->required();
    app.add_option("--out", out,
                   "Content-server folder to write: <out>/FileList, the files, and "
                   "<out>/../version.json (the version service's record)")
        ->required();
    app.add_option("--package", package,
                   "Also write the installed package (zip) with this version");
    app.add_option("--packaged-only", packagedOnly,
                   "Folder of files that go into the package only (the ahead-of-time metadata)")
        ->check(CLI::ExistingDirectory);
    CLI11_PARSE(app, argc, argv);
    const launcher_app::ContentSet set = launcher_app::ReadResourceFolder(resources, version);
    launcher_app::PublishContent(set, baseUrl, out, out.parent_path() / "version.json");
    std::cout << "Published " << set.files.size() << " files of " << version << " to "
              << out.string() << '\n';
    if (!package.empty()) {
      launcher_app::PackagedFiles extra;
      if (!packagedOnly.empty()) extra = launcher_app::ReadResourceFolder(packagedOnly, "").files;
      launcher_app::WritePackage(set, baseUrl, package, extra);
      std::cout << "Wrote the package " << package.string() << '\n';
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "launcher-content: " << e.what() << '\n';
    return 1;
  }
}
