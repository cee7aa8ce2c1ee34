// The device-side debug server on real loopback sockets, driving the simulated SDK host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "channel_peers.h"
#include "sdk/debugger/binary_util.h"
#include "sdk/debugger/debugger_settings.h"
#include "sdk/debugger/sdk_debugger_server.h"
#include "sdk/debugger/sync_socket_server.h"
#include "support/bridge_test.h"

namespace {

using namespace debugger_test;
using sdk::debugger::BinaryUtil;
using sdk::debugger::DebuggerSettings;
using sdk::debugger::SdkDebuggerServer;
using sdk::debugger::SyncSocketServer;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr const char* kKeyed = R"({"method_class":"VelmoTool","method_name":"trn_carrier"})";

class ServerTest : public testing_support::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    DebuggerSettings::Current().serverEnabled = true;
    server = &player->CreateObject("SdkDebugger").AddComponent<SdkDebuggerServer>();
    Start();
  }

  void Start() {
    server->StartServer(0, [this](bool listening) {
      std::lock_guard lock(mutex);
      reports.push_back(listening);
    });
    port = SyncSocketServer::ListeningPort();
  }

  std::vector<bool> Reports() {
    std::lock_guard lock(mutex);
    return reports;
  }

  // Runs frames until the tool has the answer (at most a few seconds of them).
  std::optional<SdkPacket> Answer(RawTool& tool) {
    for (int i = 0; i < 2000; ++i) {
      Frames(1);
      if (auto p = tool.Next(2ms)) return p;
    }
    return std::nullopt;
  }

  void WaitQueued(std::size_t n) {
    ASSERT_TRUE(Eventually([n] { return SyncSocketServer::PendingCount() >= n; }));
  }

  SdkDebuggerServer* server = nullptr;
  std::uint16_t port = 0;
  std::mutex mutex;
  std::vector<bool> reports;
};

// A body goes to the session path when "isRpcCall" stands anywhere in it, also inside a
// string value; the answer map comes back under the request's session.
TEST_F(ServerTest, RoutesByIsRpcCallAndAnswersUnderTheRequestsSession) {
  host->ScriptKeyed("VelmoTool", "trn_carrier", R"({"code":1,"result":"keyed"})");
  host->ScriptSession("VelmoAd", "trn_show", R"({"code":1,"result":"session"})");
  const struct {
    std::string body;
    host::Path path;
    std::string answer;
  } cases[] = {
      {kKeyed, host::Path::kKeyed, R"({"code":1,"result":"keyed"})"},
      {R"({"methodName":"trn_show","className":"VelmoAd","args":{"isRpcCall":true},)"
       R"("registerType":0,"session":7})",
       host::Path::kSession, R"({"code":1,"result":"session"})"},
      {R"({"method_class":"VelmoTool","method_name":"trn_carrier",)"
       R"("method_params":{"note":"call isRpcCall later"}})",
       host::Path::kSession, R"({"code":1})"},
  };
  RawTool tool(port);
  int n = 0;
  for (const auto& c : cases) {
    const std::string session = "s" + std::to_string(++n);
    tool.Write(Frame(session, c.body));
    std::optional<SdkPacket> answer = Answer(tool);
    ASSERT_TRUE(answer) << c.body;
    EXPECT_EQ(answer->session, session);
    EXPECT_EQ(answer->body, c.answer);
    ASSERT_TRUE(host->LastCall());
    EXPECT_EQ(host->LastCall()->path, c.path) << c.body;
    EXPECT_EQ(host->LastCall()->text, c.body);
  }
  EXPECT_THAT(Infos(), testing::Contains("reqData:s1"));
  EXPECT_THAT(Infos(), testing::Contains("rspData:" + cases[0].answer));
  EXPECT_THAT(Infos(), testing::Contains(HasSubstr(" bytes sent")));
}

