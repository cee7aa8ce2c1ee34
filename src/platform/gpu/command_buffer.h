#pragma once
// CommandBuffer: recorded rendering commands that a render context executes later (here:
// profiling markers). CommandBufferPool lends buffers out and takes them back; a buffer that
// is written while it sits in the pool raises std::logic_error, so that a command sent after
// the buffer went back cannot go unnoticed. ProfilingScope puts a begin marker into a buffer
// and, when closed, the matching end marker.
//
//   CommandBuffer& cmd = CommandBufferPool::Get();
//   ProfilingScope scope(cmd, sampler);
//   ... context.ExecuteCommandBuffer(cmd); cmd.Clear(); ...
//   scope.Close();
//   context.ExecuteCommandBuffer(cmd);
//   CommandBufferPool::Release(cmd);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gpu {

struct RenderCommand {
  enum class Kind { kBeginSample, kEndSample };
  Kind kind;
  std::string name;
  friend bool operator==(const RenderCommand&, const RenderCommand&) = default;
};

class CommandBuffer {
 public:
  std::string name;

  void BeginSample(std::string_view sampleName);
  void EndSample(std::string_view sampleName);
  void Clear();
  const std::vector<RenderCommand>& commands() const { return commands_; }
  bool inPool() const { return inPool_; }

 private:
  friend class CommandBufferPool;
  void Write(RenderCommand command);

  std::vector<RenderCommand> commands_;
  bool inPool_ = false;
};

class CommandBufferPool {
 public:
  // A cleared buffer, from the pool when it has one. The reference stays valid for the
  // process (or until a test reset).
  static CommandBuffer& Get();
  static CommandBuffer& Get(std::string_view name);
  // std::logic_error when the buffer is already in the pool or is not the pool's.
  static void Release(CommandBuffer& buffer);
  // Buffers lent out and not yet back.
  static int OutstandingCount();
};

// Names a profiled section of rendering.
class ProfilingSampler {
 public:
  ProfilingSampler(std::int32_t id, std::string name) : id_(id), name_(std::move(name)) {}
  std::int32_t id() const { return id_; }
  const std::string& name() const { return name_; }

 private:
  std::int32_t id_;
  std::string name_;
};

class ProfilingScope {
 public:
  ProfilingScope(CommandBuffer& cmd, const ProfilingSampler& sampler);
  ~ProfilingScope();
  ProfilingScope(const ProfilingScope&) = delete;
  ProfilingScope& operator=(const ProfilingScope&) = delete;

  // Writes the end marker, once; later calls do nothing.
  void Close();

 private:
  CommandBuffer& cmd_;
  std::string name_;
  bool open_ = true;
};

}  // namespace platform::gpu
