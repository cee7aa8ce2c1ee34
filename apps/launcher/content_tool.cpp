/*
 * Refuses bad input first, then turns a set of files held in memory into a served folder, a
 * version record and a zip. The refusal functions return text, and CheckName turns a name's
 * refusal into an exception, so one rule serves both the callers that ask and the builders that
 * must stop. Both publish functions go through StageContent and then RenameIntoPlace;
 * PublishVersion adds the checks on paths before them and the optional package between them. The
 * folder's list and the package's list both come from BuildFileList, so they agree for the same
 * set.
 */
#include "launcher/content_tool.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <stdio.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "launcher/file_check_rule.h"
#include "launcher/main_version_data.h"
#include "platform/io/checked_path.h"
#include "platform/io/file_ops.h"
#include "platform/json/record.h"
#include "platform/json/strict_json.h"
#include "platform/web/web_request.h"

namespace launcher_app {

namespace {

namespace fs = std::filesystem;
namespace io = platform::io;

void CheckName(const std::string& name) {
  if (std::string refusal = NameRefusal(name); !refusal.empty()) {
    throw std::runtime_error(refusal);
  }
}

// The launcher keeps these beside the resources in its bundle folder.
constexpr std::string_view kLauncherFiles[] = {"FileList", "Version", "VersionTemp",
                                               "UpdateRecordMMM"};

// Upper and lower case digits both count. The cast matters because isxdigit is undefined for
// negative char values, which bytes of UTF-8 names can be.
bool IsStoredDownloadName(std::string_view segment) {
  return segment.size() == 32 && std::all_of(segment.begin(), segment.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One part of an address libcurl parsed; "" when it has none.
std::string UrlPart(CURLU* url, CURLUPart part) {
  // libcurl allocates the text it hands out, so it is copied and then released with curl_free. A
  // part that is absent and a call that fails both come back as "".
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return "";
  std::string text = value;
  curl_free(value);
  return text;
}

// True when inner is folder or lies below it; both absolute and normal.
bool Within(const fs::path& folder, const fs::path& inner) {
  // Compares whole path parts, not characters: from /a/b, the path /a/b/c is "c" and so within,
  // while /a/bc is "../bc" and so outside. A folder is within itself, since the relative path is
  // then ".".
  const fs::path relative = inner.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Symbolic links are resolved as far as the path exists, so that Within compares real places and a
// link cannot hide that one folder holds another.
fs::path Resolved(const fs::path& path) { return fs::weakly_canonical(fs::absolute(path)); }

// The temporary sibling a folder is written under before it is renamed into place.
fs::path StagingFor(const fs::path& folder) {
  // For /srv/1.0.1 this is /srv/.1.0.1.publishing. Being in the same parent keeps the later rename
  // within one file system in the usual case, where a rename needs no copying.
  return folder.parent_path() / ("." + folder.filename().string() + ".publishing");
}

// A folder that only holds what an earlier publish wrote: its FileList and what that names.
bool IsEarlierPublish(const fs::path& folder) {
  constexpr std::uintmax_t kMaxFileList = 64u << 20;
  const fs::path listFile = folder / "FileList";
  std::error_code error;
  if (!io::IsFile(listFile) || fs::file_size(listFile, error) > kMaxFileList || error) {
    return false;
  }
  // The list does not name itself, so it is added by hand; otherwise every earlier publish would
  // be refused for its own FileList.
  std::set<std::string> listed{"FileList"};
  try {
    for (const auto& [path, item] :
         launcher::UpdateFileData::FromJson(io::ReadText(listFile)).Files) {
      listed.emplace(path);
    }
  } catch (const std::exception&) {
    // A list that cannot be read or parsed means the folder is not known to be a publish, so the
    // caller must not replace it.
    return false;
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
    if (entry.is_directory()) continue;
    if (!entry.is_regular_file()) return false;
    // One unlisted file is enough to refuse, because replacing the folder would delete it.
    // Anything that is neither a folder nor a regular file is refused just above for the same
    // reason.
    if (!listed.contains(entry.path().lexically_relative(folder).generic_string())) return false;
  }
  return !error;
}

// Every file of the set and its FileList into a fresh staging folder; returns it.
fs::path StageContent(const ContentSet& set, const fs::path& folder) {
  fs::path staging = StagingFor(folder);
  io::DeleteFolder(staging);  // what a killed publish left
  io::CreateFolders(staging);
  for (const auto& [path, content] : set.files) {
    CheckName(path);
    const fs::path target = staging / path;
    io::CreateFolders(target.parent_path());
    io::WriteFile(target, content);
  }
  // Written after the files, from the same set in memory, so its sizes and MD5 texts describe
  // exactly the bytes staged above.
  io::WriteFile(staging / "FileList", BuildFileList(set).ToJson());
  return staging;
}

// Puts staging in the place of folder. An earlier folder is swapped out in one step where the
// file system can, so that the served folder is at every moment the old or the new publish.
void RenameIntoPlace(const fs::path& staging, const fs::path& folder) {
  // With nothing to replace, a plain rename is enough; the exchange below needs both names to
  // exist.
  if (!io::Exists(folder)) {
    fs::rename(staging, folder);
    return;
  }
  if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0) {
    // EINVAL is how a file system without the exchange answers, ENOSYS a kernel without the call.
    // Only these two lead to the fallback; another error, such as missing permission, is reported
    // with both folders untouched.
    if (errno != EINVAL && errno != ENOSYS) {
      throw std::runtime_error("cannot put " + folder.string() +
                               " in place: " + std::strerror(errno));
    }
    const fs::path old = folder.parent_path() / ("." + folder.filename().string() + ".replaced");
    io::DeleteFolder(old);
    // The fallback needs two renames, so for a moment between them no folder has the served name.
    // The earlier one is deleted only after the new one is in place.
    fs::rename(folder, old);
    fs::rename(staging, folder);
    io::DeleteFolder(old);
    return;
  }
  io::DeleteFolder(staging);  // now the earlier publish
}

// libzip keeps the buffers given to it until the archive is written, so they live here.
class ZipWriter {
 public:
  explicit ZipWriter(const fs::path& file) {
    int error = 0;
    archive_ = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive_ == nullptr) {
      zip_error_t e;
      zip_error_init_with_code(&e, error);
      const std::string reason = zip_error_strerror(&e);
      zip_error_fini(&e);
      throw std::runtime_error("cannot create " + file.string() + ": " + reason);
    }
  }
  ~ZipWriter() {
    // Reached with an open archive only when Close did not succeed. Discarding drops the pending
    // changes, so an exception halfway through does not write a partial package.
    if (archive_ != nullptr) zip_discard(archive_);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Small texts are stored, the rest deflated, as a packaging tool mixes them.
  void Add(const std::string& name, std::string content) {
    // Each text gets its own heap allocation: a short std::string keeps its characters inside the
    // object, so growing a vector of plain strings would move them away from the pointer libzip
    // holds.
    buffers_.push_back(std::make_unique<std::string>(std::move(content)));
    const std::string& data = *buffers_.back();
    zip_source_t* source = zip_source_buffer(archive_, data.data(), data.size(), 0);
    if (source == nullptr) Fail("cannot add " + name);
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive takes over the source only when the add succeeds, so this path must free it.
      // An add also fails for a name already in the archive, as overwriting is not asked for.
      zip_source_free(source);
      Fail("cannot add " + name);
    }
    const std::int32_t method = data.size() < 256 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), method, 0) != 0) {
      Fail("cannot set the compression of " + name);
    }
  }
  void Close() {
    if (zip_close(archive_) != 0) Fail("cannot write the package");
    // zip_close has freed the archive by now; clearing the pointer keeps the destructor from
    // discarding it again. After a failed close the pointer stays, and the destructor cleans up.
    archive_ = nullptr;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + zip_strerror(archive_));
  }
  zip_t* archive_ = nullptr;
  std::vector<std::unique_ptr<std::string>> buffers_;
};

}  // namespace

