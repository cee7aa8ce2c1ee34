#pragma once
// SDK2TarnManager: the engine component on the scene object "SDK2TarnManager" that receives
// the native side's session callbacks (engine message "SDK2Tarn").

#include <string>

#include "bridge/receiver_object.h"

namespace bridge {

class SDK2TarnManager : public ReceiverComponent {
 public:
  SDK2TarnManager();

  // The message entry. Raises BridgeError for a text that is not a map or an "args" that is
  // neither a map nor absent.
  void SDK2Tarn(const std::string& args);
  void Init();
};

}  // namespace bridge
