#pragma once
// GameEntry: the one place every road of the update chain ends in (updating off, no update
// needed, the optional store update declined, no remote file list, a finished download). It
// runs QXEnterGame::StartGame unless a program or tool put something else in its place.
//
//   GameEntry::Enter(*this);     // from a launcher component: the entering runs on it
//
// Main thread only.

#include <functional>

namespace launcher {

class QXBaseMono;

class GameEntry {
 public:
  GameEntry() = delete;

  using Hook = std::function<void(QXBaseMono& monoUtils)>;

  static void Enter(QXBaseMono& monoUtils);
  // Replaces how the game is entered; an empty hook enters nothing (a process reset restores
  // QXEnterGame::StartGame).
  static void SetHook(Hook hook);
};

}  // namespace launcher
