// QuickDraw calls mapped onto gfx canvases.
#include "platform/mac/quickdraw/QuickDraw.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Shapes.h"
#include "platform/mac/quickdraw/GrafPort.h"
#include "platform/mac/quickdraw/PortBuffering.h"
#include "platform/mac/quickdraw/PictureRecorder.h"

GrafPort::GrafPort() = default;
GrafPort::~GrafPort() = default;

namespace {

CGrafPtr gPort = nullptr;
OSErr gQDError = noErr;
uint8_t gHiliteMode = 0xFF;
std::unordered_map<const void*, GrafPort*> gPorts;  // bitmap and pixmap addresses to their port

gfx::IntRect toGfx(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

Rect toRect(const gfx::IntRect& r) { return {clamp16(r.top), clamp16(r.left), clamp16(r.bottom), clamp16(r.right)}; }

gfx::Canvas* current() { return gPort ? gPort->canvas : nullptr; }

gfx::Pattern toGfx(const Pattern& p) {
  gfx::Pattern out;
  std::copy(p.pat, p.pat + 8, out.rows.begin());
  return out;
}

Pattern toPattern(const gfx::Pattern& p) {
  Pattern out;
  std::copy(p.rows.begin(), p.rows.end(), out.pat);
  return out;
}

// Reads a region handle; a damaged record reads as empty and sets paramErr.
gfx::Region regionOf(RgnHandle rgn) {
  if (!rgn || !*rgn) return {};
  const Size size = GetHandleSize(reinterpret_cast<Handle>(rgn));
  auto r = gfx::Region::unflatten(reinterpret_cast<const uint8_t*>(*rgn), static_cast<size_t>(size));
  if (!r) {
    gQDError = paramErr;
    return {};
  }
  return *r;
}

// Stores a region into a handle; a record past 32767 bytes leaves the region empty with rgnTooBigErr.
void store(RgnHandle rgn, const gfx::Region& r) {
  if (!rgn) return;
  auto bytes = r.flatten();
  if (!bytes) {
    gQDError = rgnTooBigErr;
    bytes = gfx::Region().flatten();
  }
  Handle h = reinterpret_cast<Handle>(rgn);
  SetHandleSize(h, static_cast<Size>(bytes->size()));
  if (MemError() != noErr || GetHandleSize(h) != static_cast<Size>(bytes->size())) {
    gQDError = memFullErr;
    return;
  }
  std::memcpy(*h, bytes->data(), bytes->size());
}

void refreshPixMap(GrafPort* p) {
  gfx::Surface& s = p->canvas->surface();
  PixMap& pm = p->pixMap;
  pm.baseAddr = reinterpret_cast<Ptr>(s.row(0));
  const int32_t rowBytes = s.stride() * 4;
  // 32-bit rows may use every bit but the flag; indexed ones keep the classic 0x3FFF.
  pm.rowBytes = static_cast<int16_t>(0x8000 | std::min(rowBytes, p->depth == 32 ? 0x7FFF : 0x3FFF));
  pm.bounds = toRect(p->canvas->portRect());
  pm.pixelType = 16;
  pm.pixelSize = p->depth;
  pm.cmpCount = 3;
  pm.cmpSize = 8;
  pm.pixelFormat = MacFourCC("BGRA");
  pm.hRes = pm.vRes = 72 << 16;
}

GrafPort* registerPort(std::unique_ptr<GrafPort> port) {
  GrafPort* p = port.release();
  refreshPixMap(p);
  gPorts[&p->pixMap] = p;
  return p;
}

void unregisterPort(GrafPort* p) {
  if (!p) return;
  gPorts.erase(&p->pixMap);
  if (gPort == p) gPort = nullptr;
  delete p;
}

GrafPort* portOfBits(const BitMap* bits) {
  auto it = gPorts.find(bits);
  return it == gPorts.end() ? nullptr : it->second;
}

// A plain PixMap in memory as a 32-bit surface: indexed pixels through the colour table (by matching
// value, else by position; black past the table), 32-bit pixels as native words. Null when it cannot.
std::unique_ptr<gfx::Surface> surfaceOfPixMap(const PixMap* pm) {
  // 32-bit rows wider than 4,095 pixels need bit 14 too: only the flag bit is stripped.
  const int32_t rowBytes = pm->rowBytes & (pm->pixelSize == 32 ? 0x7FFF : 0x3FFF);
  const gfx::IntRect b = toGfx(pm->bounds);
  const int depth = pm->pixelSize;
  if (!pm->baseAddr || b.empty() || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 32) ||
      static_cast<int64_t>(rowBytes) * 8 < static_cast<int64_t>(b.width()) * depth)
    return nullptr;
  const ColorTable* table = pm->pmTable && *pm->pmTable ? *pm->pmTable : nullptr;
  if (depth != 32 && depth != 1 && !table) return nullptr;
  auto s = gfx::Surface::create(b.width(), b.height(), 32);
  if (!s) return nullptr;
  const auto* data = reinterpret_cast<const uint8_t*>(pm->baseAddr);
  const int entries = table ? std::clamp<int>(table->ctSize + 1, 0, 256) : 0;
  auto colourOf = [&](uint32_t v) -> uint32_t {
    if (!table) return v ? gfx::kBlack : gfx::kWhite;
    for (int i = 0; i < entries; ++i)
      if (static_cast<uint16_t>(table->ctTable[i].value) == v) return gfx::RGB16{table->ctTable[i].rgb.red, table->ctTable[i].rgb.green, table->ctTable[i].rgb.blue}.argb();
    if (v < static_cast<uint32_t>(entries))
      return gfx::RGB16{table->ctTable[v].rgb.red, table->ctTable[v].rgb.green, table->ctTable[v].rgb.blue}.argb();
    return gfx::kBlack;
  };
  for (int32_t y = 0; y < b.height(); ++y) {
    const uint8_t* row = data + static_cast<size_t>(y) * rowBytes;
    uint32_t* out = s->row(y);
    for (int32_t x = 0; x < b.width(); ++x) {
      if (depth == 32) {
        uint32_t w;
        std::memcpy(&w, row + static_cast<size_t>(x) * 4, 4);
        out[x] = 0xFF000000u | (w & 0x00FFFFFF);
        continue;
      }
      const int64_t bit = static_cast<int64_t>(x) * depth;
      const uint32_t v = row[bit / 8] >> (8 - depth - bit % 8) & ((1u << depth) - 1);
      out[x] = colourOf(v);
    }
  }
  return s;
}

// A plain 1-bit bitmap in memory as a surface; null when it is not one or its sizes do not hold.
std::unique_ptr<gfx::Surface> surfaceOfBitMap(const BitMap* bits) {
  if (!bits || !bits->baseAddr) return nullptr;
  if (bits->rowBytes & 0x8000) return surfaceOfPixMap(reinterpret_cast<const PixMap*>(bits));
  const int32_t rowBytes = bits->rowBytes & 0x3FFF;
  const gfx::IntRect b = toGfx(bits->bounds);
  if (b.empty() || rowBytes * 8 < b.width()) return nullptr;
  auto s = gfx::Surface::create(b.width(), b.height(), 1);
  if (!s) return nullptr;
  const auto* data = reinterpret_cast<const uint8_t*>(bits->baseAddr);
  for (int32_t y = 0; y < b.height(); ++y)
    for (int32_t x = 0; x < b.width(); ++x)
      if (data[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8) & 1) s->setPixel(x, y, gfx::kBlack);
  return s;
}

// A source for a blit: a port's canvas, or a temporary canvas over a plain bitmap placed at its bounds.
struct Source {
  const gfx::Canvas* canvas = nullptr;
  std::unique_ptr<gfx::Canvas> temp;
};

bool sourceOf(const BitMap* bits, Source& out) {
  if (GrafPort* p = portOfBits(bits)) {
    out.canvas = p->canvas;
    return true;
  }
  auto s = surfaceOfBitMap(bits);
  if (!s) return false;
  out.temp = std::make_unique<gfx::Canvas>(std::move(s));
  out.temp->setOrigin(bits->bounds.left, bits->bounds.top);
  out.canvas = out.temp.get();
  return true;
}

const Pattern kBlackPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern kWhitePat{{0, 0, 0, 0, 0, 0, 0, 0}};
const Pattern kGrayPat{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
const Pattern kLightGrayPat{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
const Pattern kDarkGrayPat{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};

// Inversions become highlights once when bit 7 of the highlight mode is clear.
bool takeHilite() {
  if (gHiliteMode & 0x80) return false;
  gHiliteMode |= 0x80;
  return true;
}

// Shapes, lines and text draw nothing while pnVis is negative (recording hides the pen).
bool penHidden(gfx::Verb) { return gPort && gPort->pnVis < 0; }

// A framed shape while a region is recorded: adds its area. Answers whether it was recorded.
bool recordFrame(gfx::Verb verb, const gfx::Region& area) {
  if (verb != gfx::Verb::kFrame || !gPort || !gPort->recording || !gPort->recording->region) return false;
  gPort->recording->shapes = gPort->recording->shapes.exclusiveOr(area);
  return true;
}

// Regions, and polygons when points are given.
void shape(gfx::Verb verb, const gfx::Region& r, const Pattern* pat = nullptr,
           const std::vector<Point>* points = nullptr) {
  gfx::Canvas* c = current();
  if (!c) return;
  if (recordFrame(verb, r)) return;
  if (gPort->picture) {
    if (points)
      gPort->picture->polygon(verb, *points, pat);
    else
      gPort->picture->region(verb, r, pat);
  }
  if (penHidden(verb)) return;
  if (verb == gfx::Verb::kInvert && takeHilite()) {
    c->hiliteRegion(r);
    return;
  }
  gfx::Pattern p;
  if (pat) p = toGfx(*pat);
  c->drawRegion(verb, r, pat ? &p : nullptr);
}

}  // namespace

// --- Ports -------------------------------------------------------------------------------------------------

void SetPort(GrafPtr port) { gPort = port; }
void GetPort(GrafPtr* port) {
  if (port) *port = gPort;
}
void SetGWorld(CGrafPtr port, GDHandle) { gPort = port; }
void GetGWorld(CGrafPtr* port, GDHandle* device) {
  if (port) *port = gPort;
  if (device) *device = nullptr;
}

QDErr NewGWorld(GWorldPtr* offscreen, int16_t pixelDepth, const Rect* bounds, CTabHandle, GDHandle, GWorldFlags) {
  if (!offscreen || !bounds) return gQDError = paramErr;
  *offscreen = nullptr;
  const gfx::IntRect r = toGfx(*bounds);
  if (r.empty() || pixelDepth < 0 || pixelDepth > 32) return gQDError = paramErr;
  const int depth = pixelDepth == 1 ? 1 : 32;
  auto canvas = gfx::Canvas::create(r.width(), r.height(), depth);
  if (!canvas) return gQDError = memFullErr;
  canvas->setOrigin(r.left, r.top);
  auto port = std::make_unique<GrafPort>();
  port->isGWorld = true;
  port->depth = static_cast<int16_t>(depth);
  port->canvas = canvas.get();
  port->owned = std::move(canvas);
  *offscreen = registerPort(std::move(port));
  return gQDError = noErr;
}

void DisposeGWorld(GWorldPtr offscreen) { unregisterPort(offscreen); }

CGrafPtr NewPortOnCanvas(gfx::Canvas* canvas) {
  if (!canvas) return nullptr;
  auto port = std::make_unique<GrafPort>();
  port->canvas = canvas;
  port->depth = static_cast<int16_t>(canvas->surface().depth());
  return registerPort(std::move(port));
}

CGrafPtr NewPortWithCanvas(std::unique_ptr<gfx::Canvas> canvas) {
  if (!canvas) return nullptr;
  CGrafPtr p = NewPortOnCanvas(canvas.get());
  p->owned = std::move(canvas);
  return p;
}

void DisposePort(CGrafPtr port) { unregisterPort(port); }

CGrafPtr CreateNewPort() { return NewPortWithCanvas(gfx::Canvas::create(1, 1)); }

Boolean QDSwapPort(CGrafPtr newPort, CGrafPtr* oldPort) {
  const CGrafPtr previous = gPort;
  if (oldPort) *oldPort = previous;
  gPort = newPort;
  return previous != newPort;
}

gfx::Canvas* GetPortCanvas(CGrafPtr port) { return port ? port->canvas : nullptr; }

Boolean QDSavePortPNG(CGrafPtr port, const char* path) {
  return port && path && port->canvas->savePNG(path);
}

QDPortSaver::QDPortSaver() : saved_(gPort) {}
QDPortSaver::QDPortSaver(CGrafPtr port) : saved_(gPort) { gPort = port; }
QDPortSaver::~QDPortSaver() { gPort = saved_ && gPorts.count(&saved_->pixMap) ? saved_ : nullptr; }

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
  if (!rect) return rect;
  *rect = port ? toRect(port->canvas->portRect()) : Rect{0, 0, 0, 0};
  return rect;
}

void SetOrigin(int16_t h, int16_t v) {
  if (!gPort) return;
  gPort->canvas->setOrigin(h, v);
  refreshPixMap(gPort);
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreen) { return offscreen ? &offscreen->pixMapPtr : nullptr; }
PixMapHandle GetPortPixMap(CGrafPtr port) { return port ? &port->pixMapPtr : nullptr; }
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
  return port ? reinterpret_cast<const BitMap*>(&port->pixMap) : nullptr;
}

