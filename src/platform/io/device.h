#pragma once
// Device: the simulated phone's storage as the engine presents it to the system.
//
// A device is an installed package (a zip file, as on the phone; split packages are further zip
// files in the same folder) and a writable data folder. The packaged-assets address is a
// "jar:file://<package>!/assets" address into the base package, which the web loader reads
// through the zip reader.
//
//   auto device = platform::io::Device::Layout("/tmp/phone");   // /tmp/phone/package/base.apk,
//   platform::io::Device::Install(device);                       // /tmp/phone/data
//   const auto& d = platform::io::Device::Current();
//   d.PackagePath();             // the engine's data path: the installed base package file
//   d.DataFolder();              // the persistent data folder
//   d.PackagedAssetsAddress();   // "jar:file:///tmp/phone/package/base.apk!/assets"
//   d.FreeSpaceMB();             // free space of the data folder in whole MB
//
// One device is current per process; a test reset (platform::ProcessState) uninstalls it.

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::io {

class Device {
 public:
  Device(std::filesystem::path packagePath, std::filesystem::path dataFolder);

  // root/package/base.apk and root/data; creates both folders (not the package file).
  static Device Layout(const std::filesystem::path& root);

  // Makes device the current one (replacing any other).
  static void Install(Device device);
  static void Uninstall();
  static bool Installed();
  // Throws std::logic_error when no device is installed.
  static const Device& Current();

  const std::filesystem::path& PackagePath() const { return packagePath_; }
  std::filesystem::path PackageFolder() const { return packagePath_.parent_path(); }
  const std::filesystem::path& DataFolder() const { return dataFolder_; }
  // Where the engine keeps the preference store.
  std::filesystem::path PreferencesFile() const { return dataFolder_ / "prefs.json"; }
  std::string PackagedAssetsAddress() const;
  std::int64_t FreeSpaceMB() const;

 private:
  std::filesystem::path packagePath_;
  std::filesystem::path dataFolder_;
};

}  // namespace platform::io
