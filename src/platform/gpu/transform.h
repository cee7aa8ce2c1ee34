#pragma once
// Transform: where a scene object is, relative to its parent object. The tree is the scene
// objects' own; an object without a Transform component stands at its parent's place.
//
//   Transform& t = Transform::Of(object);   // adds one when missing
//   t.localPosition = {1, 0, 0};
//   t.Translate({0, 0, 2});                  // in world space

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/gpu/math.h"

namespace platform::gpu {

class Transform : public engine::Component {
 public:
  static Transform& Of(engine::GameObject& object);

  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale = Vector3::one();

  // The nearest ancestor's Transform, or nullptr.
  Transform* parent() const;
  Matrix4x4 localToWorldMatrix() const;

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

  // Moves by a world-space offset.
  void Translate(Vector3 worldOffset) { SetPosition(position() + worldOffset); }
};

}  // namespace platform::gpu
