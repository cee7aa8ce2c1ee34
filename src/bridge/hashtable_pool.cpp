/*
 * Hands maps out last in, first out, under one mutex: Release pushes an emptied map and Get pops
 * the newest.
 */
#include "bridge/hashtable_pool.h"

#include <utility>

namespace bridge {

HashtablePool& HashtablePool::Instance() { return _mInstance.Get(); }

platform::json::Map HashtablePool::Get() {
  std::lock_guard lock(mutex_);
  if (_pool.empty()) return {};
  platform::json::Map map = std::move(_pool.back());
  _pool.pop_back();
  return map;
}

void HashtablePool::Release(platform::json::Map map) {
  // Done before locking: the map is this call's own parameter, so other threads need not wait
  // while it is cleared.
  map.Clear();
  std::lock_guard lock(mutex_);
  _pool.push_back(std::move(map));
}

std::size_t HashtablePool::PooledCount() const {
  std::lock_guard lock(mutex_);
  return _pool.size();
}

}  // namespace bridge
