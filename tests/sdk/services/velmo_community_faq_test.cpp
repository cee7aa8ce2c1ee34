/*
 * Checks the community and FAQ calls in two ways: the envelope a call sends to the host, and what
 * its callback hears when the test posts an answer. An answer travels from Post under a numeric
 * key to the records held there, and from them into a Counts vector that the test compares. Keys
 * 300 and 400 belong to the lasting listeners, where a new registration takes the place of the
 * old. Keys 301 and 401 belong to one-time queries, whose records go once an answer has been read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/services/velmo_community.h"
#include "sdk/services/velmo_faq.h"
#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;
using testing_support::MapOf;
using Counts = std::vector<std::pair<bool, std::int32_t>>;

class CommunityFaqTest : public ServicesTest {
 protected:
  // The callback holds a reference, so the vector must outlive every Post that can still reach its
  // record.
  UnreadCountCallback Into(Counts& counts) {
    return [&counts](bool ok, std::int32_t n) { counts.emplace_back(ok, n); };
  }
};

TEST_F(CommunityFaqTest, Envelopes) {
  auto cb = [](bool, std::int32_t) {};
  // The last column is the expected argument JSON. An empty or missing text is still sent:
  // showSingleFAQ("") gives an empty code and showMyIssues(std::nullopt) gives a null entry.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"showCommunity", [] { VelmoCommunity::showCommunity(); }, "VelmoCommunity",
           "trn_showCommunity", std::nullopt},
          {"registerUnreadMsgListener", [&] { VelmoCommunity::registerUnreadMsgListener(cb); },
           "VelmoCommunity", "trn_registerCommunityUnreadMsgListener", std::nullopt},
          {"getCommunityUnreadMessage", [&] { VelmoCommunity::getCommunityUnreadMessage(cb); },
           "VelmoCommunity", "trn_getCommunityUnreadMessage", std::nullopt},
          {"showFAQ", [] { VelmoFAQ::showFAQ(); }, "VelmoFAQ", "trn_showFAQ", std::nullopt},
          {"showMyIssues", [] { VelmoFAQ::showMyIssues("e"); }, "VelmoFAQ", "trn_showMyIssues",
           R"({"entry":"e"})"},
          {"showMyIssues missing", [] { VelmoFAQ::showMyIssues(std::nullopt); }, "VelmoFAQ",
           "trn_showMyIssues", R"({"entry":null})"},
          {"showFAQSection", [] { VelmoFAQ::showFAQSection("s"); }, "VelmoFAQ",
           "trn_showFAQSection", R"({"sectionCode":"s"})"},
          {"showSingleFAQ", [] { VelmoFAQ::showSingleFAQ(""); }, "VelmoFAQ", "trn_showSingleFAQ",
           R"({"code":""})"},
          {"showAccountLogout", [] { VelmoFAQ::showAccountLogout("e"); }, "VelmoFAQ",
           "trn_showAccountLogout", R"({"entry":"e"})"},
          {"showCustomerServiceSpecificView",
           [] { VelmoFAQ::showCustomerServiceSpecificView("open", "home", std::nullopt); },
           "VelmoFAQ", "trn_showCustomerServiceSpecificView",
           R"({"entry":"home","action":"open"})"},
          {"showCustomerServiceSpecificView extra",
           [] { VelmoFAQ::showCustomerServiceSpecificView("open", "home", MapOf(R"({"a":1})")); },
           "VelmoFAQ", "trn_showCustomerServiceSpecificView",
           R"({"entry":"home","action":"open","extra":{"a":1}})"},
          {"registerUnreadMessageListener", [&] { VelmoFAQ::registerUnreadMessageListener(cb); },
           "VelmoFAQ", "trn_setUnreadMessageBlock", std::nullopt},
          {"getFaqUnreadMessage", [&] { VelmoFAQ::getFaqUnreadMessage(cb); }, "VelmoFAQ",
           "trn_getFaqUnreadMessage", std::nullopt},
      });
}

TEST_F(CommunityFaqTest, ListenersLastAndAreReplaced) {
  Counts first, second, faq;
  VelmoCommunity::registerUnreadMsgListener(Into(first));
  VelmoCommunity::registerUnreadMsgListener(Into(second));
  VelmoFAQ::registerUnreadMessageListener(Into(faq));
  // Both registrations share one vector, so if the first were still active the single post to 400
  // would leave two entries.
  VelmoFAQ::registerUnreadMessageListener(Into(faq));
  EXPECT_EQ(Records(300), 1u);
  EXPECT_EQ(Records(400), 1u);
  // The text "5" reads as 5, while "x" does not read and calls nobody. A false outcome still hands
  // on its count, here 6.
  Post(300, R"({"isSuccess":true,"unreadCount":"5"})");
  Post(300, R"({"isSuccess":true,"unreadCount":"x"})");
  Post(300, R"({"isSuccess":false,"unreadCount":6})");
  // Missing fields count as false and 0.
  Post(400, R"({})");
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (Counts{{true, 5}, {false, 6}}));
  EXPECT_EQ(faq, (Counts{{false, 0}}));

  VelmoCommunity::registerUnreadMsgListener(nullptr);  // clears, still sends
  EXPECT_EQ(Records(300), 0u);
  EXPECT_EQ(host->CallsTo("VelmoCommunity", "trn_registerCommunityUnreadMsgListener").size(), 3u);
}

TEST_F(CommunityFaqTest, PendingQueriesAllHearTheNextAnswer) {
  Counts a, b, c;
  VelmoFAQ::getFaqUnreadMessage(Into(a));
  VelmoFAQ::getFaqUnreadMessage(Into(b));
  // A null callback leaves no record, hence two records after three queries.
  VelmoFAQ::getFaqUnreadMessage(nullptr);
  EXPECT_EQ(Records(401), 2u);
  Post(401, R"({"isSuccess":"nope"})");  // fails: both stay
  EXPECT_EQ(Records(401), 2u);
  // The number 1 reads as true and 2.5 is cut to 2. Both waiting callbacks hear this one answer.
  Post(401, R"({"isSuccess":1,"unreadCount":2.5})");
  EXPECT_EQ(a, (Counts{{true, 2}}));
  EXPECT_EQ(b, (Counts{{true, 2}}));
  EXPECT_EQ(Records(401), 0u);

  VelmoCommunity::getCommunityUnreadMessage(Into(c));
  Post(301, R"({})");
  // The first answer used up the record, so this one reaches nobody and c keeps a single entry.
  Post(301, R"({})");
  EXPECT_EQ(c, (Counts{{false, 0}}));
}

}  // namespace
