/*
 * Keeps one component alive to run routines for others. Slot holds the pointer; instance() fills
 * it and Run only reads it, so instance() must have been called before Run.
 */
#include "presentation/haptics/routine_runner.h"

#include <utility>

#include "platform/engine/game_object.h"
#include "platform/engine/player.h"
#include "platform/process/process_state.h"

namespace Brask::VibrationSystem {

RoutineRunner*& RoutineRunner::Slot() {
  static RoutineRunner* s_instance = [] {
    // The hook must not run during this initialiser, as it calls Slot() itself.
    platform::ProcessState::OnReset([] { Slot() = nullptr; });
    return nullptr;
  }();
  return s_instance;
}

RoutineRunner& RoutineRunner::instance() {
  RoutineRunner*& s_instance = Slot();
  if (s_instance == nullptr || s_instance->Destroyed()) {
    platform::engine::Player& player = platform::engine::Player::Current();
    platform::engine::GameObject& object = player.CreateObject("RoutineRunner");
    player.DontDestroyOnLoad(object);
    s_instance = &object.AddComponent<RoutineRunner>();
    s_instance->SetEnabled(false);
  }
  return *s_instance;
}

void RoutineRunner::Run(platform::engine::Routine routine) {
  RoutineRunner* s_instance = Slot();
  if (s_instance == nullptr || s_instance->Destroyed()) return;
  s_instance->StartRoutine(std::move(routine));
}

void RoutineRunner::OnDestroy() {
  // A runner destroyed after its replacement was made must not clear the replacement's slot.
  if (Slot() == this) Slot() = nullptr;
}

}  // namespace Brask::VibrationSystem
