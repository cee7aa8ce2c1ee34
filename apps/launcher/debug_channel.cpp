/*
 * Puts the debugging server on a scene object and checks that it listens. Address and switch
 * travel through the shared DebuggerSettings, so both are set before the server starts; the port
 * is passed directly.
 */
#include "launcher/debug_channel.h"

#include <ostream>

#include "sdk/debugger/debugger_settings.h"
#include "sdk/debugger/sync_socket_server.h"

namespace launcher_app {

sdk::debugger::SdkDebuggerServer* StartDebugChannel(platform::engine::Player& player,
                                                    const LauncherOptions& options,
                                                    std::ostream& out) {
  if (!options.debugPort) return nullptr;
  auto& settings = sdk::debugger::DebuggerSettings::Current();
  settings.serverEnabled = true;
  settings.listenAddress = options.debugAddress;
  auto& server =
      player.CreateObject("SdkDebugger").AddComponent<sdk::debugger::SdkDebuggerServer>();
  server.StartServer(*options.debugPort, nullptr);
  // StartServer's outcome is read from the socket server's state. On failure the object made for
  // it is destroyed again, so no idle server stays in the scene.
  if (!sdk::debugger::SyncSocketServer::IsListening()) {
    out << "The debug channel cannot listen on " << options.debugAddress << ':'
        << *options.debugPort << " (run with --verbose for the reason).\n";
    player.Destroy(server.gameObject());
    return nullptr;
  }
  out << "Debug channel listening on " << options.debugAddress << ':'
      << sdk::debugger::SyncSocketServer::ListeningPort() << '\n';
  return &server;
}

}  // namespace launcher_app
