/*
 * Makes a uniquely named temporary folder, lays a device out in it and keeps that device installed
 * while the object lives.
 */
#include "support/temp_device.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace testing_support {

TempFolder::TempFolder() {
  // mkdtemp replaces the six X characters in place, so pattern ends up holding the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TempDevice::TempDevice() : device(platform::io::Device::Layout(root.path())) {
  platform::io::Device::Install(device);
}

// Runs before the members are destroyed, so the device is uninstalled while it and its folder
// still exist.
TempDevice::~TempDevice() { platform::io::Device::Uninstall(); }

}  // namespace testing_support
