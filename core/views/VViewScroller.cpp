// Scroller of the older views.
#include "core/views/VViewScroller.h"

#include <algorithm>

#include "core/graphics/VPainter.h"
#include "core/views/VScrollBar.h"
#include "core/views/VScrolledView.h"

namespace oldmosa {

VViewScroller::VViewScroller(VView* parent, bool verticalBar, bool horizontalBar, bool smallBars,
                             bool verticalBarAtLeft)
    : VView(parent), fSmallBars(smallBars), fVerticalAtLeft(verticalBarAtLeft) {
  SetHorizontalBar(horizontalBar, true);
  SetVerticalBar(verticalBar, true);
  fScrollMode = 2;
}

VViewScroller::~VViewScroller() { EndLiveScroll(); }

void VViewScroller::SetScrolledView(VScrolledView* view, bool update) {
  if (fScrolled != nullptr && fScrolled != view) {
    VScrolledView* old = fScrolled;
    fScrolled = nullptr;
    old->Close();
    delete old;
  }
  fScrolled = view;
  if (view != nullptr && view->GetParent() != this) view->SetParent(this);
  if (update) UpdateLayout(1);
}

void VViewScroller::MakeOrDropBar(bool horizontal, bool show) {
  VScrollBar*& bar = horizontal ? fHorizontal : fVertical;
  if (show && bar == nullptr) {
    bar = new VScrollBar(this, horizontal, fSmallBars);
  } else if (!show && bar != nullptr) {
    VScrollBar* old = bar;
    bar = nullptr;
    old->Close();
    delete old;
  }
  (horizontal ? fWantsHorizontal : fWantsVertical) = show;
}

void VViewScroller::SetHorizontalBar(bool show, bool update) {
  MakeOrDropBar(true, show);
  if (update) UpdateLayout(1);
}

void VViewScroller::SetVerticalBar(bool show, bool update) {
  MakeOrDropBar(false, show);
  if (update) UpdateLayout(1);
}

void VViewScroller::SetHorizontalBarEnabled(bool enabled, int32_t redraw) {
  if (fHorizontal != nullptr) fHorizontal->SetEnabled(enabled, redraw);
}

void VViewScroller::SetVerticalBarEnabled(bool enabled, int32_t redraw) {
  if (fVertical != nullptr) fVertical->SetEnabled(enabled, redraw);
}

void VViewScroller::SetSize(int32_t width, int32_t height, int32_t redraw) {
  VView::SetSize(width, height, 0);
  UpdateLayout(redraw);
}

namespace {
// Feeds one bar from the scrolled view's scroll info of its axis.
void FeedScrollBar(VScrollBar& bar, int32_t position, int32_t maximum, int32_t page, int32_t redraw) {
  if (maximum == 0) {
    bar.SetEnabled(false, redraw);
    bar.SetPageSize(0, redraw);
    bar.SetMaximum(0, redraw);
    bar.SetValue(0);
  } else {
    bar.SetEnabled(true, redraw);
    bar.SetPageSize(page, redraw);
    bar.SetMaximum(maximum, redraw);
    bar.SetValue(position);
  }
  if (redraw != 0) bar.Redraw(redraw);
}
}  // namespace

void VViewScroller::UpdateLayout(int32_t redraw) {
  if (fScrolled == nullptr) return;
  const int32_t hb = fHorizontal != nullptr ? fHorizontal->GetHeight() : 0;
  const int32_t vw = fVertical != nullptr ? fVertical->GetWidth() : 0;
  fAtGrowBox = IsAtGrowBox();
  const int32_t corner = fAtGrowBox && hb != vw ? std::max(hb, vw) : 0;
  const int32_t innerHeight = std::max(0, fHeight - hb);
  const int32_t innerWidth = std::max(0, fWidth - vw);
  fScrolled->SetPosition(fVerticalAtLeft ? vw : 0, 0, redraw);
  fScrolled->SetSize(innerWidth, innerHeight, redraw);
  // The view may have been replaced or dropped by its own resize.
  if (fScrolled == nullptr) return;
  int32_t position = 0, maximum = 0, page = 0;
  fScrolled->GetVerticalScrollInfo(position, maximum, page);
  if (fVertical != nullptr) {
    fVertical->SetPosition(fVerticalAtLeft ? 0 : innerWidth, 0, 0);
    fVertical->SetSize(vw, innerHeight + (fHorizontal != nullptr ? 1 : 0) - corner, 0);
    FeedScrollBar(*fVertical, position, maximum, page, redraw);
  }
  fScrolled->GetHorizontalScrollInfo(position, maximum, page);
  if (fHorizontal != nullptr) {
    // With the vertical bar at the left the horizontal bar runs under the scrolled view.
    fHorizontal->SetPosition(fVerticalAtLeft ? vw : 0, innerHeight, 0);
    fHorizontal->SetSize(innerWidth + (fVertical != nullptr ? 1 : 0) - corner, hb, 0);
    FeedScrollBar(*fHorizontal, position, maximum, page, redraw);
  }
  if (IsShown()) Redraw(redraw);
}

void VViewScroller::ScrollBy(int32_t dx, int32_t dy, int32_t mode) {
  if (fScrolled == nullptr) return;
  dx = fScrolled->ClampHorizontalDelta(dx);
  if (fHorizontal != nullptr && dx != 0) fHorizontal->SetValue(fHorizontal->GetValue() + dx);
  dy = fScrolled->ClampVerticalDelta(dy);
  if (fVertical != nullptr && dy != 0) fVertical->SetValue(fVertical->GetValue() + dy);
  if (mode == 2) {
    ScrollAndRepaint(dx, dy);
  } else {
    ShiftScrolledView(dx, dy);
    Redraw(mode);
  }
}

void VViewScroller::BeginBuffered(VPainter& painter) {
  painter.SaveClip(false);
  VRegion visible;
  GetVisibleRegion(visible);
  painter.ClipToRegion(visible, true);
  painter.BeginBufferedDrawing(this);
}

void VViewScroller::ScrollAndRepaint(int32_t dx, int32_t dy) {
  VPainter* painter = fLivePainter;
  const bool live = painter != nullptr;
  if (!live) {
    painter = GetPainter();
    // Without a painter the origin stays; the next layout feeds the bars from it again.
    if (painter == nullptr) return;
    BeginBuffered(*painter);
  }
  ShiftScrolledView(dx, dy);
  DrawTree(*painter);
  if (live) {
    painter->EndBufferedDrawing(true);
  } else {
    painter->EndBufferedDrawing(false);
    painter->RestoreClip();
    ReleasePainter();
  }
}

void VViewScroller::DrawScrolled(VPainter& painter, int32_t dx, int32_t dy) {
  if ((dx == 0 && dy == 0) || fScrolled == nullptr) return;
  painter.PushOrigin(fScrolled->GetX() - fScrolled->GetOriginX() - dx, fScrolled->GetY() - fScrolled->GetOriginY() - dy);
  fScrolled->ScrollOriginWithPainter(painter, dx, dy);
  painter.PopOrigin();
}

void VViewScroller::ShiftScrolledView(int32_t dx, int32_t dy) {
  if (fScrolled != nullptr) fScrolled->ScrollOrigin(dx, dy);
}

void VViewScroller::RedrawChildNow(VFrame* child) {
  if (child == nullptr) return;
  if (fLivePainter == nullptr) {
    child->Redraw(2);
    return;
  }
  VPainter& painter = *fLivePainter;
  painter.SaveClip(false);
  painter.PushOrigin(child->GetX(), child->GetY());
  painter.PushClip(0, 0, child->GetWidth(), child->GetHeight());
  child->DrawTree(painter);
  painter.PopClip();
  painter.PopOrigin();
  painter.RestoreClip();
  painter.EndBufferedDrawing(true);
}

bool VViewScroller::HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) {
  if (fParent == nullptr) return false;
  switch (code) {
    case kMsgScrollHorizontal: ScrollBy(int32_t(parameter), 0, fScrollMode); return true;
    case kMsgScrollVertical: ScrollBy(0, int32_t(parameter), fScrollMode); return true;
    case kMsgScrollBoth:
      ScrollBy(int16_t(uint32_t(parameter) >> 16), int16_t(uint32_t(parameter) & 0xFFFF), fScrollMode);
      return true;
    case kMsgContentSizeChanged: UpdateLayout(int32_t(parameter)); return true;
    case kMsgLiveScrollStart: BeginLiveScroll(); return true;
    case kMsgLiveScrollEnd: EndLiveScroll(); return true;
    default: return fParent->HandleMessage(sender, code, parameter);
  }
}

