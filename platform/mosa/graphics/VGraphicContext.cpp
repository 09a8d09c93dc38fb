// Graphic contexts over Cairo: on QuickDraw ports, bitmaps and given contexts.
#include "platform/mosa/graphics/VGraphicContext.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>

#include "platform/gfx/Canvas.h"

namespace mosa {

namespace {

constexpr char16_t kGcEllipsis = u'\u2026';
// Cairo's largest image side.
constexpr float kGcMaxBitmapSide = 32767;

void GcSetCairoColor(cairo_t* cr, const VColor& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// A 2 x 2 checkerboard of the colour and transparency, repeated from the context's (0, 0).
void GcSetCairoGrey(cairo_t* cr, const VColor& c) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    GcSetCairoColor(cr, c);
    return;
  }
  cairo_surface_flush(s);
  const uint32_t a = c.alpha;
  const uint32_t premul = a << 24 | (c.red * a / 255) << 16 | (c.green * a / 255) << 8 | (c.blue * a / 255);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  auto px = [&](int x, int y) -> uint32_t& { return reinterpret_cast<uint32_t*>(data + y * stride)[x]; };
  px(0, 0) = premul, px(1, 1) = premul, px(1, 0) = 0, px(0, 1) = 0;
  cairo_surface_mark_dirty(s);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(s);
}

void GcAddRegion(cairo_t* cr, const gfx::Region& r) {
  for (const gfx::IntRect& rect : r.rects()) cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
}

void GcAddPathElements(cairo_t* cr, const VGraphicPath& path, const std::function<float(float)>& snap) {
  for (const VGraphicPath::Element& e : path.GetElements()) {
    switch (e.op) {
      case VGraphicPath::Op::kMove:
        cairo_move_to(cr, snap(e.p.x), snap(e.p.y));
        break;
      case VGraphicPath::Op::kLine:
        cairo_line_to(cr, snap(e.p.x), snap(e.p.y));
        break;
      case VGraphicPath::Op::kClose:
        cairo_close_path(cr);
        break;
    }
  }
}

// The oval inscribed in r (a rectangle given as its edges).
void GcAddOval(cairo_t* cr, double x, double y, double w, double h) {
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void GcAddRoundRect(cairo_t* cr, double x, double y, double w, double h, double ovalW, double ovalH) {
  const double rx = std::clamp(ovalW / 2, 0.0, w / 2), ry = std::clamp(ovalH / 2, 0.0, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  auto corner = [&](double cx, double cy, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + std::numbers::pi / 2);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  corner(x + w - rx, y + ry, -std::numbers::pi / 2);
  corner(x + w - rx, y + h - ry, 0);
  corner(x + rx, y + h - ry, std::numbers::pi / 2);
  corner(x + rx, y + ry, std::numbers::pi);
  cairo_close_path(cr);
}

// Font metrics are slow to ask Pango for and never change: kept per engine and font, per thread.
gfx::FontMetrics GcCachedMetrics(gfx::TextEngine& engine, const gfx::FontRequest& req) {
  struct Key {
    gfx::TextEngine* engine;
    std::string family;
    int16_t size, face;
    bool operator<(const Key& o) const {
      return std::tie(engine, family, size, face) < std::tie(o.engine, o.family, o.size, o.face);
    }
  };
  thread_local std::map<Key, gfx::FontMetrics> cache;
  Key key{&engine, req.family, req.size, req.face};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() >= 256) cache.clear();
  const gfx::FontMetrics m = engine.metrics(req);
  cache.emplace(std::move(key), m);
  return m;
}

}  // namespace

// --- Context ---------------------------------------------------------------------------------------------

VGraphicContext::VGraphicContext(cairo_t* cr, gfx::Surface* surface, const VRect& bounds, bool printing)
    : fCr(cr), fSurface(surface), fBounds(bounds), fPrinting(printing) {
  fState.font = VRefPtr<VFont>(VFontMgr::RetainStdFont(STDF_NORMAL));
}

VGraphicContext::~VGraphicContext() {
  if (fCr) cairo_destroy(fCr);
}

void VGraphicContext::ApplyBase(cairo_t*) {}

bool VGraphicContext::Begin() {
  if (fUseDepth == 0) Refresh();
  if (!fCr) return false;
  // QuickDraw may have written the pixels since Cairo last looked at them.
  if (fSurface) fSurface->markDirty();
  cairo_save(fCr);
  cairo_new_path(fCr);
  ApplyBase(fCr);
  ApplyClip(fCr, fState.clip);
  cairo_set_antialias(fCr, fState.antiAliasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  return true;
}

void VGraphicContext::End() {
  cairo_new_path(fCr);
  cairo_restore(fCr);
  // Hands the pixels back to QuickDraw; a 1-bit port keeps only black and white.
  if (!fSurface) return;
  fSurface->flushCairo();
  if (fSurface->depth() == 1)
    for (int32_t y = 0; y < fSurface->height(); ++y) {
      uint32_t* row = fSurface->row(y);
      for (int32_t x = 0; x < fSurface->width(); ++x) row[x] = fSurface->quantize(row[x]);
    }
}

ContextRef VGraphicContext::BeginUsingParentContext() {
  if (!Begin()) return nullptr;
  ++fUseDepth;
  return fCr;
}

void VGraphicContext::EndUsingParentContext() {
  if (fUseDepth == 0) return;
  --fUseDepth;
  End();
}

void VGraphicContext::ApplyClip(cairo_t* cr, const ClipState& clip) {
  for (const ClipItem& item : clip) {
    cairo_new_path(cr);
    switch (item.kind) {
      case ClipItem::Kind::kRect:
        cairo_rectangle(cr, item.rect.x, item.rect.y, std::max(0.0f, item.rect.width),
                        std::max(0.0f, item.rect.height));
        break;
      case ClipItem::Kind::kRegion:
        GcAddRegion(cr, item.region.GetRegion());
        break;
      case ClipItem::Kind::kPath:
        GcAddPathElements(cr, item.path, [](float v) { return v; });
        break;
    }
    cairo_clip(cr);
  }
}

void VGraphicContext::SetSource(const VColor& c, const VPattern& pattern) {
  if (pattern.GetKind() == VPattern::Kind::kGrey)
    GcSetCairoGrey(fCr, c);
  else
    GcSetCairoColor(fCr, c);
}

void VGraphicContext::SetUpStroke() {
  const double w = StrokeWidth();
  cairo_set_line_width(fCr, w);
  cairo_set_line_join(fCr, fState.join == JS_ROUND    ? CAIRO_LINE_JOIN_ROUND
                           : fState.join == JS_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                     : CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(fCr, fState.cap == CS_ROUND    ? CAIRO_LINE_CAP_ROUND
                          : fState.cap == CS_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                    : CAIRO_LINE_CAP_BUTT);
  const VPattern& p = fState.linePattern;
  if (p.GetKind() == VPattern::Kind::kDots) {
    // Square dots of the line width, one every few widths, centred on the path.
    const double dash[2] = {0, p.GetDotSpacing() * w};
    cairo_set_line_cap(fCr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_dash(fCr, dash, 2, 0);
  } else if (p.GetKind() == VPattern::Kind::kDashes) {
    std::vector<double> dashes(p.GetDashes().begin(), p.GetDashes().end());
    cairo_set_dash(fCr, dashes.data(), static_cast<int>(dashes.size()), p.GetDashOffset());
  } else {
    cairo_set_dash(fCr, nullptr, 0, 0);
  }
  SetSource(fState.line, p);
}

float VGraphicContext::Snap(float c) const {
  if (fState.antiAliasing) return c;
  const long w = std::lround(StrokeWidth());
  return w % 2 == 1 ? std::floor(c) + 0.5f : std::round(c);
}

void VGraphicContext::Paint(PaintMode how, const std::function<void(bool forStroke)>& path) {
  if (!Begin()) return;
  if (how != PaintMode::kFrame) {
    path(false);
    cairo_set_fill_rule(fCr, CAIRO_FILL_RULE_WINDING);
    SetSource(fState.fill, fState.fillPattern);
    cairo_fill(fCr);
  }
  if (how != PaintMode::kFill && StrokeWidth() > 0) {
    cairo_new_path(fCr);
    path(true);
    SetUpStroke();
    cairo_stroke(fCr);
  }
  End();
}

VRect VGraphicContext::ShapeBox(const VRect& r, bool forStroke) const {
  if (!forStroke || fState.antiAliasing) return r;
  // Crisp outlines lie inside the rectangle, centred on pixel centres (odd widths) or edges (even).
  const float lw = StrokeWidth();
  const float x0 = std::round(r.x), y0 = std::round(r.y);
  const float x1 = std::round(r.x + r.width), y1 = std::round(r.y + r.height);
  return {x0 + lw / 2, y0 + lw / 2, std::max(0.0f, x1 - x0 - lw), std::max(0.0f, y1 - y0 - lw)};
}

void VGraphicContext::FrameRect(const VRect& r) {
  Paint(PaintMode::kFrame, [&](bool s) {
    const VRect b = ShapeBox(r, s);
    cairo_rectangle(fCr, b.x, b.y, b.width, b.height);
  });
}
void VGraphicContext::FillRect(const VRect& r) {
  Paint(PaintMode::kFill, [&](bool) { cairo_rectangle(fCr, r.x, r.y, r.width, r.height); });
}
void VGraphicContext::DrawRect(const VRect& r) {
  Paint(PaintMode::kDraw, [&](bool s) {
    const VRect b = ShapeBox(r, s);
    cairo_rectangle(fCr, b.x, b.y, b.width, b.height);
  });
}

void VGraphicContext::FrameRoundRect(const VRect& r, float ow, float oh) {
  Paint(PaintMode::kFrame, [&](bool s) {
    const VRect b = ShapeBox(r, s);
    GcAddRoundRect(fCr, b.x, b.y, b.width, b.height, ow, oh);
  });
}
void VGraphicContext::FillRoundRect(const VRect& r, float ow, float oh) {
  Paint(PaintMode::kFill, [&](bool) { GcAddRoundRect(fCr, r.x, r.y, r.width, r.height, ow, oh); });
}
void VGraphicContext::DrawRoundRect(const VRect& r, float ow, float oh) {
  Paint(PaintMode::kDraw, [&](bool s) {
    const VRect b = ShapeBox(r, s);
    GcAddRoundRect(fCr, b.x, b.y, b.width, b.height, ow, oh);
  });
}

void VGraphicContext::FrameOval(const VRect& r) {
  Paint(PaintMode::kFrame, [&](bool s) {
    const VRect b = ShapeBox(r, s);
    GcAddOval(fCr, b.x, b.y, b.width, b.height);
  });
}
void VGraphicContext::FillOval(const VRect& r) {
  Paint(PaintMode::kFill, [&](bool) { GcAddOval(fCr, r.x, r.y, r.width, r.height); });
}
void VGraphicContext::DrawOval(const VRect& r) {
  Paint(PaintMode::kDraw, [&](bool s) {
    const VRect b = ShapeBox(r, s);
    GcAddOval(fCr, b.x, b.y, b.width, b.height);
  });
}

void VGraphicContext::FrameArc(const VRect& r, float startDeg, float endDeg) {
  DrawArcShape(r, startDeg, endDeg, PaintMode::kFrame);
}
void VGraphicContext::FillArc(const VRect& r, float startDeg, float endDeg) {
  DrawArcShape(r, startDeg, endDeg, PaintMode::kFill);
}
void VGraphicContext::DrawArc(const VRect& r, float startDeg, float endDeg) {
  DrawArcShape(r, startDeg, endDeg, PaintMode::kDraw);
}

void VGraphicContext::DrawArcShape(const VRect& r, float startDeg, float endDeg, PaintMode how) {
  Paint(how, [&](bool s) {
    const VRect b = ShapeBox(r, s);
    if (b.width <= 0 || b.height <= 0) return;
    const double a0 = startDeg * std::numbers::pi / 180, a1 = endDeg * std::numbers::pi / 180;
    cairo_save(fCr);
    cairo_translate(fCr, b.x + b.width / 2, b.y + b.height / 2);
    cairo_scale(fCr, b.width / 2, b.height / 2);
    // Filled arcs are pie slices; a framed arc is the curve only.
    if (!s) cairo_move_to(fCr, 0, 0);
    cairo_arc(fCr, 0, 0, 1, a0, a1);
    if (!s) cairo_close_path(fCr);
    cairo_restore(fCr);
  });
}

void VGraphicContext::AddPolygon(const VPolygon& p, bool forStroke, bool close) {
  bool first = true;
  for (const VPoint& pt : p.GetPoints()) {
    const double x = forStroke ? Snap(pt.x) : pt.x, y = forStroke ? Snap(pt.y) : pt.y;
    if (first)
      cairo_move_to(fCr, x, y);
    else
      cairo_line_to(fCr, x, y);
    first = false;
  }
  if (close && !first) cairo_close_path(fCr);
}

void VGraphicContext::FramePolygon(const VPolygon& p) {
  Paint(PaintMode::kFrame, [&](bool s) { AddPolygon(p, s, true); });
}
void VGraphicContext::FillPolygon(const VPolygon& p) {
  Paint(PaintMode::kFill, [&](bool s) { AddPolygon(p, s, true); });
}
void VGraphicContext::DrawPolygon(const VPolygon& p) {
  Paint(PaintMode::kDraw, [&](bool s) { AddPolygon(p, s, true); });
}
void VGraphicContext::DrawLines(const VPolygon& p) {
  Paint(PaintMode::kFrame, [&](bool s) { AddPolygon(p, s, false); });
}

void VGraphicContext::FramePath(const VGraphicPath& p) {
  Paint(PaintMode::kFrame, [&](bool) { GcAddPathElements(fCr, p, [this](float v) { return Snap(v); }); });
}
void VGraphicContext::FillPath(const VGraphicPath& p) {
  Paint(PaintMode::kFill, [&](bool) { GcAddPathElements(fCr, p, [](float v) { return v; }); });
}
void VGraphicContext::DrawPath(const VGraphicPath& p) {
  Paint(PaintMode::kDraw, [&](bool s) {
    GcAddPathElements(fCr, p, [this, s](float v) { return s ? Snap(v) : v; });
  });
}

void VGraphicContext::FillRegion(const VRegion& r) {
  Paint(PaintMode::kFill, [&](bool) { GcAddRegion(fCr, r.GetRegion()); });
}

void VGraphicContext::DrawLine(const VPoint& from, const VPoint& to) {
  Paint(PaintMode::kFrame, [&](bool) {
    double x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
    if (!fState.antiAliasing) {
      // Crisp: the line's axis on pixel centres, its ends on pixel edges.
      if (y1 == y2) {
        y1 = y2 = Snap(y1);
        x1 = std::round(x1), x2 = std::round(x2);
      } else if (x1 == x2) {
        x1 = x2 = Snap(x1);
        y1 = std::round(y1), y2 = std::round(y2);
      } else {
        x1 = Snap(x1), y1 = Snap(y1), x2 = Snap(x2), y2 = Snap(y2);
      }
    }
    cairo_move_to(fCr, x1, y1);
    cairo_line_to(fCr, x2, y2);
  });
}

// --- State --------------------------------------------------------------------------------------------

void VGraphicContext::SaveContext() { fSaved.push_back(fState); }

void VGraphicContext::RestoreContext() {
  if (fSaved.empty()) return;
  fState = std::move(fSaved.back());
  fSaved.pop_back();
}

void VGraphicContext::ClipRect(const VRect& r) {
  ClipItem item{ClipItem::Kind::kRect, r, {}, {}};
  fState.clip.push_back(std::move(item));
}

void VGraphicContext::ClipRegion(const VRegion& r) {
  ClipItem item{ClipItem::Kind::kRegion, {}, r, {}};
  fState.clip.push_back(std::move(item));
}

void VGraphicContext::ClipPath(const VGraphicPath& p) {
  ClipItem item{ClipItem::Kind::kPath, {}, {}, p};
  fState.clip.push_back(std::move(item));
}

// --- Fonts and text ----------------------------------------------------------------------------------

void VGraphicContext::SetFont(VFont* font, float scale) {
  if (!font) {
    fState.font = VRefPtr<VFont>(VFontMgr::RetainStdFont(STDF_NORMAL));
    return;
  }
  if (scale > 0 && scale != 1) {
    VRefPtr<VFont> derived(font->DeriveFontSize(font->GetSize() * scale));
    if (derived) {
      fState.font = std::move(derived);
      return;
    }
  }
  fState.font = VRefPtr<VFont>::Retained(font);
}

VFont* VGraphicContext::RetainFont() const {
  fState.font->Retain();
  return fState.font.Get();
}

gfx::FontRequest VGraphicContext::Request() const { return fState.font->GetRequest(); }

float VGraphicContext::GetLineHeight() const {
  const gfx::FontMetrics m = GcCachedMetrics(GetTextEngine(), Request());
  return static_cast<float>(m.ascent + m.descent + m.leading);
}

float VGraphicContext::GetTextWidth(const VString& text) const {
  return static_cast<float>(GetTextEngine().measure(Request(), text.View()));
}

std::u16string VGraphicContext::Truncate(std::u16string_view s, float full, float width, bool middle) const {
  gfx::TextEngine& engine = GetTextEngine();
  const gfx::FontRequest req = Request();
  auto candidate = [&](size_t k) {
    std::u16string out;
    if (middle) {
      out.append(s.substr(0, (k + 1) / 2));
      out += kGcEllipsis;
      out.append(s.substr(s.size() - k / 2));
    } else {
      out.append(s.substr(0, k));
      out += kGcEllipsis;
    }
    return out;
  };
  // The most characters that fit with the ellipsis; nothing when not even the ellipsis fits.
  size_t lo = 0, hi = s.size();
  const float ellipsis = static_cast<float>(engine.measure(req, candidate(0)));
  if (ellipsis > width) return {};
  // Narrowed around the estimate from the full width, then searched by halves.
  if (full > 0) {
    const size_t guess = std::min(s.size(), static_cast<size_t>(s.size() * (width - ellipsis) / full));
    if (engine.measure(req, candidate(guess)) <= width) {
      lo = guess;
      if (guess + 2 <= s.size() && engine.measure(req, candidate(guess + 2)) > width) hi = guess + 1;
    } else {
      hi = guess - 1;
      if (guess >= 2 && engine.measure(req, candidate(guess - 2)) <= width) lo = guess - 2;
    }
  }
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (engine.measure(req, candidate(mid)) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return candidate(lo);
}

std::vector<VGraphicContext::Line> VGraphicContext::Layout(const VString& text, float widthLimit,
                                                           TextLayoutMode mode) const {
  gfx::TextEngine& engine = GetTextEngine();
  const gfx::FontRequest req = Request();
  auto measure = [&](std::u16string_view s) { return static_cast<float>(engine.measure(req, s)); };
  const bool oneLine = (mode & TLM_DONT_WRAP) != 0;
  const bool limited = widthLimit > 0;

  // Paragraphs at CR, LF or CR LF; one line joins them with spaces.
  std::vector<std::u16string> paragraphs(1);
  const std::u16string_view src = text.View();
  for (size_t i = 0; i < src.size(); ++i) {
    const char16_t c = src[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < src.size() && src[i + 1] == u'\n') ++i;
      if (oneLine)
        paragraphs.back() += u' ';
      else
        paragraphs.emplace_back();
    } else {
      paragraphs.back() += c;
    }
  }

  std::vector<Line> lines;
  auto trimmed = [](const std::u16string& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.substr(0, n);
  };
  for (const std::u16string& para : paragraphs) {
    if (oneLine || !limited) {
      lines.push_back({para, measure(para)});
      continue;
    }
    // Greedy wrapping at spaces; a word wider than the box breaks between characters.
    std::u16string current;
    size_t i = 0;
    bool any = false;
    while (i < para.size()) {
      size_t end = i;
      while (end < para.size() && para[end] != u' ') ++end;
      while (end < para.size() && para[end] == u' ') ++end;
      const std::u16string word = para.substr(i, end - i);
      const std::u16string joined = current + word;
      if (measure(trimmed(joined)) <= widthLimit) {
        current = joined;
        i = end;
        continue;
      }
      if (!current.empty()) {
        const std::u16string t = trimmed(current);
        lines.push_back({t, measure(t)});
        any = true;
        current.clear();
        continue;
      }
      // The word alone does not fit: as many characters as fit, at least one.
      size_t take = 1;
      while (take < word.size() && measure(trimmed(word.substr(0, take + 1))) <= widthLimit) ++take;
      const std::u16string part = word.substr(0, take);
      lines.push_back({trimmed(part), measure(trimmed(part))});
      any = true;
      i += take;
    }
    if (!current.empty() || !any) {
      const std::u16string t = trimmed(current);
      lines.push_back({t, measure(t)});
    }
  }

  const bool truncate = (mode & (TLM_TRUNCATE_END_IF_NECESSARY | TLM_TRUNCATE_MIDDLE_IF_NECESSARY)) != 0;
  if (truncate && limited) {
    const bool middle = (mode & TLM_TRUNCATE_MIDDLE_IF_NECESSARY) != 0;
    for (Line& line : lines)
      if (line.width > widthLimit) {
        line.text = Truncate(line.text, line.width, widthLimit, middle);
        line.width = measure(line.text);
      }
  }
  return lines;
}

void VGraphicContext::GetTextBoxBounds(const VString& text, VRect& ioBounds, TextLayoutMode mode) const {
  if (text.GetLength() == 0) {
    ioBounds.width = ioBounds.height = 0;
    return;
  }
  const std::vector<Line> lines = Layout(text, ioBounds.width, mode);
  float width = 0;
  for (const Line& line : lines) width = std::max(width, line.width);
  ioBounds.width = width;
  ioBounds.height = GetLineHeight() * static_cast<float>(lines.size());
}

void VGraphicContext::DrawTextBox(const VString& text, AlignStyle hAlign, AlignStyle vAlign, const VRect& box,
                                  TextLayoutMode mode) {
  if (text.GetLength() == 0 || box.IsEmpty()) return;
  const std::vector<Line> lines = Layout(text, box.width, mode);
  gfx::TextEngine& engine = GetTextEngine();
  const gfx::FontRequest req = Request();
  const gfx::FontMetrics m = GcCachedMetrics(engine, req);
  const float lineHeight = static_cast<float>(m.ascent + m.descent + m.leading);
  const float total = lineHeight * static_cast<float>(lines.size());
  float top = box.y;
  if (vAlign == AL_CENTER)
    top = box.y + (box.height - total) / 2;
  else if (vAlign == AL_BOTTOM)
    top = box.y + box.height - total;
  if (!Begin()) return;
  cairo_rectangle(fCr, box.x, box.y, box.width, box.height);
  cairo_clip(fCr);
  GcSetCairoColor(fCr, fState.text);
  for (size_t i = 0; i < lines.size(); ++i) {
    float x = box.x;
    if (hAlign == AL_CENTER)
      x = box.x + (box.width - lines[i].width) / 2;
    else if (hAlign == AL_RIGHT)
      x = box.x + box.width - lines[i].width;
    const float baseline = top + lineHeight * static_cast<float>(i) + m.ascent;
    if (baseline - m.ascent > box.y + box.height) break;
    cairo_new_path(fCr);
    engine.render(req, lines[i].text, fCr, x, baseline);
  }
  End();
}

// --- Scoped settings ----------------------------------------------------------------------------------

StSetAntiAliasing::StSetAntiAliasing(VGraphicContext* context, bool on)
    : fContext(VRefPtr<VGraphicContext>::Retained(context)) {
  if (!fContext) return;
  fFormer = fContext->IsAntiAliasingEnabled();
  fContext->SetAntiAliasing(on);
}
StSetAntiAliasing::~StSetAntiAliasing() {
  if (fContext) fContext->SetAntiAliasing(fFormer);
}

StSetAntiAliasing_NoRetain::StSetAntiAliasing_NoRetain(VGraphicContext* context, bool on) : fContext(context) {
  if (!fContext) return;
  fFormer = fContext->IsAntiAliasingEnabled();
  fContext->SetAntiAliasing(on);
}
StSetAntiAliasing_NoRetain::~StSetAntiAliasing_NoRetain() {
  if (fContext) fContext->SetAntiAliasing(fFormer);
}

StSetClipping::StSetClipping(VGraphicContext* context, const VRect& r) : fContext(context) {
  if (!fContext) return;
  fFormer = fContext->GetClip();
  fContext->ClipRect(r);
}
StSetClipping::StSetClipping(VGraphicContext* context, const VRegion& r) : fContext(context) {
  if (!fContext) return;
  fFormer = fContext->GetClip();
  fContext->ClipRegion(r);
}
StSetClipping::StSetClipping(VGraphicContext* context, const VGraphicPath& p) : fContext(context) {
  if (!fContext) return;
  fFormer = fContext->GetClip();
  fContext->ClipPath(p);
}
StSetClipping::~StSetClipping() {
  if (fContext) fContext->SetClip(std::move(fFormer));
}

// --- Kinds --------------------------------------------------------------------------------------------

VMacQuartzGraphicContext::VMacQuartzGraphicContext(ContextRef context, const VRect& bounds, bool printing)
    : VGraphicContext(context ? cairo_reference(context) : nullptr, nullptr, bounds, printing) {}

VMacQuartzGraphicContext::VMacQuartzGraphicContext(const VMacQDPort& port, const VRect& bounds, bool printing)
    : VGraphicContext(nullptr, nullptr, bounds, printing), fPort(port.GetPort()) {
  Attach();
}

bool VMacQuartzGraphicContext::Attach() {
  if (fCr) cairo_destroy(fCr);
  fCr = nullptr;
  fSurface = nullptr;
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (!canvas) return false;
  cairo_t* cr = cairo_create(canvas->surface().cairo());
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return false;
  }
  fCr = cr;
  fSurface = &canvas->surface();
  return true;
}

void VMacQuartzGraphicContext::Refresh() {
  if (!fPort) return;
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (!canvas) {
    if (fCr) cairo_destroy(fCr);
    fCr = nullptr;
    fSurface = nullptr;
  } else if (!fCr || cairo_get_target(fCr) != canvas->surface().cairo()) {
    Attach();
  }
}

VMacQuartzGraphicContext* VMacQuartzGraphicContext::Create(CGrafPtr port, bool printing) {
  VMacQDPort qdPort(port);
  auto* context = new VMacQuartzGraphicContext(qdPort, qdPort.GetBounds(), printing);
  if (!context->GetParentContext()) {
    context->Release();
    return nullptr;
  }
  return context;
}

void VMacQuartzGraphicContext::ApplyBase(cairo_t* cr) {
  if (!fPort) {
    // A given context: only the bounds clip.
    cairo_rectangle(cr, fBounds.x, fBounds.y, fBounds.width, fBounds.height);
    cairo_clip(cr);
    return;
  }
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  // Port-local coordinates, within what the port lets drawing touch (port rectangle, visible and clip).
  cairo_translate(cr, -canvas->originX(), -canvas->originY());
  cairo_new_path(cr);
  GcAddRegion(cr, canvas->drawable());
  cairo_clip(cr);
  cairo_rectangle(cr, canvas->originX() + fBounds.x, canvas->originY() + fBounds.y, fBounds.width, fBounds.height);
  cairo_clip(cr);
}

VMacQuartzBitmapContext::VMacQuartzBitmapContext() : VGraphicContext(nullptr, nullptr, {}, false) {}

VMacQuartzBitmapContext::~VMacQuartzBitmapContext() {
  // The native context goes before the pixels it draws into.
  if (fCr) cairo_destroy(fCr);
  fCr = nullptr;
}

bool VMacQuartzBitmapContext::Init(const VRect& bounds) {
  if (bounds.IsEmpty() || bounds.width > kGcMaxBitmapSide || bounds.height > kGcMaxBitmapSide) return false;
  VRect b = bounds;
  b.NormalizeToInt();
  std::unique_ptr<gfx::Surface> surface =
      gfx::Surface::create(static_cast<int32_t>(b.width), static_cast<int32_t>(b.height));
  if (!surface) return false;
  cairo_t* cr = cairo_create(surface->cairo());
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return false;
  }
  // Bitmaps start transparent.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  surface->flushCairo();
  if (fCr) cairo_destroy(fCr);
  fCr = cr;
  fOwned = std::move(surface);
  fSurface = fOwned.get();
  fBounds = bounds;
  return true;
}

void VMacQuartzBitmapContext::ApplyBase(cairo_t* cr) {
  VRect b = fBounds;
  b.NormalizeToInt();
  cairo_translate(cr, -b.x, -b.y);
}

}  // namespace mosa
