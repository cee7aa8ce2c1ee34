#include "platform/device/device_info.h"

#include "platform/process/process_state.h"

namespace platform::device {

DeviceInfo& DeviceInfo::Instance() {
  // Kept to the end of the process; a test reset puts the defaults back.
  static ProcessWide<DeviceInfo> info;
  return info.Get();
}

}  // namespace platform::device