Boolean LockPixels(PixMapHandle pm) { return pm && *pm && gPorts.count(*pm); }
void UnlockPixels(PixMapHandle) {}
Ptr GetPixBaseAddr(PixMapHandle pm) { return pm && *pm && gPorts.count(*pm) ? (*pm)->baseAddr : nullptr; }
int32_t GetPixRowBytes(PixMapHandle pm) {
  if (!pm || !*pm) return 0;
  auto it = gPorts.find(*pm);
  return it == gPorts.end() ? 0 : it->second->canvas->surface().stride() * 4;
}
int16_t GetPixDepth(PixMapHandle pm) { return pm && *pm ? (*pm)->pixelSize : 0; }
void QDFlushPortBuffer(CGrafPtr port, RgnHandle) {
  if (port) port->canvas->surface().flushCairo();
}
Boolean QDIsPortBuffered(CGrafPtr port) { return port != nullptr && !port->isGWorld; }
void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs) {
  if (port) port->procs = procs;
}
CQDProcs* GetPortGrafProcs(CGrafPtr port) { return port ? port->procs : nullptr; }

void ClipRect(const Rect* r) {
  if (gPort && r) gPort->canvas->setClip(gfx::Region(toGfx(*r)));
}
void GetClip(RgnHandle rgn) {
  if (gPort) store(rgn, gPort->canvas->clip());
}
void SetClip(RgnHandle rgn) {
  if (gPort && rgn) gPort->canvas->setClip(regionOf(rgn));
}
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
  if (port) store(clipRgn, port->canvas->clip());
  return clipRgn;
}
void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
  if (port && clipRgn) port->canvas->setClip(regionOf(clipRgn));
}
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
  if (port) store(visRgn, port->canvas->visible());
  return visRgn;
}
void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
  if (port && visRgn) port->canvas->setVisible(regionOf(visRgn));
}

