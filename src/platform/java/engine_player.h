#pragma once
// The engine's Java player class on the phone. Its static field "currentActivity" holds the
// application's current activity, which code that needs an Android context reads from it.

#include <string_view>

namespace platform::java {

inline constexpr std::string_view kEnginePlayerClass = "com.tarn3d.player.TarnPlayer";
inline constexpr std::string_view kCurrentActivityField = "currentActivity";

}  // namespace platform::java
