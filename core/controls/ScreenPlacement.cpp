// Screen placement of window rectangles.
#include "core/controls/ScreenPlacement.h"

#include <algorithm>

#include "platform/wm/WindowServer.h"

namespace oldmosa {

namespace {

constexpr int32_t kTitleStripHeight = 22;
constexpr int32_t kTitleStripMinimumWidth = 70;
constexpr int32_t kNegativeSide = 20;
constexpr int32_t kCornerInset = 10;

DesignToolbarHeightSource gToolbarSource = nullptr;

int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

wm::Rect ToWm(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The overlap of two rectangles; empty (zero width) when they do not meet.
wm::Rect Overlap(const wm::Rect& a, const wm::Rect& b) {
  wm::Rect o{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  if (o.right <= o.left || o.bottom <= o.top) return {};
  return o;
}

// The first screen's visible area without the design tool bar at its top.
wm::Rect AreaBelowToolbar() {
  wm::Rect area = wm::WindowServer::shared().mainScreen().visible;
  area.top = std::min(area.bottom, area.top + GetDesignToolbarHeight());
  return area;
}

}  // namespace

void SetDesignToolbarHeightSource(DesignToolbarHeightSource source) { gToolbarSource = source; }

int32_t GetDesignToolbarHeight() {
  const int32_t height = gToolbarSource != nullptr ? gToolbarSource() : 0;
  return std::max(height, 0);
}

bool IntersectsMainScreen(const Rect& rect) {
  const wm::Rect r = ToWm(rect);
  return Overlap(r, wm::WindowServer::shared().mainScreen().visible).width() > 0;
}

bool IsTitleStripOnScreen(const Rect& rect) {
  wm::Rect strip = ToWm(rect);
  strip.bottom = std::min(strip.bottom, strip.top + kTitleStripHeight);
  const wm::WindowServer& server = wm::WindowServer::shared();
  for (size_t i = 0; i < server.screens().size(); ++i) {
    const wm::Rect area = i == 0 ? AreaBelowToolbar() : server.screens()[i].visible;
    if (Overlap(strip, area).width() > kTitleStripMinimumWidth) return true;
  }
  return false;
}

bool IsRectOnScreen(const Rect& rect) {
  if (!IsTitleStripOnScreen(rect)) return false;
  if (!IntersectsMainScreen(rect)) return true;
  return rect.top > wm::WindowServer::shared().menuBarHeight() + GetDesignToolbarHeight();
}

void PlaceWindowRect(Rect& rect) {
  if (IsRectOnScreen(rect)) return;
  const wm::Rect area = AreaBelowToolbar();
  int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width < 0) width = kNegativeSide;
  if (height < 0) height = kNegativeSide;
  int64_t left, top;
  if (height < area.height() && width < area.width()) {
    top = area.top + (area.height() - height) / 2;
    left = area.left + (area.width() - width) / 2;
  } else {
    top = area.top + kCornerInset;
    left = area.left + kCornerInset;
  }
  rect = {Clamp16(top), Clamp16(left), Clamp16(top + height), Clamp16(left + width)};
}

}  // namespace oldmosa
