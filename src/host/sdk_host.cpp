/*
 * Plays the native SDK's side of the bridge. A bridge object takes a JSON request on one of two
 * paths, keyed or session, and Receive parses it, records it and answers with the reply set for
 * its pair of names, or with a default. In the other direction the Post functions build callback
 * messages and send them to named engine objects through the current player. One mutex guards the
 * reply tables, the recorded calls and the instance count; replies run without it.
 */
#include "host/sdk_host.h"

#include <utility>

#include "host/java_errors.h"
#include "platform/engine/player.h"
#include "platform/java/java_object.h"
#include "platform/json/strict_json.h"

namespace host {

namespace {

constexpr std::string_view kDefaultAnswer = R"({"code":1})";

// One object of the bridge class; every call goes to the host it was made for.
class BridgeObject : public platform::java::JavaObject {
 public:
  BridgeObject(std::shared_ptr<SdkHost> host, int instance)
      : host_(std::move(host)), instance_(instance) {}

  const std::string& ClassName() const override { return class_name_; }

  platform::java::Result Call(std::string_view method,
                              const std::vector<platform::java::Arg>& args) override {
    // The method name picks the path and is checked before the arguments, so an unknown method
    // gets the plain error whatever it was passed.
    const Path path = method == "TarnNativeMethod" ? Path::kKeyed
                      : method == "Tarn2SDK"       ? Path::kSession
                                                   : throw NoSuchMethod(method);
    if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) {
      throw NoSuchMethod(method, "takes one string");
    }
    return host_->Receive(instance_, path, std::get<std::string>(args[0]));
  }

 private:
  std::shared_ptr<SdkHost> host_;
  int instance_;
  std::string class_name_{kBridgeClass};
};

// A missing key and a value that is not text look the same to the caller: both give an empty
// string.
std::string Text(const platform::json::Map& map, std::string_view key) {
  const platform::json::Value* v = map.Find(key);
  return v != nullptr && v->IsText() ? v->AsText() : std::string();
}

SdkHost::Reply Fixed(std::optional<std::string> answer) {
  // Every call gets a copy of the same answer. A scripted nullopt is returned as it is and does
  // not turn into the default answer.
  return [answer = std::move(answer)](const Envelope&) { return answer; };
}

}  // namespace

const platform::json::Value* Envelope::Params() const {
  // The pointer leads into this envelope's own map, so it must not outlive the envelope; it is
  // null when the request has no such key.
  return map.Find(path == Path::kKeyed ? "method_params" : "args");
}

std::int64_t Envelope::Session() const {
  const platform::json::Value* v = map.Find("session");
  // A missing session and one that is not an integer both read as -1.
  return v != nullptr && v->IsInt() ? v->AsInt() : -1;
}

std::shared_ptr<SdkHost> SdkHost::Install() {
  auto host = std::make_shared<SdkHost>();
  // The factory holds the host weakly, so the caller must keep the returned pointer. Bridge
  // objects already made hold it strongly and keep it working; once the last owner is gone,
  // creating another object throws.
  std::weak_ptr<SdkHost> weak = host;
  platform::java::ClassRegistry::Instance().Register(
      std::string(kBridgeClass), [weak]() -> std::shared_ptr<platform::java::JavaObject> {
        auto strong = weak.lock();
        if (!strong) throw platform::java::JavaException("the native SDK host is gone");
        return std::make_shared<BridgeObject>(strong, strong->NewInstance());
      });
  return host;
}

int SdkHost::NewInstance() {
  std::lock_guard lock(mutex_);
  // Numbers start at 1, so the count is also the number last handed out.
  return ++instances_;
}

int SdkHost::InstanceCount() const {
  std::lock_guard lock(mutex_);
  return instances_;
}

void SdkHost::ScriptKeyed(std::string module, std::string method,
                          std::optional<std::string> answer) {
  OnKeyed(std::move(module), std::move(method), Fixed(std::move(answer)));
}

void SdkHost::OnKeyed(std::string module, std::string method, Reply reply) {
  std::lock_guard lock(mutex_);
  // Fixed answers pass through here as well, so for one pair of names the latest of ScriptKeyed
  // and OnKeyed wins.
  keyed_.insert_or_assign({std::move(module), std::move(method)}, std::move(reply));
}

void SdkHost::ScriptSession(std::string className, std::string methodName,
                            std::optional<std::string> answer) {
  OnSession(std::move(className), std::move(methodName), Fixed(std::move(answer)));
}

