#pragma once
// UniSingleton: a lazily created process-wide instance of a class.
//
//   class NativeAgentManager : public UniSingleton<NativeAgentManager> { ... };
//   NativeAgentManager::Instance().AddNativeCallback(...);
//
// The instance is made with the class's public no-argument constructor at first use and is
// kept while the program runs; no lock is taken (every caller is on the engine's main
// thread). It is a platform::ProcessWide object: platform::ProcessState::ResetAllForTests()
// drops it, and the next Instance makes a fresh one.

#include "platform/process/process_state.h"

namespace bridge {

template <typename T>
class UniSingleton {
 public:
  static T& Instance() { return _instance.Get(); }

  // True once Instance has made the object (and until it is dropped).
  static bool HasInstance() { return _instance.Has(); }

 protected:
  UniSingleton() = default;
  ~UniSingleton() = default;

  // Drops the instance when it is self (a singleton whose scene object went with its
  // player); the next Instance makes a fresh one.
  static void DropInstance(const T* self) {
    if (_instance.IfMade() == self) _instance.Reset();
  }

 private:
  static inline platform::ProcessWide<T> _instance;
};

}  // namespace bridge
