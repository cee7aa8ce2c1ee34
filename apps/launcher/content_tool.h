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
// device would reject, and names a device could not keep apart from the launcher's own files
// in its bundle folder. Blanks, '#', '?' and '%' are fine: the launcher escapes every segment.
//
// PublishVersion is the whole publish of the launcher-content program: it checks everything
// first, writes the content folder under a temporary sibling name and renames it into place, and
// writes the version record last, so a failed publish leaves the last good one as it was.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/update_file_data.h"

namespace launcher_app {

struct ContentSet {
  std::string version;                                     // "a.b.c"
  std::vector<std::pair<std::string, std::string>> files;  // relative path, content
};

using PackagedFiles = std::vector<std::pair<std::string, std::string>>;

// Why no device could use it, or "" when one can.
// A version "a.b.c" of three decimal numbers.
std::string VersionRefusal(std::string_view version);
// An absolute https address with a host, or http to a loopback host (localhost, 127.x.x.x,
// [::1]): the launcher fetches the file list and the files from nothing else.
std::string BaseUrlRefusal(std::string_view url);
// A relative path with '/' separators, not one of the launcher's own files in the bundle folder
// ("FileList", "Version", "VersionTemp", "UpdateRecordMMM") nor a stored download's name (32 hex
// digits), nor below one of them.
std::string NameRefusal(std::string_view name);

// What launcher-content publishes, as its flags name it.
struct PublishRequest {
  std::filesystem::path resources;     // the version's resource files
  std::string version;                 // "a.b.c"
  std::string baseUrl;                 // the record's data.url: where <out> is served
  std::filesystem::path out;           // the content folder; the record goes beside it
  std::filesystem::path package;       // empty: no package
  std::filesystem::path packagedOnly;  // empty: none; files that go into the package only
};

// Publishes one version; returns the set published. Throws std::runtime_error with the reason,
// having written nothing, when any check fails: a refusal above, an --out inside --resources
// (or holding it), or an existing --out that is not an earlier publish (its FileList names
// exactly the files in it).
ContentSet PublishVersion(const PublishRequest& request);

// Every regular file below folder, in path order. Throws std::runtime_error for a name the
// launcher would refuse.
ContentSet ReadResourceFolder(const std::filesystem::path& folder, std::string version);

launcher::UpdateFileData BuildFileList(const ContentSet& set);
// The record as compact JSON: "v" the set's version, data.url baseUrl.
std::string BuildVersionRecord(const ContentSet& set, const std::string& baseUrl);

// Writes the content-server folder under a temporary sibling name, then renames it into place
// (replacing an earlier one as a whole), then the version record.
void PublishContent(const ContentSet& set, const std::string& baseUrl,
                    const std::filesystem::path& folder,
                    const std::filesystem::path& versionRecordFile);

// Writes the installed package (a zip file) with the set under assets/bundle/, its file list
// and version record (data.url baseUrl), and packaged-only files beside them.
void WritePackage(const ContentSet& set, const std::string& baseUrl,
                  const std::filesystem::path& zipFile, const PackagedFiles& packagedOnly = {});

}  // namespace launcher_app
