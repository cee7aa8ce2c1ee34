// The operations pages: events, paybacks, surveys and notices.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/services/velmo_event.h"
#include "sdk/services/velmo_notice.h"
#include "sdk/services/velmo_payback.h"
#include "sdk/services/velmo_survey.h"
#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;
using testing_support::MapOf;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class VelmoOperationsTest : public ServicesTest {};

TEST_F(VelmoOperationsTest, Envelopes) {
  // A named map, because ShowMaintainNotice takes a pointer and writes its callback key into the
  // map. That write is why the expected parameters hold "callback":3002 beside the uid, even
  // though the callback passed is null.
  Map user{{"uid", "7"}};
  // A row holds a label, the call, then the module, method and parameters the host should see. A
  // last column of nullopt means a call without parameters, which differs from a map holding a
  // null: compare the null rows of ShowVipRewardView and Preload.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"QueryBindRewardStatus", [] { VelmoEvent::QueryBindRewardStatus(nullptr); },
           "VelmoEvent", "trn_queryBindRewardStatus", std::nullopt},
          {"ShowBindRewardView", [] { VelmoEvent::ShowBindRewardView(); }, "VelmoEvent",
           "trn_showBindRewardView", std::nullopt},
          {"QueryVipRewardStatus", [] { VelmoEvent::QueryVipRewardStatus(nullptr); }, "VelmoEvent",
           "trn_queryVipRewardStatus", std::nullopt},
          {"ShowVipRewardView", [] { VelmoEvent::ShowVipRewardView("3"); }, "VelmoEvent",
           "trn_showVipRewardView", R"({"vipLevel":"3"})"},
          {"ShowVipRewardView null", [] { VelmoEvent::ShowVipRewardView(std::nullopt); },
           "VelmoEvent", "trn_showVipRewardView", R"({"vipLevel":null})"},
          {"ShowRedeemCodeView", [] { VelmoEvent::ShowRedeemCodeView("12"); }, "VelmoEvent",
           "trn_showRedeemCodeView", R"({"zoneId":"12"})"},
          {"ShowRedeemCodeView empty", [] { VelmoEvent::ShowRedeemCodeView(""); }, "VelmoEvent",
           "trn_showRedeemCodeView", R"({"zoneId":"0"})"},
          {"ShowRedeemCodeView null", [] { VelmoEvent::ShowRedeemCodeView(std::nullopt); },
           "VelmoEvent", "trn_showRedeemCodeView", R"({"zoneId":"0"})"},
          // Paybacks go under the event class.
          {"QueryPaybackStatus", [] { VelmoPayback::QueryPaybackStatus(nullptr); }, "VelmoEvent",
           "trn_queryPaybackStatus", std::nullopt},
          {"ShowPaybackView", [] { VelmoPayback::ShowPaybackView(); }, "VelmoEvent",
           "trn_showPaybackView", std::nullopt},
          {"QuerySurveyStatus", [] { VelmoSurvey::QuerySurveyStatus(nullptr); }, "VelmoSurvey",
           "trn_querySurveyStatus", std::nullopt},
          {"ShowSurveyListView", [] { VelmoSurvey::ShowSurveyListView(); }, "VelmoSurvey",
           "trn_showSurveyListView", std::nullopt},
          {"ShowMaintainNotice", [&] { VelmoNotice::ShowMaintainNotice(&user, nullptr); },
           "VelmoNotice", "trn_showMaintainNotice", R"({"uid":"7","callback":3002})"},
          {"ShowMaintainNoticeWithCallback",
           [] {
             VelmoNotice::ShowMaintainNoticeWithCallback(Map{{"uid", "8"}}, nullptr);
           },
           "VelmoNotice", "trn_showMaintainNoticeWithCallback", R"({"uid":"8"})"},
          {"ShowMaintainNoticeWithCallback null",
           [] { VelmoNotice::ShowMaintainNoticeWithCallback(std::nullopt, nullptr); },
           "VelmoNotice", "trn_showMaintainNoticeWithCallback", std::nullopt},
          {"CloseMaintainNotice", [] { VelmoNotice::CloseMaintainNotice(); }, "VelmoNotice",
           "trn_closeMaintainNotice", std::nullopt},
          {"ShowNaviNotice",
           [] {
             // ShowNaviNotice writes isAuto into the map it is pointed at, so it needs a variable
             // here and not a temporary.
             Map m{{"lang", "en"}};
             VelmoNotice::ShowNaviNotice(&m, true);
           },
           "VelmoNotice", "trn_showNaviNotice", R"({"lang":"en","isAuto":true})"},
          {"Preload",
           [] {
             VelmoNotice::Preload(Map{{"lang", "en"}});
           },
           "VelmoNotice", "trn_naviNoticePreLoad", R"({"lang":"en"})"},
          {"Preload null", [] { VelmoNotice::Preload(std::nullopt); }, "VelmoNotice",
           "trn_naviNoticePreLoad", std::nullopt},
          {"RegisterUnreadCountListener", [] { VelmoNotice::RegisterUnreadCountListener(nullptr); },
           "VelmoNotice", "trn_registerUnreadCountListener", std::nullopt},
          {"RegisterActionCallback", [] { VelmoNotice::RegisterActionCallback(nullptr); },
           "VelmoNotice", "trn_registerActionCallback", std::nullopt},
      });
  // Missing callbacks registered nothing.
  for (std::int32_t key : {4000, 4001, 4002, 4100, 3000, 3001, 3002, 3003})
    EXPECT_EQ(Records(key), 0u) << key;
}

