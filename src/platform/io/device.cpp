/*
 * Describes a device by two paths and holds one such description as the process's current device.
 * Install, Uninstall, Installed and Current share the slot behind CurrentSlot, which a process
 * reset empties. Install has to come before Current, which throws on an empty slot.
 */
#include "platform/io/device.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/io/file_ops.h"
#include "platform/process/process_state.h"

namespace platform::io {

namespace {

std::optional<Device>& CurrentSlot() {
  static std::optional<Device> current;
  static bool registered = false;
  // The reset hook is added on first use only, so later calls do not pile up further hooks.
  if (!registered) {
    registered = true;
    ProcessState::OnReset([] { current.reset(); });
  }
  return current;
}

}  // namespace

Device::Device(std::filesystem::path packagePath, std::filesystem::path dataFolder)
    : packagePath_(std::move(packagePath)), dataFolder_(std::move(dataFolder)) {}

Device Device::Layout(const std::filesystem::path& root) {
  Device device(root / "package" / "base.apk", root / "data");
  CreateFolders(device.PackageFolder());
  CreateFolders(device.DataFolder());
  return device;
}

void Device::Install(Device device) { CurrentSlot() = std::move(device); }

void Device::Uninstall() { CurrentSlot().reset(); }

bool Device::Installed() { return CurrentSlot().has_value(); }

const Device& Device::Current() {
  auto& slot = CurrentSlot();
  if (!slot) throw std::logic_error("no device is installed");
  // The reference points into the slot, so it must not be kept past Uninstall or a reset.
  return *slot;
}

std::string Device::PackagedAssetsAddress() const {
  return "jar:file://" + packagePath_.string() + "!/assets";
}

std::int64_t Device::FreeSpaceMB() const {
  // Integer division rounds down: 1572864 bytes give 1, and anything below 1048576 gives 0.
  return static_cast<std::int64_t>(FreeSpaceBytes(dataFolder_) / (1024 * 1024));
}

}  // namespace platform::io
