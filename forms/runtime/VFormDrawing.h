// Drawing durations of a form object, kept per time stamp for the profiler.
#pragma once

#include <cstdint>
#include <map>

#include "platform/mosa/core/VObject.h"

class VFormDurations : public mosa::VObject, public mosa::IRefCountable {
 public:
  using Counter = uint64_t (*)();
  // Records the time since start under the stamp; entries older than stamp - 20 go.
  void Record(uint32_t stamp, uint64_t start);
  // The durations from stamp - 5 onward; false when there are none.
  bool Sum(uint32_t stamp, uint64_t& sum, int32_t& count) const;
  bool GetAverageMilliseconds(uint32_t stamp, int32_t& milliseconds) const;
  int32_t GetCount() const { return int32_t(fEntries.size()); }
  bool Has(uint32_t stamp) const { return fEntries.count(stamp) != 0; }

  // The profiling counter and its ticks per second (tests install a virtual clock).
  static void SetCounter(Counter counter, uint64_t frequency);
  static uint64_t ReadCounter();
  static uint64_t GetFrequency();

 private:
  std::map<uint32_t, uint64_t> fEntries;
};
