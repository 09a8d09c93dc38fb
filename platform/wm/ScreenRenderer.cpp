// Composing the screen picture from the windows' own pixels.
#include "platform/wm/ScreenRenderer.h"

#include <algorithm>

namespace wm {
namespace {

constexpr uint32_t kDesktop = 0xFF4F6D8F;
constexpr uint32_t kTitleActive = 0xFFD8D8D8;
constexpr uint32_t kTitleInactive = 0xFFF0F0F0;
constexpr uint32_t kFrameLine = 0xFF808080;
constexpr uint32_t kMenuBar = 0xFFF6F6F6;
constexpr uint32_t kSelection = 0xFF3875D7;

void Fill(gfx::Canvas& c, const Rect& r, uint32_t argb) {
  c.fore = gfx::RGB16::fromArgb(argb);
  c.pen.mode = gfx::kPatCopy;
  c.pen.pattern = gfx::Pattern::solid();
  c.drawRect(gfx::Verb::kPaint, ToIntRect(r));
}

void Oval(gfx::Canvas& c, const Rect& r, uint32_t argb) {
  c.fore = gfx::RGB16::fromArgb(argb);
  c.pen.mode = gfx::kPatCopy;
  c.pen.pattern = gfx::Pattern::solid();
  c.drawOval(gfx::Verb::kPaint, ToIntRect(r));
}

void Frame(gfx::Canvas& c, const Rect& r, uint32_t argb) {
  c.fore = gfx::RGB16::fromArgb(argb);
  c.pen.mode = gfx::kPatCopy;
  c.pen.pattern = gfx::Pattern::solid();
  c.pen.width = c.pen.height = 1;
  c.drawRect(gfx::Verb::kFrame, ToIntRect(r));
}

void Text(gfx::Canvas& c, const std::u16string& s, int32_t x, int32_t baseline, uint32_t argb) {
  c.fore = gfx::RGB16::fromArgb(argb);
  c.text.mode = gfx::kSrcOr;
  c.moveTo(x, baseline);
  c.drawText(s);
}

}  // namespace

void DrawWindowFrame(gfx::Canvas& screen, const Window& w) {
  int32_t bar = w.titleBarHeight();
  if (bar > 0) {
    Rect t = w.titleBar();
    Fill(screen, t, w.hilited ? kTitleActive : kTitleInactive);
    Fill(screen, {t.left, t.bottom - 1, t.right, t.bottom}, kFrameLine);
    const uint32_t boxes[][2] = {{inGoAway, 0xFFFF5F57}, {inCollapseBox, 0xFFFEBC2E}, {inZoomOut, 0xFF28C840}};
    for (const auto& box : boxes)
      if (w.hasPart(int16_t(box[0]))) Oval(screen, w.partRect(int16_t(box[0])), w.hilited ? box[1] : 0xFFC8C8C8);
    screen.text.family = "Geneva";
    screen.text.size = bar > 16 ? 13 : 11;
    screen.text.face = 0;
    int32_t width = screen.textWidth(w.title);
    int32_t x = t.left + std::max(70, (t.width() - width) / 2);
    gfx::FontMetrics m = screen.fontMetrics();
    Text(screen, w.title, x, t.top + (bar - 1 + m.ascent - m.descent) / 2, w.hilited ? 0xFF000000 : 0xFF8A8A8A);
  }
  if (w.collapsed) return;
  if (w.canvas) {
    gfx::IntRect src = w.canvas->portRect();
    gfx::IntRect dst = ToIntRect(w.content);
    dst.right = dst.left + std::min(dst.width(), src.width());
    dst.bottom = dst.top + std::min(dst.height(), src.height());
    src.right = src.left + dst.width();
    src.bottom = src.top + dst.height();
    screen.copyBits(*w.canvas, src, dst, gfx::kSrcCopy);
  }
  if (w.layer != kMenuLayer) Frame(screen, w.structure().inset(-1, -1), kFrameLine);
}

std::unique_ptr<gfx::Canvas> RenderScreen(WindowServer& server) {
  const Rect f = server.mainScreen().frame;
  auto screen = gfx::Canvas::create(std::max(f.width(), 1), std::max(f.height(), 1));
  if (!screen) return nullptr;
  screen->setOrigin(f.left, f.top);
  Fill(*screen, f, kDesktop);
  const auto& order = server.order();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Window* w = server.window(*it);
    if (w && w->visible) DrawWindowFrame(*screen, *w);
  }
  Rect bar = server.menuBarRect();
  if (!bar.empty()) {
    Fill(*screen, bar, kMenuBar);
    Fill(*screen, {bar.left, bar.bottom - 1, bar.right, bar.bottom}, kFrameLine);
    screen->text.family = "Geneva";
    screen->text.size = 13;
    for (MenuRefId ref : server.menuBar()) {
      Menu* m = server.menu(ref);
      Rect t = server.menuTitleRect(ref);
      bool hilited = m->id == server.hilitedMenu() && m->id != 0;
      if (hilited) Fill(*screen, t, kSelection);
      Text(*screen, m->title, t.left + 10, t.top + 15, hilited ? 0xFFFFFFFF : (m->enabled ? 0xFF000000 : 0xFF8A8A8A));
    }
  }
  return screen;
}

bool SaveScreenPNG(WindowServer& server, const std::string& path) {
  auto screen = RenderScreen(server);
  return screen && screen->savePNG(path);
}

}  // namespace wm
