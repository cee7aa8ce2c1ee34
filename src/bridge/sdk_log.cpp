/*
 * Writes the bridge's log lines and renders bridge texts for them. The Print methods feed Traffic,
 * which checks the switch and asks LoggedText for the shown form; LoggedText tries
 * FormatJsonIfNeeded first and falls back to masking the unindented text. WriteInfo and WriteError
 * do not look at the switch, so their callers decide.
 */
#include "bridge/sdk_log.h"

#include <string>

#include "bridge/json_codec.h"
#include "bridge/secret_mask.h"
#include "platform/engine/engine_log.h"
#include "platform/json/strict_json.h"

namespace bridge {

namespace {

std::string Indented(const platform::json::Value& value) {
  return MaskSecretsInText(platform::json::WriteIndented(value));
}

}  // namespace

void SDKLog::SetLogEnabled(bool enabled) { _switch.Get().enabled = enabled; }

void SDKLog::WriteInfo(std::string_view line) {
  platform::engine::WriteLog(platform::engine::LogLevel::kInfo, line);
}

void SDKLog::WriteError(std::string_view line) {
  platform::engine::WriteLog(platform::engine::LogLevel::kError, line);
}

void SDKLog::Log(std::string_view message) {
  if (IsLogEnabled()) WriteInfo(message);
}

void SDKLog::LogError(std::string_view message) {
  if (IsLogEnabled()) WriteError(message);
}

void SDKLog::Assert(bool, std::string_view) {}

std::string SDKLog::FormatJsonIfNeeded(std::string_view text) {
  try {
    return Indented(platform::json::ParseStrict(text));
  } catch (const std::exception& e) {
    // The empty result is the failure signal that LoggedText tests for. The parser's message
    // becomes an info line of its own, ahead of the traffic line.
    Log(e.what());
    return "";
  }
}

std::string SDKLog::FormatJsonIfNeeded(const platform::json::Value& value) {
  // A text value is taken as JSON held in a string: one containing {"a":1} comes out as an
  // indented object, not as a quoted string.
  if (const std::string* text = value.IfText()) return FormatJsonIfNeeded(std::string_view(*text));
  try {
    return Indented(value);
  } catch (const std::exception& e) {
    Log(e.what());
    return "";
  }
}

std::string SDKLog::LoggedText(std::string_view text) {
  std::string shown = FormatJsonIfNeeded(text);
  // Only a text that is not strict JSON gives nothing (a lone-surrogate escape, a text the
  // bridge reads leniently, no JSON at all): it is shown as it came.
  if (shown.empty()) shown = MaskSecretsInText(text);
  return shown;
}

std::string SDKLog::LoggedText(const platform::json::Value& value) {
  // Going through the text overload shows a plain text such as hello without the quotes and
  // escapes EncodeJson would add.
  if (const std::string* text = value.IfText()) return LoggedText(std::string_view(*text));
  std::string shown = FormatJsonIfNeeded(value);
  // Empty here means that writing or masking threw, so the bridge's own encoder supplies the text.
  if (shown.empty()) shown = MaskSecretsInText(EncodeJson(value));
  return shown;
}

void SDKLog::Traffic(std::string_view prefix, std::string_view text) {
  if (!IsLogEnabled()) return;
  WriteInfo(std::string(prefix) + LoggedText(text));
}

void SDKLog::Traffic(std::string_view prefix, const platform::json::Value& value) {
  if (!IsLogEnabled()) return;
  WriteInfo(std::string(prefix) + LoggedText(value));
}

void SDKLog::PrintCallNativeParam(std::string_view text) { Traffic("call native: ", text); }
void SDKLog::PrintCallNativeParam(const platform::json::Value& value) {
  Traffic("call native: ", value);
}
void SDKLog::PrintNativeResponseParam(std::string_view text) { Traffic("native response: ", text); }
void SDKLog::PrintNativeResponseParam(const platform::json::Value& value) {
  Traffic("native response: ", value);
}
void SDKLog::PrintNativeCallbackParam(std::string_view text) { Traffic("native callback: ", text); }
void SDKLog::PrintNativeCallbackParam(const platform::json::Value& value) {
  Traffic("native callback: ", value);
}

}  // namespace bridge
