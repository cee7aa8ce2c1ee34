#pragma once
// VLMFirebaseCrashReport: custom keys, recorded exceptions, log lines and the user id for
// the native crash reporter.
//
//   VLMFIRStackFrame frame;
//   frame.SetClassName("Battle");
//   frame.SetMethodName("Tick");
//   frame.SetLineNumber(42);
//   VLMFirebaseCrashReport::recordException("NullReference", "unit gone", {frame});
//
// The crash module's "trn_log" shares its text with the core module's log method; the
// module name tells them apart.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sdk/core/facade_types.h"

namespace sdk::core {

// One stack frame of a recorded exception, filled by the caller through its properties.
class VLMFIRStackFrame {
 public:
  VLMFIRStackFrame() = default;

  const Text& MethodName() const { return methodName; }
  void SetMethodName(Text value) { methodName = std::move(value); }

  const Text& FileName() const { return fileName; }
  void SetFileName(Text value) { fileName = std::move(value); }

  std::int32_t LineNumber() const { return lineNumber; }
  void SetLineNumber(std::int32_t value) { lineNumber = value; }

  const Text& ClassName() const { return className; }
  void SetClassName(Text value) { className = std::move(value); }

 private:
  Text className;
  Text methodName;
  Text fileName;
  std::int32_t lineNumber = 0;
};

class VLMFirebaseCrashReport {
 public:
  VLMFirebaseCrashReport() = delete;

  static void setCustomValue(const Text& key, const Text& value);
  // Frames are sent in order; an empty vector stands for no stack trace and sends [].
  static void recordException(const Text& exceptionName, const Text& exceptionReason,
                              const std::vector<VLMFIRStackFrame>& stackTrace);
  // Dropped silently when msg is missing or empty.
  static void Log(const Text& msg);
  // Dropped silently when userID is missing or empty.
  static void SetUserID(const Text& userID);
};

}  // namespace sdk::core
