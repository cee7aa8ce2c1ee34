/*
 * Keeps the object tree as raw parent and child pointers, which SetParent changes together, and
 * resolves paths in it by recursive descent. Activity and the kept flag are found by walking up
 * the parents, so moving an object can change both for its whole subtree. Attach wires a component
 * to its owner before its Awake runs.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/player.h"

namespace platform::engine {

namespace {

GameObject* Search(const GameObject& from, std::string_view path, bool activeOnly) {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  // Reached for "a/" too: the recursion below a gets an empty path, so a trailing slash finds
  // nothing.
  if (head.empty()) return nullptr;
  for (GameObject* child : from.Children()) {
    if (child->Name() != head) continue;
    if (slash == std::string_view::npos) {
      if (!activeOnly || child->IsActive()) return child;
      continue;
    }
    // Siblings may share a name: try every one before giving up.
    if (GameObject* found = Search(*child, path.substr(slash + 1), activeOnly)) return found;
  }
  return nullptr;
}

}  // namespace

GameObject::~GameObject() = default;

bool GameObject::IsActive() const {
  for (const GameObject* obj = this; obj; obj = obj->parent_) {
    if (!obj->active_) return false;
  }
  return true;
}

void GameObject::SetParent(GameObject* parent) {
  if (destroyed_) throw std::logic_error("SetParent on a destroyed object " + name_);
  if (parent) {
    if (parent->destroyed_) throw std::invalid_argument("SetParent: the parent is destroyed");
    if (&parent->player_ != &player_) {
      throw std::invalid_argument("SetParent: the parent belongs to another player");
    }
    // Starts at parent itself, so self-parenting is caught too; a cycle would make the upward
    // walks endless.
    for (const GameObject* obj = parent; obj; obj = obj->parent_) {
      if (obj == this) throw std::invalid_argument("SetParent: would make a cycle at " + name_);
    }
  }
  // Every check is done by now, so a throw leaves the tree unchanged. Setting the same parent
  // again moves this object to the end of its siblings.
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

GameObject* GameObject::FindChild(std::string_view path) const {
  return FindDescendant(path, false);
}

GameObject* GameObject::FindDescendant(std::string_view path, bool activeOnly) const {
  if (path.empty()) return nullptr;
  return Search(*this, path, activeOnly);
}

bool GameObject::KeptAcrossLoads() const { return Root()->kept_; }

std::vector<Component*> GameObject::Components() const {
  std::vector<Component*> list;
  list.reserve(components_.size());
  for (const auto& component : components_) list.push_back(component.get());
  return list;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref.owner_ = this;
  // Player::RunStarts skips a component until the frame count exceeds this: added in frame 5, it
  // can start in frame 6.
  ref.addedFrame_ = player_.FrameCount();
  // Stored before Awake, so GetComponent finds it there; ref stays valid because only the pointer
  // moves.
  components_.push_back(std::move(component));
  player_.RunGuarded([&] { ref.Awake(); });
}

GameObject* GameObject::Root() {
  GameObject* obj = this;
  while (obj->parent_) obj = obj->parent_;
  return obj;
}

const GameObject* GameObject::Root() const {
  const GameObject* obj = this;
  while (obj->parent_) obj = obj->parent_;
  return obj;
}

}  // namespace platform::engine
