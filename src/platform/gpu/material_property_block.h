#pragma once
// MaterialPropertyBlock: per-renderer shader values (vectors and matrices by property id) that
// override the material's own for one renderer. Entries keep the order of their first write;
// writing an id again replaces its value in place.

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "platform/gpu/math.h"

namespace platform::gpu {

class MaterialPropertyBlock {
 public:
  using Value = std::variant<Vector4, Matrix4x4>;
  struct Entry {
    int id;
    Value value;
  };

  void SetVector(int id, const Vector4& value) { Set(id, value); }
  void SetMatrix(int id, const Matrix4x4& value) { Set(id, value); }
  std::optional<Vector4> GetVector(int id) const;
  std::optional<Matrix4x4> GetMatrix(int id) const;

  const std::vector<Entry>& entries() const { return entries_; }
  bool isEmpty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  void Set(int id, const Value& value);
  std::vector<Entry> entries_;
};

}  // namespace platform::gpu
