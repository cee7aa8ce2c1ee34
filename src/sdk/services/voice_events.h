#pragma once
// What the two voice facades share: the single game listener with its event record, the
// event and denied-list parsers, and the microphone permission request.
//
// Each voice module sends all its events under one key as {"action": name, "data": map}.
// The facade states its events once, as an EventTable from name to listener call, and
// registers its listener with that table:
//
//   RegisterVoiceListener(listener, Key::MSGVoiceCallback, "... is null.", Events());
//   RequestVoicePermission(kEndpoint, Method::requestMsgVoicePermission,
//                          Key::onPermissonGranted, Key::onPermissonDenied, listener);
//
// A delivery without an argument map reads as one with every key absent (event name "",
// an empty denied list).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/conversions.h"
#include "sdk/core/facade.h"
#include "sdk/core/facade_events.h"
#include "sdk/core/facade_parse.h"

namespace sdk::services {

using sdk::core::OptMap;
using sdk::core::Text;

// The elements of a JSON list that must all be texts or null; another kind fails.
std::vector<Text> TextsOf(const platform::json::List& list);

// The denied permission names: "result" as a list of texts (or nulls), a list of texts as it
// is, anything else an empty list.
std::vector<Text> DeniedNamesOf(const platform::json::Value* v);

// (event name, data): "action" as text, "data" a map or absent.
inline const auto VoiceEventParse =
    sdk::core::ParseOrEmpty(sdk::core::Field{"action", bridge::conv::ToText},
                            sdk::core::Field{"data", sdk::core::MapOrFail});
inline const auto DeniedListParse =
    sdk::core::ParseOrEmpty(sdk::core::Field{"result", &DeniedNamesOf});

template <typename L>
using VoiceEvents = sdk::core::EventTable<std::string_view, L>;

// A missing listener writes nullLine to the engine's error log and changes nothing.
// Otherwise key gets a replacing record that runs each event through events on that
// listener. The record is the one hold on the listener: the next registration replaces both,
// and when the registry goes (with its player) the listener goes with it.
template <typename L>
void RegisterVoiceListener(std::shared_ptr<L> listener, std::int32_t key, std::string_view nullLine,
                           const VoiceEvents<L>& events) {
  using namespace sdk::core;
  if (!listener) return Report(LogChannel::kEngineError, nullLine);
  RegisterReplacing(
      key, VoiceEventParse,
      [&events, listener = std::move(listener)](std::string name, OptMap data) {
        CallListener(listener, [&](L& l) { events.Dispatch(l, name, data ? &*data : nullptr); });
      },
      OnMissing::NoRecord());
}

// Replaces the records of both keys with the listener's (denied first), then asks. A
// missing listener does nothing.
template <typename L>
void RequestVoicePermission(const sdk::core::Endpoint& endpoint, std::string_view method,
                            std::int32_t grantedKey, std::int32_t deniedKey,
                            const std::shared_ptr<L>& listener) {
  using namespace sdk::core;
  if (!listener) return;
  RegisterReplacing(deniedKey, DeniedListParse, BindListener(listener, &L::OnDenied),
                    OnMissing::NoRecord());
  RegisterReplacing(grantedKey, BindListener(listener, &L::OnGranted), OnMissing::NoRecord());
  endpoint.Fire(method);
}

}  // namespace sdk::services
