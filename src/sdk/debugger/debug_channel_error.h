#pragma once
// DebugChannelError: a request the debugging channel refuses to its caller (a packet without
// a body, a session that is already waiting for its answer).

#include <stdexcept>

namespace sdk::debugger {

class DebugChannelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sdk::debugger
