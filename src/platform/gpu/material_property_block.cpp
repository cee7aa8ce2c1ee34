/*
 * Stores one entry per property id in a flat vector that every lookup scans from the front.
 * Vectors and matrices share the ids, so writing a matrix over a vector changes the entry's type,
 * and GetVector for that id then returns nullopt.
 */
#include "platform/gpu/material_property_block.h"

namespace platform::gpu {

void MaterialPropertyBlock::Set(int id, const Value& value) {
  for (Entry& entry : entries_) {
    if (entry.id == id) {
      entry.value = value;
      return;
    }
  }
  entries_.push_back({id, value});
}

std::optional<Vector4> MaterialPropertyBlock::GetVector(int id) const {
  for (const Entry& entry : entries_) {
    if (entry.id == id && std::holds_alternative<Vector4>(entry.value)) {
      return std::get<Vector4>(entry.value);
    }
  }
  return std::nullopt;
}

std::optional<Matrix4x4> MaterialPropertyBlock::GetMatrix(int id) const {
  for (const Entry& entry : entries_) {
    if (entry.id == id && std::holds_alternative<Matrix4x4>(entry.value)) {
      return std::get<Matrix4x4>(entry.value);
    }
  }
  return std::nullopt;
}

}  // namespace platform::gpu