// --- Pen, colours, patterns --------------------------------------------------------------------------------

void PenSize(int16_t width, int16_t height) {
  if (gfx::Canvas* c = current()) c->setPenSize(width, height);
}
void PenMode(int16_t mode) {
  if (gfx::Canvas* c = current()) c->setPenMode(mode);
}
void PenPat(const Pattern* pat) {
  if (gfx::Canvas* c = current(); c && pat) c->setPenPattern(toGfx(*pat));
}
void PenNormal() {
  if (gfx::Canvas* c = current()) c->penNormal();
}
void GetPenState(PenState* state) {
  gfx::Canvas* c = current();
  if (!c || !state) return;
  state->pnLoc = {clamp16(c->pen.y), clamp16(c->pen.x)};
  state->pnSize = {clamp16(c->pen.height), clamp16(c->pen.width)};
  state->pnMode = c->pen.mode;
  state->pnPat = toPattern(c->pen.pattern);
}
void SetPenState(const PenState* state) {
  gfx::Canvas* c = current();
  if (!c || !state) return;
  c->pen.x = state->pnLoc.h;
  c->pen.y = state->pnLoc.v;
  c->pen.width = std::max<int16_t>(state->pnSize.h, 0);
  c->pen.height = std::max<int16_t>(state->pnSize.v, 0);
  c->pen.mode = state->pnMode;
  c->pen.pattern = toGfx(state->pnPat);
}
void MoveTo(int16_t h, int16_t v) {
  if (gfx::Canvas* c = current()) c->moveTo(h, v);
}
void Move(int16_t dh, int16_t dv) {
  if (gfx::Canvas* c = current()) c->moveTo(c->pen.x + dh, c->pen.y + dv);
}
namespace {
// Draws or records a line from the pen to (h, v) and moves the pen there.
void penLine(int16_t h, int16_t v) {
  gfx::Canvas* c = current();
  if (!c) return;
  // Lines that outline a region or polygon being recorded are not part of a picture.
  if (gPort->picture && !gPort->recording) gPort->picture->line(clamp16(c->pen.x), clamp16(c->pen.y), h, v);
  if (auto& rec = gPort->recording) {
    if (rec->region) {
      rec->segments.push_back({c->pen.x, c->pen.y, h, v});
    } else {
      if (rec->points.empty()) rec->points.push_back({clamp16(c->pen.y), clamp16(c->pen.x)});
      rec->points.push_back({v, h});
    }
  }
  if (gPort->pnVis < 0)
    c->moveTo(h, v);
  else
    c->lineTo(h, v);
}
}  // namespace

