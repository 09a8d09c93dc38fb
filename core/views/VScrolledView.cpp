// Scrolled view of the older views.
#include "core/views/VScrolledView.h"

#include <algorithm>

#include "core/views/VKeySwitch.h"
#include "core/views/VViewScroller.h"

namespace oldmosa {

VScrolledView::VScrolledView(VView* parent) : VView(parent) {
  // The first scrolled view made in a scroller becomes its scrolled view (later ones, such as a
  // splitter's scrolled headers, are ordinary children).
  auto* scroller = dynamic_cast<VViewScroller*>(parent);
  if (scroller != nullptr && scroller->GetScrolledView() == nullptr) scroller->SetScrolledView(this, true);
}

VScrolledView::~VScrolledView() {
  // While the scroller itself is being destroyed it is no longer a scroller here.
  if (VViewScroller* scroller = GetScroller(); scroller != nullptr && scroller->GetScrolledView() == this) {
    scroller->ForgetScrolledView();
  }
}

VViewScroller* VScrolledView::GetScroller() const { return dynamic_cast<VViewScroller*>(fParent); }

void VScrolledView::SetSize(int32_t width, int32_t height, int32_t redraw) {
  VView::SetSize(width, height, redraw);
  SetExtent(fAutoWidth ? -1 : fExtentWidth, fAutoHeight ? -1 : fExtentHeight, true, 0);
}

void VScrolledView::GetMouseLocal(int32_t& x, int32_t& y) const {
  VView::GetMouseLocal(x, y);
  x += fOriginX;
  y += fOriginY;
}

bool VScrolledView::HandleScrollKey(const VKeySwitch& key) {
  if (fParent == nullptr) return false;
  int32_t code = 0;
  int32_t parameter = 0;
  switch (key.GetKeyCode()) {
    case 138: code = kMsgScrollVertical, parameter = -fExtentHeight; break;
    case 139: code = kMsgScrollVertical, parameter = fExtentHeight; break;
    case 140: code = kMsgScrollVertical, parameter = -GetVerticalPageStep(true); break;
    case 141: code = kMsgScrollVertical, parameter = GetVerticalPageStep(false); break;
    case 142: code = kMsgScrollHorizontal, parameter = -GetHorizontalLineStep(true); break;
    case 143: code = kMsgScrollHorizontal, parameter = GetHorizontalLineStep(false); break;
    case 144: code = kMsgScrollVertical, parameter = -GetVerticalLineStep(true); break;
    case 145: code = kMsgScrollVertical, parameter = GetVerticalLineStep(false); break;
    default: return false;
  }
  fParent->HandleMessage(this, code, parameter);
  return true;
}

void VScrolledView::SetOriginX(int32_t x, bool notify, int32_t redraw) { SetOrigin(x, fOriginY, notify, redraw); }
void VScrolledView::SetOriginY(int32_t y, bool notify, int32_t redraw) { SetOrigin(fOriginX, y, notify, redraw); }

void VScrolledView::SetOrigin(int32_t x, int32_t y, bool notify, int32_t redraw) {
  // The upper bound is the extent itself; the scroll info pulls a too large origin back.
  x = x < fMinOriginX ? fMinOriginX : std::min(x, fExtentWidth);
  y = y < fMinOriginY ? fMinOriginY : std::min(y, fExtentHeight);
  if (x == fOriginX && y == fOriginY) return;
  int32_t dx = x - fOriginX, dy = y - fOriginY;
  fOriginX = x;
  fOriginY = y;
  if (fParent != nullptr) {
    UpdateAbsolutePosition(fParent->HasScrollOrigin());
    if (notify) {
      if (VViewScroller* scroller = GetScroller()) scroller->UpdateLayout(redraw);
    }
  }
  OriginChanged(dx, dy);
}

void VScrolledView::SetAutoWidth(bool automatic, int32_t redraw) {
  if (automatic == fAutoWidth) return;
  fAutoWidth = automatic;
  if (VViewScroller* scroller = GetScroller()) scroller->UpdateLayout(redraw);
}

void VScrolledView::SetAutoHeight(bool automatic, int32_t redraw) {
  if (automatic == fAutoHeight) return;
  fAutoHeight = automatic;
  if (VViewScroller* scroller = GetScroller()) scroller->UpdateLayout(redraw);
}

void VScrolledView::SetExtentWidth(int32_t width, bool notify, int32_t redraw) {
  if (width == fExtentWidth) return;
  SetExtent(width, fAutoHeight ? -1 : fExtentHeight, notify, redraw);
}

void VScrolledView::SetExtentHeight(int32_t height, bool notify, int32_t redraw) {
  if (height == fExtentHeight) return;
  SetExtent(fAutoWidth ? -1 : fExtentWidth, height, notify, redraw);
}

void VScrolledView::SetExtent(int32_t width, int32_t height, bool notify, int32_t redraw) {
  if (width == fExtentWidth && height == fExtentHeight) return;
  if (notify) {
    fAutoHeight = height == -1;
    fAutoWidth = width == -1;
  }
  if (fAutoHeight) height = fHeight;
  if (fAutoWidth) width = fWidth;
  if (width == fExtentWidth && height == fExtentHeight) return;
  fExtentWidth = width;
  fExtentHeight = height;
  if (fParent != nullptr && notify) fParent->HandleMessage(this, kMsgContentSizeChanged, redraw);
}

void VScrolledView::ScrollOrigin(int32_t dx, int32_t dy) {
  fOriginX = std::max(fOriginX + dx, fMinOriginX);
  fOriginY = std::max(fOriginY + dy, fMinOriginY);
  if (fParent != nullptr) UpdateAbsolutePosition(fParent->HasScrollOrigin());
  OriginChanged(dx, dy);
}

void VScrolledView::ScrollOriginWithPainter(VPainter&, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  ScrollOrigin(dx, dy);
}

void VScrolledView::ShiftOrigin(int32_t dx, int32_t dy) {
  fOriginX = std::max(fOriginX + dx, fMinOriginX);
  fOriginY = std::max(fOriginY + dy, fMinOriginY);
  OriginChanged(dx, dy);
}

void VScrolledView::GetHorizontalScrollInfo(int32_t& position, int32_t& maximum, int32_t& page) {
  int32_t x = fOriginX;
  if (fAutoWidth) {
    SetExtentWidth(fWidth, false, 1);
    x = 0;
  }
  if (int64_t(x) + fWidth > fExtentWidth) x = fExtentWidth - fWidth;
  if (x < 0) x = 0;
  SetOriginX(x, false, 1);
  position = x;
  maximum = std::max(0, fExtentWidth - fWidth);
  page = fWidth;
}

void VScrolledView::GetVerticalScrollInfo(int32_t& position, int32_t& maximum, int32_t& page) {
  int32_t y = fOriginY;
  if (fAutoHeight) {
    SetExtentHeight(fHeight, false, 1);
    y = 0;
  }
  if (int64_t(y) + fHeight > fExtentHeight) y = fExtentHeight - fHeight;
  if (y < 0) y = 0;
  SetOriginY(y, false, 1);
  position = y;
  maximum = std::max(0, fExtentHeight - fHeight);
  page = fHeight;
}

// o origin, s view size, e extent, m minimum origin. Sums are taken in 64 bits.
int32_t VScrolledView::ClampDelta(int32_t d32, int32_t o32, int32_t s32, int32_t e32, int32_t m32, bool pastEnd,
                                  bool horizontal, bool hook) {
  int64_t d = d32, o = o32, s = s32, e = e32, m = m32;
  if (d == 0) return 0;
  if (pastEnd && o + s > e) {
    if (d >= 0) {
      d = 0;
    } else if (o + d < m) {
      d = m - o;
    }
  } else if (o + s + d > e) {
    d = e - o - s;
  } else if (o + d < m) {
    d = m - o;
  }
  if (hook) d = horizontal ? AdjustHorizontalDelta(int32_t(d)) : AdjustVerticalDelta(int32_t(d));
  if (d < 0 && o <= 0) return 0;
  if (d == 0) return 0;
  if (d > 0 && e - s <= o) return 0;
  int64_t n = std::max<int64_t>(0, o + d);
  n = std::min(n, e - s);
  return int32_t(n - o);
}

int32_t VScrolledView::ClampHorizontalDeltaPlain(int32_t dx) {
  return ClampDelta(dx, fOriginX, fWidth, fExtentWidth, fMinOriginX, false, true, false);
}

int32_t VScrolledView::ClampHorizontalDelta(int32_t dx) {
  return ClampDelta(dx, fOriginX, fWidth, fExtentWidth, fMinOriginX, true, true, true);
}

int32_t VScrolledView::ClampVerticalDelta(int32_t dy) {
  return ClampDelta(dy, fOriginY, fHeight, fExtentHeight, fMinOriginY, true, false, true);
}

VFrame* VScrolledView::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VScrolledView(newParent);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

void VScrolledView::CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) {
  VView::CopyFrom(newParent, source, painter);
  const auto* view = dynamic_cast<const VScrolledView*>(&source);
  if (view == nullptr) return;
  fAutoWidth = view->fAutoWidth;
  fAutoHeight = view->fAutoHeight;
  fOriginX = view->fOriginX;
  fOriginY = view->fOriginY;
  fExtentWidth = view->fExtentWidth;
  fExtentHeight = view->fExtentHeight;
}

}  // namespace oldmosa