TEST_F(VelmoOperationsTest, UserParams) {
  // Pins which argument lands under which key; the four are plain texts and easily swapped.
  EXPECT_EQ(VelmoNotice::GetUserParams("u", "12", "s", "en"),
            (Map{{"uid", "u"}, {"zoneId", "12"}, {"serverId", "s"}, {"lang", "en"}}));
  // The zone is the exception among missing values: empty becomes "0", while a missing uid or
  // serverId stays in the map as null.
  EXPECT_EQ(VelmoNotice::GetUserParams(std::nullopt, "", std::nullopt, "ja"),
            (Map{{"uid", nullptr}, {"zoneId", "0"}, {"serverId", nullptr}, {"lang", "ja"}}));
  // A null zone gives "0" just as an empty one does. The line above covers only the empty case.
  EXPECT_EQ(
      VelmoNotice::GetUserParams("u", std::nullopt, "s", std::nullopt).Find("zoneId")->AsText(),
      "0");
}

TEST_F(VelmoOperationsTest, MaintenanceNoticesWriteTheirKeyAndRunOnce) {
  // The map already has a "callback" entry, to show that the call overwrites it and does not keep
  // or reject the caller's value.
  Map user{{"uid", "7"}, {"callback", "old"}};
  int notified = 0;
  VelmoNotice::ShowMaintainNotice(&user, [&] { ++notified; });
  // Adds 10 where the first callback adds 1, so the total shows which callback ran and how often:
  // 11 means each ran once, while 2 or 20 would mean one ran twice.
  VelmoNotice::ShowMaintainNotice(&user, [&] { notified += 10; });
  EXPECT_EQ(user, (Map{{"uid", "7"}, {"callback", 3002}}));  // the caller's map keeps it
  // Both notices share key 3002, and the second is added beside the first and does not replace it.
  EXPECT_EQ(Records(3002), 2u);
  Post(3002, R"({})");
  // The first post ran both callbacks and removed their records, so this one finds nobody and the
  // total stays at 11.
  Post(3002, R"({})");
  EXPECT_EQ(notified, 11);
  EXPECT_EQ(Records(3002), 0u);

  std::vector<OptMap> answers;
  // This variant accepts a missing map, since it writes no key into it; ShowMaintainNotice refuses
  // one.
  VelmoNotice::ShowMaintainNoticeWithCallback(std::nullopt,
                                              [&](OptMap m) { answers.push_back(m); });
  Post(3003, R"({"state":1})");
  // Comes after the record was used up. Were it still there, the missing map would show up as a
  // second answer.
  host->PostKeyed(3003, std::nullopt, host::Delivery::kNow);
  EXPECT_EQ(answers, (std::vector<OptMap>{MapOf(R"({"state":1})")}));
  EXPECT_EQ(Records(3003), 0u);
}