void LineTo(int16_t h, int16_t v) { penLine(h, v); }
void Line(int16_t dh, int16_t dv) {
  if (gfx::Canvas* c = current()) penLine(clamp16(c->pen.x + dh), clamp16(c->pen.y + dv));
}
void GetPen(Point* pt) {
  gfx::Canvas* c = current();
  if (pt) *pt = c ? Point{clamp16(c->pen.y), clamp16(c->pen.x)} : Point{0, 0};
}
void BackPat(const Pattern* pat) {
  if (gfx::Canvas* c = current(); c && pat) c->backPattern = toGfx(*pat);
}
Pattern* GetQDGlobalsBlack(Pattern* pat) { return pat ? (*pat = kBlackPat, pat) : pat; }
Pattern* GetQDGlobalsWhite(Pattern* pat) { return pat ? (*pat = kWhitePat, pat) : pat; }
Pattern* GetQDGlobalsGray(Pattern* pat) { return pat ? (*pat = kGrayPat, pat) : pat; }
Pattern* GetQDGlobalsLightGray(Pattern* pat) { return pat ? (*pat = kLightGrayPat, pat) : pat; }
Pattern* GetQDGlobalsDarkGray(Pattern* pat) { return pat ? (*pat = kDarkGrayPat, pat) : pat; }

namespace {
gfx::RGB16 toGfx(const RGBColor& c) { return {c.red, c.green, c.blue}; }
RGBColor toRGB(const gfx::RGB16& c) { return {c.red, c.green, c.blue}; }
gfx::RGB16 classicColor(int32_t color) {
  switch (color) {
    case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
    case redColor: return {0xDD6B, 0x08C2, 0x06A2};
    case greenColor: return {0x0000, 0x8000, 0x11B0};
    case blueColor: return {0x0000, 0x0000, 0xD400};
    case cyanColor: return {0x0241, 0xAB54, 0xEAFF};
    case magentaColor: return {0xF2D7, 0x0856, 0x84EC};
    case yellowColor: return {0xFC00, 0xF37D, 0x052F};
    default: return {0, 0, 0};
  }
}
}  // namespace

void RGBForeColor(const RGBColor* c) {
  if (gfx::Canvas* p = current(); p && c) p->fore = toGfx(*c);
}
void RGBBackColor(const RGBColor* c) {
  if (gfx::Canvas* p = current(); p && c) p->back = toGfx(*c);
}
void GetForeColor(RGBColor* c) {
  if (!c) return;
  gfx::Canvas* p = current();
  *c = p ? toRGB(p->fore) : RGBColor{0, 0, 0};
}
void GetBackColor(RGBColor* c) {
  if (!c) return;
  gfx::Canvas* p = current();
  *c = p ? toRGB(p->back) : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}
void ForeColor(int32_t color) {
  if (gfx::Canvas* p = current()) p->fore = classicColor(color);
}
void BackColor(int32_t color) {
  if (gfx::Canvas* p = current()) p->back = classicColor(color);
}
void HiliteColor(const RGBColor* c) {
  if (gfx::Canvas* p = current(); p && c) p->hilite = toGfx(*c);
}
void OpColor(const RGBColor* c) {
  if (gfx::Canvas* p = current(); p && c) p->opColor = toGfx(*c);
}
uint8_t LMGetHiliteMode() { return gHiliteMode; }
void LMSetHiliteMode(uint8_t mode) { gHiliteMode = mode; }

// --- Shapes ------------------------------------------------------------------------------------------------

namespace {
void rectShape(gfx::Verb verb, const Rect* r, const Pattern* pat = nullptr) {
  gfx::Canvas* c = current();
  if (!c || !r) return;
  if (recordFrame(verb, gfx::Region(toGfx(*r)))) return;
  if (gPort->picture) gPort->picture->rect(verb, *r, pat);
  if (penHidden(verb)) return;
  if (verb == gfx::Verb::kInvert && takeHilite()) {
    c->hiliteRegion(gfx::Region(toGfx(*r)));
    return;
  }
  gfx::Pattern p;
  if (pat) p = toGfx(*pat);
  c->drawRect(verb, toGfx(*r), pat ? &p : nullptr);
}
void ovalShape(gfx::Verb verb, const Rect* r, const Pattern* pat = nullptr) {
  gfx::Canvas* c = current();
  if (!c || !r) return;
  if (recordFrame(verb, gfx::ovalRegion(toGfx(*r)))) return;
  if (gPort->picture) gPort->picture->oval(verb, *r, pat);
  if (penHidden(verb)) return;
  if (verb == gfx::Verb::kInvert && takeHilite()) {
    c->hiliteRegion(gfx::ovalRegion(toGfx(*r)));
    return;
  }
  gfx::Pattern p;
  if (pat) p = toGfx(*pat);
  c->drawOval(verb, toGfx(*r), pat ? &p : nullptr);
}
void roundShape(gfx::Verb verb, const Rect* r, int16_t ow, int16_t oh, const Pattern* pat = nullptr) {
  gfx::Canvas* c = current();
  if (!c || !r) return;
  if (recordFrame(verb, gfx::roundRectRegion(toGfx(*r), ow, oh))) return;
  if (gPort->picture) gPort->picture->roundRect(verb, *r, ow, oh, pat);
  if (penHidden(verb)) return;
  if (verb == gfx::Verb::kInvert && takeHilite()) {
    c->hiliteRegion(gfx::roundRectRegion(toGfx(*r), ow, oh));
    return;
  }
  gfx::Pattern p;
  if (pat) p = toGfx(*pat);
  c->drawRoundRect(verb, toGfx(*r), ow, oh, pat ? &p : nullptr);
}
}  // namespace

