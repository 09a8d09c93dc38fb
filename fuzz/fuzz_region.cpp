// Flattened region records (QuickDraw's form) in both byte orders: what is read flattens
// back to a record that reads as the same region.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/Region.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  using gfx::IntRect;
  using gfx::Region;
  std::vector<Region> regions{Region(), Region(IntRect{1, 2, 30, 40}),
                              Region(IntRect{0, 0, 50, 50}).subtract(Region(IntRect{10, 10, 20, 20})),
                              Region::fromRects({{0, 0, 5, 5}, {10, 0, 15, 5}, {3, 8, 12, 20}, {-30, -30, -20, -10}})};
  zkfuzz::Seeds seeds;
  int n = 0;
  for (const Region& r : regions) {
    for (int order = 0; order < 2; ++order) {
      auto bytes = r.flatten(order ? gfx::ByteOrder::kBig : gfx::ByteOrder::kLittle);
      if (!bytes) continue;
      zkfuzz::Bytes seed{uint8_t(order)};
      seed.insert(seed.end(), bytes->begin(), bytes->end());
      seeds.push_back({"region-" + std::to_string(n++), seed});
    }
  }
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const gfx::ByteOrder order = (zkfuzz::Selector(data, size) & 1) ? gfx::ByteOrder::kBig : gfx::ByteOrder::kLittle;
  auto region = gfx::Region::unflatten(data, size, order);
  if (!region) return 0;
  auto again = region->flatten(order);
  if (!again) return 0;
  auto back = gfx::Region::unflatten(again->data(), again->size(), order);
  if (!back || !(*back == *region)) __builtin_trap();
  return 0;
}
