/*
 * Tracks a distance band and a visibility flag for each sphere and reports the changes. states_
 * runs parallel to spheres_, index for index. For spheres already set, new distances, a new
 * reference point and SetVisible show up only at the next Update, which compares old and new
 * values and raises the event.
 */
#include "platform/gpu/culling_group.h"

#include <stdexcept>
#include <utility>

#include "platform/process/stored_call.h"
namespace platform::gpu {

void CullingGroup::SetBoundingSpheres(std::vector<BoundingSphere> spheres) {
  spheres_ = std::move(spheres);
  states_.assign(spheres_.size(), State{});
  // The first band is computed here, so the next Update reports only what changes after this call,
  // not the initial placement.
  for (std::size_t i = 0; i < spheres_.size(); ++i) states_[i].band = BandOf(spheres_[i]);
}

void CullingGroup::SetBoundingDistances(std::vector<float> distances) {
  distances_ = std::move(distances);
}

void CullingGroup::SetVisible(int index, bool visible) {
  if (index < 0 || static_cast<std::size_t>(index) >= states_.size()) {
    throw std::out_of_range("culling group has no sphere " + std::to_string(index));
  }
  states_[static_cast<std::size_t>(index)].wantVisible = visible;
}

int CullingGroup::GetDistance(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= states_.size()) {
    throw std::out_of_range("culling group has no sphere " + std::to_string(index));
  }
  return states_[static_cast<std::size_t>(index)].band;
}

bool CullingGroup::IsVisible(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= states_.size()) {
    throw std::out_of_range("culling group has no sphere " + std::to_string(index));
  }
  return states_[static_cast<std::size_t>(index)].visible;
}

int CullingGroup::BandOf(const BoundingSphere& sphere) const {
  // Measured to the sphere's surface and negative inside it. With a centre 10 away, radius 2 and
  // distances {5, 8, 20}, the result is 8, which is not below 5 or 8, so the band is 2.
  const float distance = (sphere.position - reference_).magnitude() - sphere.radius;
  int band = 0;
  while (static_cast<std::size_t>(band) < distances_.size() &&
         !(distance < distances_[static_cast<std::size_t>(band)])) {
    ++band;
  }
  return band;
}

void CullingGroup::Update() {
  if (disposed_) return;
  for (std::size_t i = 0; i < spheres_.size(); ++i) {
    State& state = states_[i];
    CullingGroupEvent event;
    event.index = static_cast<int>(i);
    event.previousDistance = state.band;
    event.wasVisible = state.visible;
    state.band = BandOf(spheres_[i]);
    state.visible = state.wantVisible;
    event.currentDistance = state.band;
    event.isVisible = state.visible;
    const bool changed =
        event.currentDistance != event.previousDistance || event.isVisible != event.wasVisible;
    // The state is already updated, so a handler that calls GetDistance for this index gets the
    // new band, while spheres with higher indices still hold their old one.
    if (changed) CallStored(onStateChanged, event);
  }
}

void CullingGroup::Dispose() {
  disposed_ = true;
  onStateChanged = nullptr;
  spheres_.clear();
  states_.clear();
}

}  // namespace platform::gpu
