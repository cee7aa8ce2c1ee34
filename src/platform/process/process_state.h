#pragma once
// ProcessState and ProcessWide<T>: process-wide state that tests can put back to its start.
//
// The one way process-wide state is put back for tests: every piece of static state in the
// system (a lazily made singleton, a switch, a registry) is a ProcessWide, or registers one
// OnReset action, once, the first time it is used (or when its file's statics are made). Tests
// and benchmarks call the one ResetAllForTests() to start from a clean process, whatever layer
// the state lives in. State that must not go back (the shader property ids, which callers
// keep in statics of their own) says so where it is made.
//
//   class Pool { ... };
//   Pool& ThePool() { static ProcessWide<Pool> pool; return pool.Get(); }
//
//   ProcessState::OnReset([] { g_enabled = true; });   // a plain switch
//   ProcessState::ResetAllForTests();                   // in a fixture's SetUp and TearDown
//
// Not thread-safe: registration and reset happen on the main thread.

#include <functional>
#include <utility>

namespace platform {

class ProcessState {
 public:
  // Registers, for the rest of the process, an action that puts one piece of static state
  // back to its start. Register each piece once.
  static void OnReset(std::function<void()> reset);
  // Runs every registered action, newest first. Test-only.
  static void ResetAllForTests();
};

// A lazily made process-wide object of T (made with T's no-argument constructor at first
// use) that a test reset destroys; the next Get makes a fresh one.
//
// Only for objects of static storage duration (a namespace-scope, class-static or
// function-local static): the reset it registers refers to the holder for the rest of the
// process. The holder is constant-initialised and trivially destructible on purpose: the
// object lives until the process ends, as a never-released singleton does, so neither the
// order of static initialisation nor that of exit-time destruction can reach a dead one.
template <typename T>
class ProcessWide {
 public:
  constexpr ProcessWide() = default;
  ProcessWide(const ProcessWide&) = delete;
  ProcessWide& operator=(const ProcessWide&) = delete;

  T& Get() {
    if (_instance == nullptr) Make();
    return *_instance;
  }

  // The object, or nullptr when none has been made since the start or the last reset.
  T* IfMade() const { return _instance; }
  // True once Get has made the object (and until a test reset).
  bool Has() const { return _instance != nullptr; }

  // Destroys the object now; the next Get makes a fresh one.
  void Reset() {
    // Taken out first, so that a destructor that reaches back through Get sees no half-dead
    // object (it makes a fresh one instead).
    T* old = std::exchange(_instance, nullptr);
    delete old;
  }

 private:
  void Make() {
    if (!_resetRegistered) {
      _resetRegistered = true;
      ProcessState::OnReset([this] { Reset(); });
    }
    _instance = new T();
  }

  T* _instance = nullptr;
  bool _resetRegistered = false;
};

}  // namespace platform
