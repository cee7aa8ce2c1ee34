#pragma once
// BridgeTest: the fixture every bridge and facade test starts from.
//
// Each test gets a fresh headless player, a fresh simulated SDK host registered under the
// bridge's Java class, a capture of every engine log line, and process-wide singletons and
// switches back at their start. Frames() drives the player.
//
//   TEST_F(BridgeTest, Example) {
//     host->ScriptKeyed("VelmoTool", "trn_carrier", R"({"code":1,"result":"X"})");
//     ...call a facade...
//     EXPECT_EQ(Keyed().size(), 1u);
//     Frames(1);   // delivers callbacks posted for the next frame
//   }

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdk_host.h"
#include "platform/engine/log_capture.h"
#include "platform/engine/player.h"
#include "platform/json/value.h"

namespace testing_support {

// One way the host's Java side fails: what breaks it, and the Java exception's text.
struct JavaFailureRow {
  std::string name;
  std::function<void()> breakHost;
  std::string javaText;
};

// The bridge class is not registered: making its Java object raises ClassNotFoundException.
JavaFailureRow ClassNotRegistered();

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs n frames of dt seconds each.
  void Frames(int n = 1, double dt = 1.0 / 60.0);
  // Shuts the player down and starts a fresh one, as a game that replaces its player does:
  // the bridge agents go with the old player, process-wide state stays.
  void ReplacePlayer();

  // The envelopes the host received on the keyed path, the session path, or both.
  std::vector<host::Envelope> Keyed() const;
  std::vector<host::Envelope> Sessions() const;
  // The parameters of the only keyed call to (module, method): the decoded "method_params",
  // or std::nullopt when it had none. Fails the test when there is not exactly one call.
  std::optional<platform::json::Value> OnlyParams(std::string_view module,
                                                  std::string_view method) const;

  // Runs call once per row, each from a fresh process state whose host the row has broken,
  // and expects a BridgeError whose message carries the row's Java text.
  void ExpectJavaFailures(std::span<const JavaFailureRow> rows, const std::function<void()>& call);

  // Log lines of one level, as texts.
  std::vector<std::string> Infos() const;
  std::vector<std::string> Errors() const;
  std::vector<std::string> Warnings() const;
  // The info lines of records that did not read ("FromJson error: ..."); the bridge writes other
  // info lines too.
  std::vector<std::string> FromJsonErrors() const;

  // How many callback records the registry holds under a key.
  std::size_t Records(std::int32_t key) const;

  std::unique_ptr<platform::engine::Player> player;
  std::shared_ptr<host::SdkHost> host;
  std::unique_ptr<platform::engine::LogCapture> log;
};

// A map built from JSON text (strict), for compact expectations in tests.
platform::json::Map MapOf(std::string_view json);
platform::json::Value ValueOf(std::string_view json);

}  // namespace testing_support
