#pragma once
// The launcher program's debugging channel. Whoever connects to it drives the native SDK, so
// the program keeps it off unless asked: only with a debug port does it switch the channel's
// development setting on for the run and put the device-side server on a scene object,
// listening on the setting's address (loopback unless the program was given another).
//
//   if (options.debugPort && StartDebugChannel(player, options, out) == nullptr) {
//     return kSetupError;   // asked for, yet nothing listens
//   }
//
// The server goes with the player (destroying its object stops it).

#include <iosfwd>

#include "launcher/launcher_run.h"
#include "platform/engine/player.h"
#include "sdk/debugger/sdk_debugger_server.h"

namespace launcher_app {

// Without options.debugPort: nothing is made or switched on, and nullptr. With it: the server
// listening on options.debugAddress and the port (0: any free one), announced on out, or
// nullptr after a line on out saying why it could not listen.
sdk::debugger::SdkDebuggerServer* StartDebugChannel(platform::engine::Player& player,
                                                    const LauncherOptions& options,
                                                    std::ostream& out);

}  // namespace launcher_app