void SdkHost::OnSession(std::string className, std::string methodName, Reply reply) {
  std::lock_guard lock(mutex_);
  session_.insert_or_assign({std::move(className), std::move(methodName)}, std::move(reply));
}

void SdkHost::ClearScripts() {
  std::lock_guard lock(mutex_);
  keyed_.clear();
  session_.clear();
}

std::vector<Envelope> SdkHost::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<Envelope> SdkHost::CallsTo(std::string_view module, std::string_view method) const {
  std::lock_guard lock(mutex_);
  std::vector<Envelope> out;
  for (const Envelope& e : calls_) {
    if (e.module == module && e.method == method) out.push_back(e);
  }
  return out;
}

std::optional<Envelope> SdkHost::LastCall() const {
  std::lock_guard lock(mutex_);
  if (calls_.empty()) return std::nullopt;
  return calls_.back();
}

void SdkHost::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::optional<std::string> SdkHost::Receive(int instance, Path path, const std::string& text) {
  Envelope envelope;
  envelope.instance = instance;
  envelope.path = path;
  envelope.text = text;
  try {
    platform::json::Value parsed = platform::json::ParseStrict(text);
    // JSON that is not an object, such as a list, throws nothing but leaves valid false and the
    // names empty.
    if (auto* map = parsed.IfMap()) {
      envelope.valid = true;
      // The map is moved out of parsed, so the names below have to be read from the envelope.
      envelope.map = std::move(*map);
      envelope.module = Text(envelope.map, path == Path::kKeyed ? "method_class" : "className");
      envelope.method = Text(envelope.map, path == Path::kKeyed ? "method_name" : "methodName");
    }
  } catch (const std::exception&) {
    // A request that is not JSON is recorded as it came and answered by default.
  }

  Reply reply;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the reply runs, so a reply that looks at Calls finds its own request there.
    calls_.push_back(envelope);
    auto& table = path == Path::kKeyed ? keyed_ : session_;
    if (auto it = table.find({envelope.module, envelope.method}); it != table.end()) {
      // Copied under the lock, so ClearScripts or a new script on another thread cannot destroy
      // the function while it runs.
      reply = it->second;
    }
  }
  // The reply runs outside the lock: it may post callbacks that call back into the host.
  if (reply) return reply(envelope);
  // Reached when no reply is set for this pair in the path's own table; a script for the other
  // path is not consulted.
  return std::string(kDefaultAnswer);
}

void SdkHost::Post(std::string_view object, std::string_view method, std::string text,
                   Delivery delivery) {
  auto& player = platform::engine::Player::Current();
  if (delivery == Delivery::kNow) {
    player.SendMessageNow(object, method, text);
  } else {
    player.SendMessage(std::string(object), std::string(method), std::move(text));
  }
}

void SdkHost::PostKeyed(std::int32_t key, std::optional<platform::json::Map> params,
                        Delivery delivery) {
  platform::json::Map message;
  // In this direction "method_name" carries the integer key, not a text as in requests: key 7
  // without params gives {"method_name":7}, with "method_params" absent rather than null.
  message.Set("method_name", key);
  if (params) message.Set("method_params", std::move(*params));
  PostKeyedRaw(platform::json::WriteCompact(platform::json::Value(std::move(message))), delivery);
}

void SdkHost::PostKeyedRaw(std::string text, Delivery delivery) {
  // The text is not checked here, so a malformed callback can be sent on purpose.
  Post("NativeCallbackManager", "NativeCallback", std::move(text), delivery);
}

void SdkHost::PostSession(std::int64_t session, platform::json::Value registerType,
                          std::optional<platform::json::Map> args, Delivery delivery) {
  platform::json::Map message;
  message.Set("session", session);
  message.Set("registerType", std::move(registerType));
  // Without args the key is left out, so the receiver sees a missing "args" and not a null one.
  if (args) message.Set("args", std::move(*args));
  PostSessionRaw(platform::json::WriteCompact(platform::json::Value(std::move(message))), delivery);
}

void SdkHost::ReplyToSession(const Envelope& request, std::optional<platform::json::Map> args,
                             Delivery delivery) {
  const platform::json::Value* type = request.map.Find("registerType");
  // The request's registerType is echoed with whatever JSON type it had, or 0 when missing; a
  // request without an integer session is answered with session -1.
  PostSession(request.Session(), type != nullptr ? *type : platform::json::Value(0),
              std::move(args), delivery);
}

void SdkHost::PostSessionRaw(std::string text, Delivery delivery) {
  Post("SDK2TarnManager", "SDK2Tarn", std::move(text), delivery);
}

}  // namespace host
