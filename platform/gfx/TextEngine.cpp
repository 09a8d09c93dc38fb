// Text engines: Pango and fixed metrics.
#include "platform/gfx/TextEngine.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <map>

namespace gfx {

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

std::string installedFamily(const std::string& name) {
  static const std::map<std::string, std::string> kMap = {
      {"Geneva", "DejaVu Sans"},       {"Chicago", "DejaVu Sans"},      {"Charcoal", "DejaVu Sans"},
      {"Lucida Grande", "DejaVu Sans"}, {"Helvetica", "DejaVu Sans"},    {"Arial", "DejaVu Sans"},
      {"Tahoma", "DejaVu Sans"},       {"Monaco", "DejaVu Sans Mono"},  {"Courier", "DejaVu Sans Mono"},
      {"Courier New", "DejaVu Sans Mono"}, {"Times", "DejaVu Serif"},   {"New York", "DejaVu Serif"},
      {"Times New Roman", "DejaVu Serif"},
  };
  auto it = kMap.find(name);
  return it == kMap.end() ? name : it->second;
}

class PangoEngine final : public TextEngine {
 public:
  PangoEngine() {
    fontMap_ = pango_cairo_font_map_new();
    context_ = pango_font_map_create_context(fontMap_);
    options_ = cairo_font_options_create();
    cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(context_, options_);
    pango_cairo_context_set_resolution(context_, 72.0);
  }
  ~PangoEngine() override {
    cairo_font_options_destroy(options_);
    g_object_unref(context_);
    g_object_unref(fontMap_);
  }

  FontMetrics metrics(const FontRequest& font) override {
    PangoFontDescription* d = describe(font);
    PangoFontMetrics* m = pango_context_get_metrics(context_, d, nullptr);
    FontMetrics out;
    out.ascent = static_cast<int16_t>(PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m)));
    out.descent = static_cast<int16_t>(PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m)));
    const int height = PANGO_PIXELS_CEIL(pango_font_metrics_get_height(m));
    out.leading = static_cast<int16_t>(std::max(0, height - out.ascent - out.descent));
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    out.widMax = static_cast<int16_t>(measure(font, u"W"));
    return out;
  }

  int32_t measure(const FontRequest& font, std::u16string_view text) override {
    if (text.empty()) return 0;
    PangoLayout* layout = pango_layout_new(context_);
    setUp(layout, font, text);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    g_object_unref(layout);
    return PANGO_PIXELS(w);
  }

  void render(const FontRequest& font, std::u16string_view text, cairo_t* cr, double x, double y) override {
    if (text.empty()) return;
    PangoLayout* layout = pango_layout_new(context_);
    setUp(layout, font, text);
    const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    cairo_move_to(cr, x, y - baseline);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }

  bool hasFamily(const std::string& family) override {
    const std::string want = installedFamily(family);
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(fontMap_, &families, &n);
    bool found = false;
    for (int i = 0; i < n && !found; ++i) found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), want.c_str()) == 0;
    g_free(families);
    return found;
  }

 private:
  PangoFontDescription* describe(const FontRequest& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, installedFamily(font.family.empty() ? "Geneva" : font.family).c_str());
    pango_font_description_set_absolute_size(d, std::max<int>(1, font.size) * PANGO_SCALE);
    if (font.face & kBold) pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
    if (font.face & kItalic) pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
    return d;
  }
  void setUp(PangoLayout* layout, const FontRequest& font, std::u16string_view text) {
    PangoFontDescription* d = describe(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.face & kUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.face & kCondense) pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(-PANGO_SCALE));
    if (font.face & kExtend) pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(PANGO_SCALE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    const std::string utf8 = toUtf8(text);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  }

  PangoFontMap* fontMap_;
  PangoContext* context_;
  cairo_font_options_t* options_;
};

class FixedEngine final : public TextEngine {
 public:
  FontMetrics metrics(const FontRequest& font) override {
    const int16_t s = std::max<int16_t>(1, font.size);
    return {static_cast<int16_t>(s - s / 4), static_cast<int16_t>(s / 4), s, static_cast<int16_t>(s / 12)};
  }
  int32_t measure(const FontRequest& font, std::u16string_view text) override {
    return advance(font) * static_cast<int32_t>(text.size());
  }
  void render(const FontRequest& font, std::u16string_view text, cairo_t* cr, double x, double y) override {
    const FontMetrics m = metrics(font);
    const int32_t adv = advance(font);
    for (size_t i = 0; i < text.size(); ++i) {
      const double gx = x + adv * static_cast<double>(i);
      if (text[i] != u' ' && adv > 1) cairo_rectangle(cr, gx, y - m.ascent + 1, adv - 1, m.ascent - 1);
    }
    if (font.face & kUnderline) cairo_rectangle(cr, x, y + 1, adv * static_cast<double>(text.size()), 1);
    cairo_fill(cr);
  }
  bool hasFamily(const std::string&) override { return true; }

 private:
  static int32_t advance(const FontRequest& font) {
    int32_t a = (std::max<int16_t>(1, font.size) + 1) / 2;
    if (font.face & kBold) ++a;
    if (font.face & kExtend) ++a;
    if (font.face & kCondense) --a;
    return std::max(a, 1);
  }
};

TextEngine* gDefault = nullptr;

}  // namespace

TextEngine& pangoTextEngine() {
  static PangoEngine* engine = new PangoEngine;  // lives as long as the process
  return *engine;
}

TextEngine& fixedMetricsTextEngine() {
  static FixedEngine engine;
  return engine;
}

TextEngine& defaultTextEngine() { return gDefault ? *gDefault : pangoTextEngine(); }
void setDefaultTextEngine(TextEngine& engine) { gDefault = &engine; }

}  // namespace gfx

#if defined(ZK_SANITIZE)
// Fontconfig keeps its pattern caches until the process ends; they are not our leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
