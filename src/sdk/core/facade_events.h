#pragma once
// EventTable: the dispatch of a facade's event callbacks to one game listener.
//
// Several native modules send all their events under one key, tagged by an action number
// or an event name, with the event's fields in a "data" map. A facade states that mapping
// once as rows: the tag, the listener call (reading its fields from "data" by rule), and
// whether the row reads "data" at all. Tags no row names go to the table's unknown-event
// action (none: dropped silently).
//
//   const EventTable<VelmoAccountAction, IAccountCallback> kEvents{
//       {{VelmoAccountAction::Reload, [](IAccountCallback& l, const Map&) { l.OnReload(); },
//         EventData::kIgnored},
//        {VelmoAccountAction::Bind, [](IAccountCallback& l, const Map& d) {
//           l.OnBind(FieldOf(d, "platform", EnumFrom<Platform, bridge::conv::ToInt32>)); }}},
//       [](VelmoAccountAction a) { ReportEngineInfo("unknown " + std::to_string(int(a))); }};
//   kEvents.Dispatch(listener, action, data);
//
// A row that reads "data" and an event without it is an error of the delivery
// (bridge::ConversionError): no listener call, and the registry keeps the record. A failing
// rule inside a row raises the same way.
//
// A guarded row carries a fixed engine error line: whatever its reads or the listener raise
// is caught there, the line is written, and the delivery ends normally.
//
//   {"onError", [](L& l, const Map& d) { ... }, EventData::kRead, "解析实时语音消息错误返回出错"}

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/bridge_error.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/facade_types.h"

namespace sdk::core {

enum class EventData {
  kRead,     // the row reads fields from "data"; an event without it fails
  kIgnored,  // the row reads nothing; it runs with or without "data"
};

template <typename Tag, typename Listener>
class EventTable {
 public:
  using Handler = void (*)(Listener& listener, const Map& data);
  using Unknown = void (*)(const Tag& tag);

  struct Row {
    Tag tag;
    Handler handle;
    EventData data = EventData::kRead;
    // Not empty: the row runs under a catch-all that writes this engine error line.
    std::string_view guard = {};
  };

  EventTable(std::initializer_list<Row> rows, Unknown unknown = nullptr)
      : rows_(rows), unknown_(unknown) {}

  // Runs the row of tag on listener with data (nullptr when the event carries none).
  void Dispatch(Listener& listener, const Tag& tag, const Map* data) const {
    for (const Row& row : rows_) {
      if (!(row.tag == tag)) continue;
      if (row.guard.empty()) return Run(row, listener, data);
      try {
        Run(row, listener, data);
      } catch (...) {
        Report(LogChannel::kEngineError, row.guard);
      }
      return;
    }
    if (unknown_ != nullptr) unknown_(tag);
  }

 private:
  static void Run(const Row& row, Listener& listener, const Map* data) {
    if (data == nullptr && row.data == EventData::kRead)
      throw bridge::ConversionError("the event carries no data map");
    row.handle(listener, ArgumentsOrEmpty(data));
  }

  std::vector<Row> rows_;
  Unknown unknown_;
};

}  // namespace sdk::core
