#pragma once
// SessionManager: the source of new session texts for debugging-channel packets.
//
// A session pairs an answer with its request; a packet sent without one gets a fresh random
// GUID in its 36-character lower-case form (8-4-4-4-12 hex digits).
//
//   std::string id = SessionManager::GetInstance().GetSessionId();

#include <string>

namespace sdk::debugger {

class SessionManager {
 public:
  static SessionManager& GetInstance();
  // A new random (version 4) GUID text. Safe from any thread.
  std::string GetSessionId();
};

}  // namespace sdk::debugger
