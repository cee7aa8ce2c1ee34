#pragma once
// ServicesTest: the bridge fixture with the two things every player-service test asks of
// the registry: how many records a key holds, and a keyed callback delivered at once.
//
//   Post(1407, R"({"avatarUrl":"u"})");
//   EXPECT_EQ(Records(1408), 0u);

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/native_agent_manager.h"
#include "support/bridge_test.h"

namespace services_test {

class ServicesTest : public testing_support::BridgeTest {
 protected:
  std::size_t Records(std::int32_t key) const {
    return bridge::NativeAgentManager::Instance().CallbackCount(key);
  }
  // A keyed callback with its argument map given as JSON text, delivered now.
  void Post(std::int32_t key, std::string_view argsJson) {
    host->PostKeyed(key, testing_support::MapOf(argsJson), host::Delivery::kNow);
  }
};

}  // namespace services_test
