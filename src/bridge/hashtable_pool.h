#pragma once
// HashtablePool: a locked pool of reusable maps for building keyed bridge requests.
//
//   auto map = HashtablePool::Instance().Get();   // empty, but keeps its old capacity
//   map.Set("method_class", "VelmoTool");
//   ...encode...
//   HashtablePool::Instance().Release(std::move(map));

#include <mutex>
#include <vector>

#include "platform/json/value.h"
#include "platform/process/process_state.h"

namespace bridge {

class HashtablePool {
 public:
  static HashtablePool& Instance();

  // A map from the pool, or a new empty one when the pool is empty.
  platform::json::Map Get();
  // Clears the map and keeps it for the next Get. The pool has no size limit.
  void Release(platform::json::Map map);

  std::size_t PooledCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<platform::json::Map> _pool;
  static inline platform::ProcessWide<HashtablePool> _mInstance;
};

}  // namespace bridge