std::string VersionRefusal(std::string_view version) {
  std::size_t pieces = 0;
  std::string_view rest = version;
  for (;;) {
    const std::size_t dot = rest.find('.');
    const std::string_view piece = rest.substr(0, dot);
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size() || number < 0) {
      break;
    }
    ++pieces;
    if (dot == std::string_view::npos) {
      if (pieces == 3) return "";
      break;
    }
    rest.remove_prefix(dot + 1);
  }
  return "the version \"" + std::string(version) +
         "\" is not a.b.c (three decimal numbers, such as 1.0.2)";
}

std::string BaseUrlRefusal(std::string_view url) {
  const std::string text(url);
  std::string refusal = "the base address \"" + text +
                        "\" is not an absolute https address (or http to a loopback host)";
  // libcurl reads "https:///x" as the host "x": the text itself must name a host.
  const std::size_t separator = text.find("://");
  if (separator == std::string::npos ||
      text.find_first_not_of('/', separator + 3) != separator + 3) {
    return refusal;
  }
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  // No guessing of a scheme, and only the two a device fetches remote content over.
  if (parsed == nullptr ||
      curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return refusal;
  }
  const std::string scheme = Lower(UrlPart(parsed.get(), CURLUPART_SCHEME));
  const std::string host = UrlPart(parsed.get(), CURLUPART_HOST);
  if (host.empty()) return refusal;
  // The text is searched for '#' as well, because an empty fragment gives no part to find, yet
  // file names appended to the address would still land behind it.
  if (!UrlPart(parsed.get(), CURLUPART_QUERY).empty() ||
      !UrlPart(parsed.get(), CURLUPART_FRAGMENT).empty() || text.find('#') != std::string::npos) {
    return "the base address \"" + text +
           "\" has a query or fragment, which file names would follow";
  }
  if (scheme == "https" || (scheme == "http" && platform::web::IsLoopbackHost(host))) return "";
  return refusal;
}

