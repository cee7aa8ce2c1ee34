#include "platform/device/device_info.h"

namespace platform::device {

DeviceInfo& DeviceInfo::Instance() {
  static DeviceInfo* info = new DeviceInfo();
  return *info;
}

}  // namespace platform::device
