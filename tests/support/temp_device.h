#pragma once
// TempDevice: a simulated device in a fresh temporary folder, installed as the current device
// for the test's life and removed afterwards.
//
//   testing_support::TempDevice device;                 // <tmp>/package/base.apk, <tmp>/data
//   ZipBuilder().AddStored("assets/bundle/a", "x").Write(device.device.PackagePath());
//   player.Prefs().Open(device.device.PreferencesFile());

#include <filesystem>

#include "platform/io/device.h"

namespace testing_support {

// A fresh empty folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TempDevice {
 public:
  TempDevice();
  ~TempDevice();  // uninstalls the device
  TempDevice(const TempDevice&) = delete;
  TempDevice& operator=(const TempDevice&) = delete;

  TempFolder root;
  platform::io::Device device;
};

}  // namespace testing_support
