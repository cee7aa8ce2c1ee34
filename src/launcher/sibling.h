#pragma once
// Sibling: the launcher component of type T on the same scene object as self, for the steps
// that hand on from one launcher component to the next. A scene without it is a build error of
// the scene: the step writes an engine error line naming what is missing, and the chain stops.
//
//   if (auto* check = Sibling<QXCheckUpdateUtil>(*this, "QXCheckUpdateUtil")) {
//     check->StartResourceUpdate_Step5(version);
//   }

#include <string>
#include <string_view>

#include "launcher/launcher_log.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace launcher {

template <class T>
T* Sibling(const platform::engine::Component& self, std::string_view typeName) {
  T* found = self.gameObject().GetComponent<T>();
  if (found == nullptr) {
    LogError("Update  no " + std::string(typeName) + " on " + self.gameObject().Name());
  }
  return found;
}

}  // namespace launcher
