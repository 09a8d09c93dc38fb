// View splitter: a scroller whose scrolled view can be split in two panes (each a splitter of its
// own) by dragging a split area at the start of a bar; the split bar between the panes moves,
// and a double click or a drag that makes a pane too small removes the split.
#pragma once

#include "core/views/VDragger.h"
#include "core/views/VViewScroller.h"

namespace oldmosa {

class VViewSplitter;

// The strip between two panes (5 pixels thick).
class VSplitBar : public VFrame {
 public:
  static constexpr int32_t kThickness = 5;
  VSplitBar(VView* parent, bool stacked);
  bool IsStacked() const { return fStacked; }
  // A double click removes the split (-975); a single press drags the bar (-977).
  bool MouseDown(const VClic& click) override;
  void DrawSelf(VPainter& painter) override;
  VFrame* Clone(VView* newParent, VPainter* painter) override;

 private:
  bool fStacked;
};

// The small area at the start of a bar; dragging it splits (-978).
class VSplitArea : public VFrame {
 public:
  // Orientation true: above the vertical bar (stacked panes); false: at the start of the
  // horizontal bar (side by side).
  VSplitArea(VView* parent, bool orientation);
  bool GetOrientation() const { return fOrientation; }
  void SetCursorEnabled(bool enabled);
  bool MouseDown(const VClic& click) override;
  void DrawSelf(VPainter& painter) override;
  VFrame* Clone(VView* newParent, VPainter* painter) override;

 private:
  bool fOrientation;
};

// Follows a split line between a minimum and a maximum, drawn as an inverted 5-pixel strip.
class VSplitDragger : public VDragger {
 public:
  VSplitDragger(VFrame* splitter, const VClic& click, int32_t start, int32_t minimum, int32_t maximum, bool alongY);
  void Begin(DragDropInfo&) override {}
  void Move(VFrame* oldTarget, VFrame* newTarget, int32_t dx, int32_t dy, DragDropInfo& info) override;
  void End(VFrame*, DragDropInfo&) override {}
  void DrawFeedback(bool hide) override;
  int32_t GetCurrentPosition() const { return fCurrent; }

 private:
  bool fAlongY;
  int32_t fStart, fAccumulated, fCurrent, fMinimum, fMaximum;
  int32_t fRectX, fRectY, fRectWidth, fRectHeight;
};

class VViewSplitter : public VViewScroller {
 public:
  static constexpr int32_t kMinimumPane = 16;

  VViewSplitter(VView* parent, bool verticalBar, bool horizontalBar, bool verticalSplitArea, bool horizontalSplitArea);

