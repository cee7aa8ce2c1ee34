/*
 * Turns notification requests into sessions on one native endpoint and turns the answers back into
 * handler calls. Except for removal, the operations first check the records or handler they cannot
 * do without, then pair the request with a parser and a bound handler. Handler registration opens
 * a listener session, adding and searching open asynchronous-callback sessions, and removal sends
 * without a completion.
 */
#include "sdk/services/velmo_local_push.h"

#include <utility>

#include "bridge/conversions.h"
#include "sdk/core/facade.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Push;
using bridge::RegisterType;
constexpr Endpoint kEndpoint{Method::kLocalModule};

// Event receiver: "action" must be a decimal integer in its text form; "data" is taken only
// when it is a map.
const auto OnReceivedParse = Parse(Field{"action", Int32TextRequired}, Field{"data", MapOrNone});

// Add completion: "success" in its text form must read "true" or "false" (1 does not); the
// message is read only for a failure.
const bridge::HashParamsParse<bool, std::string> AddCompletionParse =
    [](const Map* answer, bool& success, std::string& errMsg) {
      const Map& args = ArgumentsRequired(answer);
      success = FieldOf(args, "success", BoolTextRequired);
      // On success errMsg is left as it was passed in, and AddCompletion does not look at it then.
      // A "true" answer therefore needs no "errMsg", while a "false" one goes on to read it.
      if (!success) errMsg = FieldOf(args, "errMsg", bridge::conv::ToText);
    };

// Search completion: a "result" list of maps (or nulls) in order, anything else an empty
// list; an element of another kind fails.
std::vector<OptMap> SearchResultOf(const Map* answer) {
  std::vector<OptMap> result;
  const platform::json::List* list = nullptr;
  // A missing key and a value that is not a list both leave the pointer null, so both end as an
  // empty result.
  if (const Value* v = ArgumentsRequired(answer).Find("result")) list = v->IfList();
  if (list == nullptr) return result;
  // Nulls keep their place: a map, a null and a map give three entries with the second one none,
  // so positions match the native list.
  for (const Value& element : *list) result.push_back(MapOrFail(&element));
  return result;
}
const auto SearchCompletionParse = ParseWholeMap(&SearchResultOf);

bridge::TarnAgent::Action AddCompletion(std::shared_ptr<AddLocalPushCompletionHandler> handler) {
  // Without a handler the action stays empty, since the lambda below would dereference a null
  // pointer. Otherwise the lambda owns a share of the handler and keeps it alive as long as the
  // action exists.
  if (!handler) return {};
  return Completion(AddCompletionParse,
                    [handler = std::move(handler)](bool success, const std::string& errMsg) {
                      if (success) {
                        handler->OnSuccess();
                      } else {
                        handler->OnError(errMsg);
                      }
                    });
}

// Missing ids and an empty vector both become [], so the receiver cannot tell them apart; 7 and 9
// become [7, 9].
Value IdList(const VelmoLocalPush::Ids& ids) {
  platform::json::List list;
  if (ids) list.assign(ids->begin(), ids->end());
  return list;
}

}  // namespace

Map LocalPushContent::ToJson() const {
  return Params()
      .Set("body", body)
      .Set("extras", extras)
      .Set("title", title)
      .Set("subTitle", subTitle)
      .Set("sound", sound)
      .Set("badge", badge)
      .map();
}

Map LocalPushTrigger::ToJson() const {
  return Params()
      .Set("timeInterval", timeInterval)
      .Set("isRepeat", isRepeat)
      .Set("fireDate", fireDate)
      .map();
}

void VelmoLocalPush::ReigsterHandler(const std::shared_ptr<LocalPushHandler>& localPushHandler) {
  if (!localPushHandler) return;
  // A listener session, unlike the asynchronous-callback ones below, has to outlast its first
  // event because more may follow.
  kEndpoint.Session(
      Method::reigsterLocalPushHandler,
      Completion(OnReceivedParse, BindListener(localPushHandler, &LocalPushHandler::OnReceived)),
      RegisterType::Listener);
}

void VelmoLocalPush::Add(const std::optional<LocalPushContent>& content,
                         const std::optional<LocalPushTrigger>& trigger,
                         std::int32_t notificationId,
                         std::shared_ptr<AddLocalPushCompletionHandler> completionHandler) {
  // Both records are dereferenced below, so this check has to stay ahead of building the
  // parameters.
  if (!content || !trigger) return;
  kEndpoint.Session(Method::appendLocalPushContent,
                    Params()
                        .Set("content", content->ToJson())
                        .Set("trigger", trigger->ToJson())
                        .Set("notificationId", notificationId),
                    AddCompletion(std::move(completionHandler)), RegisterType::AsyncCallback);
}

void VelmoLocalPush::AddImmediately(
    const std::optional<LocalPushContent>& content, std::int32_t notificationId,
    std::shared_ptr<AddLocalPushCompletionHandler> completionHandler) {
  if (!content) return;
  kEndpoint.Session(
      Method::appendLocalPushContentImmediately,
      Params().Set("content", content->ToJson()).Set("notificationId", notificationId),
      AddCompletion(std::move(completionHandler)), RegisterType::AsyncCallback);
}

void VelmoLocalPush::AddDelay(const std::optional<LocalPushContent>& content, std::int32_t time,
                              bool isRepeat, std::int32_t notificationId,
                              std::shared_ptr<AddLocalPushCompletionHandler> completionHandler) {
  if (!content) return;
  // The delay and the repeat flag travel as top-level parameters here, while Add nests its timing
  // under "trigger".
  kEndpoint.Session(Method::appendLocalPushContentDelay,
                    Params()
                        .Set("content", content->ToJson())
                        .Set("notificationId", notificationId)
                        .Set("time", time)
                        .Set("isRepeat", isRepeat),
                    AddCompletion(std::move(completionHandler)), RegisterType::AsyncCallback);
}

void VelmoLocalPush::Search(
    const Ids& notificationIds, bool delivered,
    const std::shared_ptr<SearchLocalPushCompletionHandler>& completionHandler) {
  // A search is only useful for its answer, so without a handler nothing is sent, whereas Add goes
  // out even then.
  if (!completionHandler) return;
  kEndpoint.Session(
      Method::searchLocalPushContent,
      Params().Set("notificationIds", IdList(notificationIds)).Set("delivered", delivered),
      Completion(SearchCompletionParse,
                 BindListener(completionHandler, &SearchLocalPushCompletionHandler::OnCompleted)),
      RegisterType::AsyncCallback);
}

void VelmoLocalPush::Remove(const Ids& notificationIds, VelmoLocalPushType type) {
  // There is no guard here: missing ids still send the request, with an empty list beside the
  // type, and no outcome is reported back.
  kEndpoint.SessionFire(Method::removeLocalPush,
                        Params().Set("notificationIds", IdList(notificationIds)).Set("type", type));
}

}  // namespace sdk::services