// A bridge call that gives no answer map is answered with {"code":0}, and the pump goes on.
TEST_F(ServerTest, AnswersCodeZeroWhenTheBridgeGivesNoAnswerMap) {
  host->ScriptKeyed("VelmoTool", "trn_carrier", std::nullopt);
  host->ScriptKeyed("VelmoTool", "trn_ok", R"({"code":1})");
  RawTool tool(port);
  tool.Write(Frame("a", kKeyed));
  std::optional<SdkPacket> first = Answer(tool);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, R"({"code":0})");
  EXPECT_THAT(Errors(), testing::Contains(HasSubstr("SDK debug request failed in the bridge")));

  tool.Write(Frame("b", R"({"method_class":"VelmoTool","method_name":"trn_ok"})"));
  std::optional<SdkPacket> second = Answer(tool);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->session, "b");
  EXPECT_EQ(second->body, R"({"code":1})");
}

// Requests that arrive in one read are handled one per frame, in arrival order; an empty
// body gets no answer but uses its frame. An empty session is answered under a new one.
TEST_F(ServerTest, HandlesOneRequestPerFrame) {
  RawTool tool(port);
  tool.Write(Joined({RawFrame("e", ""), RawFrame("", kKeyed), RawFrame("b", kKeyed)}));
  WaitQueued(3);

  Frames(1);
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_FALSE(tool.Next(20ms));

  Frames(1);
  EXPECT_EQ(host->Calls().size(), 1u);
  std::optional<SdkPacket> unnamed = tool.Next(2s);
  ASSERT_TRUE(unnamed);
  ASSERT_TRUE(unnamed->session);
  EXPECT_EQ(unnamed->session->size(), 36u);

  Frames(1);
  EXPECT_EQ(host->Calls().size(), 2u);
  std::optional<SdkPacket> named = tool.Next(2s);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->session, "b");
}

// One tool at a time: a second one waits in the backlog, unread, until the first is gone,
// and is then served without a restart.
TEST_F(ServerTest, ServesASecondToolOnceTheFirstIsGone) {
  RawTool first(port);
  first.Write(Frame("1", kKeyed));
  ASSERT_TRUE(Answer(first));
  ASSERT_TRUE(Eventually([] { return SyncSocketServer::HasClient(); }));

  RawTool second(port);
  second.Write(Frame("2", kKeyed));
  for (int i = 0; i < 5; ++i) Frames(1);
  EXPECT_FALSE(second.Next(20ms));
  EXPECT_EQ(SyncSocketServer::PendingCount(), 0u);
  EXPECT_EQ(host->Calls().size(), 1u);

  first.Close();
  std::optional<SdkPacket> answer = Answer(second);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->session, "2");
  EXPECT_THAT(Infos(), testing::Contains("断开连接"));
  EXPECT_THAT(Infos(), testing::Contains("read error"));
}

TEST_F(ServerTest, StartsOnceStopsAndStartsAgain) {
  EXPECT_TRUE(server->StartListen(nullptr));
  EXPECT_EQ(SyncSocketServer::ListeningPort(), port);
  Start();
  EXPECT_THAT(Reports(), ElementsAre(true, true));

  server->StopServer();
  EXPECT_FALSE(SyncSocketServer::IsListening());
  EXPECT_THAT(Reports(), ElementsAre(true, true, false));
  EXPECT_THAT(Infos(), testing::Contains("已停止调试服务器"));
  EXPECT_THROW(RawTool refused(port), std::system_error);

  Start();
  ASSERT_NE(port, 0);
  RawTool tool(port);
  tool.Write(Frame("again", kKeyed));
  std::optional<SdkPacket> answer = Answer(tool);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->session, "again");
}

// A stranger's garbage costs the bytes it came with; the connection and the server go on.
TEST_F(ServerTest, SurvivesGarbageAndOversizedLengths) {
  RawTool tool(port);
  std::vector<std::uint8_t> negativeSession = Frame("s", "{}");
  BinaryUtil::writeInt32(negativeSession, 4, -3);
  const std::vector<std::vector<std::uint8_t>> garbage = {
      {0xFF, 0xFF, 0xFF, 0x7F, 'j', 'u', 'n', 'k'},      // 2 GiB announced
      {0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8},  // shorter than any frame
      negativeSession,
  };
  std::size_t errors = 0;
  for (const auto& bytes : garbage) {
    tool.Write(bytes);
    ASSERT_TRUE(Eventually([&] { return Errors().size() > errors; }));
    errors = Errors().size();
  }
  tool.Write(Frame("fine", kKeyed));
  std::optional<SdkPacket> answer = Answer(tool);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->session, "fine");
  EXPECT_EQ(host->Calls().size(), 1u);
}

