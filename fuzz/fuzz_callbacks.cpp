// Feeds arbitrary texts to both callback entries of the bridge, as the native side would
// send them, with records registered under the keys and sessions the texts may name. Any
// text must end in a dispatch, a logged error or a silent drop: never a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bridge/conversions.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "bridge/tarn_agent.h"
#include "host/sdk_host.h"
#include "platform/engine/player.h"

namespace {

using platform::json::Map;

struct World {
  World() {
    host = host::SdkHost::Install();
    bridge::SDKLog::SetLogEnabled(true);
    auto& agent = bridge::NativeAgentManager::Instance();
    bridge::HashParamsParse<bool, std::int32_t, std::string> parse =
        [](const Map* m, bool& ok, std::int32_t& n, std::string& text) {
          if (m == nullptr) return;
          ok = bridge::conv::ToBool(m->Find("isSuccess"));
          n = bridge::conv::ToInt32(m->Find("unreadCount"));
          text = bridge::conv::ToText(m->Find("data"));
        };
    for (std::int32_t key : {0, 1, 101, 700, 1420}) {
      auto record = std::make_shared<bridge::CallMethodInfo<bool, std::int32_t, std::string>>(
          parse, [](bool, std::int32_t, std::string) {});
      record->OnceCall = key == 101;
      agent.AddNativeCallback(key, record);
    }
    auto& tarn = bridge::TarnAgent::Instance();
    for (int i = 0; i < 4; ++i) {
      tarn.Tarn2SDK(
          "VelmoAd", "trn_show", nullptr, [](const Map*) {},
          i % 2 == 0 ? bridge::RegisterType::Listener : bridge::RegisterType::AsyncCallback);
    }
  }
  platform::engine::Player player;
  std::shared_ptr<host::SdkHost> host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World();
  const std::string text(reinterpret_cast<const char*>(data), size);
  world->player.SendMessageNow("NativeCallbackManager", "NativeCallback", text);
  world->player.SendMessageNow("SDK2TarnManager", "SDK2Tarn", text);
  return 0;
}
