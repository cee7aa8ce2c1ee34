/*
 * Answers the device-tools plug-in's Java calls on a desktop. Install registers a factory whose
 * objects all pass their calls to one shared state. Receive records the call, checks it against
 * the signature table, then looks for a scripted exception or answer, and falls back to Answer,
 * which reads real system figures or in-memory values. One mutex guards the scripts, the call
 * record, the clipboard, the installed packages and the object count, and it is not recursive, so
 * it must be released before Answer runs.
 */
#include "host/device_tools_plugin.h"

#include <fmt/core.h>
#include <sys/sysinfo.h>
#include <time.h>

#include <fstream>
#include <initializer_list>

#include "host/activity.h"
#include "host/java_errors.h"
#include "platform/io/device.h"
#include "platform/io/file_ops.h"
#include "platform/zip/zip_archive.h"

namespace host {

namespace {

using platform::java::Arg;
using platform::java::JavaException;
using platform::java::JavaObject;
using platform::java::Result;

constexpr std::int64_t kMB = 1024 * 1024;

class PluginObject : public JavaObject {
 public:
  explicit PluginObject(std::shared_ptr<DeviceToolsPlugin> state) : state_(std::move(state)) {}
  const std::string& ClassName() const override {
    // ClassName returns a reference, so the view constant needs a std::string that outlives the
    // call; one static serves every object.
    static const std::string kName(kDeviceToolsClass);
    return kName;
  }
  Result Call(std::string_view method, const std::vector<Arg>& args) override {
    return state_->Receive(method, args);
  }

 private:
  std::shared_ptr<DeviceToolsPlugin> state_;
};

enum class Param { kActivity, kText, kBytesOrNull, kInt };

struct Signature {
  std::string_view method;
  std::vector<Param> params;
};

// Receive takes the first entry with the method's name, so each method has one signature here and
// a second entry for an overload would not be reached. A method added to Answer needs an entry
// here too, or Receive refuses it first.
const std::vector<Signature>& Signatures() {
  using P = Param;
  static const std::vector<Signature> kAll = {
      {"showMessageBox", {P::kActivity, P::kText, P::kText}},
      {"getFreeDiskSpace", {}},
      {"getMemorySize", {P::kActivity}},
      {"getMemoryAvailable", {P::kActivity}},
      {"copyToClipboard", {P::kActivity, P::kText}},
      {"pasteFromClipboard", {P::kActivity}},
      {"hasNotchInScreen", {P::kActivity}},
      {"shareBySystem", {P::kActivity, P::kText, P::kBytesOrNull, P::kInt}},
      {"restartApp", {P::kActivity}},
      {"checkAssetsFileExist", {P::kActivity, P::kText}},
      {"copyAssetsFile", {P::kActivity, P::kText, P::kText}},
      {"getNetState", {P::kActivity}},
      {"getBatteryLevel", {}},
      {"appIsInstall", {P::kActivity, P::kText}},
      {"getCpuInfo", {}},
      {"getOffsetSafeArea", {P::kActivity}},
      {"getElapsedRealtime", {}},
  };
  return kAll;
}

bool Matches(Param param, const Arg& arg, const std::shared_ptr<JavaObject>& activity) {
  switch (param) {
    case Param::kActivity: {
      const auto* object = std::get_if<std::shared_ptr<JavaObject>>(&arg);
      // Compares identity, not class: another activity object is refused, and so is Java's null.
      return object && *object && *object == activity;
    }
    case Param::kText:
      return std::holds_alternative<std::string>(arg);
    case Param::kBytesOrNull: {
      if (std::holds_alternative<std::vector<std::uint8_t>>(arg)) return true;
      const auto* object = std::get_if<std::shared_ptr<JavaObject>>(&arg);
      return object && !*object;  // Java's null
    }
    case Param::kInt:
      // The integer width must match exactly; an int64 argument is refused even when its value
      // would fit.
      return std::holds_alternative<std::int32_t>(arg);
  }
  return false;
}

// Requires that Receive has checked the signature; with another type at i, std::get would throw
// std::bad_variant_access.
const std::string& Text(const std::vector<Arg>& args, std::size_t i) {
  return std::get<std::string>(args[i]);
}

// Reads /proc/meminfo as triples of name, value and unit, and stops at the first triple that does
// not parse, so a key after a line without a unit may not be found. Gives nullopt when the key is
// not reached or the file cannot be opened.
std::optional<std::int64_t> MemInfoKB(std::string_view key) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  std::int64_t value = 0;
  std::string unit;
  while (in >> name >> value >> unit) {
    // The length check makes the match exact: "MemAvailable" has 12 characters and matches the 13
    // of "MemAvailable:", while "Mem" does not match it.
    if (name.size() == key.size() + 1 && name.starts_with(key) && name.back() == ':') return value;
  }
  return std::nullopt;
}

std::optional<std::string> CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("model name")) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // For "model name : Foo 3000" this takes " Foo 3000"; the leading spaces are stripped and
    // exactly one is put back, so the answer begins with a single space however the line was
    // padded.
    std::string model = line.substr(colon + 1);
    while (!model.empty() && model.front() == ' ') model.erase(0, 1);
    return " " + model;
  }
  return std::nullopt;
}

