// Benchmarks of the bridge: its JSON codec side by side with the libraries a user would pick
// instead (nlohmann::json, RapidJSON's DOM), on the kinds of text the bridge carries.
//
//   Decode/<library>/<text>   reading the text into the library's document
//   Encode/<library>/<text>   writing the document read from the same text
//
// <library> is bridge, nlohmann or rapidjson; <text> is one of
//   envelope  a keyed request envelope (module, method, a few parameters)
//   answer    a small answer {"code":1,"result":"..."}
//   callback  a callback message of about 1.5 kB with nested maps and lists
//   large     an answer of about 100 kB: a "result" list of records (generated, fixed seed)
// Every benchmark reports bytes per second of the source text.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bridge/json_codec.h"
#include "platform/json/value.h"

namespace {

// ---------------------------------------------------------------------------------------
// Texts

const std::string kEnvelope =
    R"({"method_class":"VelmoTool","method_name":"trn_carrier","method_params":)"
    R"({"callback":101,"scene":"launcher","retry":false,"timeout":3.5}})";

const std::string kAnswer =
    R"({"code":1,"result":"{\"carrier\":\"Velmo Mobile\",\"mcc\":\"460\",\"mnc\":\"01\"}"})";

const std::string kCallback = R"({"method_name":"20101","method_params":{"code":0,)"
                              R"("msg":"login success","data":{"user":{"uid":"1000042977",)"
                              R"("nickname":"Zo\u00eb \u73a9\u5bb6","level":37,"vip":true,)"
                              R"("avatar":"https://cdn.example.com/avatar/1000042977/)"
                              R"(large.png","createdAt":1699999999,"balance":1234.56,)"
                              R"("flags":[1,2,3,5,8,13],"bound":{"mail":true,"phone":false,)"
                              R"("social":null}},"friends":[{"uid":"1000000001","name":"Ana",)"
                              R"("online":true,"lastSeen":1700000100,"score":0.875},)"
                              R"({"uid":"1000000002","name":"Bo \u00c5sa","online":false,)"
                              R"("lastSeen":1700000200,"score":0.5},{"uid":"1000000003",)"
                              R"("name":"Chen","online":true,"lastSeen":1700000300,)"
                              R"("score":0.9375},{"uid":"1000000004","name":"Dmitri",)"
                              R"("online":false,"lastSeen":1700000400,"score":0.25}],)"
                              R"("settings":{"language":"en-GB","region":"EU","sound":0.8,)"
                              R"("music":0.6,"notifications":{"push":true,"mail":false,)"
                              R"("events":["login","reward","friend","season"]},)"
                              R"("privacy":{"showOnline":true,"shareStats":false}},)"
                              R"("session":{"token":"f3b1c2d4e5a6978877665544332211",)"
                              R"("expires":86400,"refresh":"r-0a1b2c3d4e5f60718293a4b5c6d7e8f9",)"
                              R"("servers":[{"host":"eu1.example.com","port":443,"weight":3},)"
                              R"({"host":"eu2.example.com","port":443,"weight":1}]},)"
                              R"("notice":"Server maintenance on Tuesday from 02:00 to 04:00 )"
                              R"(UTC. Rewards will be sent to every player after the )"
                              R"(maintenance.\nThank you for playing!"}}})";

// About 100 kB: a list of records, each with texts, integers, doubles, booleans and a small
// list; every seventh name is non-ASCII. A fixed linear congruential sequence makes the text
// the same on every run.
std::string MakeLargeAnswer() {
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  };
  const char* const names[] = {"Ana", "Bo", "Chen", "Dmitri", "Eve", "Farid", "Gus"};
  const char* const wide[] = {R"(Zo\u00eb)", R"(\u73a9\u5bb6)", R"(\u00c5sa)",
                              R"(\u041e\u043b\u044f)"};
  std::string text = R"({"code":1,"result":[)";
  for (int i = 0; text.size() < 100 * 1024; ++i) {
    if (i > 0) text += ',';
    const std::uint32_t r = next();
    text += R"({"id":)" + std::to_string(100000 + i);
    text += R"(,"name":")";
    text += i % 7 == 0 ? wide[r % 4] : names[r % 7];
    text += "_" + std::to_string(r % 1000);
    text += R"(","score":)" + std::to_string(r % 100000);
    text += R"(,"ratio":)" + std::to_string(static_cast<double>(r % 10000) / 10000.0);
    text += R"(,"active":)";
    text += (r & 1) != 0 ? "true" : "false";
    text += R"(,"tags":["t)" + std::to_string(r % 13) + R"(","t)" + std::to_string(r % 17) +
            R"("],"note":"record )" + std::to_string(i) + R"( of the season ranking"})";
  }
  text += "]}";
  return text;
}

const std::string& Text(std::string_view name) {
  static const std::string large = MakeLargeAnswer();
  if (name == "envelope") return kEnvelope;
  if (name == "answer") return kAnswer;
  if (name == "callback") return kCallback;
  return large;
}

constexpr const char* kTextNames[] = {"envelope", "answer", "callback", "large"};

// ---------------------------------------------------------------------------------------
// Codec benchmarks

// Every benchmark counts the bytes of its source text.
void CountBytes(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void DecodeBridge(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    platform::json::Value v = bridge::DecodeJson(*text);
    benchmark::DoNotOptimize(v);
  }
  CountBytes(state, *text);
}

void EncodeBridge(benchmark::State& state, const std::string* text) {
  const platform::json::Value v = bridge::DecodeJson(*text);
  for (auto _ : state) {
    std::string out = bridge::EncodeJson(v);
    benchmark::DoNotOptimize(out);
  }
  CountBytes(state, *text);
}

void DecodeNlohmann(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(*text);
    benchmark::DoNotOptimize(j);
  }
  CountBytes(state, *text);
}

void EncodeNlohmann(benchmark::State& state, const std::string* text) {
  const nlohmann::json j = nlohmann::json::parse(*text);
  for (auto _ : state) {
    std::string out = j.dump();
    benchmark::DoNotOptimize(out);
  }
  CountBytes(state, *text);
}

void DecodeRapidJson(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text->data(), text->size());
    benchmark::DoNotOptimize(d);
  }
  CountBytes(state, *text);
}

void EncodeRapidJson(benchmark::State& state, const std::string* text) {
  rapidjson::Document d;
  d.Parse(text->data(), text->size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  CountBytes(state, *text);
}

// Encode benchmarks count the bytes of the source text for every library, so that their
// figures compare as times do (each library writes its own, slightly different, text).
bool RegisterCodecBenchmarks() {
  using Fn = void (*)(benchmark::State&, const std::string*);
  const struct {
    const char* name;
    Fn fn;
  } benchmarks[] = {
      {"Decode/bridge/", DecodeBridge},       {"Decode/nlohmann/", DecodeNlohmann},
      {"Decode/rapidjson/", DecodeRapidJson}, {"Encode/bridge/", EncodeBridge},
      {"Encode/nlohmann/", EncodeNlohmann},   {"Encode/rapidjson/", EncodeRapidJson},
  };
  for (const char* textName : kTextNames) {
    for (const auto& b : benchmarks) {
      benchmark::RegisterBenchmark((std::string(b.name) + textName).c_str(), b.fn, &Text(textName));
    }
  }
  return true;
}

[[maybe_unused]] const bool kCodecBenchmarksRegistered = RegisterCodecBenchmarks();

}  // namespace

// The keyed round trip and dispatch benchmarks are in bridge_roundtrip.cpp.
BENCHMARK_MAIN();