void FrameRect(const Rect* r) { rectShape(gfx::Verb::kFrame, r); }
void PaintRect(const Rect* r) { rectShape(gfx::Verb::kPaint, r); }
void EraseRect(const Rect* r) { rectShape(gfx::Verb::kErase, r); }
void InvertRect(const Rect* r) { rectShape(gfx::Verb::kInvert, r); }
void FillRect(const Rect* r, const Pattern* pat) {
  if (pat) rectShape(gfx::Verb::kFill, r, pat);
}
void FrameOval(const Rect* r) { ovalShape(gfx::Verb::kFrame, r); }
void PaintOval(const Rect* r) { ovalShape(gfx::Verb::kPaint, r); }
void EraseOval(const Rect* r) { ovalShape(gfx::Verb::kErase, r); }
void InvertOval(const Rect* r) { ovalShape(gfx::Verb::kInvert, r); }
void FillOval(const Rect* r, const Pattern* pat) {
  if (pat) ovalShape(gfx::Verb::kFill, r, pat);
}
void FrameRoundRect(const Rect* r, int16_t ow, int16_t oh) { roundShape(gfx::Verb::kFrame, r, ow, oh); }
void PaintRoundRect(const Rect* r, int16_t ow, int16_t oh) { roundShape(gfx::Verb::kPaint, r, ow, oh); }
void EraseRoundRect(const Rect* r, int16_t ow, int16_t oh) { roundShape(gfx::Verb::kErase, r, ow, oh); }
void InvertRoundRect(const Rect* r, int16_t ow, int16_t oh) { roundShape(gfx::Verb::kInvert, r, ow, oh); }
void FillRoundRect(const Rect* r, int16_t ow, int16_t oh, const Pattern* pat) {
  if (pat) roundShape(gfx::Verb::kFill, r, ow, oh, pat);
}
void FrameRgn(RgnHandle rgn) { shape(gfx::Verb::kFrame, regionOf(rgn)); }
void PaintRgn(RgnHandle rgn) { shape(gfx::Verb::kPaint, regionOf(rgn)); }
void EraseRgn(RgnHandle rgn) { shape(gfx::Verb::kErase, regionOf(rgn)); }
void InvertRgn(RgnHandle rgn) { shape(gfx::Verb::kInvert, regionOf(rgn)); }
void FillRgn(RgnHandle rgn, const Pattern* pat) {
  if (pat) shape(gfx::Verb::kFill, regionOf(rgn), pat);
}

void GetCPixel(int16_t h, int16_t v, RGBColor* c) {
  gfx::Canvas* p = current();
  if (!c) return;
  *c = p ? toRGB(gfx::RGB16::fromArgb(p->pixelAt(h, v))) : RGBColor{0, 0, 0};
}
Boolean GetPixel(int16_t h, int16_t v) {
  gfx::Canvas* p = current();
  return p && (p->pixelAt(h, v) & 0xFFFFFF) != 0xFFFFFF;
}
void SetCPixel(int16_t h, int16_t v, const RGBColor* c) {
  gfx::Canvas* p = current();
  if (!p || !c || !p->drawable().contains(h, v)) return;
  p->surface().setPixel(h - p->originX(), v - p->originY(), toGfx(*c).argb());
}

// --- Regions -----------------------------------------------------------------------------------------------

