/*
 * Works out world placement on demand by walking up the scene tree. Nothing is cached, so a change
 * to a local field or to the tree shows in the next call. The setters undo the parent's placement
 * and store only local values.
 */
#include "platform/gpu/transform.h"

namespace platform::gpu {

Transform& Transform::Of(engine::GameObject& object) {
  if (auto* t = object.GetComponent<Transform>()) return *t;
  return object.AddComponent<Transform>();
}

Transform* Transform::parent() const {
  for (engine::GameObject* p = gameObject().Parent(); p != nullptr; p = p->Parent()) {
    if (auto* t = p->GetComponent<Transform>()) return t;
  }
  return nullptr;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  const Matrix4x4 local = Matrix4x4::TRS(localPosition, localRotation, localScale);
  const Transform* p = parent();
  // The parent's matrix stands on the left, so a point goes through this object's local placement
  // first and its ancestors' after that.
  return p == nullptr ? local : p->localToWorldMatrix() * local;
}

Vector3 Transform::position() const {
  const Transform* p = parent();
  return p == nullptr ? localPosition : p->localToWorldMatrix().MultiplyPoint3x4(localPosition);
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  localPosition = p == nullptr ? world : p->localToWorldMatrix().inverse().MultiplyPoint3x4(world);
}

Quaternion Transform::rotation() const {
  const Transform* p = parent();
  return p == nullptr ? localRotation : p->rotation() * localRotation;
}

void Transform::SetRotation(const Quaternion& world) {
  const Transform* p = parent();
  // World rotation is parent * local, so the parent's inverse has to multiply from the left;
  // quaternion products do not commute.
  localRotation = p == nullptr ? world : Quaternion::Inverse(p->rotation()) * world;
}

}  // namespace platform::gpu
