#pragma once
// RoutineRunner: a hidden component, kept across scene loads, that runs engine routines for
// code of the vibration system that has no component of its own. Made (switched off) at the
// first use of instance().

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace Brask::VibrationSystem {

class RoutineRunner : public platform::engine::Component {
 public:
  // Makes the object "RoutineRunner" when there is none (or it was destroyed). Needs a player.
  static RoutineRunner& instance();
  // Runs the routine on the instance; without an instance the routine is dropped unrun.
  static void Run(platform::engine::Routine routine);

  void OnDestroy() override;

 private:
  static RoutineRunner*& Slot();
};

}  // namespace Brask::VibrationSystem
