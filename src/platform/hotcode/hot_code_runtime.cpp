/*
 * Records assemblies, game modules and supplied metadata for the whole process, and decides from
 * an image's bytes which of them a load concerns. Both loaders read the name line behind their
 * magic and look it up in that state, so registration has to come first. A metadata load reports
 * failure by code and on success only notes the name. A module load throws on failure and runs the
 * registered load action once the digest matches.
 */
#include "platform/hotcode/hot_code_runtime.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

#include "platform/process/process_state.h"
#include "platform/process/stored_call.h"

namespace platform::hotcode {

namespace {

using Digest = std::array<unsigned char, 32>;

Digest Sha256(std::span<const std::uint8_t> bytes) {
  Digest digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw HotCodeError("SHA-256 failed");
  }
  return digest;
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The name line after magic, or nullopt when bytes do not start with magic and a name line.
std::optional<std::string> NameAfter(std::span<const std::uint8_t> bytes, std::string_view magic) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!text.starts_with(magic)) return std::nullopt;
  // The search starts behind the magic, which itself ends in a newline. For "shell-game-module
  // 1\nfoo\nx" the name is "foo"; an empty name or a missing second newline makes the image
  // invalid.
  const std::size_t end = text.find('\n', magic.size());
  if (end == std::string_view::npos || end == magic.size()) return std::nullopt;
  return std::string(text.substr(magic.size(), end - magic.size()));
}

struct Registered {
  GameModule module;
  Digest digest{};
  bool loaded = false;
};

struct State {
  std::set<std::string, std::less<>> aot;
  std::map<std::string, Registered, std::less<>> modules;
  std::vector<std::string> metadataLoaded;
};

State& TheState() {
  static ProcessWide<State> state;
  return state.Get();
}

std::string Image(std::string_view magic, std::string_view name, std::string_view payload) {
  std::string image(magic);
  // NameAfter ends the name at the first newline, so a name must not contain one if it is to be
  // read back whole.
  image.append(name).append("\n").append(payload);
  return image;
}

}  // namespace

std::string HotCodeRuntime::MetadataImage(std::string_view assembly, std::string_view payload) {
  return Image(kMetadataMagic, assembly, payload);
}

std::string HotCodeRuntime::ModuleImage(std::string_view module, std::string_view payload) {
  return Image(kModuleMagic, module, payload);
}

void HotCodeRuntime::RegisterAotAssembly(std::string name) {
  TheState().aot.insert(std::move(name));
}

void HotCodeRuntime::RegisterGameModule(GameModule module) {
  Registered entry;
  // The digest and the name are taken before module is moved from below.
  entry.digest = Sha256(BytesOf(module.image));
  std::string name = module.name;
  entry.module = std::move(module);
  // The key is module.name, while LoadAssembly searches for the name written in the image, so the
  // two must agree. A replacement is a fresh entry with loaded false, so its load action can run
  // even if the earlier module was loaded.
  TheState().modules.insert_or_assign(std::move(name), std::move(entry));
}

std::int32_t HotCodeRuntime::LoadMetadataForAOTAssembly(std::span<const std::uint8_t> bytes,
                                                        HomologousImageMode mode) {
  const auto code = [](LoadImageErrorCode c) { return static_cast<std::int32_t>(c); };
  // An enum made from an integer can hold other values. This test precedes the image check, so an
  // unknown mode gives NOT_IMPLEMENT even for bad bytes; the two known modes are treated alike
  // from here on.
  if (mode != HomologousImageMode::Consistent && mode != HomologousImageMode::SuperSet) {
    return code(LoadImageErrorCode::NOT_IMPLEMENT);
  }
  const std::optional<std::string> name = NameAfter(bytes, kMetadataMagic);
  if (!name) return code(LoadImageErrorCode::BAD_IMAGE);
  State& state = TheState();
  // Tested before the assembly list, so a name registered both as a module and as an assembly is
  // refused.
  if (state.modules.contains(*name)) {
    return code(LoadImageErrorCode::HOMOLOGOUS_ONLY_SUPPORT_AOT_ASSEMBLY);
  }
  if (!state.aot.contains(*name)) return code(LoadImageErrorCode::AOT_ASSEMBLY_NOT_FIND);
  if (std::find(state.metadataLoaded.begin(), state.metadataLoaded.end(), *name) !=
      state.metadataLoaded.end()) {
    return code(LoadImageErrorCode::HOMOLOGOUS_ASSEMBLY_HAS_LOADED);
  }
  state.metadataLoaded.push_back(*name);
  return code(LoadImageErrorCode::OK);
}

void HotCodeRuntime::LoadAssembly(std::span<const std::uint8_t> bytes) {
  const std::optional<std::string> name = NameAfter(bytes, kModuleMagic);
  if (!name) throw HotCodeError("not a game module image");
  State& state = TheState();
  const auto found = state.modules.find(*name);
  if (found == state.modules.end()) {
    throw HotCodeError("no game module \"" + *name + "\" in this program");
  }
  Registered& entry = found->second;
  // The digest covers the payload too, so one changed byte after the name line is enough to refuse
  // the image. As this comes before the loaded check, a differing image throws even when the
  // module is already loaded.
  if (Sha256(bytes) != entry.digest) {
    throw HotCodeError("the image of game module \"" + *name +
                       "\" differs from the one in this program");
  }
  if (entry.loaded) return;
  CallStored(entry.module.load);
  // Set only after the action has returned: if it throws, the flag stays false and a later call
  // runs the action again.
  entry.loaded = true;
}

bool HotCodeRuntime::IsLoaded(std::string_view module) {
  const State& state = TheState();
  const auto found = state.modules.find(module);
  return found != state.modules.end() && found->second.loaded;
}

std::vector<std::string> HotCodeRuntime::MetadataLoaded() { return TheState().metadataLoaded; }

}  // namespace platform::hotcode