void VViewScroller::BeginLiveScroll() {
  if (fLivePainter != nullptr) return;
  VPainter* painter = VView::GetPainter();
  if (painter == nullptr) return;
  BeginBuffered(*painter);
  fLivePainter = painter;
}

void VViewScroller::EndLiveScroll() {
  if (fLivePainter == nullptr) return;
  VPainter* painter = fLivePainter;
  // Every step was already copied to the screen: the buffer is dropped.
  painter->DiscardOffscreen();
  painter->RestoreClip();
  fLivePainter = nullptr;
  VView::ReleasePainter();
}

void VViewScroller::Close() {
  HandleMessage(this, kMsgLiveScrollEnd, 0);
  EndLiveScroll();
  VView::Close();
}

VPainter* VViewScroller::GetPainter() { return fLivePainter != nullptr ? fLivePainter : VView::GetPainter(); }

void VViewScroller::ReleasePainter() {
  if (fLivePainter == nullptr) VView::ReleasePainter();
}

void VViewScroller::DrawSelf(VPainter& painter) {
  if (!IsTransparent()) {
    painter.SetFillColorIndex(18);
    painter.FillRect(0, 0, fWidth, fHeight);
  }
  if ((fHorizontal != nullptr || fVertical != nullptr) && fAtGrowBox) {
    HandleMessage(this, kMsgDrawGrowBox, reinterpret_cast<intptr_t>(&painter));
  }
}

}  // namespace oldmosa
