/*
 * Turns the player's object tree into terminal text, and the answers to dialogs back into button
 * clicks. Draw writes the progress first, then offers each started dialog through ShowDialog,
 * which obtains an answer and presses the matching button. The flag lineOpen_ records that the
 * progress line has no line break yet; Finish supplies it before a dialog or another writer's
 * output appears.
 */
#include "launcher/terminal_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "launcher/qx_update_confirm.h"
#include "platform/ui/ui_elements.h"

namespace launcher_app {

namespace {

using platform::engine::GameObject;

// A missing, inactive or textless object gives an empty string, so callers can join the pieces
// without checks of their own.
std::string TextAt(GameObject& root, const char* path) {
  GameObject* obj = root.FindChild(path);
  if (obj == nullptr || !obj->IsActive()) return "";
  auto* text = obj->GetComponent<platform::ui::Text>();
  return text == nullptr ? "" : text->text;
}

bool Visible(GameObject& root, const char* path) {
  GameObject* obj = root.FindChild(path);
  return obj != nullptr && obj->IsActive();
}

std::string Bar(float fill) {
  constexpr int kWidth = 30;
  // A fill of 0.5 gives 15 marks and 15 dots. The clamp matters beyond the range: 1.2 would give
  // 36, and the negative count of dots, cast to an unsigned size, would ask for an enormous
  // string.
  const int done = std::clamp(static_cast<int>(std::lround(fill * kWidth)), 0, kWidth);
  return "[" + std::string(static_cast<std::size_t>(done), '#') +
         std::string(static_cast<std::size_t>(kWidth - done), '.') + "]";
}

}  // namespace

void TerminalView::Draw(platform::engine::Player& player) {
  DrawProgress(player);
  std::vector<GameObject*> open;
  for (GameObject* obj : player.Objects()) {
    auto* dialog = obj->GetComponent<launcher::QXUpdateConfirm>();
    // A dialog's buttons are wired when it starts; before that a press would do nothing.
    if (dialog == nullptr || obj->Destroyed() || !dialog->Started()) continue;
    // Dialogs are gathered first and answered later, so no button is pressed while the player's
    // object list is being walked.
    open.push_back(obj);
  }
  // Forget dialogs that have closed, so a new one at the same place counts as new.
  std::erase_if(answeredIn_, [&](const auto& seen) {
    // Keys are only compared as addresses, so an entry may outlast its object until this point.
    return std::find(open.begin(), open.end(), seen.first) == open.end();
  });
  // A dialog is offered once per frame while it is open: an answer that closes it takes effect
  // at the end of the frame, one that leaves it open (a store dialog's confirm) waits for the
  // next answer, which the next frame asks for.
  const std::int64_t frame = player.FrameCount();
  for (GameObject* obj : open) {
    const auto seen = answeredIn_.find(obj);
    // A dialog answered in frame 7 is skipped if Draw runs again in frame 7, and offered as still
    // open in frame 8.
    if (seen != answeredIn_.end() && seen->second == frame) continue;
    // Inserting into a map leaves its iterators valid, so seen still tells on the next line
    // whether the dialog had been offered before.
    answeredIn_[obj] = frame;
    ShowDialog(*obj, seen != answeredIn_.end());
  }
}

void TerminalView::DrawProgress(platform::engine::Player& player) {
  GameObject* node = player.Find("ProgressNode");
  if (node == nullptr) return;
  std::string line = TextAt(*node, "tips");
  if (Visible(*node, "group")) {
    float fill = 0;
    if (GameObject* bar = node->FindChild("group/bar")) {
      if (auto* image = bar->GetComponent<platform::ui::Image>()) fill = image->fillAmount;
    }
    line +=
        "  " + Bar(fill) + " " + TextAt(*node, "group/percent") + " " + TextAt(*node, "group/size");
  }
  if (line == lastLine_) return;
  lastLine_ = line;
  if (settings_.inPlace) {
    // The carriage return goes back to the first column and the escape sequence erases the rest,
    // so a shorter line leaves no tail of the longer one.
    out_ << "\r\x1b[K" << line << std::flush;
    lineOpen_ = true;
  } else {
    out_ << line << '\n' << std::flush;
  }
}

void TerminalView::ShowDialog(GameObject& dialog, bool again) {
  Finish();
  ++dialogsShown_;
  const std::string title = TextAt(dialog, "bg/titletxt");
  out_ << "+-- " << (title.empty() ? "Notice" : title) << (again ? " (still open)" : "") << '\n'
       << "| " << TextAt(dialog, "bg/confirmtxt") << '\n';
  // The second choice is fixed before the answer is taken, so the caption shown for "q" belongs to
  // the button that is pressed.
  const bool cancel = Visible(dialog, "bg/CancelBtn");
  const char* other = cancel ? "bg/CancelBtn" : "bg/QuitBtn";
  out_ << "| [c] " << TextAt(dialog, "bg/ConfirmBtn/text") << "   [q] "
       << TextAt(dialog, (std::string(other) + "/text").c_str()) << '\n';
  const DialogAnswer answer = settings_.interactive ? Ask() : settings_.preset;
  out_ << "+-- " << (answer == DialogAnswer::kConfirm ? "confirmed" : "quit") << '\n' << std::flush;
  // The dialog now stands below the last progress line; forgetting that line makes the next draw
  // write it again even if it has not changed.
  lastLine_.clear();
  const char* button = answer == DialogAnswer::kConfirm ? "bg/ConfirmBtn" : other;
  if (GameObject* obj = dialog.FindChild(button)) {
    if (auto* pressed = obj->GetComponent<platform::ui::Button>()) pressed->Click();
  }
}

DialogAnswer TerminalView::Ask() {
  for (;;) {
    out_ << "> " << std::flush;
    std::string reply;
    // End of input counts as quit; otherwise this loop would never end on a closed input.
    if (!std::getline(in_, reply)) return DialogAnswer::kQuit;
    if (reply == "c" || reply == "C") return DialogAnswer::kConfirm;
    if (reply == "q" || reply == "Q") return DialogAnswer::kQuit;
    out_ << "Please answer c (confirm) or q (quit).\n";
  }
}

void TerminalView::Finish() {
  if (lineOpen_) out_ << '\n' << std::flush;
  lineOpen_ = false;
}

TerminalView::OthersBuffer::int_type TerminalView::OthersBuffer::overflow(int_type c) {
  // An end-of-file argument means there is no character to write, and success must be reported
  // with some other value.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // The buffer has no storage of its own, so single characters arrive here and blocks in xsputn.
  // After the first write Finish has nothing left to end.
  view_.Finish();
  view_.out_.put(traits_type::to_char_type(c));
  return view_.out_ ? c : traits_type::eof();
}

std::streamsize TerminalView::OthersBuffer::xsputn(const char* s, std::streamsize n) {
  view_.Finish();
  view_.out_.write(s, n);
  return view_.out_ ? n : 0;
}

int TerminalView::OthersBuffer::sync() {
  view_.out_.flush();
  return view_.out_ ? 0 : -1;
}

}  // namespace launcher_app
