#pragma once
// AndroidHelper: the Java object of the native SDK's bridge class used by the keyed path.

#include <memory>
#include <string_view>

#include "platform/java/java_object.h"
#include "platform/process/process_state.h"

namespace bridge {

// One object of the native SDK's bridge class, made with no constructor arguments when its
// holder is first asked for it. The keyed and the session path each hold their own.
struct BridgeJavaObject {
  BridgeJavaObject();
  std::shared_ptr<platform::java::JavaObject> object;
};

class AndroidHelper {
 public:
  static constexpr std::string_view AndroidMainActivity =
      "com.velmo.sdk.tarn.bridge.VelmoSDKTarnBridge";

  // Made with no constructor arguments at first use and kept from then on.
  static platform::java::JavaObject& MainActivity() { return *ms_MainActivity.Get().object; }

 private:
  static inline platform::ProcessWide<BridgeJavaObject> ms_MainActivity;
};

// The iOS counterparts of the two call paths; this Android build has nothing in them.
class iOSInteraction {
 public:
  iOSInteraction() = default;
};

class iOSRPCInteraction {
 public:
  iOSRPCInteraction() = default;
};

}  // namespace bridge
