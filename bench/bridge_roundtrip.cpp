// Keyed call round trip and keyed dispatch, measured against the cost of the JSON work they
// cannot avoid. The host here answers every call with one fixed text, so what is measured
// is the bridge itself: pooled map, encode, the Java call, decode and the code check.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bridge/call_method_info.h"
#include "bridge/conversions.h"
#include "bridge/json_codec.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "platform/engine/player.h"
#include "platform/java/java_object.h"
#include "platform/process/process_state.h"

namespace {

using platform::json::Map;
using platform::json::Value;

constexpr const char* kAnswer = R"({"code":1,"result":"Larch Mobile"})";

class FixedAnswer : public platform::java::JavaObject {
 public:
  const std::string& ClassName() const override { return name_; }
  platform::java::Result Call(std::string_view, const std::vector<platform::java::Arg>&) override {
    return std::optional<std::string>(kAnswer);
  }

 private:
  std::string name_{"com.velmo.sdk.tarn.bridge.VelmoSDKTarnBridge"};
};

// A player and the fixed-answer bridge class for one benchmark run.
struct Bench {
  Bench() {
    platform::ProcessState::ResetAllForTests();
    platform::java::ClassRegistry::Instance().Register(
        "com.velmo.sdk.tarn.bridge.VelmoSDKTarnBridge",
        [] { return std::make_shared<FixedAnswer>(); });
    player = std::make_unique<platform::engine::Player>();
    bridge::SDKLog::SetLogEnabled(false);
    bridge::NativeAgentManager::Instance();
  }
  ~Bench() {
    platform::ProcessState::ResetAllForTests();
    player.reset();
  }
  std::unique_ptr<platform::engine::Player> player;
};

Map CallParams() { return Map{{"input", "hello world"}, {"callback", 1906}}; }

void KeyedRoundTrip(benchmark::State& state) {
  Bench bench;
  const Map params = CallParams();
  for (auto _ : state) {
    Map answer = bridge::NativeAgentManager::CallNative("VelmoTool", "trn_base62Encode", params);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(KeyedRoundTrip);

// The same call's unavoidable JSON work: the envelope encoded, the answer decoded and its
// code read.
void KeyedEncodeDecodeOnly(benchmark::State& state) {
  const Map params = CallParams();
  for (auto _ : state) {
    Map envelope{{"method_class", "VelmoTool"},
                 {"method_name", "trn_base62Encode"},
                 {"method_params", params}};
    std::string text = bridge::EncodeJson(envelope);
    benchmark::DoNotOptimize(text);
    Value answer = bridge::DecodeJson(kAnswer);
    benchmark::DoNotOptimize(bridge::conv::ToInt32(answer.AsMap().Find("code")));
  }
}
BENCHMARK(KeyedEncodeDecodeOnly);

// One callback message through the engine message entry to n listener records.
void KeyedDispatch(benchmark::State& state) {
  Bench bench;
  auto& agent = bridge::NativeAgentManager::Instance();
  bridge::HashParamsParse<bool, std::int32_t> parse = [](const Map* m, bool& ok, std::int32_t& n) {
    ok = bridge::conv::ToBool(m->Find("isSuccess"));
    n = bridge::conv::ToInt32(m->Find("unreadCount"));
  };
  std::int64_t total = 0;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    agent.AddNativeCallback(700,
                            std::make_shared<bridge::CallMethodInfo<bool, std::int32_t>>(
                                parse, [&total](bool ok, std::int32_t n) { total += ok ? n : 0; }));
  }
  const std::string message =
      R"({"method_name":700,"method_params":{"isSuccess":true,"unreadCount":3}})";
  auto* manager = agent.GetCallbackManager();
  for (auto _ : state) manager->NativeCallback(message);
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(KeyedDispatch)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
