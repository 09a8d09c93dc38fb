// Scroller of the older views.
#include "core/views/VViewScroller.h"

#include <algorithm>

#include "core/views/VScrollBar.h"
#include "core/views/VScrolledView.h"

namespace oldmosa {

VViewScroller::VViewScroller(VView* parent, bool horizontalBar, bool verticalBar) : VView(parent) {
  // The bars are children: the scroller deletes them with itself.
  if (horizontalBar) fHorizontal = new VScrollBar(this, false);
  if (verticalBar) fVertical = new VScrollBar(this, true);
}

void VViewScroller::SetScrolledView(VScrolledView* view) {
  fScrolled = view;
  if (view != nullptr) Layout(0);
}

void VViewScroller::SetSize(int32_t width, int32_t height, int32_t redraw) {
  VView::SetSize(width, height, redraw);
  Layout(redraw);
}

void VViewScroller::Layout(int32_t redraw) {
  const int32_t t = VScrollBar::kThickness;
  bool h = fHorizontal != nullptr && fHorizontal->IsVisible();
  bool v = fVertical != nullptr && fVertical->IsVisible();
  int32_t innerWidth = std::max(fWidth - (v ? t : 0), 0);
  int32_t innerHeight = std::max(fHeight - (h ? t : 0), 0);
  if (fHorizontal != nullptr) {
    fHorizontal->SetPosition(0, innerHeight);
    fHorizontal->SetSize(innerWidth, t, redraw);
  }
  if (fVertical != nullptr) {
    fVertical->SetPosition(innerWidth, 0);
    fVertical->SetSize(t, innerHeight, redraw);
  }
  if (fScrolled != nullptr) {
    fScrolled->SetPosition(0, 0);
    fScrolled->SetSize(innerWidth, innerHeight, redraw);  // updates the bars
  } else {
    UpdateBars();
  }
}

void VViewScroller::UpdateBars() {
  if (fScrolled == nullptr) return;
  if (fHorizontal != nullptr) {
    int32_t w = fScrolled->GetWidth();
    fHorizontal->SetRange(fScrolled->GetEffectiveContentWidth() - w, w);
    fHorizontal->SetValue(fScrolled->GetScrollX());
  }
  if (fVertical != nullptr) {
    int32_t h = fScrolled->GetHeight();
    fVertical->SetRange(fScrolled->GetEffectiveContentHeight() - h, h);
    fVertical->SetValue(fScrolled->GetScrollY());
  }
}

}  // namespace oldmosa
