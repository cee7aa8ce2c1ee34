#include "sdk/debugger/session_manager.h"

#include <cstdint>
#include <random>

namespace sdk::debugger {

SessionManager& SessionManager::GetInstance() {
  static SessionManager instance;
  return instance;
}

std::string SessionManager::GetSessionId() {
  // One generator per thread, seeded from the system's entropy source, so that any thread
  // may ask without a lock.
  thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  std::uint64_t high = engine();
  std::uint64_t low = engine();
  high = (high & ~std::uint64_t{0xF000}) | 0x4000;                       // version 4
  low = (low & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{8} << 60);  // variant 10xx
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(36, '-');
  std::size_t pos = 0;
  auto put = [&](std::uint64_t word, int from, int count) {
    for (int i = from; i < from + count; ++i) {
      if (pos == 8 || pos == 13 || pos == 18 || pos == 23) ++pos;
      out[pos++] = kHex[(word >> (60 - 4 * i)) & 0xF];
    }
  };
  put(high, 0, 16);
  put(low, 0, 16);
  return out;
}

}  // namespace sdk::debugger
