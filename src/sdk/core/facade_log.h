#pragma once
// The two channels a facade reports bad input and failures on.
//
//   Report(LogChannel::kSdkError, "imagePath is empty");      // only while the SDK log is on
//   Report(LogChannel::kEngineError, "plan参数为空");           // always
//   ReportEngineInfo(" IAccountCallback is null");           // the engine's info log, always

#include <string_view>

namespace sdk::core {

enum class LogChannel {
  kSdkError,     // the SDK log's error line: obeys the SDK log switch
  kEngineError,  // the engine's error log: always written
};

void Report(LogChannel channel, std::string_view message);

// The engine's info log line; written whatever the SDK log switch says.
void ReportEngineInfo(std::string_view message);

}  // namespace sdk::core