std::string NameRefusal(std::string_view name) {
  const std::string quoted = "\"" + std::string(name) + "\"";
  if (!io::IsSafeRelativeName(name))
    return quoted + " is no safe relative path for a resource file";
  // Only the first segment can clash, since the launcher's files lie directly in the bundle
  // folder: "Version/a.txt" is refused and "data/Version" is allowed.
  const std::string_view first = name.substr(0, name.find('/'));
  if (std::find(std::begin(kLauncherFiles), std::end(kLauncherFiles), first) !=
      std::end(kLauncherFiles)) {
    return quoted + " clashes with the launcher's own file \"" + std::string(first) +
           "\" in the bundle folder";
  }
  if (IsStoredDownloadName(first)) {
    return quoted + " looks like the name of a stored download (32 hex digits)";
  }
  return "";
}

ContentSet ReadResourceFolder(const fs::path& folder, std::string version) {
  if (!io::IsDirectory(folder)) throw std::runtime_error(folder.string() + " is no folder");
  ContentSet set{std::move(version), {}};
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), folder).generic_string();
    CheckName(name);
    set.files.emplace_back(name, io::ReadText(entry.path()));
  }
  // Directory iteration has no fixed order; sorting makes the same folder give the same set on
  // every machine.
  std::sort(set.files.begin(), set.files.end());
  return set;
}

launcher::UpdateFileData BuildFileList(const ContentSet& set) {
  launcher::UpdateFileData list;
  for (const auto& [path, content] : set.files) {
    CheckName(path);
    list.Files.Set(
        path, {path, launcher::FileCheckMd5(content), static_cast<std::int64_t>(content.size())});
  }
  return list;
}

std::string BuildVersionRecord(const ContentSet& set, const std::string& baseUrl) {
  launcher::MainVersionDataN record;
  record.v = set.version;
  record.data = launcher::VersionData{};
  record.data->url = baseUrl;
  return platform::json::WriteCompact(platform::json::ToValue(record));
}

