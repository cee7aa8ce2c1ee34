#pragma once
// The engine's geometry types, in single precision: vectors, a quaternion, a 4x4 matrix and
// bounding volumes.
//
// Conventions: matrices act on column vectors (m * v), so a point's translation is the last
// column; a quaternion product a * b applies b first, then a; a quaternion times a vector
// rotates it. Every operation is defined for every input: the inverse of a singular matrix is
// the zero matrix, FromToRotation of opposite directions turns half a turn about a
// perpendicular axis, and normalising a zero vector gives zero.

#include <array>
#include <cstddef>

namespace platform::gpu {

struct Vector3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }

  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator*(float s, Vector3 a) { return a * s; }
  Vector3& operator+=(Vector3 b) { return *this = *this + b; }
  friend constexpr bool operator==(Vector3 a, Vector3 b) = default;

  static float Dot(Vector3 a, Vector3 b);
  static Vector3 Cross(Vector3 a, Vector3 b);
  float magnitude() const;
  Vector3 normalized() const;
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend constexpr bool operator==(const Vector4& a, const Vector4& b) = default;
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  // angleDegrees about axis (normalised here).
  static Quaternion AngleAxis(float angleDegrees, Vector3 axis);
  // The shortest turn that takes direction from onto direction to.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Inverse(const Quaternion& q);

  friend Quaternion operator*(const Quaternion& a, const Quaternion& b);
  friend Vector3 operator*(const Quaternion& q, Vector3 v);
  friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) = default;
};

// m[row][column].
struct Matrix4x4 {
  std::array<std::array<float, 4>, 4> m{};

  static Matrix4x4 identity();
  static Matrix4x4 zero() { return {}; }
  static Matrix4x4 Translate(Vector3 t);
  // Translation, rotation and scale: T * R * S.
  static Matrix4x4 TRS(Vector3 t, const Quaternion& q, Vector3 s);

  float& operator()(std::size_t row, std::size_t column) { return m[row][column]; }
  float operator()(std::size_t row, std::size_t column) const { return m[row][column]; }

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) = default;

  // The zero matrix when the matrix is singular (or not finite).
  Matrix4x4 inverse() const;
  // The affine part applied to a point (the last row is ignored).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // The 3x3 part applied to a direction.
  Vector3 MultiplyVector(Vector3 v) const;
};

// An axis-aligned box.
struct Bounds {
  Vector3 center;
  Vector3 extents;
  friend constexpr bool operator==(const Bounds& a, const Bounds& b) = default;
};

struct BoundingSphere {
  Vector3 position;
  float radius = 0;
};

}  // namespace platform::gpu
