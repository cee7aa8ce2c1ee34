#pragma once
// The file operations of the launcher's local store, with one error type.
//
// Every write goes to a temporary name in the target's own folder and is renamed into place
// once complete, so a process that dies mid-write never leaves a half-written file under the
// real name (only a "<name>.~partial" file, which the next write of the same name replaces).
// Data is not flushed to the disk before the rename: this guards against the process dying,
// not against power loss.
//
//   namespace io = platform::io;
//   io::WriteFile(bundle / "Version", text);                 // atomic replace
//   std::string list = io::ReadText(bundle / "FileList");   // IoError when unreadable
//   io::AtomicFileWriter out(bundle / md5);                  // streaming, e.g. a zip entry
//   out.Write(chunk); ...; out.Commit();                     // no Commit: nothing replaced
//   io::Move(bundle / md5, bundle / "ui/atlas.bundle");
//
// Errors are IoError exceptions whose text names the operation, the path and the system's
// reason ("cannot open /x/y for writing: No such file or directory"). Queries never throw.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::io {

namespace fs = std::filesystem;

class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Queries; false on any error.
bool Exists(const fs::path& path);       // a file, a folder or anything else
bool IsFile(const fs::path& path);       // a regular file (following links)
bool IsDirectory(const fs::path& path);  // a folder (following links)

// Whole-file reads.
std::vector<std::uint8_t> ReadBytes(const fs::path& path);
std::string ReadText(const fs::path& path);  // the bytes as they are (no BOM or newline changes)

// Creates or replaces path with the given content, through a temporary name. The folder must
// exist.
void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes);
void WriteFile(const fs::path& path, std::string_view text);

// Streaming form of WriteFile. The temporary file is created in the constructor; Commit renames
// it onto the target; destroying the writer without Commit removes the temporary file.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(fs::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view text);
  void Commit();
  const fs::path& Target() const { return target_; }

 private:
  fs::path target_;
  fs::path temp_;
  int fd_ = -1;
};

// The temporary name WriteFile and AtomicFileWriter use for target.
fs::path TemporaryNameFor(const fs::path& target);

// Copies from onto to (replacing it) through a temporary name. The folder of to must exist.
void CopyFile(const fs::path& from, const fs::path& to);
// Renames from to to, replacing an existing file at to; both in the same file system. The
// folder of to must exist.
void Move(const fs::path& from, const fs::path& to);
// Removes a file; false when there was none.
bool DeleteFile(const fs::path& path);
// Removes a folder and everything below it; symbolic links inside are removed, not followed.
// False when there was none.
bool DeleteFolder(const fs::path& path);
// Creates the folder and its missing parents; nothing when it exists.
void CreateFolders(const fs::path& path);
// Names of the regular files directly in folder (not below), sorted.
std::vector<std::string> ListFiles(const fs::path& folder);

// Bytes available to an unprivileged writer on the file system that holds path (or its
// nearest existing ancestor).
std::uint64_t FreeSpaceBytes(const fs::path& path);

}  // namespace platform::io