RgnHandle NewRgn() {
  Handle h = NewHandleClear(10);
  if (!h) {
    gQDError = memFullErr;
    return nullptr;
  }
  RgnHandle rgn = reinterpret_cast<RgnHandle>(h);
  gQDError = noErr;
  store(rgn, gfx::Region());
  return rgn;
}
void DisposeRgn(RgnHandle rgn) {
  if (rgn) DisposeHandle(reinterpret_cast<Handle>(rgn));
}
void CopyRgn(RgnHandle src, RgnHandle dst) {
  gQDError = noErr;
  store(dst, regionOf(src));
}
void RgnToHandle(RgnHandle region, Handle flattenedRgnDataHdl) {
  gQDError = noErr;
  if (!region || !flattenedRgnDataHdl) {
    gQDError = paramErr;
    return;
  }
  const gfx::Region r = regionOf(region);
  auto bytes = r.flatten();
  if (!bytes) {
    gQDError = rgnTooBigErr;
    return;
  }
  SetHandleSize(flattenedRgnDataHdl, static_cast<Size>(bytes->size()));
  if (MemError() != noErr || GetHandleSize(flattenedRgnDataHdl) != static_cast<Size>(bytes->size())) {
    gQDError = memFullErr;
    return;
  }
  std::memcpy(*flattenedRgnDataHdl, bytes->data(), bytes->size());
}
OSStatus HandleToRgn(Handle oldRegion, RgnHandle region) {
  if (!oldRegion || !region) return gQDError = paramErr;
  const Size size = GetHandleSize(oldRegion);
  auto r = gfx::Region::unflatten(reinterpret_cast<const uint8_t*>(*oldRegion), static_cast<size_t>(size));
  if (!r) return gQDError = paramErr;
  gQDError = noErr;
  store(region, *r);
  return gQDError;
}
void SetEmptyRgn(RgnHandle rgn) {
  gQDError = noErr;
  store(rgn, gfx::Region());
}
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  gQDError = noErr;
  store(rgn, gfx::Region(gfx::IntRect{left, top, right, bottom}));
}
void RectRgn(RgnHandle rgn, const Rect* r) {
  gQDError = noErr;
  if (r) store(rgn, gfx::Region(toGfx(*r)));
}
void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
  gQDError = noErr;
  store(rgn, regionOf(rgn).offset(dh, dv));
}
void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
  gQDError = noErr;
  store(rgn, regionOf(rgn).inset(dh, dv));
}
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  gQDError = noErr;
  store(dst, regionOf(a).intersect(regionOf(b)));
}
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  gQDError = noErr;
  store(dst, regionOf(a).unite(regionOf(b)));
}
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  gQDError = noErr;
  store(dst, regionOf(a).subtract(regionOf(b)));
}
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  gQDError = noErr;
  store(dst, regionOf(a).exclusiveOr(regionOf(b)));
}
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect) {
  gQDError = noErr;
  if (srcRect && dstRect) store(rgn, regionOf(rgn).map(toGfx(*srcRect), toGfx(*dstRect)));
}
Boolean EqualRgn(RgnHandle a, RgnHandle b) {
  gQDError = noErr;
  return regionOf(a) == regionOf(b);
}
Boolean EmptyRgn(RgnHandle rgn) {
  gQDError = noErr;
  return regionOf(rgn).empty();
}
Boolean PtInRgn(Point pt, RgnHandle rgn) {
  gQDError = noErr;
  return regionOf(rgn).contains(pt.h, pt.v);
}
Boolean RectInRgn(const Rect* r, RgnHandle rgn) {
  gQDError = noErr;
  return r && regionOf(rgn).intersects(toGfx(*r));
}
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
  gQDError = noErr;
  if (bounds) *bounds = toRect(regionOf(rgn).bounds());
  return bounds;
}
Boolean IsRegionRectangular(RgnHandle rgn) {
  gQDError = noErr;
  const gfx::Region r = regionOf(rgn);
  return r.empty() || r.isRect();
}
OSErr QDError() { return gQDError; }

void OpenRgn() {
  if (!gPort || gPort->recording) return;
  gPort->recording = std::make_unique<GrafPort::Recording>();
  gPort->recording->region = true;
  HidePen();
}

void CloseRgn(RgnHandle dstRgn) {
  gQDError = noErr;
  if (!gPort || !gPort->recording || !gPort->recording->region) {
    store(dstRgn, gfx::Region());
    return;
  }
  auto rec = std::move(gPort->recording);
  ShowPen();
  store(dstRgn, rec->shapes.exclusiveOr(gfx::evenOddRegion(rec->segments)));
}

void HidePen() {
  if (gPort) --gPort->pnVis;
}
void ShowPen() {
  if (gPort) ++gPort->pnVis;
}

// --- Polygons ----------------------------------------------------------------------------------------------

namespace {

// The points of a polygon handle; empty when the record does not hold together.
std::vector<Point> pointsOf(PolyHandle poly) {
  if (!poly || !*poly) return {};
  const Size size = GetHandleSize(reinterpret_cast<Handle>(poly));
  if (size < 10) return {};
  int16_t polySize;
  std::memcpy(&polySize, *poly, 2);
  if (polySize < 10 || polySize > size || (polySize - 10) % 4) return {};
  std::vector<Point> pts(static_cast<size_t>((polySize - 10) / 4));
  if (!pts.empty()) std::memcpy(pts.data(), reinterpret_cast<const uint8_t*>(*poly) + 10, pts.size() * 4);
  return pts;
}

void storePoly(PolyHandle poly, const std::vector<Point>& pts) {
  if (!poly) return;
  const size_t n = std::min<size_t>(pts.size(), (32767 - 10) / 4);
  const Size size = static_cast<Size>(10 + 4 * n);
  SetHandleSize(reinterpret_cast<Handle>(poly), size);
  if (GetHandleSize(reinterpret_cast<Handle>(poly)) != size) return;
  Rect box{0, 0, 0, 0};
  if (n) {
    box = {pts[0].v, pts[0].h, pts[0].v, pts[0].h};
    for (size_t i = 0; i < n; ++i) {
      box.top = std::min(box.top, pts[i].v), box.bottom = std::max(box.bottom, pts[i].v);
      box.left = std::min(box.left, pts[i].h), box.right = std::max(box.right, pts[i].h);
    }
  }
  const int16_t polySize = static_cast<int16_t>(size);
  uint8_t* p = reinterpret_cast<uint8_t*>(*poly);
  std::memcpy(p, &polySize, 2);
  std::memcpy(p + 2, &box, 8);
  if (n) std::memcpy(p + 10, pts.data(), n * 4);
}

gfx::Region polyArea(PolyHandle poly) {
  const std::vector<Point> pts = pointsOf(poly);
  std::vector<gfx::Segment> segs;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Point& a = pts[i];
    const Point& b = pts[(i + 1) % pts.size()];
    segs.push_back({a.h, a.v, b.h, b.v});
  }
  return gfx::evenOddRegion(segs);
}

}  // namespace

PolyHandle OpenPoly() {
  if (!gPort || gPort->recording) return nullptr;
  Handle h = NewHandleClear(10);
  if (!h) return nullptr;
  PolyHandle poly = reinterpret_cast<PolyHandle>(h);
  storePoly(poly, {});
  gPort->recording = std::make_unique<GrafPort::Recording>();
  gPort->recording->poly = poly;
  HidePen();
  return poly;
}

