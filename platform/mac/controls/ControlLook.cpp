// Geometry and drawing of push buttons, scroll bars and pop-up buttons.
#include "platform/mac/controls/ControlLook.h"

#include <algorithm>

#include "platform/gfx/Canvas.h"

namespace mac {
namespace {

constexpr uint32_t kFace = 0xFFF2F2F2;
constexpr uint32_t kPressed = 0xFFB8C8E0;
constexpr uint32_t kEdge = 0xFF7A7A7A;
constexpr uint32_t kDefaultRing = 0xFF3875D7;
constexpr uint32_t kTrack = 0xFFE4E4E4;
constexpr uint32_t kThumb = 0xFF9A9A9A;
constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kDisabledInk = 0xFF9A9A9A;

gfx::IntRect G(const wm::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

void Paint(gfx::Canvas& c, const wm::Rect& r, uint32_t argb) {
  if (r.empty()) return;
  c.fore = gfx::RGB16::fromArgb(argb);
  c.pen.mode = gfx::kPatCopy;
  c.pen.pattern = gfx::Pattern::solid();
  c.drawRect(gfx::Verb::kPaint, G(r));
}

void Frame(gfx::Canvas& c, const wm::Rect& r, uint32_t argb) {
  if (r.empty()) return;
  c.fore = gfx::RGB16::fromArgb(argb);
  c.pen.mode = gfx::kPatCopy;
  c.pen.pattern = gfx::Pattern::solid();
  c.pen.width = c.pen.height = 1;
  c.drawRect(gfx::Verb::kFrame, G(r));
}

void CentredText(gfx::Canvas& c, const std::u16string& s, const wm::Rect& r, uint32_t argb) {
  c.text.family = "Geneva";
  c.text.size = 12;
  c.text.face = 0;
  c.text.mode = gfx::kSrcOr;
  gfx::FontMetrics m = c.fontMetrics();
  int32_t w = c.textWidth(s);
  c.fore = gfx::RGB16::fromArgb(argb);
  c.moveTo(r.left + (r.width() - w) / 2, r.top + (r.height() + m.ascent - m.descent) / 2);
  c.drawText(s);
}

}  // namespace

ScrollBarGeometry ComputeScrollBarGeometry(const ControlState& c) {
  ScrollBarGeometry g;
  const wm::Rect& b = c.bounds;
  g.vertical = b.height() >= b.width();
  int32_t thick = g.vertical ? b.width() : b.height();
  int32_t length = g.vertical ? b.height() : b.width();
  int32_t arrow = std::min(thick, length / 2);
  if (g.vertical) {
    g.upArrow = {b.left, b.top, b.right, b.top + arrow};
    g.downArrow = {b.left, b.bottom - arrow, b.right, b.bottom};
    g.track = {b.left, b.top + arrow, b.right, b.bottom - arrow};
  } else {
    g.upArrow = {b.left, b.top, b.left + arrow, b.bottom};
    g.downArrow = {b.right - arrow, b.top, b.right, b.bottom};
    g.track = {b.left + arrow, b.top, b.right - arrow, b.bottom};
  }
  int32_t trackLen = std::max(0, length - 2 * arrow);
  int64_t range = int64_t(c.maximum) - c.minimum;
  if (range <= 0 || !c.enabled || trackLen < thick) return g;
  int32_t thumbLen = thick;
  if (c.viewSize > 0) thumbLen = int32_t(std::clamp<int64_t>(trackLen * int64_t(c.viewSize) / (range + c.viewSize), thick, trackLen));
  int64_t v = std::clamp<int64_t>(c.value, c.minimum, c.maximum) - c.minimum;
  int32_t offset = int32_t((trackLen - thumbLen) * v / range);
  if (g.vertical) g.thumb = {b.left, g.track.top + offset, b.right, g.track.top + offset + thumbLen};
  else g.thumb = {g.track.left + offset, b.top, g.track.left + offset + thumbLen, b.bottom};
  return g;
}

int32_t ScrollBarValueForThumbOffset(const ControlState& c, int32_t offset) {
  ScrollBarGeometry g = ComputeScrollBarGeometry(c);
  if (g.thumb.empty()) return c.value;
  int32_t trackLen = g.vertical ? g.track.height() : g.track.width();
  int32_t thumbLen = g.vertical ? g.thumb.height() : g.thumb.width();
  int32_t free = trackLen - thumbLen;
  if (free <= 0) return c.minimum;
  offset = std::clamp(offset, 0, free);
  int64_t range = int64_t(c.maximum) - c.minimum;
  return int32_t(c.minimum + (range * offset + free / 2) / free);
}

namespace {
ControlLookHooks& Hooks() {
  static ControlLookHooks hooks;
  return hooks;
}
}  // namespace

void SetControlLookHooks(ControlLookHooks hooks) { Hooks() = std::move(hooks); }

int16_t HitTestControl(const ControlState& c, wm::Point p) {
  if (Hooks().hitTest) return Hooks().hitTest(c, p);
  if (!c.bounds.contains(p)) return 0;
  if (!c.enabled) return 0;
  switch (c.kind) {
    case ControlKind::kPushButton: return 10;
    case ControlKind::kPopupButton: return 2;
    case ControlKind::kScrollBar: {
      ScrollBarGeometry g = ComputeScrollBarGeometry(c);
      if (g.thumb.empty()) return 0;
      if (g.upArrow.contains(p)) return 20;
      if (g.downArrow.contains(p)) return 21;
      if (g.thumb.contains(p)) return 129;
      bool before = g.vertical ? p.v < g.thumb.top : p.h < g.thumb.left;
      return before ? 22 : 23;
    }
  }
  return 0;
}

void DrawControl(gfx::Canvas& canvas, const ControlState& c) {
  if (Hooks().draw) {
    Hooks().draw(canvas, c);
    return;
  }
  const wm::Rect& b = c.bounds;
  uint32_t ink = c.enabled ? kInk : kDisabledInk;
  switch (c.kind) {
    case ControlKind::kPushButton:
      Paint(canvas, b, c.pressedPart == 10 ? kPressed : kFace);
      Frame(canvas, b, kEdge);
      if (c.isDefault) Frame(canvas, b.inset(1, 1), kDefaultRing);
      CentredText(canvas, c.title, b, ink);
      break;
    case ControlKind::kPopupButton: {
      Paint(canvas, b, c.pressedPart ? kPressed : kFace);
      Frame(canvas, b, kEdge);
      wm::Rect text{b.left + 6, b.top, b.right - 18, b.bottom};
      CentredText(canvas, c.title, text, ink);
      CentredText(canvas, u"\u25BE", {b.right - 18, b.top, b.right, b.bottom}, ink);
      break;
    }
    case ControlKind::kScrollBar: {
      ScrollBarGeometry g = ComputeScrollBarGeometry(c);
      Paint(canvas, g.track, kTrack);
      Paint(canvas, g.upArrow, c.pressedPart == 20 ? kPressed : kFace);
      Paint(canvas, g.downArrow, c.pressedPart == 21 ? kPressed : kFace);
      Frame(canvas, g.upArrow, kEdge);
      Frame(canvas, g.downArrow, kEdge);
      CentredText(canvas, g.vertical ? u"\u25B4" : u"\u25C2", g.upArrow, ink);
      CentredText(canvas, g.vertical ? u"\u25BE" : u"\u25B8", g.downArrow, ink);
      Paint(canvas, g.thumb.inset(2, 2), c.pressedPart == 129 ? kEdge : kThumb);
      Frame(canvas, b, kEdge);
      break;
    }
  }
}

}  // namespace mac
