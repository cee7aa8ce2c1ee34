#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/builtin_resources.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log_hub.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/preferences.h"
#include "platform/engine/routine.h"

namespace platform::engine {

// The one way work made on another thread reaches the main thread: Player::Post, or, for a
// thread that may outlive the player (the web worker, a socket thread), the MainThreadPoster
// that Player::Poster gives, taken on the main thread. Web results and the log lines a hook
// hands over (the error overlay) come this way. A task runs at the start of the player's next
// Tick, guarded; posted once the player is gone, it is dropped unrun. The debugging channel
// keeps its own bounded queue of received requests, which the main thread takes one a frame:
// reading from the socket pauses while it is full, which a push into the player cannot do.
class MainThreadPoster {
 public:
  // Posts nowhere (every Post returns false).
  MainThreadPoster() = default;
  // Thread-safe. False when the task was dropped: no player, or its player is gone.
  bool Post(std::function<void()> task) const;

 private:
  friend class Player;
  struct Queue {
    std::mutex mutex;
    bool open = true;
    std::vector<std::function<void()>> tasks;
  };
  explicit MainThreadPoster(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<Queue> queue_;
};

// The headless engine player: scene, clock, main-thread queue and log hub. One per process at a
// time. Its main thread is the thread that made it; everything except Post, SendMessage and
// Log() is main-thread only, which debug and test builds check (main_thread.h).
//
// A frame is Tick(seconds): advance the clock, then
//   1. run posted tasks,          2. deliver queued engine messages,
//   3. run pending Start()s,      4. Update(dt) of active enabled started components,
//   5. resume due routines,       6. OnGUI of active enabled started components,
//   7. end phase: destroy the objects passed to Destroy (during this frame or since the last one).
// Each callback is guarded: an exception becomes a kException line and the frame goes on.
//
// Memory of destroyed objects is released only at the end of a Tick (or with the player), so an
// object or component destroyed while one of its callbacks runs is never freed under it.
class Player {
 public:
  // Throws std::logic_error when another Player is alive.
  Player();
  // Destroys every object (OnDestroy runs), then stops being the current player.
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Throws std::logic_error when there is no player.
  static Player& Current();
  // Inline: some callers ask on every read of a stream whether there is a log to write to.
  static Player* CurrentOrNull() { return current_.load(); }

  LogHub& Log() { return log_; }
  Preferences& Prefs() { return prefs_; }
  BuiltinResources& Resources() { return resources_; }
  Application& App() { return app_; }

  // True on the thread that made the player.
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

  double Time() const { return time_; }
  // The frame time scaled by TimeScale() (1 unless set); UnscaledDeltaTime() is the frame time
  // as ticked. Time() advances by the unscaled frame time.
  double DeltaTime() const { return deltaTime_; }
  double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  double TimeScale() const { return timeScale_; }
  // Takes effect from the next Tick. Throws std::invalid_argument for a negative or non-finite
  // scale.
  void SetTimeScale(double scale);
  std::int64_t FrameCount() const { return frame_; }
  bool InTick() const { return inTick_; }
  // Runs one frame. Throws std::invalid_argument for a negative or non-finite step and
  // std::logic_error when called from inside a frame.
  void Tick(double seconds);

  // Thread-safe: the task runs at the start of the next Tick (guarded). Throws
  // std::invalid_argument for an empty task.
  void Post(std::function<void()> task);
  // A handle that posts to this player and drops its tasks once the player is gone.
  MainThreadPoster Poster() const { return MainThreadPoster(posted_); }

  GameObject& CreateObject(std::string name);
  // First active object with that name, in creation order; "a/b/c" is a path from a root object a
  // to its descendant c, which must be active. nullptr when there is none.
  GameObject* Find(std::string_view name);
  // Keeps the tree of obj (its root and all below) across LoadScene.
  void DontDestroyOnLoad(GameObject& obj);
  // Destroys, right now, every object whose tree is not kept: OnDestroy runs, their routines are
  // destroyed unresumed.
  void LoadScene();
  // Destroys obj and its descendants in the end phase of the current frame, or, outside Tick, in
  // the end phase of the next one. Destroying an object twice is harmless.
  void Destroy(GameObject& obj);
  // Live objects (roots and descendants) in creation order.
  std::vector<GameObject*> Objects() const;

  // Thread-safe: queued, delivered in the next Tick.
  void SendMessage(std::string objectName, std::string method, std::string text);
  // Delivered at once, inside this call.
  void SendMessageNow(std::string_view objectName, std::string_view method,
                      const std::string& text);

  // The one catch used at every engine boundary.
  template <class F>
  void RunGuarded(F&& f) {
    try {
      std::forward<F>(f)();
    } catch (const std::exception& e) {
      log_.Exception(e.what());
    } catch (...) {
      log_.Exception("unknown exception");
    }
  }

 private:
  struct Message {
    std::string objectName;
    std::string method;
    std::string text;
  };

  // The phases of a frame, in the order Tick runs them.
  void RunQueued();  // posted tasks, then queued engine messages
  void RunStarts();
  void RunUpdates();
  void RunRoutines();
  void RunGUI();
  void RunEndPhase();  // the destructions asked for, then the memory of the destroyed objects

  void DestroyNow(GameObject& obj);
  void DestroyTree(GameObject& obj);
  void FlushDestroyed();
  std::vector<GameObject*> Snapshot() const;

  LogHub log_;  // first: outlives the objects, whose OnDestroy may log
  const std::thread::id mainThread_ = std::this_thread::get_id();
  Preferences prefs_{log_};
  BuiltinResources resources_{*this};
  Application app_;
  double time_ = 0;
  double deltaTime_ = 0;
  double unscaledDeltaTime_ = 0;
  double timeScale_ = 1;
  std::int64_t frame_ = 0;
  bool inTick_ = false;
  bool shuttingDown_ = false;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<GameObject*> pendingDestroy_;

  const std::shared_ptr<MainThreadPoster::Queue> posted_ =
      std::make_shared<MainThreadPoster::Queue>();
  std::mutex queueMutex_;
  std::vector<Message> messages_;

  static std::atomic<Player*> current_;
};

}  // namespace platform::engine
