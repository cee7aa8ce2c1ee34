#pragma once
// The content tool: from the files of one resource version it builds what the launcher reads,
// so that anyone can publish content (and tests can build fixtures):
//   - the file list (the file check rule's MD5 text and the size of every file),
//   - the version record the version service answers with (its data.url the files' base),
//   - the content-server folder: <out>/FileList and every file below <out>,
//   - the installed package: assets/bundle/<every file>, assets/bundle/FileList,
//     assets/bundle/VersionTemp and any packaged-only files (the ahead-of-time metadata).
//
//   ContentSet set = ReadResourceFolder("game/res", "1.0.1");
//   PublishContent(set, "https://cdn.example/1.0.1", "out/1.0.1", "out/version.json");
//   WritePackage(set, "base.apk", {{"WWW1.bytes", metadata}});
//
// Paths inside a set are relative, with '/' separators, and pass the same checks the launcher
// makes on downloaded lists; the tool refuses anything else rather than publish a list every
// device would reject.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "launcher/update_file_data.h"

namespace launcher_app {

struct ContentSet {
  std::string version;                                     // "a.b.c"
  std::vector<std::pair<std::string, std::string>> files;  // relative path, content
};

using PackagedFiles = std::vector<std::pair<std::string, std::string>>;

// Every regular file below folder, in path order. Throws std::runtime_error for a name the
// launcher would refuse.
ContentSet ReadResourceFolder(const std::filesystem::path& folder, std::string version);

launcher::UpdateFileData BuildFileList(const ContentSet& set);
// The record as compact JSON: "v" the set's version, data.url baseUrl.
std::string BuildVersionRecord(const ContentSet& set, const std::string& baseUrl);

// Writes the content-server folder (replacing files of the same name) and the version record.
void PublishContent(const ContentSet& set, const std::string& baseUrl,
                    const std::filesystem::path& folder,
                    const std::filesystem::path& versionRecordFile);

// Writes the installed package (a zip file) with the set under assets/bundle/, its file list
// and version record (data.url baseUrl), and packaged-only files beside them.
void WritePackage(const ContentSet& set, const std::string& baseUrl,
                  const std::filesystem::path& zipFile, const PackagedFiles& packagedOnly = {});

}  // namespace launcher_app
