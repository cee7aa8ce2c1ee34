// The message layer and the general socket stack (asynchronous client, select-loop server).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "channel_peers.h"
#include "sdk/debugger/binary_util.h"
#include "sdk/debugger/msg_base.h"
#include "sdk/debugger/socket_client.h"
#include "sdk/debugger/socket_server.h"
#include "support/bridge_test.h"

namespace {

using namespace debugger_test;
using sdk::debugger::BinaryUtil;
using sdk::debugger::ClientState;
using sdk::debugger::MsgBase;
using sdk::debugger::MsgPing;
using sdk::debugger::MsgSdkClient;
using sdk::debugger::MsgSdkServer;
using sdk::debugger::NetEvent;
using sdk::debugger::SocketClient;
using sdk::debugger::SocketServer;
using testing::ElementsAre;

using Bytes = std::vector<std::uint8_t>;

// Copies the characters as raw bytes with no length prefix and no closing zero, so expected frames
// have to put any prefix in front themselves, as the {7, 0} joined to "MsgPing" below does.
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

class MessageTest : public testing_support::BridgeTest {};

TEST_F(MessageTest, CodesProtocolNames) {
  MsgPing ping("MsgPing");
  EXPECT_EQ(MsgBase::EncodeProtoName(ping), Joined({{7, 0}, Text("MsgPing")}));
  // A name longer than 255 characters needs both bytes of the length prefix, which a short name
  // such as "MsgPing" cannot prove. The total is 2 + 300 = 302 bytes.
  const Bytes wide = MsgBase::EncodeProtoName(MsgPing(std::string(300, 'n')));
  ASSERT_EQ(wide.size(), 302u);
  // The low byte comes first: 300 = 1 * 256 + 44, so the prefix is 44, 1.
  EXPECT_THAT(Bytes(wide.begin(), wide.begin() + 2), ElementsAre(300 % 256, 1));

  // The count is the number of bytes used, prefix included: "MsgPing" gives 2 + 7 = 9, and the
  // two-byte "é" gives 2 + 2 = 4 even when read from offset 1. A zero or negative length still
  // uses up its prefix and gives 2, while a name that cannot be read whole gives 0.
  const struct {
    Bytes bytes;
    std::size_t offset;
    std::string name;
    std::int32_t count;
  } cases[] = {
      {Joined({{7, 0}, Text("MsgPing")}), 0, "MsgPing", 9},
      {Joined({{9}, {2, 0}, Text("é")}), 1, "é", 4},
      {{0, 0, 'x'}, 0, "", 2},        // length 0
      {{0xFF, 0xFF, 'x'}, 0, "", 2},  // negative length
      {{5, 0, 'a', 'b'}, 0, "", 0},   // runs past the end
      {{5}, 0, "", 0},                // no room for the length
      {{1, 0, 'a'}, 7, "", 0},        // offset past the end
  };
  for (const auto& c : cases) {
    // No row expects -1, so a decode that forgets to set the count fails here.
    std::int32_t count = -1;
    EXPECT_EQ(MsgBase::DecodeProtoName(c.bytes, c.offset, count), c.name);
    EXPECT_EQ(count, c.count) << c.name;
  }
}

TEST_F(MessageTest, SdkMessagesUseThePacketFrame) {
  MsgSdkClient request(R"({"a":1})");
  request.sessionid = "s1";
  EXPECT_EQ(request.Encode(), Frame("s1", R"({"a":1})"));
  MsgSdkServer answer;
  answer.responseBody = "{}";
  // The test assigns no session id, so the 36 characters, the length of a hyphenated UUID, come
  // from the message itself. The expected frame is built from the id as it stands after encoding,
  // which is why Encode runs first.
  const Bytes frame = answer.Encode();
  EXPECT_EQ(answer.sessionid.size(), 36u);
  EXPECT_EQ(frame, Frame(answer.sessionid, "{}"));

  MsgSdkClient client;
  // The two kinds mirror each other: the client sends its request body and reads a response, and
  // the server sends its response body and reads a request. The same frame layout therefore fills
  // a different field on each side.
  client.Decode(Frame("s2", "reply"));
  EXPECT_EQ(client.sessionid, "s2");
  EXPECT_EQ(client.getResponseBody(), "reply");
  MsgSdkServer server;
  server.Decode(Frame("s3", "ask"));
  EXPECT_EQ(server.requestBody, "ask");
  EXPECT_THAT(Infos(), testing::Contains("MsgSdkServer:s3"));

  // Lengths that do not fit the bytes change nothing.
  Bytes broken = Frame("s4", "body");
  // Offset 4 holds the length of the session id. The second patch goes to offset 10 because that
  // four-byte length and the two bytes of "s4" come before the body length: 4 + 4 + 2 = 10.
  BinaryUtil::writeInt32(broken, 4, 1000);
  client.Decode(broken);
  broken = Frame("s4", "body");
  BinaryUtil::writeInt32(broken, 10, 1000);
  client.Decode(broken);
  client.Decode(Bytes{1, 0, 0});
  // In the second broken frame the id "s4" is still readable and just the body length is wrong.
  // Keeping "s2" shows that the id is not stored until the body has been checked too.
  EXPECT_EQ(client.sessionid, "s2");
  EXPECT_EQ(client.getResponseBody(), "reply");
  // Three broken inputs leave two errors, so at least one of them is dropped without an error
  // entry.
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(MessageTest, DecodesOnlyTheKindsOfItsTable) {
  const Bytes json = Text(R"({"protoName":"MsgSdkClient","sessionid":"s","requestBody":"q"})");
  std::unique_ptr<MsgBase> msg = MsgBase::Decode("MsgSdkClient", json, 0, json.size());
  auto* client = dynamic_cast<MsgSdkClient*>(msg.get());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->sessionid, "s");
  EXPECT_EQ(client->requestBody, "q");
  // The decoded message is a temporary that dies at the end of this statement, so its pointer is
  // compared here and not kept.
  EXPECT_NE(dynamic_cast<MsgPing*>(MsgBase::Decode("MsgPing", Text("{}"), 0, 2).get()), nullptr);

  // The name has to match the table exactly; a longer dotted name that merely ends in a known kind
  // yields null.
  EXPECT_EQ(MsgBase::Decode("Assets.Scripts.Net.Proto.MsgPing", Text("{}"), 0, 2), nullptr);
  EXPECT_EQ(MsgBase::Decode("MsgSdkServer", json, 4, json.size()), nullptr);  // past the end
  EXPECT_EQ(MsgBase::Decode("MsgSdkServer", Text("[1]"), 0, 3), nullptr);
  // The 17 bytes are the whole, well-formed object. It is refused because the body is a number
  // where text is needed, unlike the next case, whose JSON is cut off.
  EXPECT_EQ(MsgBase::Decode("MsgSdkServer", Text(R"({"requestBody":5})"), 0, 17), nullptr);
  EXPECT_EQ(MsgBase::Decode("MsgSdkServer", Text("{\"requ"), 0, 6), nullptr);
}

class SocketStackTest : public testing_support::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // The hook runs before the loop thread exists because that thread reads usePing, and a
    // subclass may also swap the clock here.
    BeforeLoop();
    // Port 0 lets the system pick a free port, which the tests then read from ListeningPort. The
    // last argument is the ping interval.
    loop = std::thread([this] { SocketServer::StartLoop(0, usePing, 30); });
    // If this assertion fails, SetUp returns before the worker starts, which is one reason
    // TearDown checks joinable first.
    ASSERT_TRUE(Eventually([] { return SocketServer::ListeningPort() != 0; }));
    worker = std::thread([this] {
      SocketServer::StartHandleMsg([this](ClientState& state) {
        std::lock_guard lock(mutex);
        // Copies just the first buffCount bytes, since the buffer may be larger than what has
        // arrived. The lock is needed because the test thread reads the list meanwhile.
        received.emplace_back(state.readBuff.begin(), state.readBuff.begin() + state.buffCount);
      });
    });
  }
  void TearDown() override {
    // Stop comes before the joins because both threads are busy inside server calls. Both must be
    // joined before the fixture's mutex and list are destroyed, and a std::thread destroyed while
    // joinable ends the process.
    SocketServer::Stop();
    if (loop.joinable()) loop.join();
    if (worker.joinable()) worker.join();
    BridgeTest::TearDown();
  }
  virtual void BeforeLoop() {}
  std::size_t Received() {
    std::lock_guard lock(mutex);
    return received.size();
  }

  bool usePing = false;
  std::thread loop;
  std::thread worker;
  std::mutex mutex;
  std::vector<Bytes> received;
};

