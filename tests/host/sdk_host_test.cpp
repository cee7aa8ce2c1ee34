#include "host/sdk_host.h"

#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/engine/player.h"
#include "platform/java/java_object.h"
#include "support/bridge_test.h"

namespace {

using host::Delivery;
using platform::java::ClassRegistry;
using platform::json::Map;
using testing_support::BridgeTest;
using testing_support::MapOf;

// Stands in for the bridge's receivers: records what reaches each entry.
class Receiver : public platform::engine::Component {
 public:
  explicit Receiver(std::string method) {
    // The handler captures this, so the component must stay at the address where it was built for
    // as long as messages can arrive.
    OnMessage(method, [this](const std::string& text) { texts.push_back(text); });
  }
  std::vector<std::string> texts;
};

class SdkHostTest : public BridgeTest {
 protected:
  std::optional<std::string> Keyed(platform::java::JavaObject& bridge, const std::string& text) {
    return bridge.CallText("TarnNativeMethod", {text});
  }
};

TEST_F(SdkHostTest, AnswersByDefaultAndByScript) {
  auto bridge = ClassRegistry::Instance().NewObject(host::kBridgeClass);
  EXPECT_EQ(Keyed(*bridge, R"({"method_class":"M","method_name":"trn_a"})"), R"({"code":1})");

  host->ScriptKeyed("M", "trn_a", std::nullopt);
  host->ScriptKeyed("M", "trn_b", "not json");
  // The same module and method as the first keyed script but with another answer, so a mix-up of
  // the two paths would show.
  host->ScriptSession("M", "trn_a", "[1]");
  EXPECT_EQ(Keyed(*bridge, R"({"method_class":"M","method_name":"trn_a"})"), std::nullopt);
  EXPECT_EQ(Keyed(*bridge, R"({"method_class":"M","method_name":"trn_b"})"), "not json");
  EXPECT_EQ(
      bridge->CallText("Tarn2SDK", {std::string(R"({"className":"M","methodName":"trn_a"})")}),
      "[1]");
  // A keyed script does not answer the session path, nor the other way round.
  EXPECT_EQ(
      bridge->CallText("Tarn2SDK", {std::string(R"({"className":"M","methodName":"trn_b"})")}),
      R"({"code":1})");
  // An unknown Java method throws; only unscripted SDK methods fall back to the default answer.
  EXPECT_THROW(bridge->CallText("Other", {std::string("x")}), platform::java::JavaException);
}

TEST_F(SdkHostTest, RecordsEveryEnvelopeWithItsInstance) {
  auto first = ClassRegistry::Instance().NewObject(host::kBridgeClass);
  auto second = ClassRegistry::Instance().NewObject(host::kBridgeClass);
  Keyed(*first, R"({"method_class":"M","method_name":"trn_a","method_params":{"x":1}})");
  // Text that does not parse still gets through and is recorded: valid is false and the raw text
  // is kept.
  second->CallText("Tarn2SDK", {std::string("garbage")});

  auto calls = host->Calls();
  ASSERT_EQ(calls.size(), 2u);
  // Instances are numbered from 1 in the order the objects were created.
  EXPECT_EQ(calls[0].instance, 1);
  EXPECT_TRUE(calls[0].valid);
  EXPECT_EQ(calls[0].module, "M");
  EXPECT_EQ(*calls[0].Params(), platform::json::Value(MapOf(R"({"x":1})")));
  EXPECT_EQ(calls[1].instance, 2);
  EXPECT_EQ(calls[1].path, host::Path::kSession);
  EXPECT_FALSE(calls[1].valid);
  EXPECT_EQ(calls[1].text, "garbage");
  EXPECT_EQ(host->CallsTo("M", "trn_a").size(), 1u);
}

TEST_F(SdkHostTest, PostsCallbacksAtOnceOrOnTheNextFrame) {
  // The receivers must exist before anything is posted, since an immediate message is looked up by
  // object and method name on the spot.
  auto& keyed =
      player->CreateObject("NativeCallbackManager").AddComponent<Receiver>("NativeCallback");
  auto& session = player->CreateObject("SDK2TarnManager").AddComponent<Receiver>("SDK2Tarn");

  host->PostKeyed(101, Map{{"isSuccess", true}}, Delivery::kNow);
  ASSERT_EQ(keyed.texts.size(), 1u);
  EXPECT_EQ(MapOf(keyed.texts[0]),
            MapOf(R"({"method_name":101,"method_params":{"isSuccess":true}})"));

  // With no parameters the message leaves their key out altogether, instead of sending a null.
  host->PostSession(3, "Listener", std::nullopt, Delivery::kNextFrame);
  host->PostKeyedRaw("{broken", Delivery::kNextFrame);
  EXPECT_TRUE(session.texts.empty());
  Frames(1);
  ASSERT_EQ(session.texts.size(), 1u);
  EXPECT_EQ(MapOf(session.texts[0]), MapOf(R"({"session":3,"registerType":"Listener"})"));
  // The receiver already holds the immediate message, so the raw one is its second; it arrives
  // unparsed although it is broken JSON.
  EXPECT_EQ(keyed.texts.back(), "{broken");
}

TEST_F(SdkHostTest, RepliesMayCallBackInsideTheCall) {
  auto& keyed =
      player->CreateObject("NativeCallbackManager").AddComponent<Receiver>("NativeCallback");
  // The handler runs inside CallText and posts before it returns, so the receiver has message 101
  // before the caller has its answer. The answer is built from the envelope's method name, which
  // shows that the handler got the parsed call.
  host->OnKeyed("VelmoSDK", "trn_registerSdkInitCallback", [this](const host::Envelope& e) {
    host->PostKeyed(101, std::nullopt, Delivery::kNow);
    return std::optional<std::string>(R"({"code":1,"result":")" + e.method + "\"}");
  });
  auto bridge = ClassRegistry::Instance().NewObject(host::kBridgeClass);
  auto answer =
      Keyed(*bridge, R"({"method_class":"VelmoSDK","method_name":"trn_registerSdkInitCallback"})");
  EXPECT_EQ(answer, R"({"code":1,"result":"trn_registerSdkInitCallback"})");
  EXPECT_EQ(keyed.texts.size(), 1u);
}

}  // namespace
