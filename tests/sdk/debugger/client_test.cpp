// The desktop-side debug client against a scripted device and against the real server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/native_agent_manager.h"
#include "bridge/tarn_agent.h"
#include "channel_peers.h"
#include "sdk/debugger/debug_channel_error.h"
#include "sdk/debugger/debugger_settings.h"
#include "sdk/debugger/sdk_debugger_client.h"
#include "sdk/debugger/sdk_debugger_server.h"
#include "sdk/debugger/status_callback.h"
#include "sdk/debugger/sync_socket_client.h"
#include "sdk/debugger/sync_socket_server.h"
#include "support/bridge_test.h"

namespace {

using namespace debugger_test;
using sdk::debugger::DebuggerSettings;
using sdk::debugger::SyncSocketClient;
using testing::ElementsAre;
using testing::HasSubstr;

std::string kKeyedBody() { return R"({"method_class":"VelmoTool","method_name":"trn_carrier"})"; }

SdkPacket Request(std::string session, std::string body) {
  SdkPacket p;
  p.session = std::move(session);
  p.body = std::move(body);
  return p;
}

class ClientTest : public testing_support::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    device = std::make_unique<Device>();
  }
  void TearDown() override {
    SyncSocketClient::close();
    BridgeTest::TearDown();
    device.reset();
  }

  sdk::debugger::StatusCallback Recorder() {
    return [this](bool connected) {
      {
        std::lock_guard lock(mutex);
        reports.push_back(connected);
      }
      changed.notify_all();
    };
  }

  void Connect() {
    SyncSocketClient::Connect("127.0.0.1", device->port(), Recorder());
    ASSERT_TRUE(device->WaitForConnection(5s));
  }

  std::vector<bool> WaitForReports(std::size_t n) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 5s, [&] { return reports.size() >= n; });
    return reports;
  }

  // send on a thread of its own, as a tool's worker would.
  std::future<SdkPacket> SendAsync(SdkPacket packet) {
    return std::async(std::launch::async,
                      [packet = std::move(packet)] { return SyncSocketClient::send(packet); });
  }

  // Sends request on a worker; once the device has seen `seen` requests in all, it answers
  // this one with body. What send gave back.
  SdkPacket AnsweredSend(SdkPacket request, std::size_t seen, std::string body) {
    const std::string session = *request.session;
    std::future<SdkPacket> reply = SendAsync(std::move(request));
    EXPECT_EQ(device->WaitForRequests(seen, 5s).size(), seen);
    device->Answer(Request(session, std::move(body)));
    EXPECT_EQ(reply.wait_for(5s), std::future_status::ready);
    return reply.get();
  }

  std::unique_ptr<Device> device;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> reports;
};

TEST_F(ClientTest, ReturnsTheAnswerWithTheRequestsSession) {
  Connect();
  std::future<SdkPacket> reply = SendAsync(Request("", kKeyedBody()));
  std::vector<SdkPacket> requests = device->WaitForRequests(1, 5s);
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].session->size(), 36u);  // Encode gave it one
  device->Answer(Request(*requests[0].session, R"({"code":1,"result":"X"})"));
  ASSERT_EQ(reply.wait_for(5s), std::future_status::ready);
  const SdkPacket answer = reply.get();
  EXPECT_EQ(answer.session, requests[0].session);
  EXPECT_EQ(answer.body, R"({"code":1,"result":"X"})");
  EXPECT_EQ(SyncSocketClient::WaitingCount(), 0u);
  EXPECT_THAT(Infos(), testing::Contains("msg:handled by handler"));
}

// Without an answer the request comes back, after the wait (shortened here).
TEST_F(ClientTest, ReturnsTheRequestItselfWhenNoAnswerComes) {
  DebuggerSettings::Current().answerTimeout = 50ms;
  Connect();
  const SdkPacket reply = SyncSocketClient::send(Request("lonely", "{}"));
  EXPECT_EQ(reply, Request("lonely", "{}"));
  EXPECT_EQ(SyncSocketClient::WaitingCount(), 0u);
  EXPECT_THAT(Infos(), testing::Contains(HasSubstr("thread before:")));
  EXPECT_THAT(Infos(), testing::Contains(HasSubstr("thread after:")));
}

