// 100,000 small rectangles filled and framed: the raster core against Cairo on the same surface size.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <random>
#include <vector>

#include "platform/gfx/Canvas.h"

namespace {

constexpr int kCount = 100000;

const std::vector<gfx::IntRect>& rects() {
  static const std::vector<gfx::IntRect> all = [] {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 620), y(0, 460), s(4, 20);
    std::vector<gfx::IntRect> v;
    v.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
      const int l = x(rng), t = y(rng);
      v.push_back({l, t, l + s(rng), t + s(rng)});
    }
    return v;
  }();
  return all;
}

void RasterCoreFillAndFrame(benchmark::State& state) {
  auto canvas = gfx::Canvas::create(640, 480);
  const auto& rs = rects();
  for (auto _ : state) {
    for (size_t i = 0; i < rs.size(); ++i) {
      canvas->fore = {static_cast<uint16_t>(i * 97), 0x4000, 0x8000};
      canvas->drawRect(gfx::Verb::kPaint, rs[i]);
      canvas->fore = {0, 0, 0};
      canvas->drawRect(gfx::Verb::kFrame, rs[i]);
    }
    benchmark::DoNotOptimize(canvas->surface().row(0));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(RasterCoreFillAndFrame)->Unit(benchmark::kMillisecond);

void CairoFillAndFrame(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 480);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  const auto& rs = rects();
  for (auto _ : state) {
    for (size_t i = 0; i < rs.size(); ++i) {
      const auto& r = rs[i];
      cairo_set_source_rgb(cr, ((i * 97) & 0xFFFF) / 65535.0, 0.25, 0.5);
      cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.width() - 1, r.height() - 1);
      cairo_stroke(cr);
    }
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}
BENCHMARK(CairoFillAndFrame)->Unit(benchmark::kMillisecond);

}  // namespace
