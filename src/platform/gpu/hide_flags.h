#pragma once
// Flags that keep engine objects out of the scene view, saved scenes and builds (bit values as
// the engine defines them).

#include <cstdint>

namespace platform::gpu {

enum class HideFlags : std::uint32_t {
  kNone = 0,
  kHideInHierarchy = 1,
  kHideInInspector = 2,
  kDontSaveInEditor = 4,
  kNotEditable = 8,
  kDontSaveInBuild = 16,
  kDontUnloadUnusedAsset = 32,
  kDontSave = 52,
  kHideAndDontSave = 61,
};

}  // namespace platform::gpu
