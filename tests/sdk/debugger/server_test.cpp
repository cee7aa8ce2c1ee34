// The device-side debug server on real loopback sockets, driving the simulated SDK host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <asio/write.hpp>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "channel_peers.h"
#include "sdk/debugger/binary_util.h"
#include "sdk/debugger/debugger_settings.h"
#include "sdk/debugger/packet_handler.h"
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

// A frame that cannot be read (too short, or lengths inside it that do not fit) leaves the
// stream without a known next frame: the connection is closed, with one error line, and the
// next tool is served.
TEST_F(ServerTest, ClosesAConnectionWhoseFrameCannotBeRead) {
  std::vector<std::uint8_t> negativeSession = Frame("s", "{}");
  BinaryUtil::writeInt32(negativeSession, 4, -3);
  std::vector<std::uint8_t> bodyPastTheFrame = Frame("s", "{}");
  BinaryUtil::writeInt32(bodyPastTheFrame, 9, 40);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"shorter than any frame", {0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"negative session length", negativeSession},
      {"body past the frame", bodyPastTheFrame},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t errors = Errors().size();
    RawTool tool(port);
    std::vector<std::uint8_t> bytes = c.bytes;
    const std::vector<std::uint8_t> after = Frame("hidden", kKeyed);
    bytes.insert(bytes.end(), after.begin(), after.end());
    tool.Write(bytes);
    EXPECT_TRUE(tool.Closed(5s));
    EXPECT_EQ(Errors().size(), errors + 1);

    RawTool next(port);
    const std::string session = "next" + std::to_string(++n);
    next.Write(Frame(session, kKeyed));
    std::optional<SdkPacket> answer = Answer(next);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->session, session);
  }
  EXPECT_EQ(host->Calls().size(), 3u);  // only the next tools' requests
}

// A length beyond the bound is only too large: its declared bytes are skipped with one error
// line, nothing inside them is read as a frame, and the frame after them is answered.
TEST_F(ServerTest, SkipsAFrameThatIsTooLargeWithOneErrorLine) {
  constexpr std::int32_t kTooLarge = sdk::debugger::PacketHandler::kMaxFrameLength + 1000;
  std::vector<std::uint8_t> big(static_cast<std::size_t>(kTooLarge), 0);
  BinaryUtil::writeInt32(big, 0, kTooLarge);
  const std::vector<std::uint8_t> hidden = Frame("hidden", kKeyed);
  std::copy(hidden.begin(), hidden.end(), big.begin() + 4);
  const std::size_t errors = Errors().size();
  RawTool tool(port);
  // The server reads on while nothing is answered, so the whole write goes through.
  tool.Write(Joined({big, Frame("after", kKeyed)}));
  std::optional<SdkPacket> answer = Answer(tool);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->session, "after");
  EXPECT_EQ(host->Calls().size(), 1u);
  EXPECT_EQ(Errors().size(), errors + 1);
  EXPECT_TRUE(SyncSocketServer::HasClient());
}

// An answer that no reader may accept is not written: the tool hears {"code":0} instead.
TEST_F(ServerTest, AnswersCodeZeroInPlaceOfAnAnswerTooLargeToSend) {
  const std::string huge(static_cast<std::size_t>(sdk::debugger::PacketHandler::kMaxFrameLength),
                         'x');
  host->ScriptKeyed("VelmoTool", "trn_carrier", R"({"code":1,"result":")" + huge + R"("})");
  RawTool tool(port);
  tool.Write(Frame("big", kKeyed));
  std::optional<SdkPacket> answer = Answer(tool);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->session, "big");
  EXPECT_EQ(answer->body, R"({"code":0})");
  EXPECT_THAT(Errors(), testing::Contains(HasSubstr("too large")));
  EXPECT_TRUE(SyncSocketServer::HasClient());
}

// A tool that floods the server with requests is no longer read once a bound of them waits
// (the socket then pushes back on it); when it leaves, its requests go with it, and the next
// tool is answered at once.
TEST_F(ServerTest, BoundsTheQueueOfAFloodAndDropsItWithItsTool) {
  constexpr std::size_t kBound = SyncSocketServer::kMaxQueuedRequests;
  // One read holds at most this many frames of 12 bytes.
  constexpr std::size_t kPerRead = 10240 / 12 + 1;
  const std::vector<std::uint8_t> empty = RawFrame("", "");
  std::vector<std::uint8_t> flood;
  for (int i = 0; i < 1000000; ++i) flood.insert(flood.end(), empty.begin(), empty.end());
  auto flooder = std::make_unique<RawTool>(port);
  std::future<void> written = std::async(std::launch::async, [&] {
    asio::error_code ignored;
    asio::write(flooder->socket(), asio::buffer(flood), ignored);
  });
  ASSERT_TRUE(Eventually([this] { return log->Contains("reading paused"); }));
  EXPECT_LE(SyncSocketServer::PendingCount(), kBound + kPerRead);
  EXPECT_NE(written.wait_for(0s), std::future_status::ready);
  // Taking requests resumes the reading, still within the bound.
  Frames(kPerRead + 10);
  EXPECT_LE(SyncSocketServer::PendingCount(), kBound + kPerRead);

  // The tool goes away with its flood unsent, as a killed one does: a reset, which the
  // server hears although it does not read. (Only the kernel's socket is touched from here
  // while the writer's thread uses the object.)
  ::shutdown(flooder->socket().native_handle(), SHUT_RDWR);
  written.wait();
  flooder->socket().set_option(asio::socket_base::linger(true, 0));
  flooder->Close();
  ASSERT_TRUE(Eventually([] { return SyncSocketServer::PendingCount() == 0; }));
  RawTool next(port);
  next.Write(Frame("next", kKeyed));
  WaitQueued(1);
  Frames(1);
  std::optional<SdkPacket> answer = next.Next(2s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->session, "next");
}

