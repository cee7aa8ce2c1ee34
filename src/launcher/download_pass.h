#pragma once
// DownloadPass: the rules of the download passes of update step 12, over the counters the
// owner keeps. A pass starts its items in batches of at most BatchSize; the next batch starts
// only when every started item of the pass has ended. When every item of the pass has ended,
// the update finishes if nothing failed; otherwise the failed items run again as a new pass,
// automatically while the retry count is below MaxRetryDownFileTimes, else after dialog 1012.
//
//   const DownloadPass pass{m_DownLoadFileCount, passSize, m_DownLoadFileIndex,
//                           successes, failures, m_CurRetryDownTimes};
//   switch (pass.AfterItem()) { case DownloadPass::Action::NextBatch: ...; }
//   m_CurRetryDownTimes = pass.RetriesAfter(action);
//
// The retry count rises by two for each automatic pass (once on the decision, once when the
// pass starts) and by one for a pass the player asked for, so each round runs three passes.

#include <algorithm>
#include <cstdint>

namespace launcher {

struct DownloadPass {
  enum class Action {
    Wait,       // started items are still open
    NextBatch,  // every started item has ended and some of the pass have not started
    Retry,      // the pass has ended with failures: run them again at once
    AskRetry,   // the same, with the automatic retries used up: dialog 1012
    Finish,     // every item of the update has arrived
  };

  static constexpr std::int32_t BatchSize = 5;
  static constexpr std::int32_t MaxRetryDownFileTimes = 4;

  std::int32_t fileCount = 0;  // items of the whole update
  std::int32_t passSize = 0;   // items of this pass
  std::int32_t started = 0;    // items of this pass started so far
  std::int32_t successes = 0;  // items arrived, in every pass so far
  std::int32_t failures = 0;   // items failed in this pass
  std::int32_t retries = 0;    // the retry count

  // What the owner does once an item has ended (and been counted).
  constexpr Action AfterItem() const {
    if (successes + failures == fileCount) {
      if (failures == 0) return Action::Finish;
      return retries < MaxRetryDownFileTimes ? Action::Retry : Action::AskRetry;
    }
    // Items that arrived in earlier passes are not part of this one.
    const std::int32_t earlier = fileCount - passSize;
    return successes + failures == started + earlier ? Action::NextBatch : Action::Wait;
  }

  // The retry count once the owner acts on action: a dialog starts a new round.
  constexpr std::int32_t RetriesAfter(Action action) const {
    switch (action) {
      case Action::Retry:
        return retries + 1;
      case Action::AskRetry:
        return 0;
      default:
        return retries;
    }
  }

  // How many items a batch may still start: at most BatchSize, never past the pass.
  constexpr std::int32_t BatchRoom(std::int32_t startedInBatch) const {
    return std::max(0, std::min(BatchSize - startedInBatch, passSize - started));
  }
};

}  // namespace launcher