std::string BatteryText() {
  for (const char* path :
       {"/sys/class/power_supply/BAT0/capacity", "/sys/class/power_supply/BAT1/capacity"}) {
    std::ifstream in(path);
    int level = 0;
    // The first file that yields an integer wins, so BAT1 is read when BAT0 is missing or
    // unreadable; a content of 87 gives "87%".
    if (in >> level) return fmt::format("{}%", level);
  }
  return "100%";  // a desktop without a battery is always full
}

std::string AssetEntry(const std::string& src) { return "assets/" + src; }

}  // namespace

std::shared_ptr<DeviceToolsPlugin> DeviceToolsPlugin::Install() {
  auto state = std::make_shared<DeviceToolsPlugin>();
  state->activity_ = host::Activity::Install();
  platform::java::ClassRegistry::Instance().Register(std::string(kDeviceToolsClass),
                                                     [state]() -> std::shared_ptr<JavaObject> {
                                                       state->NoteObjectCreated();
                                                       // The factory and each object hold the state by
                                                       // shared_ptr, so it stays alive even if the caller
                                                       // drops the pointer Install returned.
                                                       return std::make_shared<PluginObject>(state);
                                                     });
  return state;
}

void DeviceToolsPlugin::Script(std::string method, Result answer) {
  std::lock_guard lock(mutex_);
  // Script and Throw each remove the other's entry, so a method has at most one of the two and the
  // latest call wins. The erase comes first because method is moved from on the next line.
  throws_.erase(method);
  scripts_.insert_or_assign(std::move(method), std::move(answer));
}

void DeviceToolsPlugin::Throw(std::string method, std::string message) {
  std::lock_guard lock(mutex_);
  scripts_.erase(method);
  throws_.insert_or_assign(std::move(method), std::move(message));
}

void DeviceToolsPlugin::ClearScripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
  throws_.clear();
}

void DeviceToolsPlugin::SetInstalledApps(const std::set<std::string>& packages) {
  std::lock_guard lock(mutex_);
  installed_ = {packages.begin(), packages.end()};
}

std::optional<std::string> DeviceToolsPlugin::Clipboard() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

std::vector<PluginCall> DeviceToolsPlugin::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<PluginCall> DeviceToolsPlugin::CallsTo(std::string_view method) const {
  std::lock_guard lock(mutex_);
  std::vector<PluginCall> out;
  for (const auto& call : calls_) {
    if (call.method == method) out.push_back(call);
  }
  return out;
}

void DeviceToolsPlugin::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

int DeviceToolsPlugin::ObjectsCreated() const {
  std::lock_guard lock(mutex_);
  return objects_;
}

void DeviceToolsPlugin::NoteObjectCreated() {
  std::lock_guard lock(mutex_);
  ++objects_;
}

Result DeviceToolsPlugin::Receive(std::string_view method, const std::vector<Arg>& args) {
  {
    std::lock_guard lock(mutex_);
    // Recorded before any check, so refused calls and calls that end in an exception show up in
    // Calls too.
    calls_.push_back(PluginCall{std::string(method), args});
  }
  const auto& all = Signatures();
  auto it =
      std::find_if(all.begin(), all.end(), [&](const Signature& s) { return s.method == method; });
  // Checked ahead of the scripts: scripting a method that is not in the table has no effect, and a
  // scripted method still refuses wrong arguments.
  if (it == all.end()) throw NoSuchMethod(method);
  bool matches = it->params.size() == args.size();
  for (std::size_t i = 0; matches && i < args.size(); ++i) {
    matches = Matches(it->params[i], args[i], activity_);
  }
  if (!matches) {
    throw NoSuchMethod(method, "does not take these arguments");
  }
  {
    std::lock_guard lock(mutex_);
    if (auto t = throws_.find(method); t != throws_.end()) throw JavaException(t->second);
    if (auto s = scripts_.find(method); s != scripts_.end()) return s->second;
  }
  return Answer(method, args);
}

