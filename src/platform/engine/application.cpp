#include "platform/engine/application.h"

#include <clocale>
#include <locale>
#include <stdexcept>

namespace platform::engine {

void Application::Quit(int exitCode) {
  if (quitRequests_ == 0) exitCode_ = exitCode;
  ++quitRequests_;
}

void Application::SetCulture(std::string_view name) {
  if (name != "en-US") {
    throw std::invalid_argument("unsupported culture " + std::string(name));
  }
  // The classic locales format numbers as en-US does without grouping ("." as decimal point),
  // which is all the system's "F2" figures and float texts need.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
  culture_ = std::string(name);
}

}  // namespace platform::engine
