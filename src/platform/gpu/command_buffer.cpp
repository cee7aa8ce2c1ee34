/*
 * Records markers into buffers that a process-wide pool creates, lends out and reuses. Get hands
 * out a free buffer or makes one, and Release puts it back on the free list without destroying it.
 * Both keep the inPool_ flag in step, and Write checks it before recording.
 */
#include "platform/gpu/command_buffer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/process/process_state.h"

namespace platform::gpu {

namespace {

// all owns the buffers, and free points at those not lent out. The buffers sit behind unique_ptr,
// so growth of all does not move them and lent references stay valid.
struct Pool {
  std::vector<std::unique_ptr<CommandBuffer>> all;
  std::vector<CommandBuffer*> free;
};

Pool& ThePool() {
  static ProcessWide<Pool> pool;
  return pool.Get();
}

}  // namespace

void CommandBuffer::Write(RenderCommand command) {
  if (inPool_) {
    throw std::logic_error("command buffer '" + name + "' written after it went back to the pool");
  }
  commands_.push_back(std::move(command));
}

void CommandBuffer::BeginSample(std::string_view sampleName) {
  Write({RenderCommand::Kind::kBeginSample, std::string(sampleName)});
}

void CommandBuffer::EndSample(std::string_view sampleName) {
  Write({RenderCommand::Kind::kEndSample, std::string(sampleName)});
}

void CommandBuffer::Clear() { commands_.clear(); }

CommandBuffer& CommandBufferPool::Get() { return Get(""); }

CommandBuffer& CommandBufferPool::Get(std::string_view name) {
  Pool& pool = ThePool();
  CommandBuffer* buffer;
  if (pool.free.empty()) {
    pool.all.push_back(std::make_unique<CommandBuffer>());
    buffer = pool.all.back().get();
  } else {
    buffer = pool.free.back();
    pool.free.pop_back();
  }
  buffer->inPool_ = false;
  // Release leaves the old commands in place, so they are dropped here before reuse.
  buffer->Clear();
  buffer->name = std::string(name);
  return *buffer;
}

void CommandBufferPool::Release(CommandBuffer& buffer) {
  Pool& pool = ThePool();
  const bool ours = std::any_of(pool.all.begin(), pool.all.end(),
                                [&](const auto& owned) { return owned.get() == &buffer; });
  if (!ours) throw std::logic_error("command buffer does not belong to the pool");
  if (buffer.inPool_) throw std::logic_error("command buffer released twice");
  buffer.inPool_ = true;
  pool.free.push_back(&buffer);
}

int CommandBufferPool::OutstandingCount() {
  const Pool& pool = ThePool();
  return static_cast<int>(pool.all.size() - pool.free.size());
}

// The name is copied, so the sampler may go away before the scope; the buffer is held by reference
// and must outlive it.
ProfilingScope::ProfilingScope(CommandBuffer& cmd, const ProfilingSampler& sampler)
    : cmd_(cmd), name_(sampler.name()) {
  cmd_.BeginSample(name_);
}

ProfilingScope::~ProfilingScope() {
  try {
    Close();
  } catch (...) {
    // A destructor must not raise; the caller that skipped Close sees the unbalanced marker.
  }
}

void ProfilingScope::Close() {
  if (!open_) return;
  // Cleared first, so that if EndSample throws, the destructor's Close does not try again.
  open_ = false;
  cmd_.EndSample(name_);
}

}  // namespace platform::gpu
