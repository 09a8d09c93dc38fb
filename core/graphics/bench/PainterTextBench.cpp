// 100,000 cached character widths through a QuickDraw-text painter's font buffer, against the text
// engine measuring the same characters.
#include <benchmark/benchmark.h>

#include <string>

#include "core/graphics/VPainterVariants.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextEngine.h"

namespace {

constexpr int kWidthCount = 100000;

// The characters measured: a run of Latin letters and digits, repeated.
char16_t WidthChar(int i) { return char16_t(u'0' + i % 75); }

void PainterCachedCharWidths(benchmark::State& state) {
  oldmosa::VPictureRecorder painter(0, 0, 10, 10);  // measures through the font buffer
  GetPortCanvas(painter.GetPort())->engine = &gfx::fixedMetricsTextEngine();
  painter.SetFont("Geneva", 12, 0);
  for (int i = 0; i < 75; ++i) painter.GetUniCharWidth(WidthChar(i));
  for (auto _ : state) {
    double total = 0;
    for (int i = 0; i < kWidthCount; ++i) total += painter.GetUniCharWidth(WidthChar(i));
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(PainterCachedCharWidths)->Unit(benchmark::kMillisecond);

void EngineCharWidths(benchmark::State& state, gfx::TextEngine& engine) {
  gfx::FontRequest font{"Geneva", 12, 0};
  for (auto _ : state) {
    int64_t total = 0;
    for (int i = 0; i < kWidthCount; ++i) {
      const char16_t c = WidthChar(i);
      total += engine.measure(font, std::u16string_view(&c, 1));
    }
    benchmark::DoNotOptimize(total);
  }
}
void TextEngineCharWidths(benchmark::State& state) { EngineCharWidths(state, gfx::fixedMetricsTextEngine()); }
BENCHMARK(TextEngineCharWidths)->Unit(benchmark::kMillisecond);
void PangoCharWidths(benchmark::State& state) { EngineCharWidths(state, gfx::pangoTextEngine()); }
BENCHMARK(PangoCharWidths)->Unit(benchmark::kMillisecond);

}  // namespace
