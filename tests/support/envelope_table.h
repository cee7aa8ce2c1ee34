#pragma once
// Envelope tables: one row per facade operation, checked against what the host received.
//
//   ExpectEnvelopes(*host, {
//       {"carrier", [] { VelmoTool::carrier(); }, "VelmoTool", "trn_carrier", std::nullopt},
//       {"openAppStore", [] { VelmoTool::openAppStore("u"); }, "VelmoTool", "trn_openAppStore",
//        R"({"url":"u"})"},
//   });
//
// Each row must make exactly one keyed call to (module, method); its "method_params" are
// compared as decoded JSON with the row's text, or must be absent when the row has none.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/sdk_host.h"

namespace testing_support {

struct EnvelopeRow {
  std::string name;
  std::function<void()> call;
  std::string module;
  std::string method;
  std::optional<std::string> params;  // JSON text, or nullopt for no "method_params"
};

void ExpectEnvelopes(host::SdkHost& host, const std::vector<EnvelopeRow>& rows);

}  // namespace testing_support
