// The walk-throughs at the top of facade.h and facade_endpoint.h, compiled and run: a small
// facade written with every helper, as a facade of the system is.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/json_codec.h"
#include "sdk/core/facade.h"
#include "support/bridge_test.h"

namespace {

using namespace sdk::core;
namespace conv = bridge::conv;

// The facade's module, method names and callback keys, as a NativeMethod and a NativeCBKey
// table give them.
struct Method {
  static constexpr std::string_view kModule = "VelmoWalk";
  static constexpr std::string_view init = "trn_init";
  static constexpr std::string_view getUrl = "trn_getUrl";
  static constexpr std::string_view state = "trn_state";
  static constexpr std::string_view report = "trn_report";
  static constexpr std::string_view upload = "trn_upload";
  static constexpr std::string_view setAction = "trn_setAction";
  static constexpr std::string_view preload = "trn_preload";
  static constexpr std::string_view show = "trn_show";
  static constexpr std::string_view startPreload = "trn_startPreload";
  static constexpr std::string_view hasLoaded = "trn_hasLoaded";
};
struct Key {
  static constexpr std::int32_t reported = 5001;
  static constexpr std::int32_t uploadSuccess = 5002;
  static constexpr std::int32_t uploadError = 5003;
  static constexpr std::int32_t action = 5004;
};
enum class State : std::int16_t { NotDetermined = 0, Granted = 1 };

class UploadListener {
 public:
  virtual ~UploadListener() = default;
  virtual void OnSuccess(std::string url) = 0;
  virtual void OnError(std::int32_t errorCode) = 0;
};
using L = UploadListener;

// --- the walk-through facade ----------------------------------------------------------------

constexpr Endpoint kEndpoint{Method::kModule};

inline const auto OnReportedParse = Parse(Field{"resCode", conv::ToInt32});
inline const auto OnUploadSuccessParse = Parse(Field{"url", conv::ToText});
inline const auto OnUploadErrorParse = Parse(Field{"errorCode", Int32TextRequired});
inline const auto OnActionParse = Parse(Field{"isAgree", conv::ToBool});
inline const auto OnPreloadParse = Parse(Field{"count", conv::ToInt32});
inline const auto OnShownCodeParse = Parse(Field{"errCode", conv::ToInt32});
inline const auto OnShownParse =
    Parse(Field{"errCode", conv::ToInt32}, Field{"errMsg", TextOrNone});

// Fire: a call whose answer is ignored, parameters from the one-pair factory.
void Init(std::int32_t cropSize) { kEndpoint.Fire(Method::init, Params::Of("cropSize", cropSize)); }

// Get: the answer's "result" through a rule.
std::string GetUrl(const Text& url) {
  if (!HasText(url)) return {};
  return kEndpoint.Get(Method::getUrl, Params::Of("url", url), conv::TextForm);
}

// GuardedGet: a result that does not convert gives the named fallback and its line.
constexpr Fallback kNotDetermined{State::NotDetermined, LogChannel::kEngineError, "bad state"};
State GetState() {
  return kEndpoint.GuardedGet(Method::state, EnumFrom<State, conv::ToInt16>, kNotDetermined);
}

// Register before the call; a one-shot record.
void Report(const Text& url, std::function<void(std::int32_t)> cb) {
  if (!HasText(url)) return;
  RegisterOnce(Key::reported, OnReportedParse, std::move(cb));
  kEndpoint.Fire(Method::report, Params::Of("url", url));
}

// A listener's methods bound (BindListener) into paired one-shot records.
void Upload(const Text& path, const std::shared_ptr<L>& l) {
  if (!HasText(path)) return;
  RegisterPairedOnce(
      OnceRecord(Key::uploadError, OnUploadErrorParse, BindListener(l, &L::OnError)),
      OnceRecord(Key::uploadSuccess, OnUploadSuccessParse, BindListener(l, &L::OnSuccess)));
  kEndpoint.Fire(Method::upload, Params::Of("sandboxPath", path));
}

// A replacing listener whose absence refuses the operation ([[nodiscard]]).
void SetAction(std::function<void(bool)> cb) {
  if (!RegisterReplacing(Key::action, OnActionParse, std::move(cb),
                         OnMissing::Refuse(LogChannel::kSdkError, "action callback is null")))
    return;
  kEndpoint.Fire(Method::setAction);
}

// The session path: the completion reads "args" with a named parser.
void Preload(const Text& unit, std::function<void(std::int32_t)> cb) {
  kEndpoint.Session(Method::preload, Params::Of("unit", unit), Completion(OnPreloadParse, cb),
                    bridge::RegisterType::Listener);
}

// A completion that reads the code even without a handler, and the message only for one.
void Show(const OptMap& args, std::function<void(std::int32_t, Text)> handler) {
  kEndpoint.Session(Method::show, Params::Whole(args),
                    ReadingCompletion(OnShownCodeParse, OnShownParse, std::move(handler)),
                    bridge::RegisterType::AsyncCallback);
}

// No action, once; and a reply's "result" converted.
void StartPreload() { kEndpoint.SessionFire(Method::startPreload); }
bool HasLoaded(const Text& unit) {
  return kEndpoint.SessionGet(Method::hasLoaded, Params::Of("unit", unit), conv::ToBool);
}

// --- the walk-through run --------------------------------------------------------------------

class Uploads : public UploadListener {
 public:
  explicit Uploads(std::vector<std::string>& heard) : heard_(heard) {}
  void OnSuccess(std::string url) override { heard_.push_back("uploaded " + url); }
  void OnError(std::int32_t errorCode) override {
    heard_.push_back("upload failed " + std::to_string(errorCode));
  }

