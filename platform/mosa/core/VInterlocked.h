// Atomic operations on plain 32-bit and 64-bit integers shared between tasks.
#pragma once

#include <atomic>
#include <cstdint>

namespace mosa {

// Each operation is atomic and sequentially consistent. The integer must be naturally aligned
// and, while shared, reached only through these operations.
class VInterlocked {
public:
  // Adds one; answers the new value.
  static int32_t Increment(int32_t* value) { return std::atomic_ref<int32_t>(*value).fetch_add(1) + 1; }
  // Subtracts one; answers the new value.
  static int32_t Decrement(int32_t* value) { return std::atomic_ref<int32_t>(*value).fetch_sub(1) - 1; }
  // Stores newValue; answers the value it replaced.
  static int32_t Exchange(int32_t* value, int32_t newValue) {
    return std::atomic_ref<int32_t>(*value).exchange(newValue);
  }
  // Stores newValue when the value equals expected; answers the value found.
  static int32_t CompareExchange(int32_t* value, int32_t expected, int32_t newValue) {
    std::atomic_ref<int32_t>(*value).compare_exchange_strong(expected, newValue);
    return expected;
  }
  static int64_t Increment(int64_t* value) { return std::atomic_ref<int64_t>(*value).fetch_add(1) + 1; }
  static int64_t Decrement(int64_t* value) { return std::atomic_ref<int64_t>(*value).fetch_sub(1) - 1; }
  static int64_t Exchange(int64_t* value, int64_t newValue) {
    return std::atomic_ref<int64_t>(*value).exchange(newValue);
  }
};

}  // namespace mosa
