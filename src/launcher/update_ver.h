#pragma once
// UpdateVer: one version record of the resource store with the text it came from, and the
// three numbers the update chain decides by.
//
//   UpdateVer local;
//   local.LoadVersion(fileText);           // keeps VersionStr == fileText
//   if (local.GetBigVersion() != packaged.GetBigVersion()) { ...copy the packaged resources... }
//
//   UpdateVer remote;
//   remote.LoadRemoteVersion(body);        // VersionStr = the record as compact JSON
//   std::string listUrl = remote.GetFileUrl("FileList");
//
// The numbers are -1 when the text lacks the pieces they need; callers treat -1 as the lowest
// version. A piece that must be a number and is not writes an engine error line and counts as
// missing. The big and tips numbers are first * 1000 + second, computed in 64 bits.

#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/main_version_data.h"

namespace launcher {

class UpdateVer {
 public:
  MainVersionDataN MainVersionData;
  std::string VersionStr;

  // A local or packaged version text: VersionStr becomes ver as it is; an empty text keeps
  // the record; an unreadable one writes "ReadVersion ..." and gives the default record.
  void LoadVersion(const std::string& ver);
  // The version service's answer: as LoadVersion, but VersionStr is always the record
  // serialised (never empty), and an empty answer leaves the record as it was.
  void LoadRemoteVersion(const std::string& ver);

  // From miniV when it is not empty (the largest item), else from the first two pieces of v.
  std::int64_t GetBigVersion() const;
  // The third piece of v when v has exactly three pieces, else -1.
  std::int64_t GetSmallVersion() const;
  // The largest item of tipsV, -1 when none.
  std::int64_t GetTipsVersion() const;

  const std::string& GetResVer() const { return MainVersionData.v; }
  const std::string& GetVerDic() const { return MainVersionData.v; }
  // The store package to open for a store update (by the distribution channel).
  std::string GetUrl() const;
  // data.url + "/" + fileName with each segment of fileName percent-encoded (names from a file
  // list may hold blanks, "#", "?" or "%"); data.url counts as "" when the record has no data.
  std::string GetFileUrl(std::string_view fileName) const;
};

}  // namespace launcher
