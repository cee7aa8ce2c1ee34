#pragma once
// UpdateFileData: one file list (the packaged, the local and the remote copy, and the update
// record all share it), its JSON form and the difference that says what to download.
//
// clang-format off
//   std::string error;
//   std::optional<UpdateFileData> remote = UpdateFileData::TryParse(body, &error);
//   if (!remote) { ...the file-list request failed... }
//   std::optional<UpdateFileData> local =
//       UpdateFileData::ReadFile("LoadLocalFileList", MainIoUtils::FileListBundlePath());
//   if (!local) { ...no local file list (the failure is logged)... }
//   std::vector<UpdateFileItem> todo = UpdateFileData::CalcResDiffList(*local, *remote);
//   io::WriteFile(MainIoUtils::FileListBundlePath(), remote->ToJson());
// clang-format on
//
// The entries live in an UpdateFileMap (update_file_map.h).
//
// JSON form: {"Files":{"<key>":{"path":"…","md5":"…","size":N},…}}, written compact with
// "Files" first, the entries in list order and "path", "md5", "size" inside each. On reading,
// names are matched exactly, one leading byte-order mark and unknown members are skipped, a
// missing entry member keeps its default (no text, size 0), "path" and "md5" are texts or
// null, "size" must be a JSON integer from 0 to 2^63 - 1; a missing "Files" member or a key
// repeated in it makes the list unreadable (which of the two entries would be meant cannot be
// known).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/update_file_item.h"
#include "launcher/update_file_map.h"

namespace launcher {

class UpdateFileData {
 public:
  UpdateFileMap Files;

  // Reads a file list; throws platform::json::JsonError naming the fault.
  static UpdateFileData FromJson(std::string_view text);
  // The same without an exception: nullopt when unreadable, with the reason in *error.
  static std::optional<UpdateFileData> TryParse(std::string_view text,
                                                std::string* error = nullptr);
  // A file list file: nullopt when it is missing or unreadable, after the error line of
  // ReadFileLogged (file_read.h) for the step what.
  static std::optional<UpdateFileData> ReadFile(std::string_view what,
                                                const std::filesystem::path& path);
  // FromJson's two readers one by one: a fast one that takes only the form ToJson writes (in
  // any member order) and declines every other text with nullopt, and the full one it hands
  // those to. Tests hold them side by side.
  static std::optional<UpdateFileData> FastReadForTests(std::string_view text);
  static UpdateFileData FullReadForTests(std::string_view text);

  // Compact JSON as described above; {"Files":{}} when empty.
  std::string ToJson() const;

  // The remote entries to download, in remote order: those whose key the local list lacks, or
  // whose md5 (exact text, a missing one differing from any text) or size differs from the
  // local entry of the same key. Entries only the local list has are left alone. The result
  // is also written, as a file list, to the update record (MainIoUtils::UpdateRecordPath),
  // replacing it, on every call; a failure to write it is logged and changes nothing else.
  static std::vector<UpdateFileItem> CalcResDiffList(const UpdateFileData& AppValidFileList,
                                                     const UpdateFileData& RomateFileList);

  bool operator==(const UpdateFileData&) const = default;

 private:
  // The readers take a text without byte-order mark that simdjson's padding follows. The fast
  // one reads into list, whose arena holds that text, and returns false where it declines.
  static bool ReadCanonical(std::string_view padded, UpdateFileMap& list);
  // That text: without byte-order mark, copied into list's arena with the padding after it.
  static std::string_view KeepPadded(UpdateFileMap& list, std::string_view text);
  static UpdateFileData ReadAny(std::string_view padded);
};

}  // namespace launcher
