#pragma once
// Main-thread checks. The player, the scene and the bridge's registries are used on the
// engine's main thread only (the thread that made the Player); other threads hand work over
// with Player::Post or Player::SendMessage. A call from another thread is a programming
// error that may corrupt state without a sound, so debug and test builds check for it:
//
//   void NativeAgentManager::AddNativeCallback(...) {
//     SHELL_ASSERT_MAIN_THREAD("NativeAgentManager::AddNativeCallback");
//     ...
//   }
//
// The check is compiled in when NDEBUG is not defined (a debug build) or when
// SHELL_MAIN_THREAD_CHECKS is defined. The CMake option of the same name (off unless asked
// for at configure time; the dev preset asks) defines it for platform_engine and everything
// that links it, an installed package's users included. Otherwise the macro is empty and
// costs nothing.
//
// A failed check behaves like a failed assert: it writes "<what> called off the main
// thread" to stderr and aborts. Without a player there is no main thread to check against,
// and nothing is checked.

#include <string_view>

namespace platform::engine {

#if !defined(NDEBUG) || defined(SHELL_MAIN_THREAD_CHECKS)
inline constexpr bool kMainThreadChecks = true;
#define SHELL_ASSERT_MAIN_THREAD(what) ::platform::engine::AssertMainThread(what)
#else
inline constexpr bool kMainThreadChecks = false;
#define SHELL_ASSERT_MAIN_THREAD(what) static_cast<void>(0)
#endif

// Aborts with a message naming what when a player is alive and this is not its main thread.
void AssertMainThread(std::string_view what);

}  // namespace platform::engine
