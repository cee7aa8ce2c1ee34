/*
 * Exercises the local push calls, which tie every request to a numbered session instead of a
 * shared key. A test makes a call, finds its session by class and method name, and answers that
 * session; the answer comes out as a line in the Recorder. Add and search sessions end with the
 * first answer that reads, while a handler registration stays open until an answer marked as the
 * last. An answer that does not read calls nobody and leaves its session waiting. Calls that fail
 * a guard must neither send anything nor use up a session number.
 */
#include "sdk/services/velmo_local_push.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session_services_test.h"
#include "support/bridge_test.h"

namespace {

using namespace sdk::services;
using services_test::SessionServicesTest;
using testing_support::MapOf;

// The tests compare this text with the class name in the envelopes, so it has to stay letter for
// letter as it is sent.
constexpr const char* kClass = "VelmoLoalPush";

// Serves as all three handler kinds, so one object can be passed to any call under test. The calls
// vector keeps the order of events across the kinds, while data and found keep the payloads of
// received events and completed searches. The name goes in front of each line, which shows who was
// called when a test uses two recorders.
class Recorder : public LocalPushHandler,
                 public AddLocalPushCompletionHandler,
                 public SearchLocalPushCompletionHandler {
 public:
  explicit Recorder(std::string name = "") : name_(std::move(name)) {}
  std::vector<std::string> calls;
  std::vector<OptMap> data;
  std::vector<std::vector<OptMap>> found;

  void OnReceived(std::int32_t action, OptMap d) override {
    calls.push_back(name_ + "received " + std::to_string(action));
    data.push_back(std::move(d));
  }
  void OnSuccess() override { calls.push_back(name_ + "success"); }
  void OnError(const std::string& errMsg) override { calls.push_back(name_ + "error " + errMsg); }
  void OnCompleted(std::vector<OptMap> result) override {
    calls.push_back(name_ + "completed");
    found.push_back(std::move(result));
  }

 private:
  std::string name_;
};

class VelmoLocalPushTest : public SessionServicesTest {
 protected:
  std::shared_ptr<Recorder> r = std::make_shared<Recorder>();
  // Only title and body are set, so the remaining fields show their defaults in the expected JSON.
  LocalPushContent content{"T", "B"};
};

// Unset fields are written as null, not left out, and badge is a plain number that starts at 0.
TEST_F(VelmoLocalPushTest, RecordsKeepEveryKeyWithNulls) {
  EXPECT_EQ(content.ToJson(), (Map{{"body", "B"},
                                   {"extras", nullptr},
                                   {"title", "T"},
                                   {"subTitle", nullptr},
                                   {"sound", nullptr},
                                   {"badge", 0}}));
  LocalPushContent full(std::nullopt, "b");
  full.subTitle = "s";
  full.sound = "ding";
  full.badge = 3;
  full.extras = Map{{"k", "v"}};
  EXPECT_EQ(full.ToJson(), (Map{{"body", "b"},
                                {"extras", Map{{"k", "v"}}},
                                {"title", nullptr},
                                {"subTitle", "s"},
                                {"sound", "ding"},
                                {"badge", 3}}));
  // The times are doubles on the wire.
  EXPECT_EQ(LocalPushTrigger(30, 60, true).ToJson(),
            (Map{{"timeInterval", 60.0}, {"isRepeat", true}, {"fireDate", 30.0}}));
}

TEST_F(VelmoLocalPushTest, Envelopes) {
  // The JSON of the fixture's content, spliced into each row that sends it. It has to change
  // together with the content member above.
  const std::string c =
      R"({"body":"B","extras":null,"title":"T","subTitle":null,"sound":null,"badge":0})";
  // AddImmediately runs with a null handler and still sends, so a completion handler is optional
  // there. A missing id list goes out as an empty array, not as null, for both Search and Remove.
  ExpectSessionEnvelopes({
      {"ReigsterHandler", [&] { VelmoLocalPush::ReigsterHandler(r); }, kClass,
       "trn_reigsterLocalPushHandler", "{}", 1},
      {"Add", [&] { VelmoLocalPush::Add(content, LocalPushTrigger(30, 60.5, true), 9, r); }, kClass,
       "trn_appendLocalPushContent",
       R"({"content":)" + c +
           R"(,"trigger":{"timeInterval":60.5,"isRepeat":true,"fireDate":30},"notificationId":9})",
       0},
      {"AddImmediately", [&] { VelmoLocalPush::AddImmediately(content, 7, nullptr); }, kClass,
       "trn_appendLocalPushContentImmediately", R"({"content":)" + c + R"(,"notificationId":7})",
       0},
      {"AddDelay", [&] { VelmoLocalPush::AddDelay(content, 120, false, -1, r); }, kClass,
       "trn_appendLocalPushContentDelay",
       R"({"content":)" + c + R"(,"notificationId":-1,"time":120,"isRepeat":false})", 0},
      {"Search",
       [&] {
         // The outer braces build the optional and the inner ones the list of ids.
         VelmoLocalPush::Search({{1, 2}}, true, r);
       },
       kClass, "trn_searchLocalPushContent", R"({"notificationIds":[1,2],"delivered":true})", 0},
      {"Search without ids", [&] { VelmoLocalPush::Search(std::nullopt, false, r); }, kClass,
       "trn_searchLocalPushContent", R"({"notificationIds":[],"delivered":false})", 0},
      {"Remove",
       [] {
         VelmoLocalPush::Remove({{3, 4}}, VelmoLocalPushType::Pending);
       },
       kClass, "trn_removeLocalPush", R"({"notificationIds":[3,4],"type":1})", 0},
      {"Remove without ids", [] { VelmoLocalPush::Remove(std::nullopt, VelmoLocalPushType::All); },
       kClass, "trn_removeLocalPush", R"({"notificationIds":[],"type":0})", 0},
  });
}

TEST_F(VelmoLocalPushTest, AFailedGuardSendsNothingAndTakesNoSession) {
  // The two removals bracket the guarded calls. Their session numbers, 0 and 1, follow each other
  // directly, which proves that none of the calls between them took a number.
  VelmoLocalPush::Remove(std::nullopt, VelmoLocalPushType::All);  // session 0
  // Each of these six calls lacks something it needs: a handler to register, a trigger, the
  // content, or a handler for the search result.
  VelmoLocalPush::ReigsterHandler(nullptr);
  VelmoLocalPush::Add(content, std::nullopt, 1, r);
  VelmoLocalPush::Add(std::nullopt, LocalPushTrigger(1, 2, false), 1, r);
  VelmoLocalPush::AddImmediately(std::nullopt, 1, r);
  VelmoLocalPush::AddDelay(std::nullopt, 1, true, 1, r);
  VelmoLocalPush::Search({{1}}, true, nullptr);
  VelmoLocalPush::Remove(std::nullopt, VelmoLocalPushType::All);  // session 1
  const auto calls = host->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Session(), 0);
  EXPECT_EQ(calls[1].Session(), 1);
  EXPECT_FALSE(Pending(calls[0]) || Pending(calls[1]));  // removal registers nothing
  // A failed guard is not reported through OnError either; the handler hears nothing at all.
  EXPECT_TRUE(r->calls.empty());
}

