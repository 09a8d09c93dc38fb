// Scrolled view of the older views: children and drawing live in a content plane larger than the
// view. The origin is the content point shown at the view's top-left corner; the extent is the
// size of the content plane. A scroller around the view (VViewScroller) feeds its bars from them.
#pragma once

#include "core/views/VView.h"

namespace oldmosa {

class VKeySwitch;
class VPainter;
class VViewScroller;

class VScrolledView : public VView {
 public:
  // Inside a scroller without one, becomes the scroller's scrolled view.
  explicit VScrolledView(VView* parent);
  ~VScrolledView() override;

  // The view's size, then the automatic extents again (the scroller lays out without redrawing).
  void SetSize(int32_t width, int32_t height, int32_t redraw = 0) override;
  bool HasScrollOrigin() const override { return true; }
  int32_t GetScrollOriginX() const override { return fOriginX; }
  int32_t GetScrollOriginY() const override { return fOriginY; }
  void GetMouseLocal(int32_t& x, int32_t& y) const override;

  // Home, End, Page Up/Down and the arrows (key codes 138..145) become scroll messages to the
  // parent; false for other keys or without a parent.
  virtual bool HandleScrollKey(const VKeySwitch& key);
  virtual int32_t GetVerticalLineStep(bool backward) { return 20; }
  virtual int32_t GetHorizontalLineStep(bool backward) { return 20; }
  virtual int32_t GetHorizontalPageStep(bool backward) { return fWidth - 10; }
  virtual int32_t GetVerticalPageStep(bool backward) { return fHeight - 10; }

  // The origin is kept between the minimum origin and the extent; with notify the parent lays out.
  virtual void SetOriginX(int32_t x, bool notify, int32_t redraw);
  virtual void SetOriginY(int32_t y, bool notify, int32_t redraw);
  virtual void SetOrigin(int32_t x, int32_t y, bool notify, int32_t redraw);
  virtual void SetAutoWidth(bool automatic, int32_t redraw);
  virtual void SetAutoHeight(bool automatic, int32_t redraw);
  virtual void SetExtentHeight(int32_t height, bool notify, int32_t redraw);
  virtual void SetExtentWidth(int32_t width, bool notify, int32_t redraw);
  // -1 with notify makes that dimension automatic (it follows the view's size).
  virtual void SetExtent(int32_t width, int32_t height, bool notify, int32_t redraw);
  // Hooks that let subclasses snap scroll deltas.
  virtual int32_t AdjustVerticalDelta(int32_t delta) { return delta; }
  virtual int32_t AdjustHorizontalDelta(int32_t delta) { return delta; }
  virtual void ScrollOriginWithPainter(VPainter& painter, int32_t dx, int32_t dy);
  virtual void ScrollOrigin(int32_t dx, int32_t dy);
  // Position, maximum and page of each axis; pulls an origin past the end back first.
  virtual void GetHorizontalScrollInfo(int32_t& position, int32_t& maximum, int32_t& page);
  virtual void GetVerticalScrollInfo(int32_t& position, int32_t& maximum, int32_t& page);
  // The part of a delta that keeps the origin within [0, extent - view size].
  virtual int32_t ClampHorizontalDeltaPlain(int32_t dx);
  virtual int32_t ClampHorizontalDelta(int32_t dx);
  virtual int32_t ClampVerticalDelta(int32_t dy);
  virtual void OriginChanged(int32_t dx, int32_t dy) {}
  // Moves the origin without moving the children.
  void ShiftOrigin(int32_t dx, int32_t dy);

  VFrame* Clone(VView* newParent, VPainter* painter) override;
  void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) override;

  int32_t GetOriginX() const { return fOriginX; }
  int32_t GetOriginY() const { return fOriginY; }
  int32_t GetExtentWidth() const { return fExtentWidth; }
  int32_t GetExtentHeight() const { return fExtentHeight; }
  bool IsAutoWidth() const { return fAutoWidth; }
  bool IsAutoHeight() const { return fAutoHeight; }
  void SetMinimumOrigin(int32_t x, int32_t y) {
    fMinOriginX = x;
    fMinOriginY = y;
  }

  // The scroller holding the view, or null.
  VViewScroller* GetScroller() const;

 private:
  int32_t ClampDelta(int32_t d, int32_t o, int32_t s, int32_t e, int32_t m, bool pastEnd, bool horizontal, bool hook);

  int32_t fOriginX = 0;
  int32_t fOriginY = 0;
  int32_t fExtentWidth = 0;
  int32_t fExtentHeight = 0;
  bool fAutoWidth = false;
  bool fAutoHeight = false;
  int32_t fMinOriginX = 0;
  int32_t fMinOriginY = 0;
};

}  // namespace oldmosa