TEST_F(ServerTest, LogsBodiesWithSecretsMasked) {
  RawTool tool(port);
  tool.Write(Frame("p", R"({"method_class":"VelmoAccount","method_name":"trn_checkSafePassword",)"
                        R"("method_params":{"password":"hunter2"}})"));
  ASSERT_TRUE(Answer(tool));
  ASSERT_TRUE(host->LastCall());
  EXPECT_THAT(host->LastCall()->text, HasSubstr("hunter2"));
  for (const auto& line : log->Lines()) EXPECT_THAT(line.text, testing::Not(HasSubstr("hunter2")));
  EXPECT_THAT(Infos(), testing::Contains(HasSubstr("requestParams:")));
}

TEST_F(ServerTest, PushesAMessageUnderANewSession) {
  RawTool tool(port);
  ASSERT_TRUE(Eventually([] { return SyncSocketServer::HasClient(); }));
  server->Send(R"({"method_name":101})");
  std::optional<SdkPacket> pushed = tool.Next(2s);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->session->size(), 36u);
  EXPECT_EQ(pushed->body, R"({"method_name":101})");
}

// A tool that stops reading cannot hold the main thread: the write gives up after the send
// time-out and the connection is closed.
TEST_F(ServerTest, GivesUpAWriteThatThePeerDoesNotTake) {
  server->StopServer();
  DebuggerSettings::Current().sendTimeout = 100ms;
  Start();
  RawTool tool(port);
  tool.socket().set_option(asio::socket_base::receive_buffer_size(4096));
  ASSERT_TRUE(Eventually([] { return SyncSocketServer::HasClient(); }));
  server->Send(std::string(32 * 1024 * 1024, 'x'));
  EXPECT_FALSE(SyncSocketServer::HasClient());
  EXPECT_THAT(Infos(), testing::Contains(HasSubstr("timed out")));
  EXPECT_TRUE(SyncSocketServer::IsListening());
}

// No answer goes anywhere when no tool is connected.
TEST_F(ServerTest, DropsAnAnswerWithoutATool) {
  server->Send("{}");
  EXPECT_THAT(Infos(), testing::Contains("tcpclient is null"));
}

class ServerSettingsTest : public testing_support::BridgeTest {};

TEST_F(ServerSettingsTest, ListensOnlyWhenSwitchedOnAndOnALocalAddress) {
  const struct {
    bool enabled;
    std::string address;
    bool listens;
  } cases[] = {
      {false, "127.0.0.1", false},
      {true, "not an address", false},
      {true, "192.0.2.1", false},  // not an address of this machine
      {true, "127.0.0.2", true},
  };
  auto& server = player->CreateObject("SdkDebugger").AddComponent<SdkDebuggerServer>();
  for (const auto& c : cases) {
    DebuggerSettings::Current().serverEnabled = c.enabled;
    DebuggerSettings::Current().listenAddress = c.address;
    std::vector<bool> reports;
    server.StartServer(0, [&](bool listening) { reports.push_back(listening); });
    EXPECT_THAT(reports, ElementsAre(c.listens)) << c.address;
    EXPECT_EQ(SyncSocketServer::IsListening(), c.listens) << c.address;
    if (c.listens) {
      RawTool tool(SyncSocketServer::ListeningPort(), c.address);
      EXPECT_TRUE(Eventually([] { return SyncSocketServer::HasClient(); }));
    }
    server.StopServer();
  }
  EXPECT_THAT(Infos(), testing::Contains(HasSubstr("switched off")));
}

}  // namespace
