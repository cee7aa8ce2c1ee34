#pragma once
// ServicesTest: the bridge fixture with what every player-service test sends: a keyed callback
// delivered at once (how many records a key holds is the bridge fixture's Records).
//
//   Post(1407, R"({"avatarUrl":"u"})");
//   EXPECT_EQ(Records(1408), 0u);

#include <cstdint>
#include <string_view>

#include "support/bridge_test.h"

namespace services_test {

class ServicesTest : public testing_support::BridgeTest {
 protected:
  // A keyed callback with its argument map given as JSON text, delivered now.
  void Post(std::int32_t key, std::string_view argsJson) {
    host->PostKeyed(key, testing_support::MapOf(argsJson), host::Delivery::kNow);
  }
};

}  // namespace services_test