// Each request waits for its own session: answers in the other order reach the right
// callers, and a late answer does not release a later request early.
TEST_F(ClientTest, PairsConcurrentAnswersBySession) {
  Connect();
  std::future<SdkPacket> a = SendAsync(Request("A", "{}"));
  std::future<SdkPacket> b = SendAsync(Request("B", "{}"));
  ASSERT_EQ(device->WaitForRequests(2, 5s).size(), 2u);
  device->Answer(Request("B", "answer B"));
  ASSERT_EQ(b.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(a.wait_for(20ms), std::future_status::timeout);
  device->Answer(Request("A", "answer A"));
  ASSERT_EQ(a.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(a.get().body, "answer A");
  EXPECT_EQ(b.get().body, "answer B");
}

TEST_F(ClientTest, ALateAnswerIsAPushedMessageAndReleasesNobody) {
  DebuggerSettings::Current().answerTimeout = 50ms;
  Connect();
  EXPECT_EQ(SyncSocketClient::send(Request("C", "{}")).body, "{}");
  device->Answer(Request("C", "late"));
  ASSERT_TRUE(Eventually([] { return SyncSocketClient::WaitingCount() == 0; }));

  EXPECT_EQ(AnsweredSend(Request("D", "{}"), 2, "answer D").body, "answer D");
  std::optional<SdkPacket> pushed = SyncSocketClient::GetMsg();
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->body, "late");
  EXPECT_THAT(Infos(), testing::Contains("msg:doesn't contain session"));
}

// A device that pushes faster than the game takes its messages cannot grow the queue without
// end: the oldest pushes are kept, the ones beyond the bound are dropped with an error line.
TEST_F(ClientTest, KeepsAtMostTheBoundOfPushedMessages) {
  Connect();
  const std::size_t bound = SyncSocketClient::kMaxQueuedPushes;
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::size_t i = 0; i < bound + 3; ++i) frames.push_back(Frame("", std::to_string(i)));
  device->WriteBytes(Joined(frames));
  // The answer comes after every push on the same stream: once it is in, they all were read.
  EXPECT_EQ(AnsweredSend(Request("after", "{}"), 1, "answer").body, "answer");

  std::vector<std::string> taken;
  while (std::optional<SdkPacket> pushed = SyncSocketClient::GetMsg()) {
    taken.push_back(pushed->body.value_or(""));
  }
  ASSERT_EQ(taken.size(), bound);
  EXPECT_EQ(taken.front(), "0");
  EXPECT_EQ(taken.back(), std::to_string(bound - 1));
  EXPECT_THAT(Errors(), testing::Contains(HasSubstr("pushed message dropped")));
}

// A session still waiting is refused; once it is answered, it may be used again.
TEST_F(ClientTest, RefusesASessionThatIsStillWaiting) {
  Connect();
  std::future<SdkPacket> first = SendAsync(Request("dup", "{}"));
  ASSERT_EQ(device->WaitForRequests(1, 5s).size(), 1u);
  EXPECT_THROW(SyncSocketClient::send(Request("dup", "{}")), sdk::debugger::DebugChannelError);
  device->Answer(Request("dup", "one"));
  ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(first.get().body, "one");

  EXPECT_EQ(AnsweredSend(Request("dup", "{}"), 2, "two").body, "two");
}

TEST_F(ClientTest, ConnectsClosesAndConnectsAgain) {
  EXPECT_EQ(SyncSocketClient::send(Request("x", "{}")), SdkPacket{});

  Connect();
  // Already connected: the new callback is kept, but not called.
  SyncSocketClient::Connect("127.0.0.1", device->port(), Recorder());
  EXPECT_THAT(WaitForReports(1), ElementsAre(true));

  // The device goes away: the receive thread reports it.
  device->Drop();
  EXPECT_THAT(WaitForReports(2), ElementsAre(true, false));
  EXPECT_FALSE(SyncSocketClient::IsConnected());
  // The receive thread logs why after it closed.
  EXPECT_TRUE(Eventually([this] { return log->Contains("read error"); }));

  Connect();
  EXPECT_THAT(WaitForReports(3), ElementsAre(true, false, true));
  EXPECT_TRUE(SyncSocketClient::IsConnected());
  EXPECT_EQ(AnsweredSend(Request("again", "{}"), 1, "yes").body, "yes");
}

