// 1,000 mixed shapes and text boxes through the graphic context, against the same primitives drawn
// with Cairo and Pango directly on a bitmap of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/mosa/graphics/VGraphicContext.h"

namespace vgc_bench {

constexpr int kShapes = 1000;
constexpr int kWidth = 640, kHeight = 480;

struct Shape {
  int kind;  // 0 fill rect, 1 frame rect, 2 fill oval, 3 line, 4 text box
  float x, y, w, h;
  mosa::VColor color;
  std::string text;
};

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> all = [] {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> x(0, kWidth - 120), y(0, kHeight - 30), w(8, 120), h(8, 30), c(0, 255);
    std::vector<Shape> v;
    for (int i = 0; i < kShapes; ++i) {
      Shape s{i % 5, float(x(rng)), float(y(rng)), float(w(rng)), float(h(rng)),
              {uint8_t(c(rng)), uint8_t(c(rng)), uint8_t(c(rng)), 255}, "Item " + std::to_string(i) + " of the list"};
      v.push_back(s);
    }
    return v;
  }();
  return all;
}

// The argument: -1 all shapes, else only the shapes of that kind.
void GraphicContextMixed(benchmark::State& state) {
  const int only = static_cast<int>(state.range(0));
  mosa::VRefPtr<mosa::VMacQuartzBitmapContext> gc(new mosa::VMacQuartzBitmapContext);
  if (!gc->Init({0, 0, kWidth, kHeight})) {
    state.SkipWithError("no bitmap");
    return;
  }
  mosa::VRefPtr<mosa::VFont> font(mosa::VFontMgr::RetainStdFont(mosa::STDF_NORMAL));
  gc->SetFont(font.Get());
  const mosa::VString texts[] = {mosa::VString("Item of the list"), mosa::VString("Another item of the list")};
  for (auto _ : state) {
    int n = 0;
    for (const Shape& s : Shapes()) {
      if (only >= 0 && s.kind != only) continue;
      const mosa::VRect r{s.x, s.y, s.w, s.h};
      switch (s.kind) {
        case 0:
          gc->SetFillColor(s.color);
          gc->FillRect(r);
          break;
        case 1:
          gc->SetLineColor(s.color);
          gc->FrameRect(r);
          break;
        case 2:
          gc->SetFillColor(s.color);
          gc->FillOval(r);
          break;
        case 3:
          gc->SetLineColor(s.color);
          gc->DrawLine(s.x, s.y, s.x + s.w, s.y + s.h);
          break;
        default:
          gc->SetTextColor(s.color);
          gc->DrawTextBox(texts[n++ % 2], mosa::AL_LEFT, mosa::AL_CENTER, r,
                          mosa::TLM_DONT_WRAP | mosa::TLM_TRUNCATE_END_IF_NECESSARY);
          break;
      }
    }
    benchmark::DoNotOptimize(gc->GetSurface()->row(0));
  }
  state.SetItemsProcessed(state.iterations() * (only < 0 ? kShapes : kShapes / 5));
}

void RawCairoPangoMixed(benchmark::State& state) {
  const int only = static_cast<int>(state.range(0));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans");
  pango_font_description_set_absolute_size(desc, 12 * PANGO_SCALE);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72.0);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  const char* texts[] = {"Item of the list", "Another item of the list"};
  for (auto _ : state) {
    int n = 0;
    for (const Shape& s : Shapes()) {
      if (only >= 0 && s.kind != only) continue;
      cairo_set_source_rgba(cr, s.color.red / 255.0, s.color.green / 255.0, s.color.blue / 255.0, 1);
      switch (s.kind) {
        case 0:
          cairo_rectangle(cr, s.x, s.y, s.w, s.h);
          cairo_fill(cr);
          break;
        case 1:
          cairo_set_line_width(cr, 1);
          cairo_rectangle(cr, s.x, s.y, s.w, s.h);
          cairo_stroke(cr);
          break;
        case 2:
          cairo_save(cr);
          cairo_translate(cr, s.x + s.w / 2, s.y + s.h / 2);
          cairo_scale(cr, s.w / 2, s.h / 2);
          cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
          cairo_restore(cr);
          cairo_fill(cr);
          break;
        case 3:
          cairo_set_line_width(cr, 1);
          cairo_move_to(cr, s.x, s.y);
          cairo_line_to(cr, s.x + s.w, s.y + s.h);
          cairo_stroke(cr);
          break;
        default: {
          cairo_save(cr);
          cairo_rectangle(cr, s.x, s.y, s.w, s.h);
          cairo_clip(cr);
          pango_layout_set_text(layout, texts[n++ % 2], -1);
          pango_layout_set_width(layout, int(s.w * PANGO_SCALE));
          int w = 0, h = 0;
          pango_layout_get_pixel_size(layout, &w, &h);
          cairo_move_to(cr, s.x, s.y + (s.h - h) / 2);
          pango_cairo_show_layout(cr, layout);
          cairo_restore(cr);
          break;
        }
      }
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  state.SetItemsProcessed(state.iterations() * (only < 0 ? kShapes : kShapes / 5));
  g_object_unref(layout);
  pango_font_description_free(desc);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace vgc_bench

BENCHMARK(vgc_bench::GraphicContextMixed)->DenseRange(-1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(vgc_bench::RawCairoPangoMixed)->DenseRange(-1, 4)->Unit(benchmark::kMillisecond);
