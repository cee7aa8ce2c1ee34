#pragma once
// Callback records of the keyed registry and their argument parsers.
//
// CallMethodInfo<> is the abstract record the registry keeps; CallMethodInfoA runs an
// action without arguments; CallMethodInfo<T1..Tn> (n = 1..4) runs an action with n typed
// values that its HashParamsParse<T1..Tn> reads from the callback's argument map.
//
//   HashParamsParse<bool, std::int32_t> parse = [](const Map* m, bool& ok, std::int32_t& n) {...};
//   auto record = std::make_shared<CallMethodInfo<bool, std::int32_t>>(parse, onUnread);
//   record->OnceCall = true;

#include <functional>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "platform/json/value.h"

namespace bridge {

// Reads n typed values out of a callback's "method_params" (nullptr when there was none).
template <typename... T>
using HashParamsParse = std::function<void(const platform::json::Map*, T&...)>;

template <typename... T>
class CallMethodInfo;

// The record the registry keeps.
template <>
class CallMethodInfo<> {
 public:
  virtual ~CallMethodInfo() = default;
  // Set by a facade before it adds a record that is to run once.
  bool OnceCall = false;
  virtual void InvokeCallback(const platform::json::Map* varInfo) = 0;
};

using CallMethodInfoBase = CallMethodInfo<>;

class CallMethodInfoA : public CallMethodInfo<> {
 public:
  explicit CallMethodInfoA(std::function<void()> varCallback) : _callback(std::move(varCallback)) {}
  void InvokeCallback(const platform::json::Map*) override {
    // Copy first: the action may replace the record that holds it.
    auto callback = _callback;
    callback();
  }

 private:
  std::function<void()> _callback;
};

template <typename... T>
class CallMethodInfo : public CallMethodInfo<> {
  static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4, "records carry one to four values");

 public:
  CallMethodInfo(HashParamsParse<T...> varParse, std::function<void(T...)> varCallback)
      : _parse(std::move(varParse)), _callback(std::move(varCallback)) {
    if (!_parse || !_callback)
      throw std::invalid_argument("a callback record needs a parser and an action");
  }

  void InvokeCallback(const platform::json::Map* varInfo) override {
    // Every value starts as its type's default; the parser fills them, then the action runs.
    std::tuple<T...> values{};
    auto parse = _parse;
    auto callback = _callback;
    std::apply([&](T&... v) { parse(varInfo, v...); }, values);
    std::apply([&](T&... v) { callback(std::move(v)...); }, values);
  }

 private:
  HashParamsParse<T...> _parse;
  std::function<void(T...)> _callback;
};

}  // namespace bridge