// A connection that goes is reported once, whether the device left (the report then comes
// from the connection's thread) or the owner closed it; a callback that closes again is a
// no-op, and one that connects again gets a fresh connection.
TEST_F(ClientTest, ReportsALostConnectionOnceWhatTheCallbackDoes) {
  enum class Then { kClose, kConnect };
  const struct {
    const char* name;
    bool deviceLeaves;
    Then then;
    std::vector<bool> reports;
  } cases[] = {
      {"device leaves, callback closes", true, Then::kClose, {true, false}},
      {"owner closes, callback closes", false, Then::kClose, {true, false}},
      {"device leaves, callback connects", true, Then::kConnect, {true, false, true}},
      {"owner closes, callback connects", false, Then::kConnect, {true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    device = std::make_unique<Device>();
    const std::uint16_t port = device->port();
    sdk::debugger::StatusCallback callback = [&, then = c.then](bool connected) {
      bool again;
      {
        std::lock_guard lock(mutex);
        reports.push_back(connected);
        // Bounded, so that a client that reports on every close ends the test, not the stack.
        again = !connected && reports.size() < 100;
      }
      changed.notify_all();
      if (!again) return;
      if (then == Then::kClose) {
        SyncSocketClient::close();
      } else {
        SyncSocketClient::Connect("127.0.0.1", port, callback);
      }
    };
    SyncSocketClient::Connect("127.0.0.1", port, callback);
    ASSERT_TRUE(device->WaitForConnection(5s));
    if (c.deviceLeaves) {
      device->Drop();
    } else {
      SyncSocketClient::close();
    }
    EXPECT_EQ(WaitForReports(c.reports.size()), c.reports);
    if (c.then == Then::kConnect) {
      ASSERT_TRUE(Eventually([] { return SyncSocketClient::IsConnected(); }));
      // The callback must not connect once more when this connection closes.
      SyncSocketClient::Connect("127.0.0.1", port, Recorder());
      ASSERT_TRUE(device->WaitForConnection(5s));
      const std::size_t seen = device->WaitForRequests(0, 0s).size();
      EXPECT_EQ(AnsweredSend(Request("after", "{}"), seen + 1, "yes").body, "yes");
    }
    SyncSocketClient::close();
    SyncSocketClient::close();
    {
      std::lock_guard lock(mutex);
      EXPECT_EQ(reports.size(), c.reports.size() + (c.then == Then::kConnect ? 1 : 0));
      reports.clear();
    }
    EXPECT_FALSE(SyncSocketClient::IsConnected());
  }
}

// A frame the client cannot read leaves its stream without a next frame: the connection is
// closed and reported, and the request waiting returns without an answer.
TEST_F(ClientTest, ClosesAConnectionWhoseFrameCannotBeRead) {
  Connect();
  std::future<SdkPacket> reply = SendAsync(Request("w", "{}"));
  ASSERT_EQ(device->WaitForRequests(1, 5s).size(), 1u);
  device->WriteBytes({0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4});
  EXPECT_THAT(WaitForReports(2), ElementsAre(true, false));
  ASSERT_EQ(reply.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(reply.get(), Request("w", "{}"));
  EXPECT_FALSE(SyncSocketClient::IsConnected());
  EXPECT_THAT(Errors(), testing::Contains(HasSubstr("a length of 5")));
}

// A session message that reads as a map goes to its completion; a completion that throws is
// logged, not lost, and the pump goes on.
TEST_F(ClientTest, LogsAPushedMessageWhoseCompletionThrows) {
  int completions = 0;
  bridge::TarnAgent::Instance().Tarn2SDK(
      "VelmoAd", "trn_show", nullptr,
      [&](const platform::json::Map*) {
        ++completions;
        throw std::runtime_error("the game's completion failed");
      },
      bridge::RegisterType::Listener);
  auto& client = sdk::debugger::SdkDebuggerClient::GetInstance();
  client.Connect("127.0.0.1", device->port(), nullptr);
  ASSERT_TRUE(device->WaitForConnection(5s));
  device->Push(R"({"session":0,"registerType":1,"args":{}})");
  device->Push(R"({"session":0,"registerType":1,"args":{}})");
  ASSERT_TRUE(Eventually([this] {
    int n = 0;
    for (const std::string& line : Infos()) n += line == "msg:handled by default";
    return n == 2;
  }));
  Frames(3);
  EXPECT_EQ(completions, 2);
  EXPECT_THAT(Errors(), testing::Contains(HasSubstr("the game's completion failed")));
}

TEST_F(ClientTest, ReportsARefusedConnection) {
  const std::uint16_t port = device->port();
  device.reset();
  SyncSocketClient::Connect("127.0.0.1", port, Recorder());
  EXPECT_THAT(reports, ElementsAre(false));
  EXPECT_FALSE(SyncSocketClient::IsConnected());
}

// Pushed messages go to both bridge entries, one per frame; a message the keyed entry
// cannot read is logged and the pump goes on.
TEST_F(ClientTest, HandsPushedMessagesToTheBridgeOnePerFrame) {
  int keyed = 0;
  int session = 0;
  bridge::NativeAgentManager::RegisterCallback(101, [&] { ++keyed; });
  bridge::TarnAgent::Instance().Tarn2SDK(
      "VelmoAd", "trn_show", nullptr, [&](const platform::json::Map*) { ++session; },
      bridge::RegisterType::AsyncCallback);

  auto& client = sdk::debugger::SdkDebuggerClient::GetInstance();
  EXPECT_EQ(&client, &sdk::debugger::SdkDebuggerClient::GetInstance());
  EXPECT_NE(player->Find("SdkDebuggerClient"), nullptr);
  client.Connect("127.0.0.1", device->port(), nullptr);
  ASSERT_TRUE(device->WaitForConnection(5s));
  device->Push(R"({"method_name":101,"method_params":{}})");
  device->Push(R"({"session":0,"registerType":0,"args":{}})");
  device->Push("not json");
  device->Push(R"({"method_name":101})");
  auto queued = [this] {
    int n = 0;
    for (const std::string& line : Infos()) n += line == "msg:handled by default";
    return n;
  };
  ASSERT_TRUE(Eventually([&] { return queued() == 4; }));
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    seen.emplace_back(keyed, session);
  }
  EXPECT_THAT(seen, ElementsAre(std::pair(1, 0), std::pair(1, 1), std::pair(1, 1), std::pair(2, 1),
                                std::pair(2, 1)));
  EXPECT_THAT(Errors(), testing::Contains(HasSubstr("pushed debug message failed")));
  EXPECT_THAT(Infos(), testing::Contains("client receive:not json"));
}

// The two ends together: a desktop request runs on the device's bridge and comes back.
TEST_F(ClientTest, DrivesTheDeviceServerEndToEnd) {
  DebuggerSettings::Current().serverEnabled = true;
  host->ScriptKeyed("VelmoTool", "trn_carrier", R"({"code":1,"result":"Carrier"})");
  auto& server =
      player->CreateObject("SdkDebugger").AddComponent<sdk::debugger::SdkDebuggerServer>();
  server.StartServer(0, nullptr);
  auto& client = sdk::debugger::SdkDebuggerClient::GetInstance();
  client.Connect("127.0.0.1", sdk::debugger::SyncSocketServer::ListeningPort(), nullptr);

  std::future<std::string> answer =
      std::async(std::launch::async, [&client] { return client.send(Request("", kKeyedBody())); });
  for (int i = 0; i < 2000 && answer.wait_for(2ms) != std::future_status::ready; ++i) Frames(1);
  ASSERT_EQ(answer.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(answer.get(), R"({"code":1,"result":"Carrier"})");
  ASSERT_EQ(Keyed().size(), 1u);
  server.StopServer();
}

}  // namespace
