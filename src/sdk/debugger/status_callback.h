#pragma once
// StatusCallback: how the debugging channel tells its owner whether it stands.
//
// The server reports true when it listens (also to a Start that finds it listening) and false
// when it cannot start or when its listener goes; the client true when its connection stands
// and false when it failed or went. A listener or connection that goes is reported once,
// whether it was stopped, closed or lost: a second Stop or close reports nothing.
//
// A report comes from the thread that made the change: the caller of Start, Stop, Connect or
// close, or the channel's socket thread when the peer left or the listener failed. A
// callback may call Start, Stop, Connect, close and the state queries (IsListening,
// IsConnected, ...), from either thread; it must not send and wait for an answer from the
// socket thread (send, Exchange, SendMsg), since that thread is the one that would carry it.

#include <functional>

namespace sdk::debugger {

using StatusCallback = std::function<void(bool)>;

}  // namespace sdk::debugger
