// The program's debugging channel: nothing listens without the flag; with it the server
// listens on the address and port asked for; a port that cannot be had ends the run.
#include "launcher/debug_channel.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/device.h"
#include "platform/java/java_object.h"
#include "platform/process/process_state.h"
#include "sdk/debugger/debugger_settings.h"
#include "sdk/debugger/sync_socket_server.h"
#include "support/temp_device.h"

namespace launcher_app {
namespace {

using sdk::debugger::DebuggerSettings;
using sdk::debugger::SdkDebuggerServer;
using sdk::debugger::SyncSocketServer;

// A loopback socket of our own: listening (a port taken) or connecting to one.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {}
  ~Socket() { ::close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Listens on a free loopback port; returns it.
  std::uint16_t Listen() {
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return 0;
    }
    return ntohs(address.sin_port);
  }
  bool Connect(std::uint16_t port) {
    sockaddr_in address = Loopback(port);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }

 private:
  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
  }
  int fd_;
};

class DebugChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ProcessState::ResetAllForTests(); }
  void TearDown() override {
    player.reset();
    platform::ProcessState::ResetAllForTests();
  }
  // The options the program's flags give.
  static LauncherOptions Parse(std::vector<std::string> args) {
    CLI::App app;
    LauncherOptions options;
    AddLauncherFlags(app, options);
    std::reverse(args.begin(), args.end());
    app.parse(args);
    return options;
  }

  std::unique_ptr<platform::engine::Player> player = std::make_unique<platform::engine::Player>();
  std::ostringstream out;
};

TEST_F(DebugChannelTest, WithoutTheFlagNothingListens) {
  const LauncherOptions options = Parse({});
  EXPECT_FALSE(options.debugPort.has_value());
  EXPECT_EQ(StartDebugChannel(*player, options, out), nullptr);
  EXPECT_EQ(player->Find("SdkDebugger"), nullptr);
  EXPECT_EQ(SdkDebuggerServer::GetInstance(), nullptr);
  EXPECT_FALSE(SyncSocketServer::IsListening());
  // The channel's setting stays off, so no server anyone else starts would listen either.
  EXPECT_FALSE(DebuggerSettings::Current().serverEnabled);
  EXPECT_EQ(out.str(), "");
}

TEST_F(DebugChannelTest, WithTheFlagTheServerListensOnItsAddress) {
  const LauncherOptions options = Parse({"--debug-port", "0"});
  ASSERT_EQ(options.debugPort, 0);
  EXPECT_EQ(options.debugAddress, "127.0.0.1");
  SdkDebuggerServer* server = StartDebugChannel(*player, options, out);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(&server->gameObject(), player->Find("SdkDebugger"));
  ASSERT_TRUE(SyncSocketServer::IsListening());
  const std::uint16_t port = SyncSocketServer::ListeningPort();
  EXPECT_EQ(out.str(), "Debug channel listening on 127.0.0.1:" + std::to_string(port) + "\n");
  Socket tool;
  EXPECT_TRUE(tool.Connect(port));
  // The server goes with its object.
  player->Destroy(server->gameObject());
  player->Tick(0.02);
  EXPECT_FALSE(SyncSocketServer::IsListening());
}

TEST_F(DebugChannelTest, BadFlagsAreRefused) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--debug-port", "65536"},
        {"--debug-port", "-1"},
        {"--debug-port", "x"},
        {"--debug-address", "127.0.0.2"},
        // Every interface: any host that reaches the machine would drive the SDK.
        {"--debug-port", "0", "--debug-address", "0.0.0.0"},
        {"--debug-port", "0", "--debug-address", "::"},
        {"--debug-port", "0", "--debug-address", "localhost name"}}) {
    SCOPED_TRACE(args.back());
    EXPECT_THROW(Parse(args), CLI::ParseError);
  }
}

TEST_F(DebugChannelTest, APortThatCannotBeHadEndsTheRunAsASetupError) {
  Socket taken;
  const std::uint16_t port = taken.Listen();
  ASSERT_NE(port, 0);
  LauncherOptions options = Parse({"--debug-port", std::to_string(port)});
  EXPECT_EQ(StartDebugChannel(*player, options, out), nullptr);
  EXPECT_EQ(out.str(), "The debug channel cannot listen on 127.0.0.1:" + std::to_string(port) +
                           " (run with --verbose for the reason).\n");
  EXPECT_FALSE(SyncSocketServer::IsListening());
  player->Tick(0.02);
  EXPECT_EQ(player->Find("SdkDebugger"), nullptr);

  // The whole program: the run stops before the start-up.
  player.reset();
  platform::ProcessState::ResetAllForTests();
  testing_support::TempFolder device;
  options.device = device.path();
  std::istringstream in;
  out.str("");
  EXPECT_EQ(RunLauncher(options, out, in), kSetupError) << out.str();
  EXPECT_NE(out.str().find("The debug channel cannot listen on"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("The game is running."), std::string::npos) << out.str();
  platform::ProcessState::ResetAllForTests();
  platform::java::ClassRegistry::Instance().Clear();
  platform::io::Device::Uninstall();
}

}  // namespace
}  // namespace launcher_app
