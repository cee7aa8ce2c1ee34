#pragma once
// StatusCallback: how the debugging channel tells its owner whether it stands.
//
// The server reports true when it listens and false when it stops or cannot start; the
// client true when its connection stands and false when it failed or was closed. A report
// may come from the channel's socket thread.

#include <functional>

namespace sdk::debugger {

using StatusCallback = std::function<void(bool)>;

}  // namespace sdk::debugger
