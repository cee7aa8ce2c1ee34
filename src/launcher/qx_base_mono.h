#pragma once
// QXBaseMono: the base of every launcher component, with the web loader and the version label.
//
// Each fetch runs as a routine on the component that asks and reports once through its
// callback: (body, true, 0) on success, ("" or no bytes, false, the HTTP status or 0) on
// failure, after an engine error line. Destroying the component ends its fetches without a
// callback. The web layer's rules hold for every fetch: https with certificate checks, plain
// http only to loopback hosts, redirects only to https or loopback, and a transfer that
// receives nothing for 60 s fails.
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

namespace launcher {

class QXBaseMono : public platform::engine::Component {
 public:
  // The response code the update steps read as "file missing on the server".
  static constexpr std::int32_t MissFileCode = 404;

  using TextCallback = std::function<void(const std::string& payload, bool ok, std::int64_t code)>;
  using BytesCallback = std::function<void(const std::optional<std::vector<std::uint8_t>>& payload,
                                           bool ok, std::int64_t code)>;

  // Text GET; a timeout of 0 or less sets none.
  void Load(std::string url, TextCallback OnResult, std::int32_t timeout);
  // Byte GET without a time-out of its own; a failure passes no bytes (not empty bytes).
  void LoadBytes(std::string url, BytesCallback OnResult);
  // POST of jsondata as UTF-8 with "Content-Type: application/json".
  void LoadPost(std::string url, std::string jsondata, TextCallback OnResult, std::int32_t timeout);

  // Sets "MainCanvas/Version" below this object to tag + " " + verson, when it exists.
  void FreshVersion(const std::string& tag, const std::string& verson);

 protected:
  platform::engine::Routine LoadWebResText(std::string url, TextCallback OnResult,
                                           std::int32_t timeout);
  platform::engine::Routine LoadWebResBytes(std::string url, BytesCallback OnResult);
  platform::engine::Routine LoadRequestPost(std::string url, std::string jsondata,
                                            TextCallback OnResult, std::int32_t timeout);
};

}  // namespace launcher
