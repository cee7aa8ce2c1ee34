#pragma once
// SDKLog: the SDK log switch and the bridge's log lines.
//
// While the switch is on (it is when the program starts), Log and LogFormat write engine info
// lines and LogError an engine error line; LogErrorFormat always writes. The traffic lines
// ("call native: ", "native response: ", "native callback: ") show the bridge text as
// indented JSON (a text that is not strict JSON as it came), with secret members masked by
// MaskSecretsInText on either path, and are formatted only while the switch is on.
//
//   SDKLog::LogFormat("unread {0}", count);
//   SDKLog::PrintCallNativeParam(envelopeText);

#include <fmt/args.h>
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "platform/json/value.h"
#include "platform/process/process_state.h"

namespace bridge {

class SDKLog {
 public:
  static void SetLogEnabled(bool enabled);
  static bool IsLogEnabled() { return _switch.Get().enabled; }

  static void Log(std::string_view message);
  static void LogError(std::string_view message);

  // "{0}"-style formats; formatted only when the line is written.
  template <typename... Args>
  static void LogFormat(std::string_view format, const Args&... values) {
    if (IsLogEnabled()) Log(Format(format, values...));
  }
  template <typename... Args>
  static void LogErrorFormat(std::string_view format, const Args&... values) {
    WriteError(Format(format, values...));
  }

  // Does nothing: assertions are compiled out of the shipped bridge.
  static void Assert(bool condition, std::string_view message);

  static void PrintCallNativeParam(std::string_view text);
  static void PrintCallNativeParam(const std::string& text) {
    PrintCallNativeParam(std::string_view(text));
  }
  static void PrintCallNativeParam(const char* text) {
    PrintCallNativeParam(std::string_view(text));
  }
  static void PrintCallNativeParam(const platform::json::Value& value);
  static void PrintNativeResponseParam(std::string_view text);
  static void PrintNativeResponseParam(const std::string& text) {
    PrintNativeResponseParam(std::string_view(text));
  }
  static void PrintNativeResponseParam(const char* text) {
    PrintNativeResponseParam(std::string_view(text));
  }
  static void PrintNativeResponseParam(const platform::json::Value& value);
  static void PrintNativeCallbackParam(std::string_view text);
  static void PrintNativeCallbackParam(const std::string& text) {
    PrintNativeCallbackParam(std::string_view(text));
  }
  static void PrintNativeCallbackParam(const char* text) {
    PrintNativeCallbackParam(std::string_view(text));
  }
  static void PrintNativeCallbackParam(const platform::json::Value& value);

  // A text is read as JSON and written back indented; any other value is written indented.
  // Secret members are masked. A text that is not JSON gives "" (the error goes to Log).
  static std::string FormatJsonIfNeeded(std::string_view text);
  static std::string FormatJsonIfNeeded(const std::string& text) {
    return FormatJsonIfNeeded(std::string_view(text));
  }
  static std::string FormatJsonIfNeeded(const char* text) {
    return FormatJsonIfNeeded(std::string_view(text));
  }
  static std::string FormatJsonIfNeeded(const platform::json::Value& value);

  // What a log line shows of a bridge text: FormatJsonIfNeeded's indented JSON, or, for a
  // text that is not strict JSON, the text as it came; secret members masked either way.
  // Never empty for a text that is not.
  static std::string LoggedText(std::string_view text);
  static std::string LoggedText(const platform::json::Value& value);

  template <typename... Args>
  static std::string Format(std::string_view format, const Args&... values) {
    return fmt::vformat(fmt::string_view(format.data(), format.size()),
                        fmt::make_format_args(values...));
  }

 private:
  static void WriteInfo(std::string_view line);
  static void WriteError(std::string_view line);
  static void Traffic(std::string_view prefix, std::string_view text);
  static void Traffic(std::string_view prefix, const platform::json::Value& value);

  // On when the program starts, and again after a test reset.
  struct Switch {
    bool enabled = true;
  };
  static inline platform::ProcessWide<Switch> _switch;
};

}  // namespace bridge
