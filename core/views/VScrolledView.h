// Scrolled view of the older views: shows part of a larger content inside a parent view, with a
// scroll position, a content size (-1: follows the view) and the fit-to-width setting; tells the
// scroller around it when either changes. Stand-in until the views subsystem brings its scrolled
// views: scrolling on screen is a redraw request. The scroll position is the view's scroll
// origin: its content and children are drawn and placed moved by it.
#pragma once

#include "core/views/VView.h"

namespace oldmosa {

class VViewScroller;

class VScrolledView : public VView {
 public:
  // Inside a scroller, becomes the scroller's scrolled view and fills it.
  explicit VScrolledView(VView* parent);
  ~VScrolledView() override;

  // Resizes the view and updates the scroller's bars.
  void SetSize(int32_t width, int32_t height, int32_t redraw = 0) override;
  bool HasScrollOrigin() const override { return true; }
  int32_t GetScrollOriginX() const override { return fScrollX; }
  int32_t GetScrollOriginY() const override { return fScrollY; }

  // x is kept between the minimum x and the last position that still fills the view with content
  // (likewise y); nothing happens when the position does not change. The scroller is told and, with
  // `update`, updates its bars.
  void ScrollTo(int32_t x, int32_t y, bool update, int32_t extra);
  int32_t GetScrollX() const { return fScrollX; }
  int32_t GetScrollY() const { return fScrollY; }

  void SetFitToWidth(bool fit, bool update);
  bool IsFitToWidth() const { return fFitToWidth; }
  // Nothing when the size is the current one; a dimension that fits the view stays -1.
  void SetContentWidth(int32_t width, bool update, int32_t extra);
  void SetContentHeight(int32_t height, bool update, int32_t extra);
  // The stored sizes (-1: follow the view) and the sizes in effect.
  int32_t GetContentWidth() const { return fContentWidth; }
  int32_t GetContentHeight() const { return fContentHeight; }
  int32_t GetEffectiveContentWidth() const;
  int32_t GetEffectiveContentHeight() const;

  // The scroller holding the view, or null.
  VViewScroller* GetScroller() const;

 private:
  void UpdateScroller(bool update);
  // Brings the scroll position back into the content after a change of sizes.
  void KeepPositionInContent(bool update);

  int32_t fScrollX = 0;
  int32_t fScrollY = 0;
  int32_t fMinX = 0;
  int32_t fMinY = 0;
  int32_t fContentWidth = -1;
  int32_t fContentHeight = -1;
  bool fFitToWidth = false;
};

}  // namespace oldmosa
