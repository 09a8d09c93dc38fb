// Scroller of the older views: holds one scrolled view and up to two scroll bars, places them,
// feeds the bars from the view's extent and origin, and turns scroll messages into origin changes
// (a live scroll draws everything through one buffered painter).
#pragma once

#include "core/views/VView.h"

namespace oldmosa {

class VPainter;
class VScrollBar;
class VScrolledView;

class VViewScroller : public VView {
 public:
  VViewScroller(VView* parent, bool verticalBar, bool horizontalBar, bool smallBars = false,
                bool verticalBarAtLeft = false);
  ~VViewScroller() override;

  // Closes and deletes a different scrolled view present before.
  void SetScrolledView(VScrolledView* view, bool update);
  virtual void SetHorizontalBar(bool show, bool update);
  virtual void SetVerticalBar(bool show, bool update);
  virtual void SetHorizontalBarEnabled(bool enabled, int32_t redraw);
  virtual void SetVerticalBarEnabled(bool enabled, int32_t redraw);
  // Clamped deltas; mode 2 scrolls and repaints now, other modes shift and redraw with the mode.
  virtual void ScrollBy(int32_t dx, int32_t dy, int32_t mode);
  virtual VScrolledView* GetScrolledView() const { return fScrolled; }
  VScrollBar* GetHorizontalBar() const { return fHorizontal; }
  VScrollBar* GetVerticalBar() const { return fVertical; }
  virtual void UpdateLayout(int32_t redraw);
  virtual void DrawScrolled(VPainter& painter, int32_t dx, int32_t dy);
  virtual void ShiftScrolledView(int32_t dx, int32_t dy);
  void RedrawChildNow(VFrame* child);
  bool IsAtGrowBoxCorner() const { return fAtGrowBox; }
  bool IsLiveScrolling() const { return fLivePainter != nullptr; }
  int32_t GetScrollMode() const { return fScrollMode; }
  void SetScrollMode(int32_t mode) { fScrollMode = mode; }

  void SetSize(int32_t width, int32_t height, int32_t redraw = 0) override;
  void DrawSelf(VPainter& painter) override;
  bool HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) override;
  void Close() override;
  VPainter* GetPainter() override;
  void ReleasePainter() override;

 protected:
  friend class VScrolledView;
  void ForgetScrolledView() { fScrolled = nullptr; }
  // Clips the painter to the visible region and starts buffered drawing for the scroller.
  void BeginBuffered(VPainter& painter);
  void ScrollAndRepaint(int32_t dx, int32_t dy);
  void BeginLiveScroll();
  void EndLiveScroll();
  // Makes or deletes one bar (no layout).
  void MakeOrDropBar(bool horizontal, bool show);

  VScrolledView* fScrolled = nullptr;
  VScrollBar* fHorizontal = nullptr;
  VScrollBar* fVertical = nullptr;
  bool fWantsHorizontal = false;
  bool fWantsVertical = false;
  VPainter* fLivePainter = nullptr;
  bool fAtGrowBox = false;
  bool fSmallBars = false;
  int32_t fScrollMode = 2;
  bool fVerticalAtLeft = false;
};

}  // namespace oldmosa