void ClosePoly() {
  if (!gPort || !gPort->recording || gPort->recording->region) return;
  auto rec = std::move(gPort->recording);
  ShowPen();
  storePoly(rec->poly, rec->points);
}

void KillPoly(PolyHandle poly) {
  if (!poly) return;
  if (gPort && gPort->recording && gPort->recording->poly == poly) ClosePoly();
  DisposeHandle(reinterpret_cast<Handle>(poly));
}

void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv) {
  std::vector<Point> pts = pointsOf(poly);
  for (auto& p : pts) p = {clamp16(p.v + dv), clamp16(p.h + dh)};
  storePoly(poly, pts);
}

void MapPoly(PolyHandle poly, const Rect* srcRect, const Rect* dstRect) {
  if (!srcRect || !dstRect || srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top) return;
  std::vector<Point> pts = pointsOf(poly);
  const int32_t sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
  const int32_t dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
  for (auto& p : pts)
    p = {clamp16(dstRect->top + (p.v - srcRect->top) * dh / sh), clamp16(dstRect->left + (p.h - srcRect->left) * dw / sw)};
  storePoly(poly, pts);
}

void FramePoly(PolyHandle poly) {
  const std::vector<Point> pts = pointsOf(poly);
  if (pts.empty() || !current()) return;
  MoveTo(pts[0].h, pts[0].v);
  for (size_t i = 1; i < pts.size(); ++i) LineTo(pts[i].h, pts[i].v);
}
void PaintPoly(PolyHandle poly) {
  const auto pts = pointsOf(poly);
  shape(gfx::Verb::kPaint, polyArea(poly), nullptr, &pts);
}
void ErasePoly(PolyHandle poly) {
  const auto pts = pointsOf(poly);
  shape(gfx::Verb::kErase, polyArea(poly), nullptr, &pts);
}
void InvertPoly(PolyHandle poly) {
  const auto pts = pointsOf(poly);
  shape(gfx::Verb::kInvert, polyArea(poly), nullptr, &pts);
}
void FillPoly(PolyHandle poly, const Pattern* pat) {
  const auto pts = pointsOf(poly);
  if (pat) shape(gfx::Verb::kFill, polyArea(poly), pat, &pts);
}

// --- Rectangles --------------------------------------------------------------------------------------------

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (r) *r = {top, left, bottom, right};
}
void OffsetRect(Rect* r, int16_t dh, int16_t dv) {
  if (!r) return;
  r->left = clamp16(r->left + dh), r->right = clamp16(r->right + dh);
  r->top = clamp16(r->top + dv), r->bottom = clamp16(r->bottom + dv);
}
void InsetRect(Rect* r, int16_t dh, int16_t dv) {
  if (!r) return;
  r->left = clamp16(r->left + dh), r->right = clamp16(r->right - dh);
  r->top = clamp16(r->top + dv), r->bottom = clamp16(r->bottom - dv);
  if (r->left >= r->right || r->top >= r->bottom) *r = {0, 0, 0, 0};
}
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!a || !b || !dst) return false;
  const gfx::IntRect r = toGfx(*a).intersect(toGfx(*b));
  *dst = toRect(r);
  return !r.empty();
}
void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!a || !b || !dst) return;
  *dst = {std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
          std::max(a->right, b->right)};
}
Boolean PtInRect(Point pt, const Rect* r) {
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}
Boolean EqualRect(const Rect* a, const Rect* b) {
  return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}
Boolean EmptyRect(const Rect* r) { return !r || r->left >= r->right || r->top >= r->bottom; }

// --- Text --------------------------------------------------------------------------------------------------

namespace {

struct FontTable {
  std::map<int16_t, std::string> names{{systemFont, "Lucida Grande"}, {applFont, "Geneva"},
                                       {kFontIDNewYork, "New York"},   {kFontIDGeneva, "Geneva"},
                                       {kFontIDMonaco, "Monaco"},      {kFontIDTimes, "Times"},
                                       {kFontIDHelvetica, "Helvetica"}, {kFontIDCourier, "Courier"}};
  int16_t next = 1024;
};
FontTable& fonts() {
  static FontTable t;
  return t;
}

std::u16string macRoman(const uint8_t* bytes, size_t n) {
  static std::once_flag once;
  static UConverter* conv = nullptr;
  std::call_once(once, [] {
    UErrorCode err = U_ZERO_ERROR;
    conv = ucnv_open("macintosh", &err);
    if (U_FAILURE(err)) conv = nullptr;
  });
  std::u16string out;
  if (!n) return out;
  if (!conv) {  // without the converter: ASCII only
    for (size_t i = 0; i < n; ++i) out += bytes[i] < 0x80 ? char16_t(bytes[i]) : u'?';
    return out;
  }
  out.resize(n * 2 + 2);
  UErrorCode err = U_ZERO_ERROR;
  const int32_t len = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const char*>(bytes), static_cast<int32_t>(n), &err);
  out.resize(U_SUCCESS(err) ? static_cast<size_t>(len) : 0);
  return out;
}

std::u16string runOf(const void* textBuf, int16_t first, int16_t count) {
  if (!textBuf || first < 0 || count <= 0) return {};
  return macRoman(static_cast<const uint8_t*>(textBuf) + first, static_cast<size_t>(count));
}

std::u16string pascal(ConstStr255Param s) { return s ? macRoman(s + 1, s[0]) : std::u16string(); }

}  // namespace