  void SetHorizontalBar(bool show, bool update) override;
  void SetVerticalBar(bool show, bool update) override;
  virtual void SetHorizontalSplitArea(bool show, bool update);
  virtual void SetVerticalSplitArea(bool show, bool update);
  // The own scrolled view or, while split, the first pane's.
  VScrolledView* GetScrolledView() const override;
  // The scrolled view that holds the focus, or null.
  VScrolledView* GetFocusedScrolledView();
  void UpdateLayout(int32_t redraw) override;
  void UpdateAbsolutePosition(bool parentScrolls) override;
  bool HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) override;
  VFrame* Clone(VView* newParent, VPainter* painter) override;
  void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) override;

  // Companion places, in the order they are stored.
  enum Companion : int32_t {
    kColumnHeader, kRowHeader, kTopLeftCorner, kColumnFooter, kRowFooter, kBottomRightCorner,
    kTopRightCorner, kBottomLeftCorner, kHorizontalBarBox, kVerticalBarBox, kBarCornerBox, kCompanionCount
  };
  // Nothing while split. With closeOld the frame in the place is closed and deleted; a null frame
  // without closeOld only detaches the companion from its place.
  void SetCompanion(Companion place, VFrame* frame, bool closeOld, bool update);
  // The companion's visibility and drawing; it takes room only while its drawing is enabled.
  void ShowCompanion(Companion place, bool show, bool update);
  VFrame* GetCompanion(Companion place) const { return fCompanions[place]; }
  virtual void SetColumnHeader(VFrame* frame, bool update) { SetCompanion(kColumnHeader, frame, true, update); }
  virtual void SetRowHeader(VFrame* frame, bool update) { SetCompanion(kRowHeader, frame, true, update); }
  virtual void SetColumnFooter(VFrame* frame, bool update) { SetCompanion(kColumnFooter, frame, true, update); }
  virtual void SetTopLeftCorner(VFrame* frame, bool update) { SetCompanion(kTopLeftCorner, frame, true, update); }
  virtual void SetRowFooter(VFrame* frame, bool update) { SetCompanion(kRowFooter, frame, true, update); }
  virtual void SetBottomRightCorner(VFrame* frame, bool update) {
    SetCompanion(kBottomRightCorner, frame, true, update);
  }
  virtual void SetTopRightCorner(VFrame* frame, bool update) { SetCompanion(kTopRightCorner, frame, true, update); }
  virtual void SetBottomLeftCorner(VFrame* frame, bool update) {
    SetCompanion(kBottomLeftCorner, frame, true, update);
  }
  virtual void SetHorizontalBarBox(VFrame* frame, bool update) {
    SetCompanion(kHorizontalBarBox, frame, true, update);
  }
  virtual void SetVerticalBarBox(VFrame* frame, bool update) { SetCompanion(kVerticalBarBox, frame, true, update); }
  virtual void SetBarCornerBox(VFrame* frame, bool update) { SetCompanion(kBarCornerBox, frame, true, update); }
  virtual void ShowColumnHeader(bool show, bool update) { ShowCompanion(kColumnHeader, show, update); }
  virtual void ShowRowHeader(bool show, bool update) { ShowCompanion(kRowHeader, show, update); }
  virtual void ShowColumnFooter(bool show, bool update) { ShowCompanion(kColumnFooter, show, update); }
  virtual void ShowRowFooter(bool show, bool update) { ShowCompanion(kRowFooter, show, update); }
  VFrame* GetColumnHeader() const { return fCompanions[kColumnHeader]; }
  VFrame* GetRowHeader() const { return fCompanions[kRowHeader]; }
  VFrame* GetColumnFooter() const { return fCompanions[kColumnFooter]; }
  bool IsColumnHeaderShown() const { return GetColumnHeader() != nullptr && GetColumnHeader()->IsShown(); }
  bool IsRowHeaderShown() const { return GetRowHeader() != nullptr && GetRowHeader()->IsShown(); }
  void ShiftScrolledView(int32_t dx, int32_t dy) override;
  void DrawScrolled(VPainter& painter, int32_t dx, int32_t dy) override;

  virtual bool Split(bool stacked, int32_t position);
  virtual void CreatePanes(bool stacked);
  virtual void Unsplit(bool removeFirst);
  virtual void GetPaneMinimums(int32_t& firstWidth, int32_t& firstHeight, int32_t& secondWidth, int32_t& secondHeight);
  virtual void MoveSplitBar(int32_t delta);
  virtual void SetMinimumPaneSizes(int32_t width, int32_t height);
  void DragSplitBarBy(int32_t delta);
  bool TrackSplitBar(VFrame* bar, const VClic& click);
  bool TrackSplitArea(VFrame* area, const VClic& click);

  bool IsSplit() const { return fSplitBar != nullptr; }
  bool IsStacked() const { return fStacked; }
  VViewSplitter* GetFirstPane() const { return fFirstPane; }
  VViewSplitter* GetSecondPane() const { return fSecondPane; }
  VSplitBar* GetSplitBar() const { return fSplitBar; }
  VSplitArea* GetHorizontalSplitArea() const { return fHorizontalArea; }
  VSplitArea* GetVerticalSplitArea() const { return fVerticalArea; }
  VViewSplitter* GetOwner() const { return fOwner; }

 private:
  void LayoutSplit(int32_t redraw);
  // Runs a split dragger and answers the move along its axis.
  int32_t RunSplitDrag(const VClic& click, int32_t start, int32_t maximum, bool alongY);
  void TakeOver(VViewSplitter& from);
  // Shown for the layout: present with its drawing enabled.
  bool CompanionShown(Companion place) const;
  void LayoutCompanions(int32_t innerWidth, int32_t innerHeight, int32_t redraw);

  VViewSplitter* fOwner = nullptr;
  VViewSplitter* fFirstPane = nullptr;
  VViewSplitter* fSecondPane = nullptr;
  VSplitBar* fSplitBar = nullptr;
  VSplitArea* fHorizontalArea = nullptr;
  VSplitArea* fVerticalArea = nullptr;
  VFrame* fCompanions[kCompanionCount] = {};
  int32_t fMinPaneWidth = -1;
  int32_t fMinPaneHeight = -1;
  bool fStacked = false;
  bool fWantsHorizontalArea = false;
  bool fWantsVerticalArea = false;
};

}  // namespace oldmosa
