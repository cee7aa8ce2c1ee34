#pragma once
// TreeAllocator: storage for the arrays behind maps and lists.
//
// A decoded text is a tree of many small arrays (each map's entries, each list's items) that
// are made together and let go of together, and the next text read is mostly of the same
// shape. The general heap sorts each such array back into its bins one by one, merging it
// with its neighbours, and splits it off again for the next text. Here an array let go of is
// kept by the thread that lets go of it, in a free list of its size class (32-byte steps, 1 KiB
// steps past 4 KiB),
// and handed out again for the next array of that class on that thread.
//
// Every block is a plain heap block of its class size, so it may be let go of on any thread.
// A thread keeps at most kKeptBytesPerThread; beyond that, and for arrays over kLargestKept,
// the heap serves as usual. What a thread keeps goes back to the heap when the thread ends.
// Built with AddressSanitizer or ThreadSanitizer, nothing is kept, so the sanitizer sees every
// array's end.

#include <cstddef>
#include <new>
#include <type_traits>

namespace platform::json {

namespace tree_storage {

// Arrays up to this size are kept; larger ones come from the heap and go back to it.
inline constexpr std::size_t kLargestKept = std::size_t{64} << 10;
// What one thread keeps at most, in all size classes together.
inline constexpr std::size_t kKeptBytesPerThread = std::size_t{1} << 20;

// With a sanitizer that watches the heap, every block goes back to it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kKeepsBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kKeepsBlocks = false;
#else
inline constexpr bool kKeepsBlocks = true;
#endif
#else
inline constexpr bool kKeepsBlocks = true;
#endif

void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;
// What the calling thread keeps now, in bytes.
std::size_t KeptBytesForTests();

}  // namespace tree_storage

template <typename T>
struct TreeAllocator {
  using value_type = T;
  using is_always_equal = std::true_type;

  TreeAllocator() noexcept = default;
  template <typename U>
  TreeAllocator(const TreeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(tree_storage::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { tree_storage::Free(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const TreeAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace platform::json