TEST_F(VelmoOperationsTest, ANavigationNoticeShownTwiceOverwritesIsAuto) {
  // One map goes through both calls, so the second finds the isAuto entry left by the first.
  Map user{{"uid", "7"}};
  VelmoNotice::ShowNaviNotice(&user, true);
  VelmoNotice::ShowNaviNotice(&user, false);
  const auto calls = host->CallsTo("VelmoNotice", "trn_showNaviNotice");
  ASSERT_EQ(calls.size(), 2u);
  // The first recorded call still says true after the map has changed to false: what was sent does
  // not follow later writes to the caller's map.
  EXPECT_EQ(*calls[0].Params(), testing_support::ValueOf(R"({"uid":"7","isAuto":true})"));
  EXPECT_EQ(*calls[1].Params(), testing_support::ValueOf(R"({"uid":"7","isAuto":false})"));
  EXPECT_EQ(user, (Map{{"uid", "7"}, {"isAuto", false}}));
}

TEST_F(VelmoOperationsTest, NoticesThatWriteIntoAMissingMapAreRefused) {
  int notified = 0;
  // The refusal comes before any effect: the host is not called and the callback is not
  // registered, so nothing is left waiting under 3002. The two error lines below are the whole
  // outcome.
  VelmoNotice::ShowMaintainNotice(nullptr, [&] { ++notified; });
  VelmoNotice::ShowNaviNotice(nullptr, true);
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_EQ(Records(3002), 0u);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"ShowMaintainNotice: userParams is null",
                                                "ShowNaviNotice: userParams is null"}));
}

