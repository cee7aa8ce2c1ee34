#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/component.h"

namespace platform::engine {

class Player;

// A scene object: a name, an active flag, a place in a tree and components. Owned by the Player
// (create with Player::CreateObject, destroy with Player::Destroy). Main thread only.
class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Active in the hierarchy: its own flag is on and so is every ancestor's.
  bool IsActive() const;
  bool ActiveSelf() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  GameObject* Parent() const { return parent_; }
  // nullptr makes it a root. Throws std::invalid_argument when parent is this object or one of its
  // descendants, or is destroyed.
  void SetParent(GameObject* parent);
  const std::vector<GameObject*>& Children() const { return children_; }
  // Descendant by relative path "a/b/c" (active or not); nullptr when there is none.
  GameObject* FindChild(std::string_view path) const;

  // True when the root of its tree was passed to Player::DontDestroyOnLoad.
  bool KeptAcrossLoads() const;
  bool Destroyed() const { return destroyed_; }
  Player& GetPlayer() const { return player_; }

  // Constructs T, attaches it and runs its Awake (guarded: on an exception the component stays).
  // Throws std::logic_error on a destroyed object.
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    if (destroyed_) throw std::logic_error("AddComponent on a destroyed object " + name_);
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& component : components_) {
      if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
  }

  std::vector<Component*> Components() const;

 private:
  friend class Player;

  GameObject(Player& player, std::string name) : player_(player), name_(std::move(name)) {}
  void Attach(std::unique_ptr<Component> component);
  // Descendant by relative path; with activeOnly, the first match that is active in the hierarchy.
  GameObject* FindDescendant(std::string_view path, bool activeOnly) const;
  GameObject* Root();
  const GameObject* Root() const;

  Player& player_;
  std::string name_;
  bool active_ = true;
  bool kept_ = false;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform::engine
