/*
 * Wraps file system calls so that failures surface as IoError with the path and the system's
 * message, while the plain queries answer false instead. Reading runs through ReadChunks, which
 * feeds a sink piece by piece; ReadBytes collects the pieces and CopyFile forwards them to a
 * writer. Writing goes through AtomicFileWriter: bytes land in a temporary file beside the target,
 * and only Commit renames it into place. Without a Commit the destructor removes the temporary and
 * the target stays as it was.
 */
#include "platform/io/file_ops.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

namespace platform::io {

namespace {

// The error number comes in as a value because building the message may itself change errno.
[[noreturn]] void Fail(std::string_view what, const fs::path& path, int error) {
  throw IoError(fmt::format("{} {}: {}", what, path.string(), std::strerror(error)));
}

[[noreturn]] void Fail(std::string_view what, const fs::path& path, const std::error_code& error) {
  throw IoError(fmt::format("{} {}: {}", what, path.string(), error.message()));
}

void WriteAll(int fd, const fs::path& path, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // write may take fewer bytes than offered, so the loop advances by what was taken: if 60 of
    // 100 bytes go out, the next call offers the remaining 40.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A signal interrupted the call before it wrote anything, so repeating it neither loses nor
      // doubles bytes.
      if (errno == EINTR) continue;
      Fail("cannot write", path, errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

bool Exists(const fs::path& path) {
  std::error_code error;
  // Looks at the link itself, so a symbolic link whose target is missing still counts as existing.
  return fs::exists(fs::symlink_status(path, error));
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  // Unlike Exists this follows symbolic links, so a link to a regular file counts; an error gives
  // false.
  return fs::is_regular_file(path, error);
}

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

namespace {

// Reads a regular file in chunks: sink.Reserve(size) once it is open, then sink.Take(chunk).
template <typename Sink>
void ReadChunks(const fs::path& path, Sink&& sink) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", path, errno);
  // Closes the descriptor on every way out, including exceptions from Fail or from the sink.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) Fail("cannot read", path, errno);
  // Opening a directory for reading can succeed, so it is refused here, before the sink is called;
  // CopyFile relies on that to create no temporary file.
  if (S_ISDIR(info.st_mode)) Fail("cannot read", path, EISDIR);
  // The size is only a hint for the sink. The loop reads until read returns 0, so a file that
  // grows or reports size 0 is still read to its end.
  sink.Reserve(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read", path, errno);
    }
    if (n == 0) break;
    sink.Take(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
  }
}

}  // namespace

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  struct Collect {
    std::vector<std::uint8_t> bytes;
    void Reserve(std::size_t n) { bytes.reserve(n); }
    void Take(std::span<const std::uint8_t> chunk) {
      bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
  } collect;
  ReadChunks(path, collect);
  return std::move(collect.bytes);
}

std::string ReadText(const fs::path& path) {
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

fs::path TemporaryNameFor(const fs::path& target) {
  fs::path temp = target;
  // Appended to the full name, so "a/b.json" becomes "a/b.json.~partial" in the same folder, which
  // keeps the later rename within one directory.
  temp += ".~partial";
  return temp;
}

AtomicFileWriter::AtomicFileWriter(fs::path target)
    : target_(std::move(target)), temp_(TemporaryNameFor(target_)) {
  // A target such as "dir/" has no file name; without this check the temporary file would be made
  // inside that folder.
  if (target_.filename().empty()) Fail("cannot write", target_, EISDIR);
  // O_TRUNC discards what an interrupted earlier write may have left under the same temporary
  // name.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("cannot open for writing", temp_, errno);
}

AtomicFileWriter::~AtomicFileWriter() {
  // A descriptor that is still open means Commit was not reached, for instance because a Write
  // threw, so the partial file is dropped.
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

void AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) throw IoError("write after commit: " + target_.string());
  WriteAll(fd_, temp_, bytes.data(), bytes.size());
}

void AtomicFileWriter::Write(std::string_view text) {
  Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) throw IoError("committed twice: " + target_.string());
  const int fd = fd_;
  // Cleared before closing, so that the destructor does not close the descriptor again when a step
  // below throws, and later Write or Commit calls are refused.
  fd_ = -1;
  if (::close(fd) != 0) {
    // Saved first, because unlink can overwrite errno.
    const int error = errno;
    ::unlink(temp_.c_str());
    Fail("cannot write", temp_, error);
  }
  // rename replaces an existing target in one step, so someone opening the path finds either the
  // old file or the complete new one.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    Fail("cannot rename into place", target_, error);
  }
}

void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  AtomicFileWriter writer(path);
  writer.Write(bytes);
  writer.Commit();
}

void WriteFile(const fs::path& path, std::string_view text) {
  AtomicFileWriter writer(path);
  writer.Write(text);
  writer.Commit();
}

void CopyFile(const fs::path& from, const fs::path& to) {
  // The writer is made once the source is known to be readable, so a missing source leaves
  // no temporary file behind.
  struct Forward {
    const fs::path& to;
    std::optional<AtomicFileWriter> writer;
    // ReadChunks calls this once even for an empty source, so the writer exists when Commit is
    // called and an empty file is copied as an empty file.
    void Reserve(std::size_t) { writer.emplace(to); }
    void Take(std::span<const std::uint8_t> chunk) { writer->Write(chunk); }
  } forward{to, std::nullopt};
  ReadChunks(from, forward);
  forward.writer->Commit();
}

void Move(const fs::path& from, const fs::path& to) {
  // rename does not copy data, so a move to another file system fails with an error; an existing
  // target file is replaced.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    throw IoError(
        fmt::format("cannot move {} to {}: {}", from.string(), to.string(), std::strerror(error)));
  }
}

bool DeleteFile(const fs::path& path) {
  std::error_code error;
  // Judges a symbolic link as itself, so a link to a folder is deleted as a link and not refused
  // as a directory.
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return false;
  if (fs::is_directory(status)) Fail("cannot delete", path, EISDIR);
  // False without an error means the file vanished after the check above; that still counts as
  // deleted.
  if (!fs::remove(path, error) && error) Fail("cannot delete", path, error);
  return true;
}

bool DeleteFolder(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return false;
  if (!fs::is_directory(status)) Fail("cannot delete folder", path, ENOTDIR);
  // remove_all removes symbolic links themselves and never follows them.
  fs::remove_all(path, error);
  if (error) Fail("cannot delete folder", path, error);
  return true;
}

void CreateFolders(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) Fail("cannot create folder", path, error);
  // Confirms the outcome itself, so a path that exists but is not a folder does not pass as
  // created.
  if (!fs::is_directory(path, error)) Fail("cannot create folder", path, ENOTDIR);
}

std::vector<std::string> ListFiles(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) Fail("cannot list", folder, error);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    // Entries whose type cannot be read are left out instead of failing the whole listing.
    if (entry.is_regular_file(typeError)) names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so sorting gives callers a repeatable list.
  std::sort(names.begin(), names.end());
  return names;
}

std::uint64_t FreeSpaceBytes(const fs::path& path) {
  // The path may not exist yet, so the nearest existing ancestor is asked instead, which is on the
  // file system where the path would be created.
  fs::path probe = path;
  std::error_code error;
  while (!probe.empty() && !fs::exists(probe, error)) probe = probe.parent_path();
  // A relative path can run out of parents: a missing "a/b" goes to "a" and then to an empty path,
  // which stands for the current folder.
  if (probe.empty()) probe = ".";
  const fs::space_info space = fs::space(probe, error);
  if (error) Fail("cannot read the free space of", path, error);
  return space.available;
}

}  // namespace platform::io
