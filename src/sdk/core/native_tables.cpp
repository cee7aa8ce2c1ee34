// Reverse look-ups over the native vocabulary tables. The tables are small and the callers
// are logs and tools, so a straight walk in declared order is all that is needed.

#include <algorithm>

#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

std::optional<std::string_view> FindModuleConstant(std::string_view module_text) {
  const auto it = std::ranges::find(Module::kAll, module_text, &NamedText::value);
  if (it == Module::kAll.end()) return std::nullopt;
  return it->name;
}

std::optional<MethodRef> FindMethod(std::string_view module_text, std::string_view method_text) {
  for (const MethodTable& table : NativeMethod::kTables) {
    for (const MethodEntry& entry : table.entries) {
      if (entry.value == method_text && entry.module == module_text) {
        return MethodRef{table.name, entry};
      }
    }
  }
  return std::nullopt;
}

std::optional<KeyRef> FindCallbackKey(std::int32_t key) {
  for (const KeyTable& table : NativeCBKey::kTables) {
    const auto it = std::ranges::find(table.entries, key, &KeyEntry::key);
    if (it != table.entries.end()) return KeyRef{table.name, *it};
  }
  return std::nullopt;
}

}  // namespace sdk::core
