// Feeds arbitrary bytes to the decoders of the general socket stack's message layer: the
// protocol-name codec, the kind table with its JSON fields, and the SDK messages' frames.
// A peer's bytes may make nothing or a known kind, never a crash or a read out of bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "platform/engine/player.h"
#include "sdk/debugger/msg_base.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::engine::Player* player = new platform::engine::Player();
  (void)player;
  const std::span<const std::uint8_t> bytes(data, size);

  // [name length][name][JSON of the kind]
  std::int32_t count = 0;
  const std::string name = sdk::debugger::MsgBase::DecodeProtoName(bytes, 0, count);
  if (count < 0 || static_cast<std::size_t>(count) > size) std::abort();
  const auto offset = static_cast<std::size_t>(count);
  std::unique_ptr<sdk::debugger::MsgBase> msg =
      sdk::debugger::MsgBase::Decode(name, bytes, offset, size - offset);
  if (msg != nullptr) {
    msg->Decode(bytes);
    (void)sdk::debugger::MsgBase::EncodeProtoName(*msg);
  }

  // The same bytes as a frame for both SDK kinds.
  sdk::debugger::MsgSdkClient client;
  client.Decode(bytes);
  sdk::debugger::MsgSdkServer server;
  server.Decode(bytes);
  if (client.sessionid != server.sessionid) std::abort();
  return 0;
}
