#pragma once
// DebuggerSettings: the development settings of the debugging channel.
//
// The device-side server drives the native SDK for whoever connects to it, so it listens
// only when a development build switches it on; it is off by default. It then listens on
// the loopback address unless listenAddress names another local address; an address that
// stands for every interface is refused. The two waits are
// the channel's time-outs: a write that the peer does not take within sendTimeout fails,
// and a desktop request whose answer does not come within answerTimeout returns without one.
//
//   DebuggerSettings::Current().serverEnabled = true;   // e.g. from the launcher's flag
//   SdkDebuggerServer::GetInstance()->StartServer(9527, nullptr);
//
// Set them on the main thread before starting the server or connecting the client; a
// started server keeps the values it started with. Tests get the defaults back with
// platform::ProcessState::ResetAllForTests().

#include <chrono>
#include <string>

namespace sdk::debugger {

struct DebuggerSettings {
  bool serverEnabled = false;
  std::string listenAddress = "127.0.0.1";
  std::chrono::milliseconds sendTimeout{3000};
  std::chrono::milliseconds answerTimeout{3000};

  static DebuggerSettings& Current();

  // Why address cannot be listened on by the server ("" when it can): it must be an IP
  // address, and not one that stands for every interface (0.0.0.0, ::), which would let any
  // host that reaches the machine drive the SDK.
  static std::string ListenAddressProblem(const std::string& address);
};

}  // namespace sdk::debugger
