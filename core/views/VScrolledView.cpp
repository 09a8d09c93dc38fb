// Scrolled view of the older views.
#include "core/views/VScrolledView.h"

#include <algorithm>

#include "core/views/VViewScroller.h"

namespace oldmosa {

VScrolledView::VScrolledView(VView* parent) : VView(parent) {
  if (auto* scroller = dynamic_cast<VViewScroller*>(parent)) scroller->SetScrolledView(this);
}

VScrolledView::~VScrolledView() {
  // While the scroller itself is being destroyed it is no longer a scroller here.
  if (VViewScroller* scroller = GetScroller(); scroller != nullptr && scroller->GetScrolledView() == this) {
    scroller->SetScrolledView(nullptr);
  }
}

VViewScroller* VScrolledView::GetScroller() const { return dynamic_cast<VViewScroller*>(fParent); }

void VScrolledView::SetSize(int32_t width, int32_t height, int32_t redraw) {
  VView::SetSize(width, height, redraw);
  KeepPositionInContent(false);
  UpdateScroller(true);
}

int32_t VScrolledView::GetEffectiveContentWidth() const {
  return fFitToWidth || fContentWidth < 0 ? fWidth : fContentWidth;
}

int32_t VScrolledView::GetEffectiveContentHeight() const { return fContentHeight < 0 ? fHeight : fContentHeight; }

void VScrolledView::ScrollTo(int32_t x, int32_t y, bool update, int32_t) {
  int32_t maxX = std::max(fMinX, GetEffectiveContentWidth() - fWidth);
  int32_t maxY = std::max(fMinY, GetEffectiveContentHeight() - fHeight);
  x = std::clamp(x, fMinX, maxX);
  y = std::clamp(y, fMinY, maxY);
  if (x == fScrollX && y == fScrollY) return;
  fScrollX = x;
  fScrollY = y;
  // The children move with the content.
  UpdateAbsolutePosition(fParent != nullptr && fParent->HasScrollOrigin());
  UpdateScroller(update);
  // The pixels move on screen: the view is drawn again.
  Redraw(2);
}

void VScrolledView::SetFitToWidth(bool fit, bool update) {
  if (fit == fFitToWidth) return;
  fFitToWidth = fit;
  KeepPositionInContent(false);
  UpdateScroller(update);
}

void VScrolledView::SetContentWidth(int32_t width, bool update, int32_t) {
  if (width == fContentWidth) return;
  fContentWidth = fFitToWidth ? -1 : width;
  KeepPositionInContent(false);
  UpdateScroller(update);
}

void VScrolledView::SetContentHeight(int32_t height, bool update, int32_t) {
  if (height == fContentHeight) return;
  fContentHeight = height;
  if (fFitToWidth) fContentWidth = -1;
  KeepPositionInContent(false);
  UpdateScroller(update);
}

void VScrolledView::KeepPositionInContent(bool update) {
  int32_t maxX = std::max(fMinX, GetEffectiveContentWidth() - fWidth);
  int32_t maxY = std::max(fMinY, GetEffectiveContentHeight() - fHeight);
  int32_t x = std::clamp(fScrollX, fMinX, maxX), y = std::clamp(fScrollY, fMinY, maxY);
  if (x != fScrollX || y != fScrollY) ScrollTo(x, y, update, 0);
}

void VScrolledView::UpdateScroller(bool update) {
  if (!update) return;
  if (VViewScroller* scroller = GetScroller()) scroller->UpdateBars();
}

}  // namespace oldmosa
