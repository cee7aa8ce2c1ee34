#pragma once
// Paired one-shot records: the success record and the error record of one request.
//
//   RegisterPairedOnce(OnceRecord(Key::uploadErrorCallback, OnEventErrorParse,
//                                 BindListener(listener, &L::OnError)),
//                      OnceRecord(Key::uploadSuccessCallback, OnEventSuccessParse,
//                                 BindListener(listener, &L::OnSuccess)));
//
// Both are one-shot registrations, appended in argument order, and each key keeps its own
// rules: a callback of the key runs every pending record there once, in order. But a record
// that runs (its parser read the answer) takes its partner with it, so the request that got
// its success never hears an error later, and no record of an answered request is left
// behind. Where every record of the two keys comes from paired requests, each callback thus
// drops as many of the oldest pending records of the partner key as it ran.
//
// Partners are the records of one request, not positions: one error key can pair with two
// success keys (a get and a set sharing a failure key), and a success of the get takes only
// the get's failure record, however the requests interleave.
//
// A side without a callback still gets its record, a silent one: it reads the answer like
// any record of its key and only settles the pair, so that a request whose success the game
// did not ask to hear still takes its error record with it when it succeeds. Only a pair
// with no callback at all registers nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "bridge/call_method_info.h"
#include "sdk/core/facade_register.h"

namespace sdk::core {

// One side of a pair: a key and the record to come, not yet registered.
class OnceRecord {
 public:
  OnceRecord(std::int32_t key, std::function<void()> callback) : key_(key) {
    silent_ = !callback;
    if (silent_) callback = [] {};
    make_ = [callback = std::move(callback)](std::function<void()> settle) {
      return detail::Record([settle = std::move(settle), callback] {
        settle();
        callback();
      });
    };
  }

  template <typename... T>
  OnceRecord(std::int32_t key, bridge::HashParamsParse<T...> parse,
             std::type_identity_t<std::function<void(T...)>> callback)
      : key_(key) {
    silent_ = !callback;
    if (silent_) callback = [](T...) {};
    make_ = [parse = std::move(parse),
             callback = std::move(callback)](std::function<void()> settle) {
      // The partner goes once the parser has read the answer, before the game's callback
      // runs: a request the callback repeats must not meet the old partner's error.
      std::function<void(T...)> settled = [settle = std::move(settle), callback](T... values) {
        settle();
        callback(std::move(values)...);
      };
      return detail::Record<T...>(parse, std::move(settled));
    };
  }

  std::int32_t key() const { return key_; }

 private:
  friend void RegisterPairedOnce(OnceRecord first, OnceRecord second);

  std::int32_t key_;
  bool silent_ = false;
  // Makes the record around the step that drops its partner.
  std::function<detail::RecordPtr(std::function<void()> settle)> make_;
};

// Registers first, then second, as one request's paired one-shot records.
void RegisterPairedOnce(OnceRecord first, OnceRecord second);

}  // namespace sdk::core
