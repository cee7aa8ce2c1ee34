#pragma once
// QXBaseMono: the base of every launcher component, with the web loader and the version label.
//
// Each fetch runs as a routine on the component that asks and reports once through its
// callback: (body, true, 0) on success, ("" or no bytes, false, the HTTP status or 0) on
// failure, after an engine error line. Destroying the component ends its fetches without a
// callback. The web layer's rules hold for every fetch: https with certificate checks, plain
// http only to loopback hosts, redirects only to https or loopback, and a transfer that
// receives nothing for 60 s fails. file: and jar: addresses are read only by a fetch its caller
// marks as packaged (an address the launcher built itself from the installed package), never
// for an address out of a record. Text answers are bounded by MaxTextBytes, byte answers by the
// caller's bound; a longer answer fails the fetch (code 0, or the HTTP status) without being held.
//
//   class QXCheckUpdateUtil : public QXBaseMono {
//     void RequestFileList() {
//       Load(remote.GetFileUrl("FileList"),
//            [this](const std::string& text, bool ok, std::int64_t code) {
//              if (!ok && code == MissFileCode) { ...enter the game... }
//            },
//            30);
//     }
//   };

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/web/web_request.h"

namespace launcher {

class QXBaseMono : public platform::engine::Component {
 public:
  // The response code the update steps read as "file missing on the server".
  static constexpr std::int32_t MissFileCode = 404;
  // The largest text answer taken (version records, file lists).
  static constexpr std::uint64_t MaxTextBytes = std::uint64_t{4} << 20;

  using AddressRules = platform::web::AddressRules;

  using TextCallback = std::function<void(const std::string& payload, bool ok, std::int64_t code)>;
  using BytesCallback = std::function<void(const std::optional<std::vector<std::uint8_t>>& payload,
                                           bool ok, std::int64_t code)>;
  using FileCallback = std::function<void(bool ok, std::int64_t code)>;

  // Text GET; a timeout of 0 or less sets none.
  void Load(std::string url, TextCallback OnResult, std::int32_t timeout,
            AddressRules rules = AddressRules::kRemote);
  // Byte GET of at most maxBytes, without a time-out of its own; a failure passes no bytes (not
  // empty bytes).
  void LoadBytes(std::string url, BytesCallback OnResult, std::uint64_t maxBytes);
  // The byte GET written to path as it arrives, so that a large file is never held whole; the
  // callback gets (true, 0) with path holding the body, or (false, code) with no file at path.
  void LoadFile(std::string url, std::string path, FileCallback OnResult, std::uint64_t maxBytes);
  // POST of jsondata as UTF-8 with "Content-Type: application/json".
  void LoadPost(std::string url, std::string jsondata, TextCallback OnResult, std::int32_t timeout);

  // Sets "MainCanvas/Version" below this object to tag + " " + verson, when it exists.
  void FreshVersion(const std::string& tag, const std::string& verson);

 protected:
  platform::engine::Routine LoadWebResText(std::string url, TextCallback OnResult,
                                           std::int32_t timeout, AddressRules rules);
  platform::engine::Routine LoadWebResBytes(std::string url, BytesCallback OnResult,
                                            std::uint64_t maxBytes);
  platform::engine::Routine LoadWebResFile(std::string url, std::string path, FileCallback OnResult,
                                           std::uint64_t maxBytes);
  platform::engine::Routine LoadRequestPost(std::string url, std::string jsondata,
                                            TextCallback OnResult, std::int32_t timeout);
};

}  // namespace launcher
