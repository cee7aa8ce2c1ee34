/*
 * Counts screen clears and vibrations and keeps the latest clear, all in one process-wide record
 * that the getters read back.
 */
#include "platform/device/handheld.h"

#include "platform/process/process_state.h"

namespace platform::device {

namespace {

struct Records {
  std::int64_t clears = 0;
  ScreenClear last;
  std::int64_t vibrations = 0;
};

Records& TheRecords() {
  static ProcessWide<Records> records;
  return records.Get();
}

}  // namespace

void Handheld::ClearScreen(const ScreenClear& clear) {
  Records& records = TheRecords();
  ++records.clears;
  records.last = clear;
}

std::int64_t Handheld::Clears() { return TheRecords().clears; }
// Returned by value, so a later clear does not change what the caller holds.
ScreenClear Handheld::LastClear() { return TheRecords().last; }

void Handheld::Vibrate() { ++TheRecords().vibrations; }
std::int64_t Handheld::Vibrations() { return TheRecords().vibrations; }

}  // namespace platform::device
