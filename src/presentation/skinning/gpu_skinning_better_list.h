/*
 * Stores items in an optional vector whose length is the capacity, while a separate count says how
 * many slots are in use. The buffer is absent until the first item arrives and again after
 * Release. The cycling reader sits on top of the list and tests its position against the used
 * count, because the list's own index check lets unused slots through.
 */
#pragma once
// GPUSkinningBetterList: a growable array that grows by a fixed step and keeps its slots when
// cleared. GPUSkinningCycleList: a read position that cycles over such a list.
//
//   GPUSkinningBetterList<int> list(2);
//   list.AddRange({1, 2, 3, 4, 5});   // one buffer of 5
//   list.RemoveAt(0);                 // 2 3 4 5, the freed last slot cleared

#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace presentation::skinning {

// T must be default constructible and copyable: spare slots hold T(), and removal writes T() back.
template <typename T>
class GPUSkinningBetterList {
 public:
  // A step below 1 becomes 1, so growth in Add yields at least one free slot.
  explicit GPUSkinningBetterList(int increment) : bufferIncrement(std::max(increment, 1)) {}

  // Checked against the buffer's length, not against size (std::out_of_range outside it).
  T& operator[](int i) { return (*buffer)[Checked(i)]; }
  const T& operator[](int i) const { return (*buffer)[Checked(i)]; }

  void AllocateMore() {
    const std::size_t length = buffer ? buffer->size() : 0;
    // A buffer of 4 with step 2 becomes 6; with no buffer yet it becomes 2.
    std::vector<T> grown(length + static_cast<std::size_t>(bufferIncrement));
    if (size > 0) std::copy(buffer->begin(), buffer->end(), grown.begin());
    buffer = std::move(grown);
  }

  // Old items stay alive in their slots until overwritten. Release is the call that frees them.
  void Clear() { size = 0; }

  void Release() {
    buffer.reset();
    size = 0;
  }

  void Add(const T& item) {
    if (!buffer || static_cast<std::size_t>(size) == buffer->size()) AllocateMore();
    (*buffer)[static_cast<std::size_t>(size)] = item;
    ++size;
  }

  void AddRange(std::span<const T> items) {
    if (items.empty()) return;
    const std::size_t n = items.size();
    const auto used = static_cast<std::size_t>(size);
    if (!buffer) {
      buffer.emplace(std::max(static_cast<std::size_t>(bufferIncrement), n));
      std::copy(items.begin(), items.end(), buffer->begin());
      size = static_cast<int>(n);
    } else if (used + n > buffer->size()) {
      // Grows by one step or to the exact need, whichever is larger. With step 2 and 5 used of 5,
      // adding 1 item gives max(7, 6) = 7 slots and adding 4 gives max(7, 9) = 9.
      std::vector<T> grown(
          std::max(static_cast<std::size_t>(bufferIncrement) + buffer->size(), used + n));
      std::copy(buffer->begin(), buffer->end(), grown.begin());
      std::copy(items.begin(), items.end(), grown.begin() + static_cast<std::ptrdiff_t>(used));
      buffer = std::move(grown);
      size += static_cast<int>(n);
    } else {
      std::copy(items.begin(), items.end(), buffer->begin() + static_cast<std::ptrdiff_t>(used));
      size += static_cast<int>(n);
    }
  }
  void AddRange(std::initializer_list<T> items) { AddRange(std::span<const T>(items)); }

  // An index outside the used items is ignored. Later items move down one place, so order is kept
  // at a cost linear in their number.
  void RemoveAt(int i) {
    if (i < 0 || !buffer || i >= size) return;
    --size;
    for (int k = i; k < size; ++k) {
      (*buffer)[static_cast<std::size_t>(k)] = (*buffer)[static_cast<std::size_t>(k) + 1];
    }
    (*buffer)[static_cast<std::size_t>(size)] = T();
  }

  // An empty list gives T(), which a caller cannot tell from a stored default value.
  T Pop() {
    if (!buffer || size == 0) return T();
    --size;
    T item = (*buffer)[static_cast<std::size_t>(size)];
    (*buffer)[static_cast<std::size_t>(size)] = T();
    return item;
  }

  T Peek() const {
    if (!buffer || size == 0) return T();
    return (*buffer)[static_cast<std::size_t>(size) - 1];
  }

  std::optional<std::vector<T>> buffer;
  // Used slots, counted from index 0; the rest of the buffer is spare.
  int size = 0;
  int bufferIncrement;

 private:
  // With 2 items in a buffer of 5, index 4 passes and index 5 throws.
  std::size_t Checked(int i) const {
    if (!buffer || i < 0 || static_cast<std::size_t>(i) >= buffer->size()) {
      throw std::out_of_range("GPUSkinningBetterList index " + std::to_string(i));
    }
    return static_cast<std::size_t>(i);
  }
};

template <typename T>
class GPUSkinningCycleList {
 public:
  explicit GPUSkinningCycleList(int bufferIncrement) : list(bufferIncrement) {}

  // Clearing keeps the buffer, so a new set that fits causes no reallocation. Reading restarts at
  // the first item.
  void Set(std::span<const T> items) {
    list.Clear();
    list.AddRange(items);
    pointer = 0;
  }
  void Set(std::initializer_list<T> items) { Set(std::span<const T>(items)); }

  // With 3 items the position runs 0, 1, 2, 0. On an empty list it stays 0.
  void Next() {
    ++pointer;
    if (pointer >= list.size) pointer = 0;
  }

  // The test against size matters after a clear, when slot 0 may still hold an old item that
  // indexing would return.
  T Peek() const { return pointer < list.size ? list[pointer] : T(); }

  GPUSkinningBetterList<T> list;
  int pointer = 0;
};

}  // namespace presentation::skinning