TEST_F(SocketStackTest, ClientAndServerExchangeAndClose) {
  std::mutex eventsLock;
  std::vector<NetEvent> events;
  for (NetEvent e : {NetEvent::ConnectSucc, NetEvent::ConnectFail, NetEvent::Close}) {
    // The event is captured by value because the loop variable changes with each turn; the list
    // and its lock are shared by all three listeners.
    SocketClient::AddListener(e, [&, e](const std::string&) {
      std::lock_guard lock(eventsLock);
      events.push_back(e);
    });
  }
  // Returns a copy made under the lock, so matchers work on a list that no listener can change
  // meanwhile.
  auto seen = [&] {
    std::lock_guard lock(eventsLock);
    return events;
  };
  MsgSdkClient early("{}");
  SocketClient::Send(early);
  EXPECT_THAT(Infos(), testing::Contains("发送失败，未连接服务器！"));

  SocketClient::Connect("127.0.0.1", SocketServer::ListeningPort());
  ASSERT_TRUE(Eventually([&] { return !seen().empty(); }));
  EXPECT_THAT(seen(), ElementsAre(NetEvent::ConnectSucc));
  // A second connect while connected is just logged. The client count of 1 and the event list
  // further down confirm that it opens no connection and raises no event.
  SocketClient::Connect("127.0.0.1", SocketServer::ListeningPort());
  EXPECT_THAT(Infos(), testing::Contains("已连接!!!"));

  MsgSdkClient request(R"({"ask":1})");
  request.sessionid = "s";
  SocketClient::Send(request);
  ASSERT_TRUE(Eventually([&] { return Received() >= 1; }));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(received[0], Frame("s", R"({"ask":1})"));
  }
  EXPECT_EQ(SocketServer::ClientCount(), 1u);

  // The server goes: the client reads 0 bytes, closes and says so.
  SocketServer::Stop();
  // Joining here makes sure the loop has ended before the client is checked; TearDown then finds
  // the thread no longer joinable and skips it.
  loop.join();
  ASSERT_TRUE(Eventually([&] { return seen().size() == 2; }));
  EXPECT_THAT(seen(), ElementsAre(NetEvent::ConnectSucc, NetEvent::Close));
  EXPECT_FALSE(SocketClient::IsConnected());
  SocketClient::Close();
  EXPECT_THAT(Infos(), testing::Contains("未能断开连接，原因：未连接服务器"));
}