Result DeviceToolsPlugin::Answer(std::string_view method, const std::vector<Arg>& args) {
  if (method == "getFreeDiskSpace") {
    if (platform::io::Device::Installed()) return platform::io::Device::Current().FreeSpaceMB();
    // Without a device, the working directory's file system is measured instead; the division
    // drops any part of a megabyte.
    return static_cast<std::int64_t>(platform::io::FreeSpaceBytes(".") /
                                     static_cast<std::uint64_t>(kMB));
  }
  if (method == "getMemorySize" || method == "getMemoryAvailable") {
    struct sysinfo info {};
    sysinfo(&info);
    if (method == "getMemorySize") {
      // totalram counts units of mem_unit bytes. The cast widens it before the multiplication, so
      // the product does not overflow where unsigned long has 32 bits; 8589934592 units of 1 byte
      // give 8192.
      return static_cast<std::int64_t>(info.totalram) * info.mem_unit / kMB;
    }
    // The value is in kB, so 2097152 becomes 2048 MB. The fallback below uses freeram, which
    // leaves out reclaimable page cache and so tends to be lower.
    if (auto kb = MemInfoKB("MemAvailable")) return *kb / 1024;
    return static_cast<std::int64_t>(info.freeram) * info.mem_unit / kMB;
  }
  if (method == "getCpuInfo") return CpuModel();
  if (method == "getBatteryLevel") return std::optional<std::string>(BatteryText());
  if (method == "getElapsedRealtime") {
    timespec now{};
    // CLOCK_BOOTTIME also counts time spent suspended, which CLOCK_MONOTONIC does not on Linux.
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Both parts are cut to whole milliseconds: 12 s and 345678901 ns give 12345.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }
  if (method == "copyToClipboard") {
    std::lock_guard lock(mutex_);
    clipboard_ = Text(args, 1);
    return true;
  }
  if (method == "pasteFromClipboard") {
    std::lock_guard lock(mutex_);
    // Before the first copy this answers an empty text rather than null, while Clipboard() still
    // tells the two apart with nullopt.
    return std::optional<std::string>(clipboard_.value_or(""));
  }
  if (method == "hasNotchInScreen") return false;
  if (method == "getNetState") return std::int32_t{1};
  if (method == "getOffsetSafeArea") return std::int32_t{0};
  if (method == "appIsInstall") {
    std::lock_guard lock(mutex_);
    return installed_.count(Text(args, 1)) > 0;
  }
  if (method == "checkAssetsFileExist") {
    if (!platform::io::Device::Installed()) return false;
    try {
      platform::zip::ZipArchive package(platform::io::Device::Current().PackagePath());
      const auto* entry = package.Find(AssetEntry(Text(args, 1)));
      // A directory entry of that name does not count as an existing file.
      return entry != nullptr && entry->isFile;
    } catch (const platform::zip::ZipError&) {
      // A package that cannot be read is reported as a missing asset, whereas copyAssetsFile
      // raises an exception for it.
      return false;
    }
  }
  if (method == "copyAssetsFile") {
    const std::string entryName = AssetEntry(Text(args, 1));
    try {
      if (!platform::io::Device::Installed()) throw JavaException("no package installed");
      platform::zip::ZipArchive package(platform::io::Device::Current().PackagePath());
      const auto* entry = package.Find(entryName);
      if (!entry || !entry->isFile) {
        throw JavaException("java.io.FileNotFoundException: " + entryName);
      }
      // The entry is read in full before WriteFile starts, so a failed read leaves the destination
      // untouched.
      platform::io::WriteFile(Text(args, 2), package.ReadAll(*entry));
    } catch (const platform::zip::ZipError& e) {
      throw JavaException(std::string("java.io.IOException: ") + e.what());
    } catch (const platform::io::IoError& e) {
      throw JavaException(std::string("java.io.IOException: ") + e.what());
    }
    return std::monostate{};
  }
  // showMessageBox, shareBySystem, restartApp: nothing to show on a desktop; the call is
  // recorded.
  return std::monostate{};
}

}  // namespace host
