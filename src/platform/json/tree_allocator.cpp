#include "platform/json/tree_allocator.h"

#include <array>
#include <cstdint>

namespace platform::json::tree_storage {

namespace {

// Size classes: 32-byte steps up to 4 KiB (a map's entries, a small list), then 1 KiB steps
// (the longer lists, which also grow by doubling, a step at a time).
constexpr std::size_t kSmallStep = 32;
constexpr std::size_t kSmallLimit = 4096;
constexpr std::size_t kLargeStep = 1024;
constexpr std::size_t kSmallClasses = kSmallLimit / kSmallStep;
constexpr std::size_t kClasses = kSmallClasses + (kLargestKept - kSmallLimit) / kLargeStep;

struct FreeBlock {
  FreeBlock* next;
};

// The blocks one thread keeps. Trivially destructible, so that it stays usable while the
// thread's other objects end; the Drainer gives its blocks back to the heap at thread end.
struct Kept {
  std::array<FreeBlock*, kClasses> heads;
  std::size_t bytes;
  bool drainerStarted;
  bool drained;  // the thread is ending: nothing more is kept
};

constinit thread_local Kept kept{};

// Whether arrays of this size are kept at all.
bool Keeps(std::size_t bytes) { return kKeepsBlocks && bytes != 0 && bytes <= kLargestKept; }

std::size_t ClassOf(std::size_t bytes) {
  if (bytes <= kSmallLimit) return (bytes - 1) / kSmallStep;
  return kSmallClasses + (bytes - kSmallLimit - 1) / kLargeStep;
}
std::size_t ClassSize(std::size_t c) {
  if (c < kSmallClasses) return (c + 1) * kSmallStep;
  return kSmallLimit + (c - kSmallClasses + 1) * kLargeStep;
}

class Drainer {
 public:
  Drainer() = default;
  Drainer(const Drainer&) = delete;
  Drainer& operator=(const Drainer&) = delete;
  ~Drainer() {
    kept.drained = true;
    for (std::size_t c = 0; c < kClasses; ++c) {
      while (FreeBlock* const b = kept.heads[c]) {
        kept.heads[c] = b->next;
        ::operator delete(b);
      }
    }
    kept.bytes = 0;
  }
  void Start() {}
};

thread_local Drainer drainer;

bool Keep(void* block, std::size_t c) {
  const std::size_t size = ClassSize(c);
  if (kept.drained || kept.bytes + size > kKeptBytesPerThread) return false;
  if (!kept.drainerStarted) {
    kept.drainerStarted = true;
    drainer.Start();  // the first use on this thread sets up its end
  }
  kept.heads[c] = ::new (block) FreeBlock{kept.heads[c]};
  kept.bytes += size;
  return true;
}

}  // namespace

void* Allocate(std::size_t bytes) {
  if (!Keeps(bytes)) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  if (FreeBlock* const b = kept.heads[c]) {
    kept.heads[c] = b->next;
    kept.bytes -= ClassSize(c);
    return b;
  }
  return ::operator new(ClassSize(c));
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!Keeps(bytes) || !Keep(block, ClassOf(bytes))) ::operator delete(block);
}

std::size_t KeptBytesForTests() { return kept.bytes; }

}  // namespace platform::json::tree_storage