 private:
  std::vector<std::string>& heard_;
};

class FacadeWalkthroughTest : public testing_support::BridgeTest {
 protected:
  // Each request the host took: its method, and its parameters as JSON when it had any.
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    for (const host::Envelope& e : host->Calls()) {
      const platform::json::Value* params = e.Params();
      sent.push_back(e.method + (params != nullptr ? " " + bridge::EncodeJson(*params) : ""));
    }
    return sent;
  }
  void Post(std::int32_t key, std::string_view json) {
    host->PostKeyed(key, testing_support::MapOf(json), host::Delivery::kNow);
  }
  void AnswerSession(std::string_view method, std::string_view json) {
    for (const host::Envelope& e : host->CallsTo(Method::kModule, method))
      host->ReplyToSession(e, testing_support::MapOf(json), host::Delivery::kNow);
  }
};

TEST_F(FacadeWalkthroughTest, EveryHelperOfTheWalkthroughSendsAndHearsWhatItSays) {
  std::vector<std::string> heard;
  host->ScriptKeyed("VelmoWalk", "trn_getUrl", R"({"code":1,"result":"https://u"})");
  host->ScriptKeyed("VelmoWalk", "trn_state", R"({"code":1,"result":"x"})");
  host->ScriptSession("VelmoWalk", "trn_hasLoaded", R"({"code":1,"result":true})");

  Init(4);
  EXPECT_EQ(GetUrl("p"), "https://u");
  EXPECT_EQ(GetUrl(std::nullopt), "");
  EXPECT_EQ(GetState(), State::NotDetermined);
  Report("u", [&](std::int32_t code) { heard.push_back("reported " + std::to_string(code)); });
  Upload("p.png", std::make_shared<Uploads>(heard));
  SetAction(nullptr);
  SetAction([&](bool agreed) { heard.push_back(agreed ? "agreed" : "refused"); });
  Preload("u1", [&](std::int32_t n) { heard.push_back("preloaded " + std::to_string(n)); });
  Show(std::nullopt, nullptr);
  StartPreload();
  EXPECT_TRUE(HasLoaded("u1"));

  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        R"(trn_init {"cropSize":4})", R"(trn_getUrl {"url":"p"})", "trn_state",
                        R"(trn_report {"url":"u"})", R"(trn_upload {"sandboxPath":"p.png"})",
                        "trn_setAction", R"(trn_preload {"unit":"u1"})", "trn_show {}",
                        "trn_startPreload {}", R"(trn_hasLoaded {"unit":"u1"})"}));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"bad state", "action callback is null"}));

  Post(Key::reported, R"({"resCode":2})");
  Post(Key::uploadError, R"({"errorCode":"7"})");
  Post(Key::uploadSuccess, R"({"url":"late"})");  // the pair is settled: nobody hears it
  Post(Key::action, R"({"isAgree":true})");
  AnswerSession("trn_preload", R"({"count":3})");
  AnswerSession("trn_show", R"({"errCode":1,"errMsg":{}})");  // no handler: the code only
  EXPECT_EQ(heard,
            (std::vector<std::string>{"reported 2", "upload failed 7", "agreed", "preloaded 3"}));
}

}  // namespace
