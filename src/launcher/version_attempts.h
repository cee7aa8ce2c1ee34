#pragma once
// VersionAttempts: the bookkeeping of asking every version-service address at once, shared by
// the start-up request and update step 7. Each attempt takes its own first successful answer
// (an empty body counts), ignores every later answer and every answer of an earlier attempt,
// and counts the failures up to the number of addresses, when its dialog opens once.
//
//   const auto attempt = attempts_.Begin(addresses.size());
//   if (!attempt) { ...open the dialog: no address can answer... }
//   for (address : addresses) Load(address, [this, run = *attempt](txt, ok, code) {
//     if (attempts_.IsCurrent(run)) OnAnswer(txt, ok, code);
//   });
//   void OnAnswer(txt, ok, code) {
//     switch (attempts_.OnAnswer(ok, m_LoadVerTimes)) {
//       case VersionAttempts::Answer::Take: ...read txt...; break;
//       case VersionAttempts::Answer::AllFailed: ...open the dialog...; break;
//       default: break;
//     }
//   }
//
// OnAnswer writes "MainApp   CompareHttpRomateVersion   ------<failures>" for every answer it
// does not ignore, with the failure count before this answer.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace launcher {

class VersionAttempts {
 public:
  enum class Answer {
    Ignore,     // one after the attempt's answer was taken
    Take,       // the attempt's first success
    Failed,     // a failure, with other addresses still to answer
    AllFailed,  // the failure of the last address still to answer
  };

  // A new attempt over count addresses; nullopt (with an error line) when there are none.
  std::optional<std::int64_t> Begin(std::size_t count);
  // Whether answers of attempt still count (no later attempt has begun).
  bool IsCurrent(std::int64_t attempt) const { return attempt == attempt_; }
  // One answer of the current attempt; failures is the owner's count, raised by each failure.
  Answer OnAnswer(bool result, std::int32_t& failures);

 private:
  std::int64_t attempt_ = 0;
  bool taken_ = false;
  std::size_t addresses_ = 0;
};

}  // namespace launcher