void PublishContent(const ContentSet& set, const std::string& baseUrl, const fs::path& folder,
                    const fs::path& versionRecordFile) {
  const fs::path target = fs::absolute(folder).lexically_normal();
  io::CreateFolders(target.parent_path());
  const fs::path staging = StageContent(set, target);
  RenameIntoPlace(staging, target);
  const fs::path record = fs::absolute(versionRecordFile);
  io::CreateFolders(record.parent_path());
  io::WriteFile(record, BuildVersionRecord(set, baseUrl));
}

ContentSet PublishVersion(const PublishRequest& request) {
  if (std::string refusal = VersionRefusal(request.version); !refusal.empty()) {
    throw std::runtime_error(refusal);
  }
  if (std::string refusal = BaseUrlRefusal(request.baseUrl); !refusal.empty()) {
    throw std::runtime_error(refusal);
  }
  const fs::path resources = Resolved(request.resources);
  const fs::path out = Resolved(request.out);
  // The staging folder is named after the last part of this path and made beside it, so a path
  // without a last part, or the root, cannot be published to.
  if (out.filename().empty() || out == out.root_path()) {
    throw std::runtime_error("--out " + request.out.string() + " names no folder to publish to");
  }
  if (Within(resources, out)) {
    throw std::runtime_error("--out " + request.out.string() + " lies inside --resources " +
                             request.resources.string() +
                             ": its files would be published next time");
  }
  if (Within(out, resources)) {
    throw std::runtime_error("--out " + request.out.string() + " holds --resources " +
                             request.resources.string() + ", which a publish replaces");
  }
  if (io::Exists(out) && !IsEarlierPublish(out)) {
    throw std::runtime_error("--out " + request.out.string() +
                             " exists and is not an earlier publish (a FileList naming exactly its "
                             "files): choose a new folder");
  }
  if (!request.package.empty()) {
    const fs::path package = Resolved(request.package);
    if (Within(resources, package) || Within(out, package)) {
      throw std::runtime_error("--package " + request.package.string() +
                               " lies inside --resources or --out");
    }
  }
  // The folder is already known to lie outside the resources, so the check below catches one
  // remaining case: a resource folder that is itself named version.json and sits beside the
  // published one.
  const fs::path record = out.parent_path() / "version.json";
  if (Within(resources, record)) {
    throw std::runtime_error("the version record " + record.string() +
                             " would lie inside --resources");
  }
  // All contents are read into memory before the first write, so an unreadable file or a refused
  // name stops the publish with nothing changed.
  ContentSet set = ReadResourceFolder(resources, request.version);
  PackagedFiles extra;
  if (!request.packagedOnly.empty()) extra = ReadResourceFolder(request.packagedOnly, "").files;
  for (const auto& [path, content] : extra) CheckName(path);

  io::CreateFolders(out.parent_path());
  const fs::path staging = StageContent(set, out);
  try {
    // The package is written before the swap, so if it fails, the staging folder is dropped and
    // the earlier publish is still the one being served.
    if (!request.package.empty()) WritePackage(set, request.baseUrl, request.package, extra);
    RenameIntoPlace(staging, out);
  } catch (...) {
    io::DeleteFolder(staging);
    throw;
  }
  // Devices find the content through this record, so it may name the new version only once the
  // files are in place.
  io::WriteFile(record, BuildVersionRecord(set, request.baseUrl));
  return set;
}

void WritePackage(const ContentSet& set, const std::string& baseUrl, const fs::path& zipFile,
                  const PackagedFiles& packagedOnly) {
  io::CreateFolders(zipFile.parent_path());
  ZipWriter zip(zipFile);
  for (const auto& [path, content] : set.files) {
    CheckName(path);
    zip.Add("assets/bundle/" + path, content);
  }
  for (const auto& [path, content] : packagedOnly) {
    CheckName(path);
    zip.Add("assets/bundle/" + path, content);
  }
  // Lists only the set: packaged-only files are in the zip but not in its FileList.
  zip.Add("assets/bundle/FileList", BuildFileList(set).ToJson());
  zip.Add("assets/bundle/VersionTemp", BuildVersionRecord(set, baseUrl));
  // Nothing reaches the disk before this call; without it the destructor would discard every entry
  // added.
  zip.Close();
}

}  // namespace launcher_app
