// 100,000 small rectangles filled and framed through the painter, against the raster core alone
// on the same surface size.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/graphics/VPainter.h"
#include "platform/gfx/Canvas.h"

namespace {

constexpr int kCount = 100000;

struct Box {
  int32_t x, y, w, h;
};

const std::vector<Box>& Boxes() {
  static const std::vector<Box> all = [] {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 620), y(0, 460), s(4, 20);
    std::vector<Box> v;
    v.reserve(kCount);
    for (int i = 0; i < kCount; ++i) v.push_back({x(rng), y(rng), s(rng), s(rng)});
    return v;
  }();
  return all;
}

void PainterFillAndFrame(benchmark::State& state) {
  GWorldPtr world = nullptr;
  Rect bounds{0, 0, 480, 640};
  NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0);
  const auto& boxes = Boxes();
  for (auto _ : state) {
    oldmosa::VPainter painter(world);
    painter.SetPenColor(0);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      painter.SetFillColor(uint32_t(0x804000 | ((i * 97) >> 8 & 0xFF)));
      painter.FillRect(b.x, b.y, b.w, b.h);
      painter.FrameRect(b.x, b.y, b.w, b.h);
    }
    benchmark::DoNotOptimize(GetPortCanvas(world)->surface().row(0));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  DisposeGWorld(world);
}
BENCHMARK(PainterFillAndFrame)->Unit(benchmark::kMillisecond);

void RasterCoreFillAndFrame(benchmark::State& state) {
  auto canvas = gfx::Canvas::create(640, 480);
  const auto& boxes = Boxes();
  for (auto _ : state) {
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      const gfx::IntRect r{b.x, b.y, b.x + b.w, b.y + b.h};
      canvas->fore = {static_cast<uint16_t>((i * 97) >> 8 & 0xFF) * 257, 0x4040, 0x8080};
      canvas->drawRect(gfx::Verb::kPaint, r);
      canvas->fore = {0, 0, 0};
      canvas->drawRect(gfx::Verb::kFrame, r);
    }
    benchmark::DoNotOptimize(canvas->surface().row(0));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(RasterCoreFillAndFrame)->Unit(benchmark::kMillisecond);

}  // namespace