TEST_F(SocketStackTest, ReportsAFailedConnect) {
  std::atomic<int> failed{0};
  SocketClient::AddListener(NetEvent::ConnectFail, [&](const std::string&) { ++failed; });
  // Adding 100 instead of 1 makes a listener that survived removal stand out: the total would be
  // 101, not 1.
  const SocketClient::ListenerId removed =
      SocketClient::AddListener(NetEvent::ConnectFail, [&](const std::string&) { failed += 100; });
  SocketClient::RemoveListener(NetEvent::ConnectFail, removed);
  SocketClient::Connect("127.0.0.1", 1);
  ASSERT_TRUE(Eventually([&] { return failed > 0; }));
  EXPECT_EQ(failed, 1);
  EXPECT_THAT(Infos(), testing::Contains(testing::StartsWith("连接失败：")));
}

class PingTest : public SocketStackTest {
 protected:
  // The fake clock and the ping flag must be in place before SetUp starts the loop, so the test
  // body would be too late.
  void BeforeLoop() override {
    SocketServer::SetClockForTests([this] { return now.load(); });
    usePing = true;
  }
  // Atomic because the test moves the time while the server reads it from another thread.
  std::atomic<std::int64_t> now{1000};
};

// A client not heard from for four ping intervals is closed; hearing from it counts.
TEST_F(PingTest, ClosesOnlyClientsThatWentQuiet) {
  // One at a time: the listener's backlog holds a single pending connection.
  RawTool quiet(SocketServer::ListeningPort());
  ASSERT_TRUE(Eventually([] { return SocketServer::ClientCount() == 1; }));
  RawTool talking(SocketServer::ListeningPort());
  ASSERT_TRUE(Eventually([] { return SocketServer::ClientCount() == 2; }));
  now = 1100;
  talking.Write(Text("hello"));
  // Waits until the server has taken in the bytes while the clock shows 1100; moving the clock
  // earlier could date them 1121.
  ASSERT_TRUE(Eventually([&] { return Received() >= 1; }));
  // With an interval of 30 the limit is 4 * 30 = 120. The quiet client has been silent for 1121 -
  // 1000 = 121 and is closed, the talking one for 1121 - 1100 = 21 and stays.
  now = 1121;
  EXPECT_TRUE(quiet.Closed(5s));
  EXPECT_FALSE(talking.Closed(50ms));
  EXPECT_EQ(SocketServer::ClientCount(), 1u);
  EXPECT_THAT(Infos(), testing::Contains(testing::StartsWith("Ping Close:127.0.0.1:")));
}

}  // namespace