void TextFont(int16_t font) {
  gfx::Canvas* c = current();
  if (!c) return;
  gPort->txFont = font;
  auto it = fonts().names.find(font);
  c->text.family = it == fonts().names.end() ? "Geneva" : it->second;
}
void TextFace(StyleParameter face) {
  if (gfx::Canvas* c = current()) c->text.face = static_cast<int16_t>(face & 0x7F);
}
void TextMode(int16_t mode) {
  if (gfx::Canvas* c = current()) c->text.mode = mode;
}
void TextSize(int16_t size) {
  if (gfx::Canvas* c = current()) c->text.size = size <= 0 ? 12 : size;
}
int16_t GetPortTextFont(CGrafPtr port) { return port ? port->txFont : 0; }
int16_t GetPortTextSize(CGrafPtr port) { return port && port->canvas ? port->canvas->text.size : 0; }
Style GetPortTextFace(CGrafPtr port) { return port && port->canvas ? static_cast<Style>(port->canvas->text.face) : 0; }

void GetFNum(ConstStr255Param name, int16_t* familyID) {
  if (!familyID) return;
  *familyID = 0;
  if (!name || !name[0]) return;
  const std::string n(reinterpret_cast<const char*>(name + 1), name[0]);
  for (const auto& [id, known] : fonts().names)
    if (id != systemFont && known == n) {
      *familyID = id;
      return;
    }
  if (n == "Lucida Grande") return;  // the system font is 0
  if (!gfx::defaultTextEngine().hasFamily(n) || fonts().next == INT16_MAX) return;
  *familyID = fonts().next++;
  fonts().names[*familyID] = n;
}
void GetFontName(int16_t familyID, Str255 name) {
  if (!name) return;
  auto it = fonts().names.find(familyID);
  const std::string n = it == fonts().names.end() ? "" : it->second.substr(0, 255);
  name[0] = static_cast<unsigned char>(n.size());
  std::memcpy(name + 1, n.data(), n.size());
}
void GetFontInfo(FontInfo* info) {
  if (!info) return;
  gfx::Canvas* c = current();
  const gfx::FontMetrics m = c ? c->fontMetrics() : gfx::FontMetrics{};
  *info = {m.ascent, m.descent, m.widMax, m.leading};
}
void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount) {
  gfx::Canvas* c = current();
  if (!c || !textBuf || firstByte < 0 || byteCount <= 0) return;
  if (gPort->picture)
    gPort->picture->text(clamp16(c->pen.x), clamp16(c->pen.y), static_cast<const uint8_t*>(textBuf) + firstByte,
                         static_cast<size_t>(byteCount));
  const std::u16string run = runOf(textBuf, firstByte, byteCount);
  if (gPort->pnVis < 0)
    c->moveTo(c->pen.x + c->textWidth(run), c->pen.y);
  else
    c->drawText(run);
}
void DrawString(ConstStr255Param s) {
  if (s) DrawText(s + 1, 0, s[0]);
}
void DrawChar(int16_t ch) {
  const uint8_t b = static_cast<uint8_t>(ch);
  DrawText(&b, 0, 1);
}
int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount) {
  gfx::Canvas* c = current();
  return c ? clamp16(c->textWidth(runOf(textBuf, firstByte, byteCount))) : 0;
}
int16_t StringWidth(ConstStr255Param s) {
  gfx::Canvas* c = current();
  return c ? clamp16(c->textWidth(pascal(s))) : 0;
}
int16_t CharWidth(int16_t ch) {
  const uint8_t b = static_cast<uint8_t>(ch);
  return TextWidth(&b, 0, 1);
}

// --- Blits and scrolling -----------------------------------------------------------------------------------

namespace {

// Blits into dst with the colours of the current port; clipped to dst's clip and visible regions
// only when dst is the current port, as QuickDraw does.
void blit(GrafPort* dst, const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
          RgnHandle maskRgn, const BitMap* maskBits, const Rect* maskRect) {
  Source src, mask;
  if (!dst || !srcRect || !dstRect || !sourceOf(srcBits, src)) return;
  if (maskBits && (!maskRect || !sourceOf(maskBits, mask))) return;
  gfx::Region clip;
  if (maskRgn) clip = regionOf(maskRgn);
  const gfx::Canvas* colours = gPort ? gPort->canvas : nullptr;
  const gfx::Surface* maskSurface = maskBits ? &mask.canvas->surface() : nullptr;
  const gfx::IntRect maskSurfaceRect = maskBits ? mask.canvas->toSurface(toGfx(*maskRect)) : gfx::IntRect{};
  if (dst == gPort && dst->picture && !maskBits) dst->picture->bits(*src.canvas, toGfx(*srcRect), *dstRect, mode);
  dst->canvas->copyBits(*src.canvas, toGfx(*srcRect), toGfx(*dstRect), mode, maskRgn ? &clip : nullptr, maskSurface,
                        maskSurfaceRect, colours, dst == gPort);
}

}  // namespace

void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
  blit(gPort, srcBits, srcRect, dstRect, mode, maskRgn, nullptr, nullptr);
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn) {
  GrafPort* dst = portOfBits(dstBits);
  if (!dst) return;  // Not emulated: destinations that are not ports.
  if (dst == gPort && dst->procs && dst->procs->bitsProc)
    dst->procs->bitsProc(srcBits, srcRect, dstRect, mode, maskRgn);
  else
    blit(dst, srcBits, srcRect, dstRect, mode, maskRgn, nullptr, nullptr);
}

void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
  if (maskBits) blit(portOfBits(dstBits), srcBits, srcRect, dstRect, mode, maskRgn, maskBits, maskRect);
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect) {
  CopyDeepMask(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, srcCopy, nullptr);
}

void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn) {
  gfx::Canvas* c = current();
  if (!c || !r) {
    if (updateRgn) store(updateRgn, gfx::Region());
    return;
  }
  const gfx::Region uncovered = c->scrollRect(toGfx(*r), dh, dv);
  if (updateRgn) store(updateRgn, uncovered);
}
