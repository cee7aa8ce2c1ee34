/*
 * Checks the vector, quaternion and matrix arithmetic, the transforms built on it, and the culling
 * group. Rotations are mostly judged by where they send a point, since rounding rules out exact
 * comparison. The culling tests set the inputs, call Update and look at the events it reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/player.h"
#include "platform/gpu/culling_group.h"
#include "platform/gpu/math.h"
#include "platform/gpu/transform.h"

namespace {

using platform::gpu::Matrix4x4;
using platform::gpu::Quaternion;
using platform::gpu::Transform;
using platform::gpu::Vector3;

// The tolerance is absolute, which fits the small coordinates used here but would be too strict
// for large ones.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(GeometryTest, QuaternionsRotateAndCompose) {
  const Quaternion quarterUp = Quaternion::AngleAxis(90, Vector3::up());
  // Pins the sense of rotation: a turn the other way would send forward to the left.
  ExpectNear(quarterUp * Vector3::forward(), Vector3::right());
  // a * b applies b first.
  const Quaternion quarterRight = Quaternion::AngleAxis(90, Vector3::right());
  ExpectNear((quarterUp * quarterRight) * Vector3::up(),
             quarterUp * (quarterRight * Vector3::up()));
  struct Row {
    Vector3 from, to;
  } rows[] = {{Vector3::right(), Vector3::up()},
              {{1, 1, 0}, {0, 0, 3}},
              {Vector3::right(), -Vector3::right()},
              {Vector3::up(), -Vector3::up()},
              {Vector3::forward(), Vector3::forward()}};
  // The rows cover a right angle, inputs that are not unit length, two opposite pairs and an equal
  // pair. For opposite vectors the cross product is zero and gives no axis, so a perpendicular one
  // has to be picked.
  for (const Row& row : rows) {
    ExpectNear(Quaternion::FromToRotation(row.from, row.to) * row.from.normalized(),
               row.to.normalized());
  }
  // A zero vector has no direction to turn from, so the result is exactly the identity and not
  // NaN.
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(GeometryTest, MatricesInvertAndApplyAsColumnVectors) {
  const Quaternion r = Quaternion::AngleAxis(30, {1, 2, 3});
  const Matrix4x4 m = Matrix4x4::TRS({1, -2, 3}, r, {2, 2, 0.5f});
  const Vector3 p{0.5f, 4, -1};
  // Scale comes first, then rotation, then translation: (0.5, 4, -1) times (2, 2, 0.5) is (1, 8,
  // -0.5), which is turned by r and then moved.
  ExpectNear(m.MultiplyPoint3x4(p), Vector3{1, -2, 3} + r * Vector3{1, 8, -0.5f});
  // The same without the translation, as suits a direction.
  ExpectNear(m.MultiplyVector(p), r * Vector3{1, 8, -0.5f});
  const Matrix4x4 product = m * m.inverse();
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(product(i, j), i == j ? 1 : 0, 1e-5f);
  }
  ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
  Matrix4x4 singular = Matrix4x4::identity();
  // A zero on the diagonal makes the determinant zero. There is no inverse then, and the zero
  // matrix stands for that.
  singular(2, 2) = 0;
  EXPECT_EQ(singular.inverse(), Matrix4x4::zero());
  EXPECT_EQ(Matrix4x4::Translate({1, 2, 3}).MultiplyPoint3x4(Vector3::zero()), (Vector3{1, 2, 3}));
}

TEST(GeometryTest, TransformsFollowTheirParents) {
  platform::engine::Player player;
  auto& parentObject = player.CreateObject("unit");
  auto& childObject = player.CreateObject("hand");
  childObject.SetParent(&parentObject);
  Transform& parent = Transform::Of(parentObject);
  Transform& child = Transform::Of(childObject);
  // A second call hands back the same transform and does not add another.
  EXPECT_EQ(&Transform::Of(childObject), &child);
  parent.localPosition = {10, 0, 0};
  parent.localRotation = Quaternion::AngleAxis(90, Vector3::up());
  child.localPosition = {0, 0, 1};
  // The parent's quarter turn takes the local (0, 0, 1) to (1, 0, 0), which is added to the
  // parent's (10, 0, 0).
  ExpectNear(child.position(), {11, 0, 0});
  ExpectNear(parent.forward(), Vector3::right());
  child.SetPosition({10, 5, 0});
  // The world offset (0, 5, 0) lies along the parent's rotation axis, so it is the same in local
  // terms.
  ExpectNear(child.localPosition, {0, 5, 0});
  parent.Translate({0, 0, 2});
  // The step is not turned by the object's own rotation; along its own axes it would have ended at
  // (12, 0, 0).
  ExpectNear(parent.position(), {10, 0, 2});
  child.SetRotation(Quaternion::identity());
  // The rotation set is the world one, so the local rotation has to cancel the parent's quarter
  // turn.
  ExpectNear(child.rotation() * Vector3::forward(), Vector3::forward());
}

TEST(GeometryTest, CullingGroupSortsSpheresIntoBandsAndReportsChanges) {
  platform::gpu::CullingGroup group;
  // Two distances make three bands: 0 up to 10, 1 up to 20, and 2 beyond. Seen from the origin,
  // the spheres below fall into one each.
  group.SetBoundingDistances({10, 20});
  group.SetBoundingSpheres({{{5, 0, 0}, 1}, {{15, 0, 0}, 1}, {{50, 0, 0}, 1}});
  EXPECT_EQ(group.GetDistance(0), 0);
  EXPECT_EQ(group.GetDistance(1), 1);
  EXPECT_EQ(group.GetDistance(2), 2);
  std::vector<platform::gpu::CullingGroupEvent> events;
  group.onStateChanged = [&](const auto& e) { events.push_back(e); };
  // The centres are now 35, 25 and 10 away, so the bands become 2, 2 and 0. Each sphere gives one
  // event, and that of sphere 0 carries both its new band and its lost visibility.
  group.SetDistanceReferencePoint({40, 0, 0});
  group.SetVisible(0, false);
  group.Update();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].index, 0);
  EXPECT_TRUE(events[0].hasBecomeInvisible());
  EXPECT_EQ(events[0].currentDistance, 2);
  EXPECT_EQ(events[2].currentDistance, 0);
  EXPECT_EQ(events[2].previousDistance, 2);
  events.clear();
  // The last Update stored the new state, so with nothing changed there is nothing to report.
  group.Update();
  EXPECT_TRUE(events.empty());
  EXPECT_THROW(group.GetDistance(3), std::out_of_range);
  group.Dispose();
  EXPECT_TRUE(group.disposed());
}

// The game's listener may end the group from inside its own call (a scene that unloads on the
// event): the listener being run must stay alive until it returns.
TEST(GeometryTest, CullingGroupListenerMayDisposeTheGroupInsideItsCall) {
  platform::gpu::CullingGroup group;
  group.SetBoundingSpheres({{{5, 0, 0}, 1}});
  std::vector<std::string> seen;
  // The tag is too long for the usual small-string buffer, so it sits on the heap. If Dispose
  // destroyed the running listener, the line after it would read freed memory.
  group.onStateChanged = [&group, &seen, tag = std::string(64, 'x')](const auto& e) {
    group.Dispose();
    seen.push_back(tag + std::to_string(e.index));
  };
  group.SetVisible(0, false);
  group.Update();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::string(64, 'x') + "0");
  EXPECT_TRUE(group.disposed());
}

}  // namespace