TEST_F(VelmoLocalPushTest, AddCompletionsReadTheSuccessTextOnce) {
  struct Case {
    const char* answer;
    std::vector<std::string> calls;
  };
  // Success is read as text, with case and outer blanks ignored, so " TRUE " passes. The number 1
  // or a missing field does not read, and no handler method is called. A failure without errMsg
  // reports an empty text, which gives "error " with its trailing blank.
  const Case cases[] = {
      {R"({"success":true})", {"success"}},
      {R"({"success":" TRUE "})", {"success"}},
      {R"({"success":"false","errMsg":"full"})", {"error full"}},
      {R"({"success":false})", {"error "}},
      {R"({"success":1})", {}},
      {R"({"errMsg":"x"})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // OnlySession looks for a single matching call, so the calls of the previous case must go
    // first.
    host->ClearCalls();
    r->calls.clear();
    VelmoLocalPush::AddImmediately(content, 1, r);
    const auto add = OnlySession(kClass, "trn_appendLocalPushContentImmediately");
    Answer(add, c.answer);
    EXPECT_EQ(r->calls, c.calls);
    // An answer that reads ends the session; one that does not leaves it waiting.
    EXPECT_EQ(Pending(add), c.calls.empty());
    Answer(add, R"({"success":true})");  // a later answer reaches only a waiting session
    // For {"success":1} nothing was called before, so the later answer brings the count from 0 to
    // 1. In the cases that were already answered the count stays at 1.
    EXPECT_EQ(r->calls.size(), c.calls.empty() ? 1u : c.calls.size());
  }
}

TEST_F(VelmoLocalPushTest, AnswersGoToTheirOwnSessionOnly) {
  auto first = std::make_shared<Recorder>("1 ");
  auto second = std::make_shared<Recorder>("2 ");
  VelmoLocalPush::AddDelay(content, 5, false, 1, first);
  VelmoLocalPush::AddDelay(content, 5, false, 2, second);
  const auto adds = SessionsTo(kClass, "trn_appendLocalPushContentDelay");
  ASSERT_EQ(adds.size(), 2u);
  // The later session is answered first, which shows that delivery goes by session and not by the
  // order of the calls.
  Answer(adds[1], R"({"success":true})");
  Answer(adds[1], R"({"success":true})");  // the second's session is over: ignored
  Answer(adds[0], R"({"success":false,"errMsg":"e"})");
  EXPECT_EQ(first->calls, std::vector<std::string>{"1 error e"});
  EXPECT_EQ(second->calls, std::vector<std::string>{"2 success"});
  EXPECT_FALSE(Pending(adds[0]) || Pending(adds[1]));
}

TEST_F(VelmoLocalPushTest, EventReceiversLastAndEachHearsItsOwnSession) {
  auto a = std::make_shared<Recorder>("A ");
  auto b = std::make_shared<Recorder>("B ");
  VelmoLocalPush::ReigsterHandler(a);
  // A second registration does not replace the first: each has its own session, and both are still
  // pending after the answers below.
  VelmoLocalPush::ReigsterHandler(b);
  const auto regs = SessionsTo(kClass, "trn_reigsterLocalPushHandler");
  ASSERT_EQ(regs.size(), 2u);

  // The action reads from "2", 2 and 3.0 alike. Data that is no map, such as "x", arrives as
  // nullopt, just as missing data does.
  Answer(regs[0], R"({"action":"2","data":{"k":"v"}})");
  Answer(regs[0], R"({"action":2,"data":"x"})");
  Answer(regs[0], R"({"action":3.0})");
  Answer(regs[0], R"({"action":"open"})");  // not an integer: nothing is called
  Answer(regs[1], R"({"data":{}})");        // no action: nothing is called
  EXPECT_EQ(a->calls, (std::vector<std::string>{"A received 2", "A received 2", "A received 3"}));
  EXPECT_EQ(a->data, (std::vector<OptMap>{MapOf(R"({"k":"v"})"), std::nullopt, std::nullopt}));
  EXPECT_TRUE(b->calls.empty());
  EXPECT_TRUE(Pending(regs[0]) && Pending(regs[1]));

  // An answer marked as the last one runs the receiver and ends its session.
  AnswerAs(regs[1], "AsyncCallback", R"({"action":"1"})");
  // The answer before this one already ended the session, so b keeps its single entry.
  AnswerAs(regs[1], 1, R"({"action":"1"})");
  EXPECT_EQ(b->calls, std::vector<std::string>{"B received 1"});
  EXPECT_FALSE(Pending(regs[1]));
  EXPECT_TRUE(Pending(regs[0]));
}

TEST_F(VelmoLocalPushTest, SearchHandsOnTheResultMaps) {
  struct Case {
    const char* answer;
    // The outer optional separates a handler that is not called from one that is called with an
    // empty list.
    std::optional<std::vector<OptMap>> found;  // none: the handler is not called
  };
  // A null entry is kept as nullopt in its place. A missing result, or one that is no list,
  // completes with an empty list, but a single entry that is neither map nor null, such as 5,
  // fails the whole delivery.
  const Case cases[] = {
      {R"({"result":[{"id":1},{"id":2}]})",
       std::vector<OptMap>{MapOf(R"({"id":1})"), MapOf(R"({"id":2})")}},
      {R"({"result":[null,{"id":3}]})", std::vector<OptMap>{std::nullopt, MapOf(R"({"id":3})")}},
      {R"({})", std::vector<OptMap>{}},
      {R"({"result":"none"})", std::vector<OptMap>{}},
      {R"({"result":[5]})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    host->ClearCalls();
    r->found.clear();
    VelmoLocalPush::Search(std::nullopt, false, r);
    Answer(OnlySession(kClass, "trn_searchLocalPushContent"), c.answer);
    if (c.found) {
      // The outer list has one element, so the handler must have completed exactly once.
      EXPECT_EQ(r->found, std::vector<std::vector<OptMap>>{*c.found});
    } else {
      EXPECT_TRUE(r->found.empty());
    }
  }
  // A completion without args fails its delivery too.
  host->ClearCalls();
  VelmoLocalPush::Search(std::nullopt, false, r);
  const auto search = OnlySession(kClass, "trn_searchLocalPushContent");
  // No argument map at all is not the same as an empty one: {} completes with an empty list, while
  // this leaves the session waiting.
  host->ReplyToSession(search, std::nullopt, host::Delivery::kNow);
  EXPECT_TRUE(Pending(search));
}

}  // namespace
