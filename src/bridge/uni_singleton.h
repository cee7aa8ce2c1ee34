#pragma once
// UniSingleton: a lazily created process-wide instance of a class.
//
//   class NativeAgentManager : public UniSingleton<NativeAgentManager> { ... };
//   NativeAgentManager::Instance().AddNativeCallback(...);
//
// The instance is made with the class's public no-argument constructor at first use and is
// never released while the program runs; no lock is taken (every caller is on the engine's
// main thread). Tests start from a clean process state through ResetAllForTests(), which
// drops every singleton and every static state that registered a reset with it.

#include <functional>

namespace bridge {

// Registry of reset actions for process-wide state, used only by tests.
class StaticState {
 public:
  // Registers, for the rest of the process, an action that puts one piece of static state
  // back to its start. Register each piece once.
  static void OnReset(std::function<void()> reset);
  // Runs every registered action, newest first.
  static void ResetAllForTests();
};

template <typename T>
class UniSingleton {
 public:
  static T& Instance() {
    if (_instance == nullptr) {
      if (!_resetRegistered) {
        _resetRegistered = true;
        StaticState::OnReset([] {
          T* instance = _instance;
          _instance = nullptr;
          delete instance;
        });
      }
      _instance = new T();
    }
    return *_instance;
  }

  // True once Instance has made the object (and until a test reset).
  static bool HasInstance() { return _instance != nullptr; }

 protected:
  UniSingleton() = default;
  ~UniSingleton() = default;

 private:
  static inline T* _instance = nullptr;
  static inline bool _resetRegistered = false;
};

}  // namespace bridge
