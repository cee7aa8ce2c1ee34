/*
 * Implements the vector, quaternion and matrix arithmetic behind placing and turning objects.
 * normalized() returns an exact zero for input it cannot scale, and the quaternion builders test
 * for that and fall back to the identity. Quaternions are expected to have unit length wherever
 * they rotate something: neither the vector product nor TRS normalises them first.
 */
#include "platform/gpu/math.h"

#include <cmath>

namespace platform::gpu {

float Vector3::Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Vector3::Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vector3::magnitude() const { return std::sqrt(Dot(*this, *this)); }

Vector3 Vector3::normalized() const {
  const float length = magnitude();
  // Written as a negated comparison so that a NaN length also lands here, since NaN > 1e-5 is
  // false. Vectors of 1e-5 or shorter count as zero, which keeps the division below from
  // magnifying rounding noise.
  if (!(length > 1e-5f) || !std::isfinite(length)) return zero();
  return *this * (1.0f / length);
}

Quaternion Quaternion::AngleAxis(float angleDegrees, Vector3 axis) {
  const Vector3 n = axis.normalized();
  if (n == Vector3::zero()) return identity();
  // A quaternion stores half the angle, in radians here. 90 degrees about up gives a half angle of
  // 45 degrees and the result (0, 0.707, 0, 0.707).
  const float half = angleDegrees * 0.5f * 3.14159265358979f / 180.0f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  const float d = Vector3::Dot(a, b);
  // Near-opposite directions need their own case: the cross product and 1 + d both approach zero,
  // so the general formula below would divide by a vanishing length.
  if (d < -0.999999f) {
    // Opposite: half a turn about any axis perpendicular to a.
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    // The first cross product vanishes when a lies along the x axis, so up takes over. For a =
    // (-1, 0, 0) that gives the axis (0, 0, 1).
    if (axis.magnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    axis = axis.normalized();
    return {axis.x, axis.y, axis.z, 0};
  }
  const Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(t) and w is 1 + cos(t), which is the half-angle quaternion
  // scaled by 2cos(t/2); normalising removes the factor without any trigonometry. Right onto up
  // gives (0, 0, 1, 1), then (0, 0, 0.707, 0.707), a quarter turn about z.
  Quaternion q{c.x, c.y, c.z, 1.0f + d};
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Divides the conjugate by the squared length, so the result also inverts quaternions that are not
// of unit length.
Quaternion Quaternion::Inverse(const Quaternion& q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (!(n > 0) || !std::isfinite(n)) return identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(const Quaternion& q, Vector3 v) {
  // v' = v + 2w (u x v) + 2 u x (u x v), u = (x, y, z).
  const Vector3 u{q.x, q.y, q.z};
  // With q = (0, 0, 0.707, 0.707) and v = (1, 0, 0), t is (0, 1.414, 0); adding t * w gives (1, 1,
  // 0), and the last cross product adds (-1, 0, 0), ending at (0, 1, 0).
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}

Matrix4x4 Matrix4x4::identity() {
  Matrix4x4 r;
  for (std::size_t i = 0; i < 4; ++i) r.m[i][i] = 1;
  return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 r = identity();
  r.m[0][3] = t.x;
  r.m[1][3] = t.y;
  r.m[2][3] = t.z;
  return r;
}

// Writes the product out directly instead of multiplying three matrices. Each of the first three
// columns is a rotated axis times its own scale factor, while the translation column stays
// unscaled.
Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& q, Vector3 s) {
  const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 r;
  r.m[0] = {(1 - (yy + zz)) * s.x, (xy - wz) * s.y, (xz + wy) * s.z, t.x};
  r.m[1] = {(xy + wz) * s.x, (1 - (xx + zz)) * s.y, (yz - wx) * s.z, t.y};
  r.m[2] = {(xz - wy) * s.x, (yz + wx) * s.y, (1 - (xx + yy)) * s.z, t.z};
  r.m[3] = {0, 0, 0, 1};
  return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      float sum = 0;
      for (std::size_t k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  }
  return r;
}

Matrix4x4 Matrix4x4::inverse() const {
  // Cofactor expansion over 2x2 sub-determinants.
  const auto& a = m;
  // s0 to s5 are the 2x2 determinants of rows 0 and 1, c0 to c5 those of rows 2 and 3, over column
  // pairs 01, 02, 03, 12, 13, 23. The determinant pairs s0 with c5, s1 with c4 and so on, so that
  // each product covers all four columns.
  const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Only an exact zero counts as singular, but tiny scales can underflow to it: a uniform scale of
  // 1e-16 has a determinant of 1e-48, below what a float can hold.
  if (det == 0 || !std::isfinite(det)) return zero();
  const float k = 1.0f / det;
  Matrix4x4 r;
  auto& b = r.m;
  // Each entry b[i][j] is the cofactor of a[j][i] over the determinant; the swapped indices are
  // the transpose that the inverse needs.
  b[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
  b[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
  b[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
  b[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
  b[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
  b[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
  b[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
  b[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
  b[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
  b[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
  b[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
  b[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
  b[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
  b[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
  b[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
  b[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
  return r;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Leaves out the translation column, but scale still applies, so a unit direction may come back
// with another length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

}  // namespace platform::gpu
