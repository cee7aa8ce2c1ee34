/*
 * Makes the bridge's Java object from its class name through ClassRegistry.
 */
#include "bridge/android_helper.h"

namespace bridge {

BridgeJavaObject::BridgeJavaObject()
    : object(
          platform::java::ClassRegistry::Instance().NewObject(AndroidHelper::AndroidMainActivity)) {
}

}  // namespace bridge
