#include "bridge/android_helper.h"

#include "bridge/uni_singleton.h"

namespace bridge {

platform::java::JavaObject& AndroidHelper::MainActivity() {
  if (ms_MainActivity == nullptr) {
    static const bool registered = [] {
      StaticState::OnReset([] { ms_MainActivity.reset(); });
      return true;
    }();
    (void)registered;
    ms_MainActivity = platform::java::ClassRegistry::Instance().NewObject(AndroidMainActivity);
  }
  return *ms_MainActivity;
}

}  // namespace bridge