// A status query hears the answer to it once: queries answered long ago hear no later
// answer, and a later query gets its own.
TEST_F(VelmoOperationsTest, EachStatusQueryHearsOneAnswer) {
  using Heard = std::vector<std::string>;
  // One kind of query, with the key its answer is posted to and an answer that it can read. The
  // callback types differ, so each row hides its own behind the same function signature.
  struct Row {
    std::string name;
    std::function<void(Heard&, std::string)> query;  // a query whose callback notes its name
    std::int32_t key;
    std::string answer;
  };
  // Builds a callback for the queries that answer with a number. The name is copied because the
  // callback outlives this call; the list is held by reference and must outlive the pending
  // record.
  const auto status = [](Heard& heard, std::string name) {
    return [&heard, name](std::int32_t s) { heard.push_back(name + std::to_string(s)); };
  };
  // The same for queries that answer with an optional map. It notes whether a map came, not what
  // is in it.
  const auto map = [](Heard& heard, std::string name) {
    return [&heard, name](OptMap m) { heard.push_back(name + (m ? "map" : "none")); };
  };
  const std::vector<Row> rows = {
      {"bind reward",
       [&](Heard& h, std::string n) { VelmoEvent::QueryBindRewardStatus(status(h, n)); }, 4000,
       R"({"status":1})"},
      {"vip reward",
       [&](Heard& h, std::string n) { VelmoEvent::QueryVipRewardStatus(status(h, n)); }, 4001,
       R"({"status":1})"},
      {"payback", [&](Heard& h, std::string n) { VelmoPayback::QueryPaybackStatus(map(h, n)); },
       4002, R"({"payback":1})"},
      {"survey", [&](Heard& h, std::string n) { VelmoSurvey::QuerySurveyStatus(map(h, n)); }, 4100,
       R"({"survey":1})"},
      {"maintenance notice",
       [&](Heard& h, std::string n) {
         VelmoNotice::ShowMaintainNoticeWithCallback(std::nullopt, map(h, n));
       },
       3003, R"({"state":1})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Fresh for each row. Callbacks point into it, so no record may stay behind when the row ends;
    // the last check of the loop makes sure of that.
    Heard heard;
    row.query(heard, "a:");
    row.query(heard, "b:");
    // One answer serves every query pending under the key, so a and b both hear it.
    Post(row.key, row.answer);
    EXPECT_EQ(heard.size(), 2u);
    // Nobody is waiting now, and the size must stay at 2.
    Post(row.key, row.answer);
    EXPECT_EQ(heard.size(), 2u);
    row.query(heard, "c:");
    Post(row.key, row.answer);
    ASSERT_EQ(heard.size(), 3u);
    // Only the prefix is compared, because the rest depends on the row: "c:1" for a status,
    // "c:map" for a map. A stale a or b would show up here or in the size.
    EXPECT_EQ(heard[2].substr(0, 2), "c:");
    EXPECT_EQ(Records(row.key), 0u);
  }
}

TEST_F(VelmoOperationsTest, StatusAnswersThatDoNotReadKeepTheQueries) {
  std::vector<std::string> heard;
  // The two queries wait under different keys, 4000 and 4001, and the prefixes show that neither
  // hears the other's answer.
  VelmoEvent::QueryBindRewardStatus(
      [&](std::int32_t s) { heard.push_back("1:" + std::to_string(s)); });
  VelmoEvent::QueryVipRewardStatus(
      [&](std::int32_t s) { heard.push_back("vip:" + std::to_string(s)); });
  Post(4000, R"({"status":"x"})");  // does not read: nobody hears it, the record stays
  EXPECT_EQ(Records(4000), 1u);
  // The record kept after the unreadable answer gets this one. The fraction is accepted, and 2.5
  // is heard as 2.
  Post(4000, R"({"status":2.5})");
  // A missing status is no failure: it reads as 0 and is delivered.
  Post(4001, R"({})");
  EXPECT_EQ(heard, (std::vector<std::string>{"1:2", "vip:0"}));
}

TEST_F(VelmoOperationsTest, TheUnreadCountListenerStays) {
  std::vector<OptMap> counts;
  VelmoNotice::RegisterUnreadCountListener([&](OptMap m) { counts.push_back(m); });
  Post(3000, R"({"unread":3})");
  Post(3000, R"({"unread":4})");
  EXPECT_EQ(counts, (std::vector<OptMap>{MapOf(R"({"unread":3})"), MapOf(R"({"unread":4})")}));
  // Unlike the status queries above, the listener keeps its record after a delivery, which is why
  // the second count was heard.
  EXPECT_EQ(Records(3000), 1u);
}

TEST_F(VelmoOperationsTest, ActionsReadTheirTypeAndParameters) {
  std::vector<std::string> heard;
  VelmoNotice::RegisterActionCallback(
      [&](std::int32_t type, std::string value) { heard.push_back(std::to_string(type) + value); });
  // A second registration joins the first, so each action is heard twice, in the order of
  // registration.
  VelmoNotice::RegisterActionCallback(
      [&](std::int32_t type, std::string) { heard.push_back("again " + std::to_string(type)); });
  Post(3001, R"({"actionType":"2","actionParams":"x"})");
  // Without actionParams the value is an empty text, which leaves just "4". The type reads both as
  // text, as in the post before, and as a number.
  Post(3001, R"({"actionType":4})");
  Post(3001, R"({"actionType":3000000000})");  // beyond 32 bits: nobody hears it
  EXPECT_EQ(heard, (std::vector<std::string>{"2x", "again 2", "4", "again 4"}));
  // Neither the deliveries nor the unreadable type removed a listener.
  EXPECT_EQ(Records(3001), 2u);
}

}  // namespace
