#pragma once
// CullingGroup: bounding spheres sorted into distance bands around a reference point, with an
// event for every sphere whose band or visibility changed at the last Update. The headless
// player has no view frustum: a sphere's visibility is what SetVisible last said (visible at
// first).

#include <functional>
#include <vector>

#include "platform/gpu/math.h"

namespace platform::gpu {

struct CullingGroupEvent {
  int index = 0;
  bool isVisible = false;
  bool wasVisible = false;
  int currentDistance = 0;
  int previousDistance = 0;
  bool hasBecomeVisible() const { return isVisible && !wasVisible; }
  bool hasBecomeInvisible() const { return !isVisible && wasVisible; }
};

class CullingGroup {
 public:
  void SetBoundingSpheres(std::vector<BoundingSphere> spheres);
  // Band i holds the spheres nearer than distances[i] (and not in an earlier band); the band
  // after the last holds the rest.
  void SetBoundingDistances(std::vector<float> distances);
  void SetDistanceReferencePoint(Vector3 point) { reference_ = point; }
  void SetVisible(int index, bool visible);

  // std::out_of_range outside the spheres.
  int GetDistance(int index) const;
  bool IsVisible(int index) const;

  // Recomputes the bands and raises onStateChanged for every change.
  void Update();
  std::function<void(const CullingGroupEvent&)> onStateChanged;

  void Dispose();
  bool disposed() const { return disposed_; }

 private:
  struct State {
    int band = 0;
    bool visible = true;
    bool wantVisible = true;
  };
  int BandOf(const BoundingSphere& sphere) const;

  std::vector<BoundingSphere> spheres_;
  std::vector<State> states_;
  std::vector<float> distances_;
  Vector3 reference_;
  bool disposed_ = false;
};

}  // namespace platform::gpu
