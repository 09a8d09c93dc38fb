// Full redraw of a 500-object form: the QuickDraw update path against the graphic-context path.
#include <benchmark/benchmark.h>

#include "forms/controls/VIObj.h"
#include "forms/runtime/FormDefinition.h"
#include "forms/runtime/VFormContext.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace {

constexpr int16_t kRedrawWidth = 1000, kRedrawHeight = 800;

// 500 objects on a grid: group boxes, texts, buttons and entry areas.
FormDefinition* LargeForm() {
  FormDefinitionMaker maker(1);
  for (int i = 0; i < 500; ++i) {
    const int16_t left = int16_t((i % 25) * 40), top = int16_t((i / 25) * 40);
    const uint8_t kinds[] = {20, kFormKindText, kFormKindVariable, kFormKindField};
    FormObjectDefinition& d =
        maker.Add(1, kinds[i % 4], u"object", top, left, int16_t(top + 36), int16_t(left + 36));
    if (d.kind == kFormKindVariable) d.subtype = 2;
  }
  return maker.Take();
}

struct RedrawFixture {
  RedrawFixture() : context(nullptr, nullptr) {
    InstallControlDrawing();
    Rect bounds{0, 0, kRedrawHeight, kRedrawWidth};
    NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0);
    GetGWorld(&saved, &savedDevice);
    SetGWorld(world, nullptr);
    context.LoadDefinition(LargeForm());
    context.SetCurrentPage(1);
    context.SetBackColor(oldmosa::VZkColor(mosa::VColor{200, 200, 200, 255}, 0));
    region = NewRgn();
    RectRgn(region, &bounds);
  }
  ~RedrawFixture() {
    DisposeRgn(region);
    SetGWorld(saved, savedDevice);
    DisposeGWorld(world);
  }
  GWorldPtr world = nullptr;
  CGrafPtr saved = nullptr;
  GDHandle savedDevice = nullptr;
  VFormContext context;
  RgnHandle region = nullptr;
};

void BM_FormRedrawQuickDraw(benchmark::State& state) {
  RedrawFixture f;
  for (auto _ : state) f.context.DrawUpdateRegion(f.region);
}
BENCHMARK(BM_FormRedrawQuickDraw)->Unit(benchmark::kMillisecond);

void BM_FormRedrawGraphicContext(benchmark::State& state) {
  RedrawFixture f;
  for (auto _ : state) {
    mosa::VGraphicContext* gc = f.context.RetainGraphicContext(f.world);
    f.context.DrawRegion(f.region, gc);
    f.context.ReleaseGraphicContext(gc);
  }
}
BENCHMARK(BM_FormRedrawGraphicContext)->Unit(benchmark::kMillisecond);

}  // namespace
