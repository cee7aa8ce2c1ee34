#include "launcher/download_pass.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace launcher {
namespace {

using Action = DownloadPass::Action;

TEST(DownloadPassTest, EachEndedItemAnswersOneAction) {
  struct Case {
    const char* name;
    DownloadPass pass;
    Action action;
    std::int32_t retriesAfter;
  } cases[] = {
      {"batch still open", {12, 12, 5, 3, 1, 0}, Action::Wait, 0},
      {"batch ended", {12, 12, 5, 4, 1, 0}, Action::NextBatch, 0},
      {"last short batch ended", {12, 12, 12, 12, 0, 0}, Action::Finish, 0},
      {"pass ended with failures", {12, 12, 12, 10, 2, 0}, Action::Retry, 1},
      {"retries used up", {12, 12, 12, 10, 2, 4}, Action::AskRetry, 0},
      {"one below the limit", {12, 12, 12, 10, 2, 3}, Action::Retry, 4},
      // A retry pass of seven: the items of earlier passes count apart from its own.
      {"retry pass batch open", {12, 7, 5, 7, 2, 2}, Action::Wait, 2},
      {"retry pass batch ended", {12, 7, 5, 8, 2, 2}, Action::NextBatch, 2},
      {"retry pass ended", {12, 7, 7, 11, 1, 2}, Action::Retry, 3},
      {"retry pass finished", {12, 7, 7, 12, 0, 2}, Action::Finish, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.pass.AfterItem(), c.action) << c.name;
    EXPECT_EQ(c.pass.RetriesAfter(c.pass.AfterItem()), c.retriesAfter) << c.name;
  }
}

TEST(DownloadPassTest, ABatchNeverPassesFiveNorThePass) {
  const DownloadPass fresh{12, 12, 0, 0, 0, 0};
  EXPECT_EQ(fresh.BatchRoom(0), 5);
  EXPECT_EQ(fresh.BatchRoom(4), 1);
  EXPECT_EQ(fresh.BatchRoom(5), 0);
  const DownloadPass tail{12, 12, 10, 10, 0, 0};
  EXPECT_EQ(tail.BatchRoom(0), 2);
  EXPECT_EQ(tail.BatchRoom(1), 2) << "the pass's own count limits it";
  EXPECT_EQ((DownloadPass{3, 3, 3, 3, 0, 0}).BatchRoom(0), 0);
}

// An owner acting on the answers as step 12 does: a stored item ends as it starts (inside its
// batch, which then may give way to the next), the others end in the order they started once
// their batch is out, and the item at a given place of a given pass fails. The trace shows the
// requests of each batch, the retries and the end.
struct Update {
  std::int32_t items;
  std::set<std::int32_t> stored;                 // places in the first pass
  std::vector<std::set<std::int32_t>> failures;  // per pass, places within that pass

  std::string Run(int maxPasses) const {
    std::string trace;
    DownloadPass pass{items, items, 0, 0, 0, 0};
    for (int number = 0; number < maxPasses; ++number) {
      pass.started = 0;
      pass.failures = 0;
      bool again = true;
      bool ended = false;
      auto end = [&](std::int32_t place) {
        const bool failed =
            static_cast<std::size_t>(number) < failures.size() && failures[number].contains(place);
        (failed ? pass.failures : pass.successes) += 1;
        const Action action = pass.AfterItem();
        pass.retries = pass.RetriesAfter(action);
        switch (action) {
          case Action::Wait:
            return;
          case Action::NextBatch:
            again = true;
            return;
          case Action::Retry:
            ++pass.retries;  // the new pass counts once more as it starts
            trace += " retry ";
            break;
          case Action::AskRetry:
            ++pass.retries;  // the player's retry, as it starts
            trace += " ask ";
            break;
          case Action::Finish:
            trace += " finish";
            break;
        }
        ended = true;
      };
      while (again && !ended) {
        again = false;
        std::vector<std::int32_t> open;
        for (std::int32_t inBatch = 0; !again && !ended && pass.BatchRoom(inBatch) > 0; ++inBatch) {
          const std::int32_t place = pass.started++;
          if (number == 0 && stored.contains(place)) {
            end(place);
          } else {
            open.push_back(place);
          }
        }
        if (!open.empty()) trace += "[" + std::to_string(open.size()) + "]";
        for (std::int32_t place : open) end(place);
      }
      if (trace.ends_with("finish")) return trace;
      pass.passSize = pass.failures;
    }
    return trace;
  }
};

TEST(DownloadPassTest, PassesOfMoreThanFiveRunInBatchesAndRetryOnlyTheirFailures) {
  struct Case {
    const char* name;
    Update update;
    const char* trace;
  } cases[] = {
      {"twelve without a failure", {12, {}, {}}, "[5][5][2] finish"},
      {"every item stored", {7, {0, 1, 2, 3, 4, 5, 6}, {}}, " finish"},
      {"stored items make room in their batch", {12, {0, 1, 4}, {}}, "[4][5] finish"},
      {"all but three stored", {12, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}}, "[3] finish"},
      {"two failures, one retry pass", {7, {}, {{1, 6}}}, "[5][2] retry [2] finish"},
      {"a retry pass of seven", {9, {}, {{0, 1, 2, 3, 4, 5, 6}}}, "[5][4] retry [5][2] finish"},
      {"three passes then the dialog, then a round more",
       {6, {}, {{0}, {0}, {0}, {}}},
       "[5][1] retry [1] retry [1] ask [1] finish"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.update.Run(6), c.trace) << c.name;
}

}  // namespace
}  // namespace launcher
