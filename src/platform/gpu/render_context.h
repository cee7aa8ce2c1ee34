#pragma once
// The recording render context and the settings a pass draws with. The headless player draws
// no pixels: ScriptableRenderContext records every executed command and every draw it would
// make (renderer, material, shader pass, queue), in order, for tests to inspect.
//
// DrawRenderers draws, for each culled renderer that the filtering settings let through, the
// passes of its material's shader whose tag is one of the drawing settings' pass tags; with
// render-queue sorting the draws are ordered by queue (stable, so equal queues keep culling
// order).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/command_buffer.h"
#include "platform/gpu/shader.h"

namespace platform::gpu {

class Camera;
class Material;
class MeshRenderer;

// Flags; the values are the pipeline's sorting criterion numbers.
enum class SortingCriteria : std::int32_t { kNone = 0, kSortingLayer = 1, kRenderQueue = 2 };

struct SortingSettings {
  SortingCriteria criteria = SortingCriteria::kNone;
};

struct CameraData {
  Camera* camera = nullptr;
  std::string name;
};

struct CullingResults {
  std::vector<MeshRenderer*> visibleRenderers;
};

struct RenderingData {
  CameraData cameraData;
  CullingResults cullResults;
};

struct DrawingSettings {
  std::vector<ShaderTagId> passTags;
  SortingSettings sortingSettings;
  std::string cameraName;
};

struct RenderQueueRange {
  int lowerBound = 0;
  int upperBound = 5000;
  static RenderQueueRange all() { return {0, 5000}; }
  static RenderQueueRange opaque() { return {0, 2500}; }
  static RenderQueueRange transparent() { return {2501, 5000}; }
  friend bool operator==(const RenderQueueRange&, const RenderQueueRange&) = default;
};

struct FilteringSettings {
  RenderQueueRange renderQueueRange = RenderQueueRange::all();
  std::int32_t layerMask = -1;
  std::uint32_t renderingLayerMask = 0xFFFFFFFFu;
  bool excludeMotionVectorObjects = false;
};

struct DrawCall {
  std::string camera;
  const MeshRenderer* renderer = nullptr;
  const Material* material = nullptr;
  int passIndex = 0;
  std::string passTag;
  int renderQueue = 0;
};

class ScriptableRenderContext {
 public:
  struct Event {
    enum class Kind { kCommand, kDraw, kSubmit };
    Kind kind = Kind::kCommand;
    RenderCommand command;  // kCommand
    DrawCall draw;          // kDraw
  };

  virtual ~ScriptableRenderContext() = default;

  // Records a copy of the buffer's commands (the buffer keeps them).
  virtual void ExecuteCommandBuffer(const CommandBuffer& cmd);
  virtual void DrawRenderers(const CullingResults& cullResults, const DrawingSettings& drawing,
                             const FilteringSettings& filtering);
  void Submit();

  const std::vector<Event>& events() const { return events_; }
  std::vector<DrawCall> draws() const;
  // The drawing and filtering settings of every DrawRenderers call, in order.
  const std::vector<DrawingSettings>& drawingCalls() const { return drawingCalls_; }
  const std::vector<FilteringSettings>& filteringCalls() const { return filteringCalls_; }
  void Clear();

 private:
  std::vector<Event> events_;
  std::vector<DrawingSettings> drawingCalls_;
  std::vector<FilteringSettings> filteringCalls_;
};

}  // namespace platform::gpu
