/*
 * Keeps a resources object for each successful registration and lets those whose animations have
 * the same guid hold one matrix texture. Register checks its input, looks for a texture to share,
 * then adds and fills the new object. Unregister takes the component out and destroys the object
 * once it has no components left. Callers keep raw pointers to these objects; the unique_ptr
 * elements keep the addresses fixed while the vector grows.
 */
#include "presentation/skinning/gpu_skinning_player_mono_manager.h"

#include <algorithm>
#include <string>

#include "platform/engine/engine_log.h"
#include "presentation/skinning/gpu_skinning_util.h"

namespace presentation::skinning {

void GPUSkinningPlayerMonoManager::Register(
    const std::shared_ptr<GPUSkinningAnimation>& anim,
    const std::shared_ptr<platform::gpu::Mesh>& mesh,
    const std::shared_ptr<platform::gpu::Material>& originalMtrl,
    const std::shared_ptr<const platform::gpu::TextAsset>& textureRawData,
    GPUSkinningPlayerMono* player, GPUSkinningPlayerResources*& resources) {
  resources = nullptr;
  if (anim == nullptr || originalMtrl == nullptr || textureRawData == nullptr ||
      player == nullptr) {
    return;
  }
  // Baked indices drive array reads every frame: records that break them play nothing.
  if (const std::string problem = anim->Problem(); !problem.empty()) {
    platform::engine::WriteLog(
        platform::engine::LogLevel::kError,
        "GPUSkinning: animation '" + anim->name + "' not loaded: " + problem);
    return;
  }
  // The new object stays out of items until the search is over, so it cannot match itself.
  auto item = std::make_unique<GPUSkinningPlayerResources>();
  for (const auto& other : items) {
    if (other->anim != nullptr && other->anim->guid == anim->guid) {
      item->texture = other->texture;
      break;
    }
  }
  GPUSkinningPlayerResources& added = *items.emplace_back(std::move(item));
  added.anim = anim;
  added.mesh = mesh;
  added.InitMaterial(originalMtrl, platform::gpu::HideFlags::kNone);
  // Only a unit that found no texture to share builds one from the raw data.
  if (added.texture == nullptr) {
    added.texture = GPUSkinningUtil::CreateTexture2D(textureRawData.get(), anim.get());
  }
  if (std::find(added.players.begin(), added.players.end(), player) == added.players.end()) {
    added.players.push_back(player);
  }
  resources = &added;
}

void GPUSkinningPlayerMonoManager::Unregister(GPUSkinningPlayerMono* player) {
  if (player == nullptr) return;
  for (auto it = items.begin(); it != items.end(); ++it) {
    auto& players = (*it)->players;
    auto found = std::find(players.begin(), players.end(), player);
    if (found == players.end()) continue;
    players.erase(found);
    if (players.empty()) {
      (*it)->Destroy();
      // Erasing invalidates the iterator, so the loop must end here and not advance; the return
      // below sees to that.
      items.erase(it);
    }
    return;
  }
}

}  // namespace presentation::skinning
