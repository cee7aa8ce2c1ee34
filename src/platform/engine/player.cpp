#include "platform/engine/player.h"

#include <fmt/core.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace platform::engine {

std::atomic<Player*> Player::current_{nullptr};

void AssertMainThread(std::string_view what) {
  const Player* player = Player::CurrentOrNull();
  if (player == nullptr || player->IsMainThread()) return;
  fmt::print(stderr, "{} called off the main thread\n", what);
  std::fflush(stderr);
  std::abort();
}

Player::Player() {
  Player* expected = nullptr;
  if (!current_.compare_exchange_strong(expected, this)) {
    throw std::logic_error("another Player is alive");
  }
}

Player::~Player() {
  // No new objects from here on: an OnDestroy that creates one gets a logged error instead of
  // keeping the shutdown going.
  shuttingDown_ = true;
  while (!objects_.empty()) {
    GameObject* obj = objects_.front().get();
    while (obj->parent_) obj = obj->parent_;
    DestroyNow(*obj);
  }
  pendingDestroy_.clear();
  graveyard_.clear();
  // Threads that still hold a poster post into nothing from here on; the tasks that wait are
  // destroyed outside the lock (they may hold what posts again).
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(posted_->mutex);
    posted_->open = false;
    dropped.swap(posted_->tasks);
  }
  current_.store(nullptr);
}

Player& Player::Current() {
  Player* player = current_.load();
  if (!player) throw std::logic_error("no Player is alive");
  return *player;
}

void Player::SetTimeScale(double scale) {
  if (!std::isfinite(scale) || scale < 0) {
    throw std::invalid_argument(fmt::format("SetTimeScale: bad scale {}", scale));
  }
  timeScale_ = scale;
}

void Player::Tick(double seconds) {
  SHELL_ASSERT_MAIN_THREAD("Player::Tick");
  if (!std::isfinite(seconds) || seconds < 0) {
    throw std::invalid_argument(fmt::format("Tick: bad frame time {}", seconds));
  }
  if (inTick_) throw std::logic_error("Tick called from inside a frame");
  inTick_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inTick_};

  time_ += seconds;
  deltaTime_ = seconds * timeScale_;
  unscaledDeltaTime_ = seconds;
  ++frame_;

  RunQueued();
  RunStarts();
  RunUpdates();
  RunRoutines();
  RunGUI();
  RunEndPhase();
}

namespace {

// A callback may deactivate or destroy its own object: re-checked before every component.
bool Live(const GameObject* obj, const Component* component) {
  return !obj->Destroyed() && obj->IsActive() && !component->Destroyed() && component->enabled();
}

}  // namespace

void Player::RunQueued() {
  std::vector<std::function<void()>> tasks;
  std::vector<Message> messages;
  {
    std::lock_guard lock(posted_->mutex);
    tasks.swap(posted_->tasks);
  }
  {
    std::lock_guard lock(queueMutex_);
    messages.swap(messages_);
  }
  for (auto& task : tasks) RunGuarded(task);
  for (const auto& message : messages) {
    SendMessageNow(message.objectName, message.method, message.text);
  }
}

void Player::RunStarts() {
  for (GameObject* obj : Snapshot()) {
    for (Component* component : obj->Components()) {
      if (!Live(obj, component) || component->started_ || component->addedFrame_ >= frame_) {
        continue;
      }
      component->started_ = true;
      RunGuarded([&] { component->Start(); });
    }
  }
}

void Player::RunUpdates() {
  for (GameObject* obj : Snapshot()) {
    for (Component* component : obj->Components()) {
      if (!Live(obj, component) || !component->started_) continue;
      RunGuarded([&] { component->Update(deltaTime_); });
    }
  }
}

void Player::RunRoutines() {
  // Routines run whether or not their object is active or their component enabled: only
  // destruction stops them (a routine waiting for a web request must not stall on a hidden screen).
  for (GameObject* obj : Snapshot()) {
    for (Component* component : obj->Components()) {
      if (obj->destroyed_) break;
      if (!component->destroyed_) component->ResumeDueRoutines();
    }
  }
}

void Player::RunGUI() {
  for (GameObject* obj : Snapshot()) {
    for (Component* component : obj->Components()) {
      if (!Live(obj, component) || !component->started_) continue;
      RunGuarded([&] { component->OnGUI(); });
    }
  }
}

void Player::RunEndPhase() {
  // OnDestroy may ask for more destructions; they happen in this same end phase.
  while (!pendingDestroy_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(pendingDestroy_);
    for (GameObject* obj : batch) {
      if (!obj->destroyed_) DestroyNow(*obj);
    }
  }
  FlushDestroyed();
}

void Player::Post(std::function<void()> task) {
  if (!task) throw std::invalid_argument("Post: empty task");
  Poster().Post(std::move(task));
}

