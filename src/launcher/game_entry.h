#pragma once
// GameEntry: the one place every road of the update chain ends in (updating off, no update
// needed, the optional store update declined, no remote file list, a finished download).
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
  // Replaces how the game is entered (a process reset restores the default).
  static void SetHook(Hook hook);
};

}  // namespace launcher