// Requests queued by a tool that left are not run, and no answer to them reaches the tool
// that connects next.
TEST_F(ServerTest, AToolsRequestsAndAnswersGoWithIt) {
  {
    RawTool leaving(port);
    leaving.Write(Joined({Frame("left1", kKeyed), Frame("left2", kKeyed)}));
    WaitQueued(2);
  }
  RawTool next(port);
  next.Write(Frame("mine", kKeyed));
  ASSERT_TRUE(Eventually([] { return SyncSocketServer::PendingCount() == 1; }));
  std::optional<SdkPacket> answer = Answer(next);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->session, "mine");
  EXPECT_EQ(host->Calls().size(), 1u);
}

// An answer whose tool left while its request was being run is dropped, not written to the
// tool that connected since.
TEST_F(ServerTest, DropsAnAnswerWhoseToolLeftMeanwhile) {
  auto leaving = std::make_unique<RawTool>(port);
  leaving->Write(Frame("asked", kKeyed));
  WaitQueued(1);
  std::optional<SyncSocketServer::Request> request = SyncSocketServer::TakeRequest();
  ASSERT_TRUE(request);
  leaving.reset();
  RawTool next(port);
  next.Write(Frame("mine", kKeyed));
  WaitQueued(1);
  SyncSocketServer::SendAnswer(request->packet, request->connection);
  EXPECT_THAT(Infos(), testing::Contains(HasSubstr("its answer is dropped")));
  std::optional<SdkPacket> answer = Answer(next);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->session, "mine");
}

// Every logged body shows its secrets masked, whole JSON or not, in the request line and in
// the reassembler's field lines alike.
TEST_F(ServerTest, LogsBodiesWithSecretsMasked) {
  const std::string prefix =
      R"({"method_class":"VelmoAccount","method_name":"trn_checkSafePassword",)"
      R"("method_params":{"password":"hunter2")";
  for (const std::string& body : {prefix + "}}", prefix + ", cut here", prefix}) {
    SCOPED_TRACE(body);
    log->Clear();
    RawTool tool(port);
    // Two frames in one read, so that the reassembler logs the first one's fields.
    tool.Write(Joined({Frame("p", body), Frame("q", kKeyed)}));
    ASSERT_TRUE(Answer(tool));
    ASSERT_TRUE(Answer(tool));
    EXPECT_THAT(host->Calls().front().text, HasSubstr("hunter2"));
    host->ClearCalls();
    for (const auto& line : log->Lines()) {
      EXPECT_THAT(line.text, testing::Not(HasSubstr("hunter2")));
    }
    EXPECT_THAT(Infos(), testing::Contains(HasSubstr("requestParams:")));
    EXPECT_THAT(Infos(), testing::Contains(HasSubstr("body：")));
  }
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
  server->Send(std::string(12 * 1024 * 1024, 'x'));
  EXPECT_FALSE(SyncSocketServer::HasClient());
  EXPECT_THAT(Infos(), testing::Contains(HasSubstr("timed out")));
  EXPECT_TRUE(SyncSocketServer::IsListening());
}

// A listener that goes is reported once: a stop from that report, or a second stop, is a
// no-op; a start from it listens again.
TEST_F(ServerTest, ReportsAStopOnceWhatTheCallbackDoes) {
  server->StopServer();
  const struct {
    const char* name;
    std::function<void()> onStopped;
    std::vector<bool> reports;
    bool listening;
  } cases[] = {
      {"stops", [] { SyncSocketServer::Stop(); }, {true, false}, false},
      {"starts", [] { SyncSocketServer::Start(0, nullptr); }, {true, false}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> seen;
    SyncSocketServer::Start(0, [&](bool listening) {
      seen.push_back(listening);
      // Bounded, so that a server that reports on every stop ends the test, not the stack.
      if (!listening && seen.size() < 100) c.onStopped();
    });
    SyncSocketServer::Stop();
    EXPECT_EQ(seen, c.reports);
    EXPECT_EQ(SyncSocketServer::IsListening(), c.listening);
    if (c.listening) {
      RawTool tool(SyncSocketServer::ListeningPort());
      EXPECT_TRUE(Eventually([] { return SyncSocketServer::HasClient(); }));
    }
    SyncSocketServer::Stop();
    SyncSocketServer::Stop();
    EXPECT_EQ(seen, c.reports);
    EXPECT_FALSE(SyncSocketServer::IsListening());
  }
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
      {false, "127.0.0.1", false}, {true, "not an address", false},
      {true, "192.0.2.1", false},  // not an address of this machine
      {true, "0.0.0.0", false},    // every interface: not local
      {true, "::", false},         {true, "127.0.0.2", true},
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