bool MainThreadPoster::Post(std::function<void()> task) const {
  if (!queue_ || !task) return false;
  std::lock_guard lock(queue_->mutex);
  if (!queue_->open) return false;
  queue_->tasks.push_back(std::move(task));
  return true;
}

GameObject& Player::CreateObject(std::string name) {
  SHELL_ASSERT_MAIN_THREAD("Player::CreateObject");
  if (shuttingDown_) throw std::logic_error("CreateObject while the player shuts down");
  // The constructor is private to the player, hence no make_unique.
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
  return *objects_.back();
}

GameObject* Player::Find(std::string_view name) {
  SHELL_ASSERT_MAIN_THREAD("Player::Find");
  if (name.empty()) return nullptr;
  const auto slash = name.find('/');
  if (slash == std::string_view::npos) {
    for (const auto& obj : objects_) {
      if (obj->name_ == name && obj->IsActive()) return obj.get();
    }
    return nullptr;
  }
  // "a/b/c" or "/a/b/c": a root named a, then the path below it.
  std::string_view path = name.front() == '/' ? name.substr(1) : name;
  const auto split = path.find('/');
  const std::string_view rootName = path.substr(0, split);
  const std::string_view rest = split == std::string_view::npos ? "" : path.substr(split + 1);
  if (rootName.empty()) return nullptr;
  for (const auto& obj : objects_) {
    if (obj->parent_ || obj->name_ != rootName || !obj->active_) continue;
    if (rest.empty()) return obj.get();
    if (GameObject* found = obj->FindDescendant(rest, true)) return found;
  }
  return nullptr;
}

void Player::DontDestroyOnLoad(GameObject& obj) {
  SHELL_ASSERT_MAIN_THREAD("Player::DontDestroyOnLoad");
  obj.Root()->kept_ = true;
}

void Player::LoadScene() {
  SHELL_ASSERT_MAIN_THREAD("Player::LoadScene");
  std::vector<GameObject*> roots;
  for (const auto& obj : objects_) {
    if (!obj->parent_ && !obj->KeptAcrossLoads()) roots.push_back(obj.get());
  }
  for (GameObject* root : roots) {
    if (!root->destroyed_) DestroyNow(*root);
  }
}

void Player::Destroy(GameObject& obj) {
  SHELL_ASSERT_MAIN_THREAD("Player::Destroy");
  if (&obj.player_ != this) throw std::invalid_argument("Destroy: object of another player");
  if (obj.destroyed_) return;
  pendingDestroy_.push_back(&obj);
}

std::vector<GameObject*> Player::Objects() const {
  SHELL_ASSERT_MAIN_THREAD("Player::Objects");
  return Snapshot();
}

void Player::SendMessage(std::string objectName, std::string method, std::string text) {
  std::lock_guard lock(queueMutex_);
  messages_.push_back(Message{std::move(objectName), std::move(method), std::move(text)});
}

void Player::SendMessageNow(std::string_view objectName, std::string_view method,
                            const std::string& text) {
  SHELL_ASSERT_MAIN_THREAD("Player::SendMessageNow");
  GameObject* obj = Find(objectName);
  if (!obj) {
    log_.Warning(fmt::format("SendMessage: object {} not found", objectName));
    return;
  }
  bool received = false;
  for (Component* component : obj->Components()) {
    if (obj->destroyed_) break;  // a handler destroyed the object: the rest are gone with it
    if (component->destroyed_ || !component->HasMessageHandler(method)) continue;
    received = true;
    RunGuarded([&] { component->ReceiveMessage(method, text); });
  }
  if (!received) log_.Warning(fmt::format("SendMessage {} has no receiver!", method));
}

void Player::DestroyNow(GameObject& obj) {
  // Collect the tree, take it out of the scene at once (Find and Objects no longer see it), then
  // run the callbacks, children before their parent.
  std::vector<GameObject*> tree{&obj};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    tree[i]->destroyed_ = true;
    for (GameObject* child : tree[i]->children_) tree.push_back(child);
  }
  if (obj.parent_) {
    std::erase(obj.parent_->children_, &obj);
    obj.parent_ = nullptr;
  }
  for (auto& owned : objects_) {
    if (owned->destroyed_) graveyard_.push_back(std::move(owned));
  }
  std::erase(objects_, nullptr);

  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    for (Component* component : (*it)->Components()) {
      if (component->destroyed_) continue;
      component->destroyed_ = true;
      component->StopAllRoutines();
      RunGuarded([&] { component->OnDestroy(); });
    }
  }
}

void Player::FlushDestroyed() {
  // Moved out first: a component destructor that touches the player must not see a half-cleared
  // list.
  std::vector<std::unique_ptr<GameObject>> dead;
  dead.swap(graveyard_);
  dead.clear();
}

std::vector<GameObject*> Player::Snapshot() const {
  std::vector<GameObject*> list;
  list.reserve(objects_.size());
  for (const auto& obj : objects_) list.push_back(obj.get());
  return list;
}

}  // namespace platform::engine
