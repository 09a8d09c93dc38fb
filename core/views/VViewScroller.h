// Scroller of the older views: the view that holds a scrolled view and the scroll bars around it
// (the horizontal one may be absent). Stand-in until the views subsystem brings its scrollers.
#pragma once

#include "core/views/VView.h"

namespace oldmosa {

class VScrollBar;
class VScrolledView;

class VViewScroller : public VView {
 public:
  VViewScroller(VView* parent, bool horizontalBar, bool verticalBar);

  VScrollBar* GetHorizontalScrollBar() const { return fHorizontal; }
  VScrollBar* GetVerticalScrollBar() const { return fVertical; }
  VScrolledView* GetScrolledView() const { return fScrolled; }

  // Places the bars along the right and bottom edges and the scrolled view in the rest.
  void SetSize(int32_t width, int32_t height, int32_t redraw = 0) override;
  // Bar ranges and values from the scrolled view's content, size and position.
  void UpdateBars();

 private:
  friend class VScrolledView;
  void SetScrolledView(VScrolledView* view);
  void Layout(int32_t redraw);

  VScrollBar* fHorizontal = nullptr;
  VScrollBar* fVertical = nullptr;
  VScrolledView* fScrolled = nullptr;
};

}  // namespace oldmosa
