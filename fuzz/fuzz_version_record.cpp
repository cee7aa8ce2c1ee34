// Fuzzes the reader of the version service's answer with arbitrary bytes.
//
// The property, for an answer a:
//   - reading it never throws, and the record kept is never empty text;
//   - the record kept reads back (as a local version file) to the same fields, and reading
//     that record as an answer again gives the same text (a fixed point);
//   - an answer behind one byte-order mark reads as the answer without it.
// Any break of it aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "launcher/update_ver.h"

namespace {

using launcher::UpdateVer;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "version record property broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  UpdateVer remote;
  remote.LoadRemoteVersion(answer);
  Check(!remote.VersionStr.empty(), "the record is never empty");

  UpdateVer local;
  local.LoadVersion(remote.VersionStr);
  Check(local.MainVersionData == remote.MainVersionData, "the record reads back");
  UpdateVer again;
  again.LoadRemoteVersion(remote.VersionStr);
  Check(again.VersionStr == remote.VersionStr, "the record is a fixed point");

  UpdateVer marked;
  marked.LoadRemoteVersion("\xEF\xBB\xBF" + answer);
  // Only one mark is skipped: an answer that has its own reads differently behind another.
  if (!answer.starts_with("\xEF\xBB\xBF"))
    Check(marked.VersionStr == remote.VersionStr, "one mark is skipped");
  return 0;
}
