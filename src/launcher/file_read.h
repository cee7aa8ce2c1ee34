#pragma once
// The launcher's one way to read a file: the whole text, or nullopt after one error line.
//
//   if (platform::io::IsFile(path)) {                   // a missing file is no error here
//     if (const std::optional<std::string> text = ReadFileLogged("LoadScardVersion_Step2", path))
//       record.LoadVersion(*text);
//   }
//
// The line is "<what> cannot <open|read> <path>: <reason>" (cut to kLogPrefixBytes), <what>
// naming the step that gave up, so every unreadable file of the store reads the same in the
// log and a caller writes no wording of its own. A reader that makes more of the bytes (a file
// list, a digest) reports its own failure through LogFileReadFailure, in the same words.
// Main thread or any thread the engine log accepts.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// The file's bytes as they are; nullopt after the error line when it cannot be opened or read.
std::optional<std::string> ReadFileLogged(std::string_view what, const std::filesystem::path& path);

// Writes "<what> cannot <operation> <path>: <reason>" to the error log; operation is "open"
// when the file could not be opened, "read" when its bytes could not be read or taken in.
void LogFileReadFailure(std::string_view what, std::string_view operation,
                        const std::filesystem::path& path, std::string_view reason);

}  // namespace launcher
