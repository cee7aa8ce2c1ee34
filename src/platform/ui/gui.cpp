/*
 * Passes each drawing call to the process's one GuiRecorder, where a button's result comes from an
 * earlier tap and the background colour carries over between frames.
 */
#include "platform/ui/gui.h"

#include "platform/ui/gui_recorder.h"

namespace platform::ui {

bool Gui::Button(const Rect& rect, std::string_view text) {
  return GuiRecorder::Instance().RecordButton(rect, text);
}

void Gui::Label(const Rect& rect, std::string_view text, const GuiStyle& style) {
  GuiRecorder::Instance().RecordLabel(rect, text, style);
}

void Gui::SetBackgroundColor(const Color& color) { GuiRecorder::Instance().background = color; }

Color Gui::BackgroundColor() { return GuiRecorder::Instance().background; }

}  // namespace platform::ui
