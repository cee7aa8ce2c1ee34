#include "bridge/vlm_json_parse_object.h"

#include <fmt/format.h>

#include "bridge/secret_mask.h"
#include "platform/engine/engine_log.h"

namespace bridge {

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string ToCamelCase(std::string_view name) {
  std::string out(name);
  if (out.empty() || !IsUpper(out[0])) return out;
  std::size_t run = 0;
  while (run < out.size() && IsUpper(out[run])) ++run;
  for (std::size_t i = 0; i < run; ++i) {
    // The last capital of a longer run starts the next word when a lower-case letter follows.
    const bool starts_word = i > 0 && i + 1 == run && run < out.size() && IsLower(out[run]);
    if (starts_word) break;
    out[i] = Lower(out[i]);
  }
  return out;
}

namespace vlm_internal {

void LogFromJsonError(std::string_view what) {
  platform::engine::WriteLog(platform::engine::LogLevel::kInfo,
                             fmt::format("FromJson error: {0}", MaskSecretsInText(what)));
}

}  // namespace vlm_internal

}  // namespace bridge
