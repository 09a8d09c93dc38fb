// View splitter, split bar, split area and split dragger.
#include "core/views/VViewSplitter.h"

#include <algorithm>
#include <vector>

#include "core/graphics/VPainter.h"
#include "core/graphics/VPainterVariants.h"
#include "core/views/VClic.h"
#include "core/views/VScrollBar.h"
#include "core/views/VScrolledView.h"

namespace oldmosa {

namespace {
constexpr int32_t kCursorSplitVertical = 9011;    // stacked panes
constexpr int32_t kCursorSplitHorizontal = 9010;  // side by side
constexpr int32_t kParked = -1000;

std::vector<VFrame*> ChildrenOf(const VView& view) {
  std::vector<VFrame*> children;
  for (int32_t i = 1; i <= view.GetChildCount(); ++i) children.push_back(view.GetChild(i));
  return children;
}

// Closes and deletes the area, if any, and clears the field.
void DropArea(VSplitArea*& area) {
  if (area == nullptr) return;
  VSplitArea* old = area;
  area = nullptr;
  old->Close();
  delete old;
}

void Park(VFrame* frame) {
  if (frame == nullptr) return;
  frame->SetPosition(kParked, kParked, 0);
  frame->SetSize(0, 0, 0);
}
}  // namespace

// ---- Split bar

VSplitBar::VSplitBar(VView* parent, bool stacked) : VFrame(parent), fStacked(stacked) {
  SetCursorID(stacked ? kCursorSplitVertical : kCursorSplitHorizontal);
}

bool VSplitBar::MouseDown(const VClic& click) {
  if (click.IsMultiClick()) {
    HandleMessage(this, kMsgRemoveSplit, 0);
  } else {
    HandleMessage(this, kMsgDragSplitBar, reinterpret_cast<intptr_t>(&click));
  }
  return true;
}

void VSplitBar::DrawSelf(VPainter& painter) {
  const int32_t w = fStacked ? fWidth - 1 : fWidth, h = fStacked ? fHeight : fHeight - 1;
  painter.DrawLookBox(0, 0, 0, 0, w, h, nullptr, 0);
  painter.DrawLookBox(16, 0, 0, 0, w, h, nullptr, 0);
  painter.SetPenColorIndex(10);
  painter.SetLineWidth(1.0);
  if (fStacked) {
    painter.DrawLine(fWidth - 1, 0, fWidth - 1, fHeight);
  } else {
    painter.DrawLine(0, fHeight - 1, fWidth, fHeight - 1);
  }
}

VFrame* VSplitBar::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VSplitBar(newParent, fStacked);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

// ---- Split area

VSplitArea::VSplitArea(VView* parent, bool orientation) : VFrame(parent), fOrientation(orientation) {
  SetCursorEnabled(true);
}

void VSplitArea::SetCursorEnabled(bool enabled) {
  SetCursorID(!enabled ? 0 : fOrientation ? kCursorSplitVertical : kCursorSplitHorizontal);
}

bool VSplitArea::MouseDown(const VClic& click) {
  if (fParent != nullptr) fParent->HandleMessage(this, kMsgStartSplit, reinterpret_cast<intptr_t>(&click));
  return true;
}

void VSplitArea::DrawSelf(VPainter& painter) {
  painter.DrawLookBox(fOrientation ? 24 : 25, 0, 0, 0, fWidth, fHeight, nullptr, 0);
}

VFrame* VSplitArea::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VSplitArea(newParent, fOrientation);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

// ---- Split dragger

VSplitDragger::VSplitDragger(VFrame* splitter, const VClic& click, int32_t start, int32_t minimum, int32_t maximum,
                             bool alongY)
    : VDragger(splitter, click),
      fAlongY(alongY),
      fStart(start),
      fAccumulated(start),
      fCurrent(start),
      fMinimum(minimum),
      fMaximum(maximum) {
  fRectX = alongY ? 0 : start;
  fRectY = alongY ? start : 0;
  fRectWidth = alongY ? splitter->GetWidth() : VSplitBar::kThickness;
  fRectHeight = alongY ? VSplitBar::kThickness : splitter->GetHeight();
}

void VSplitDragger::Move(VFrame*, VFrame*, int32_t dx, int32_t dy, DragDropInfo&) {
  const int32_t d = fAlongY ? dy : dx;
  fAccumulated += d;
  if ((fCurrent <= fMinimum && d < 0) || (fCurrent >= fMaximum && d > 0)) return;
  const int32_t next = fAccumulated < fMinimum ? fMinimum : std::min(fAccumulated, fMaximum);
  if (next == fCurrent) return;
  DrawFeedback(true);
  fCurrent = next;
  (fAlongY ? fRectY : fRectX) = next;
  DrawFeedback(false);
}

void VSplitDragger::DrawFeedback(bool) {
  if (fSource == nullptr) return;
  VPainter* painter = fSource->GetPainter();
  if (painter == nullptr) return;
  painter->SetFillColorIndex(10);
  painter->SetFillPattern(3);
  painter->SetDrawingMode(2);  // inverting: a second drawing erases it
  painter->FillRect(fRectX, fRectY, fRectWidth, fRectHeight);
  painter->SetFillPattern(6);
  painter->SetDrawingMode(0);
  fSource->ReleasePainter();
}

// ---- View splitter

VViewSplitter::VViewSplitter(VView* parent, bool verticalBar, bool horizontalBar, bool verticalSplitArea,
                             bool horizontalSplitArea)
    : VViewScroller(parent, verticalBar, horizontalBar, false, false) {
  SetVerticalSplitArea(verticalSplitArea, true);
  SetHorizontalSplitArea(horizontalSplitArea, true);
}

void VViewSplitter::SetHorizontalBar(bool show, bool update) {
  if (IsSplit()) {
    fFirstPane->SetHorizontalBar(show, update);
    fSecondPane->SetHorizontalBar(show, update);
    return;
  }
  const bool created = show && fHorizontal == nullptr;
  MakeOrDropBar(true, show);
  if (created && fWantsHorizontalArea) {
    fWantsHorizontalArea = false;
    SetHorizontalSplitArea(true, update);
  }
  if (!show) DropArea(fHorizontalArea);
  if (update) UpdateLayout(1);
}

void VViewSplitter::SetVerticalBar(bool show, bool update) {
  if (IsSplit()) {
    fFirstPane->SetVerticalBar(show, update);
    fSecondPane->SetVerticalBar(show, update);
    return;
  }
  const bool created = show && fVertical == nullptr;
  MakeOrDropBar(false, show);
  if (created && fWantsVerticalArea) {
    fWantsVerticalArea = false;
    SetVerticalSplitArea(true, update);
  }
  if (!show) DropArea(fVerticalArea);
  if (update) UpdateLayout(1);
}

void VViewSplitter::SetHorizontalSplitArea(bool show, bool update) {
  if (IsSplit()) {
    fFirstPane->SetHorizontalSplitArea(show, update);
    fSecondPane->SetHorizontalSplitArea(show, update);
    return;
  }
  if (show == fWantsHorizontalArea) return;
  fWantsHorizontalArea = show;
  if (show && fHorizontal != nullptr && fHorizontalArea == nullptr) {
    fHorizontalArea = new VSplitArea(this, false);
  } else if (!show) {
    DropArea(fHorizontalArea);
  }
  if (update) UpdateLayout(1);
}

void VViewSplitter::SetVerticalSplitArea(bool show, bool update) {
  if (IsSplit()) {
    fFirstPane->SetVerticalSplitArea(show, update);
    fSecondPane->SetVerticalSplitArea(show, update);
    return;
  }
  if (show == fWantsVerticalArea) return;
  fWantsVerticalArea = show;
  if (show && fVertical != nullptr && fVerticalArea == nullptr) {
    fVerticalArea = new VSplitArea(this, true);
  } else if (!show) {
    DropArea(fVerticalArea);
  }
  if (update) UpdateLayout(1);
}

VScrolledView* VViewSplitter::GetScrolledView() const {
  if (fScrolled != nullptr) return fScrolled;
  return fFirstPane != nullptr ? fFirstPane->GetScrolledView() : nullptr;
}

VScrolledView* VViewSplitter::GetFocusedScrolledView() {
  VScrolledView* result = nullptr;
  HandleMessage(this, kMsgGetFocusedScrolledView, reinterpret_cast<intptr_t>(&result));
  return result;
}

void VViewSplitter::SetMinimumPaneSizes(int32_t width, int32_t height) {
  fMinPaneWidth = width;
  fMinPaneHeight = height;
}

void VViewSplitter::GetPaneMinimums(int32_t& firstWidth, int32_t& firstHeight, int32_t& secondWidth,
                                    int32_t& secondHeight) {
  firstWidth = firstHeight = kMinimumPane;
  secondWidth = kMinimumPane + (fVertical != nullptr && fVertical->IsShown() ? kMinimumPane : 0);
  secondHeight = kMinimumPane + (fHorizontal != nullptr && fHorizontal->IsShown() ? kMinimumPane : 0);
}

namespace {
void FeedSplitterBar(VScrollBar& bar, int32_t position, int32_t maximum, int32_t page, int32_t redraw) {
  bar.SetEnabled(maximum != 0, redraw);
  bar.SetPageSize(page, redraw);
  bar.SetMaximum(maximum, redraw);
  bar.SetValue(position, redraw);
}
}  // namespace

bool VViewSplitter::CompanionShown(Companion place) const {
  return fCompanions[place] != nullptr && fCompanions[place]->IsDrawingEnabled();
}

void VViewSplitter::SetCompanion(Companion place, VFrame* frame, bool closeOld, bool update) {
  if (IsSplit()) return;
  if (closeOld && fCompanions[place] != nullptr && fCompanions[place] != frame) {
    VFrame* old = fCompanions[place];
    fCompanions[place] = nullptr;
    old->Close();
    delete old;
  }
  fCompanions[place] = frame;
  if (frame != nullptr) frame->SetParent(this);
  if (update) UpdateLayout(1);
}

void VViewSplitter::ShowCompanion(Companion place, bool show, bool update) {
  VFrame* frame = fCompanions[place];
  if (frame == nullptr) return;
  frame->SetVisible(show);
  frame->SetDrawingEnabled(show);
  if (update) UpdateLayout(1);
}

void VViewSplitter::UpdateLayout(int32_t redraw) {
  if (IsSplit()) {
    LayoutSplit(redraw);
    return;
  }
  if (fScrolled == nullptr) return;
  const int32_t W = fWidth, H = fHeight;
  auto band = [&](Companion place, bool height) {
    return CompanionShown(place) ? (height ? fCompanions[place]->GetHeight() : fCompanions[place]->GetWidth()) : 0;
  };
  const int32_t top = band(kColumnHeader, true), left = band(kRowHeader, false);
  const int32_t right = band(kRowFooter, false), bottom = band(kColumnFooter, true);
  const int32_t hb = fHorizontal != nullptr ? fHorizontal->GetHeight() : 0;
  const int32_t vw = fVertical != nullptr ? fVertical->GetWidth() : 0;
  fAtGrowBox = IsAtGrowBox();
  int32_t corner = 0;
  if (fAtGrowBox && hb != vw) {
    VScrollBar* bar = fHorizontal != nullptr ? fHorizontal : fVertical;
    corner = bar != nullptr ? bar->GetThickness() : 0;
  }
  const int32_t innerHeight = std::max(0, H - hb - top - bottom);
  const int32_t innerWidth = std::max(0, W - vw - left - right);
  fScrolled->SetPosAndSize(left, top, innerWidth, innerHeight, redraw);
  if (fScrolled == nullptr) return;
  if (fScrolled->IsAutoWidth()) {
    fScrolled->SetExtentWidth(innerWidth, false, redraw);
    fScrolled->SetOriginX(0, false, redraw);
  } else if (fScrolled->GetOriginX() < 0) {
    fScrolled->SetOriginX(0, false, redraw);
  }
  if (fScrolled->IsAutoHeight()) {
    fScrolled->SetExtentHeight(innerHeight, false, redraw);
    fScrolled->SetOriginY(0, false, redraw);
  } else if (fScrolled->GetOriginY() < 0) {
    fScrolled->SetOriginY(0, false, redraw);
  }
  // Boxes next to the bars.
  const int32_t vbh = band(kVerticalBarBox, true), hbw = band(kHorizontalBarBox, false);
  auto placeOrPark = [&](Companion place, bool place_it, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (fCompanions[place] == nullptr) return;
    if (place_it) {
      fCompanions[place]->SetPosAndSize(x, y, w, h, redraw);
    } else {
      Park(fCompanions[place]);
    }
  };
  placeOrPark(kVerticalBarBox, vw != 0, W - vw, 0, vw, vbh);
  placeOrPark(kHorizontalBarBox, hb != 0, 0, H - hb, hbw, hb);
  placeOrPark(kBarCornerBox, fVertical != nullptr && fHorizontal != nullptr, W - vw, H - hb, vw, hb);
  int32_t position = 0, maximum = 0, page = 0;
  if (fVertical != nullptr) {
    fScrolled->GetVerticalScrollInfo(position, maximum, page);
    int32_t sa = 0;
    if (fVerticalArea != nullptr) {
      if (fMinPaneHeight == -1 || fMinPaneHeight < H / 2) {
        fVerticalArea->SetPosAndSize(W - vw, vbh, vw, VSplitBar::kThickness, redraw);
        sa = VSplitBar::kThickness;
      } else {
        Park(fVerticalArea);
      }
    }
    fVertical->SetPosAndSize(W - vw, vbh + sa, vw, H - hb + (fHorizontal != nullptr ? 1 : 0) - vbh - corner - sa,
                             redraw);
    FeedSplitterBar(*fVertical, position, maximum, page, redraw);
  }
  if (fHorizontal != nullptr) {
    fScrolled->GetHorizontalScrollInfo(position, maximum, page);
    int32_t sa = 0;
    if (fHorizontalArea != nullptr) {
      if (fMinPaneWidth == -1 || fMinPaneWidth < W / 2) {
        fHorizontalArea->SetPosAndSize(hbw, H - hb, VSplitBar::kThickness, hb, redraw);
        sa = VSplitBar::kThickness;
      } else {
        Park(fHorizontalArea);
      }
    }
    fHorizontal->SetPosAndSize(hbw + sa, H - hb, W - vw + (fVertical != nullptr ? 1 : 0) - hbw - corner - sa, hb,
                               redraw);
    FeedSplitterBar(*fHorizontal, position, maximum, page, redraw);
  }
  LayoutCompanions(innerWidth, innerHeight, redraw);
  if (IsShown()) Redraw(redraw);
}

void VViewSplitter::LayoutCompanions(int32_t innerWidth, int32_t innerHeight, int32_t redraw) {
  const int32_t W = fWidth, H = fHeight;
  const int32_t hb = fHorizontal != nullptr ? fHorizontal->GetHeight() : 0;
  const int32_t vw = fVertical != nullptr ? fVertical->GetWidth() : 0;
  const bool colHeader = CompanionShown(kColumnHeader), rowHeader = CompanionShown(kRowHeader);
  const bool colFooter = CompanionShown(kColumnFooter), rowFooter = CompanionShown(kRowFooter);
  const int32_t top = colHeader ? fCompanions[kColumnHeader]->GetHeight() : 0;
  const int32_t left = rowHeader ? fCompanions[kRowHeader]->GetWidth() : 0;
  const int32_t right = rowFooter ? fCompanions[kRowFooter]->GetWidth() : 0;
  const int32_t bottom = colFooter ? fCompanions[kColumnFooter]->GetHeight() : 0;
  // Corners fill the square between their two bands, else they are parked.
  auto cornerAt = [&](Companion place, bool both, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!CompanionShown(place)) return;
    if (both) {
      fCompanions[place]->SetPosAndSize(x, y, w, h, redraw);
    } else {
      Park(fCompanions[place]);
    }
  };
  cornerAt(kTopLeftCorner, rowHeader && colHeader, 0, 0, left, top);
  cornerAt(kTopRightCorner, colHeader && rowFooter, W - vw - right, 0, right, top);
  cornerAt(kBottomLeftCorner, rowHeader && colFooter, 0, H - hb - bottom, left, bottom);
  cornerAt(kBottomRightCorner, colFooter && rowFooter, W - vw - right, H - hb - bottom, right, bottom);
  // Bands with a scroll origin show the scrolled view's extent and origin along their axis.
  auto followX = [&](VFrame* frame) {
    if (auto* v = dynamic_cast<VScrolledView*>(frame); v != nullptr && v->HasScrollOrigin()) {
      v->SetExtentWidth(fScrolled->GetExtentWidth(), false, redraw);
      v->SetOriginX(fScrolled->GetOriginX(), false, redraw);
    }
  };
  auto followY = [&](VFrame* frame) {
    if (auto* v = dynamic_cast<VScrolledView*>(frame); v != nullptr && v->HasScrollOrigin()) {
      v->SetExtentHeight(fScrolled->GetExtentHeight(), false, redraw);
      v->SetOriginY(fScrolled->GetOriginY(), false, redraw);
    }
  };
  if (colHeader) {
    VFrame* f = fCompanions[kColumnHeader];
    f->SetPosAndSize(left, 0, W - left - vw - right, f->GetHeight(), 1);
    followX(f);
  }
  if (rowHeader) {
    VFrame* f = fCompanions[kRowHeader];
    f->SetPosAndSize(0, top, f->GetWidth(), H - top - hb - bottom, 1);
    followY(f);
  }
  if (colFooter) {
    VFrame* f = fCompanions[kColumnFooter];
    f->SetPosAndSize(left, top + innerHeight, W - left - vw - right, f->GetHeight(), 1);
    followX(f);
  }
  if (rowFooter) {
    VFrame* f = fCompanions[kRowFooter];
    f->SetPosAndSize(left + innerWidth, top, f->GetWidth(), H - top - hb - bottom, redraw);
    followY(f);
  }
}

void VViewSplitter::ShiftScrolledView(int32_t dx, int32_t dy) {
  if (fScrolled != nullptr) fScrolled->ScrollOrigin(dx, dy);
  auto shift = [](VFrame* band, int32_t x, int32_t y) {
    if (auto* v = dynamic_cast<VScrolledView*>(band); v != nullptr && v->HasScrollOrigin()) v->ScrollOrigin(x, y);
  };
  if (dx != 0) {
    shift(fCompanions[kColumnHeader], dx, 0);
    shift(fCompanions[kColumnFooter], dx, 0);
  }
  if (dy != 0) {
    shift(fCompanions[kRowHeader], 0, dy);
    shift(fCompanions[kRowFooter], 0, dy);
  }
}

void VViewSplitter::DrawScrolled(VPainter& painter, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  VViewScroller::DrawScrolled(painter, dx, dy);
  auto scrollBand = [&](VFrame* band, bool horizontal) {
    auto* v = dynamic_cast<VScrolledView*>(band);
    if (v == nullptr || !v->HasScrollOrigin()) return;
    const int32_t d = horizontal ? dx : dy;
    if (!v->IsShown()) {
      v->ScrollOrigin(horizontal ? dx : 0, horizontal ? 0 : dy);
    } else if (d != 0) {
      if (horizontal) {
        painter.PushOrigin(v->GetX() - v->GetOriginX() - dx, v->GetY());
        v->ScrollOriginWithPainter(painter, dx, 0);
      } else {
        painter.PushOrigin(v->GetX(), v->GetY() - v->GetOriginY() - dy);
        v->ScrollOriginWithPainter(painter, 0, dy);
      }
      painter.PopOrigin();
    }
  };
  scrollBand(fCompanions[kColumnHeader], true);
  scrollBand(fCompanions[kColumnFooter], true);
  scrollBand(fCompanions[kRowHeader], false);
  scrollBand(fCompanions[kRowFooter], false);
}

void VViewSplitter::LayoutSplit(int32_t redraw) {
  fAtGrowBox = false;
  fFirstPane->SetPosition(0, 0, 1);
  const int32_t W = fWidth, H = fHeight;
  if (fStacked) {
    const int64_t h1 = fFirstPane->GetHeight(), total = h1 + fSecondPane->GetHeight() + VSplitBar::kThickness;
    const int64_t share = total != 0 ? (int64_t(H) - total) * h1 / total : 0;
    fFirstPane->SetSize(fFirstPane->GetWidth(), int32_t(h1 + share), redraw);
    fSplitBar->SetPosition(fSplitBar->GetX(), fFirstPane->GetY() + fFirstPane->GetHeight(), redraw);
    fSecondPane->SetPosition(fSecondPane->GetX(), fSplitBar->GetY() + fSplitBar->GetHeight(), redraw);
    fSecondPane->SetSize(fSecondPane->GetWidth(), H - fSecondPane->GetY(), redraw);
    fFirstPane->SetSize(W, fFirstPane->GetHeight(), redraw);
    fSplitBar->SetSize(W, fSplitBar->GetHeight(), redraw);
    fSecondPane->SetSize(W, fSecondPane->GetHeight(), redraw);
  } else {
    const int64_t w1 = fFirstPane->GetWidth(), total = w1 + fSecondPane->GetWidth() + VSplitBar::kThickness;
    const int64_t share = total != 0 ? (int64_t(W) - total) * w1 / total : 0;
    fFirstPane->SetSize(int32_t(w1 + share), fFirstPane->GetHeight(), redraw);
    fSplitBar->SetPosition(fFirstPane->GetX() + fFirstPane->GetWidth(), fSplitBar->GetY(), redraw);
    fSecondPane->SetPosition(fSplitBar->GetX() + fSplitBar->GetWidth(), fSecondPane->GetY(), redraw);
    fSecondPane->SetSize(W - fSecondPane->GetX(), fSecondPane->GetHeight(), redraw);
    fFirstPane->SetSize(fFirstPane->GetWidth(), H, redraw);
    fSplitBar->SetSize(fSplitBar->GetWidth(), H, redraw);
    fSecondPane->SetSize(fSecondPane->GetWidth(), H, redraw);
  }
  if (IsShown()) Redraw(redraw);
}

void VViewSplitter::UpdateAbsolutePosition(bool parentScrolls) {
  VViewScroller::UpdateAbsolutePosition(parentScrolls);
  UpdateLayout(1);
}

bool VViewSplitter::Split(bool stacked, int32_t position) {
  if (IsSplit() || fScrolled == nullptr || position < 0) return false;
  const int32_t min = stacked ? fMinPaneHeight : fMinPaneWidth;
  const int32_t size = stacked ? fHeight : fWidth;
  if (min != -1 && min > (size - VSplitBar::kThickness) / 2) return false;
  VFrame* focused = GetFocusedFrame();
  CreatePanes(stacked);
  fFirstPane->fOwner = this;
  fSecondPane->fOwner = this;
  fStacked = stacked;
  fSplitBar = new VSplitBar(this, stacked);
  if (min != -1) {
    position = std::max(position, min);
    if (min > size - position - VSplitBar::kThickness) position = size - min - VSplitBar::kThickness;
  }
  const int32_t t = VSplitBar::kThickness;
  if (stacked) {
    fSplitBar->SetPosAndSize(0, position, fWidth, t, 1);
    fFirstPane->SetPosAndSize(0, 0, fWidth, position, 1);
    fSecondPane->SetPosAndSize(0, position + t, fWidth, fHeight - position - t, 1);
    fSecondPane->ScrollBy(0, position, 1);
  } else {
    fSplitBar->SetPosAndSize(position, 0, t, fHeight, 1);
    fFirstPane->SetPosAndSize(0, 0, position, fHeight, 1);
    fSecondPane->SetPosAndSize(position + t, 0, fWidth - position - t, fHeight, 1);
    fSecondPane->ScrollBy(position, 0, 1);
  }
  fFirstPane->PropagateActivate(IsEnabledInHierarchy());
  fSecondPane->PropagateActivate(IsEnabledInHierarchy());
  if (focused != nullptr && GetFocusedFrame() != focused) focused->TakeFocus();
  return true;
}

void VViewSplitter::CreatePanes(bool) {
  auto* first = new VViewSplitter(this, false, false, false, false);
  RemoveChild(first);
  // Every child moves into the first pane, which becomes the only child.
  for (VFrame* child : ChildrenOf(*this)) child->SetParent(first);
  AddChild(first);
  first->fScrolled = fScrolled;
  first->fHorizontal = fHorizontal;
  first->fVertical = fVertical;
  first->fHorizontalArea = fHorizontalArea;
  first->fVerticalArea = fVerticalArea;
  first->fWantsHorizontalArea = fWantsHorizontalArea;
  first->fWantsVerticalArea = fWantsVerticalArea;
  first->fWantsHorizontal = fWantsHorizontal;
  first->fWantsVertical = fWantsVertical;
  first->fMinPaneWidth = fMinPaneWidth;
  first->fMinPaneHeight = fMinPaneHeight;
  for (int32_t i = 0; i < kCompanionCount; ++i) {
    first->fCompanions[i] = fCompanions[i];
    fCompanions[i] = nullptr;
  }
  fScrolled = nullptr;
  fHorizontal = fVertical = nullptr;
  fHorizontalArea = fVerticalArea = nullptr;
  fFirstPane = first;
  VComputingPainter computing;
  fSecondPane = static_cast<VViewSplitter*>(first->Clone(this, &computing));
}

void VViewSplitter::TakeOver(VViewSplitter& from) {
  for (VFrame* child : ChildrenOf(from)) child->SetParent(this);
  fStacked = from.fStacked;
  fSplitBar = from.fSplitBar;
  fFirstPane = from.fFirstPane;
  fSecondPane = from.fSecondPane;
  if (fFirstPane != nullptr) fFirstPane->fOwner = this;
  if (fSecondPane != nullptr) fSecondPane->fOwner = this;
  fWantsHorizontalArea = from.fWantsHorizontalArea;
  fWantsVerticalArea = from.fWantsVerticalArea;
  fWantsHorizontal = from.fWantsHorizontal;
  fWantsVertical = from.fWantsVertical;
  fScrolled = from.fScrolled;
  fHorizontal = from.fHorizontal;
  fVertical = from.fVertical;
  fHorizontalArea = from.fHorizontalArea;
  fVerticalArea = from.fVerticalArea;
  for (int32_t i = 0; i < kCompanionCount; ++i) {
    fCompanions[i] = from.fCompanions[i];
    from.fCompanions[i] = nullptr;
  }
  from.fSplitBar = nullptr;
  from.fFirstPane = from.fSecondPane = nullptr;
  from.fScrolled = nullptr;
  from.fHorizontal = from.fVertical = nullptr;
  from.fHorizontalArea = from.fVerticalArea = nullptr;
}

void VViewSplitter::Unsplit(bool removeFirst) {
  if (!IsSplit()) return;
  VSplitBar* bar = fSplitBar;
  fSplitBar = nullptr;
  bar->Close();
  delete bar;
  VViewSplitter* removed = removeFirst ? fFirstPane : fSecondPane;
  VViewSplitter* kept = removeFirst ? fSecondPane : fFirstPane;
  fFirstPane = fSecondPane = nullptr;
  VViewSplitter* r = kept;
  while (r->IsSplit()) r = r->fFirstPane;
  if (VScrolledView* survivor = r->fScrolled) {
    VFrame* defaultFocus = GetDefaultFocus();
    if (defaultFocus != nullptr && defaultFocus->IsInside(removed, false)) survivor->MakeDefaultFocus();
    VFrame* focus = GetFocusedFrame();
    if (focus != nullptr && focus->IsInside(removed, false)) survivor->TakeFocus();
  }
  removed->Close();
  delete removed;
  VFrame* focused = GetFocusedFrame();
  TakeOver(*kept);
  kept->Close();
  delete kept;
  if (focused != nullptr && GetFocusedFrame() != focused) focused->TakeFocus();
  UpdateLayout(1);
  Redraw(2);
}

void VViewSplitter::MoveSplitBar(int32_t delta) {
  if (!IsSplit()) return;
  if (fStacked) {
    if (fMinPaneHeight != -1) {
      if (delta < 0 && fFirstPane->GetHeight() + delta < fMinPaneHeight) delta = fMinPaneHeight - fFirstPane->GetHeight();
      if (delta > 0 && fSecondPane->GetHeight() - delta < fMinPaneHeight) delta = fSecondPane->GetHeight() - fMinPaneHeight;
    }
    fFirstPane->SetSize(fFirstPane->GetWidth(), fFirstPane->GetHeight() + delta, 1);
    fSplitBar->SetPosition(fSplitBar->GetX(), fFirstPane->GetY() + fFirstPane->GetHeight(), 1);
    fSecondPane->SetPosition(fSecondPane->GetX(), fSplitBar->GetY() + fSplitBar->GetHeight(), 1);
    fSecondPane->SetSize(fSecondPane->GetWidth(), fHeight - fSecondPane->GetY(), 1);
  } else {
    if (fMinPaneWidth != -1) {
      if (delta < 0 && fFirstPane->GetWidth() + delta < fMinPaneWidth) delta = fMinPaneWidth - fFirstPane->GetWidth();
      if (delta > 0 && fSecondPane->GetWidth() - delta < fMinPaneWidth) delta = fSecondPane->GetWidth() - fMinPaneWidth;
    }
    fFirstPane->SetSize(fFirstPane->GetWidth() + delta, fFirstPane->GetHeight(), 1);
    fSplitBar->SetPosition(fFirstPane->GetX() + fFirstPane->GetWidth(), fSplitBar->GetY(), 1);
    fSecondPane->SetPosition(fSplitBar->GetX() + fSplitBar->GetWidth(), fSecondPane->GetY(), 1);
    fSecondPane->SetSize(fWidth - fSecondPane->GetX(), fSecondPane->GetHeight(), 1);
  }
  Redraw(2);
}

void VViewSplitter::DragSplitBarBy(int32_t delta) {
  if (!IsSplit()) return;
  int32_t firstWidth = 0, firstHeight = 0, secondWidth = 0, secondHeight = 0;
  GetPaneMinimums(firstWidth, firstHeight, secondWidth, secondHeight);
  bool tooSmall;
  if (fStacked) {
    const int64_t y = int64_t(fSplitBar->GetY()) + delta;
    tooSmall = y < firstHeight || int64_t(fHeight) - fSplitBar->GetHeight() - y < secondHeight;
  } else {
    const int64_t x = int64_t(fSplitBar->GetX()) + delta;
    tooSmall = x < firstWidth || int64_t(fWidth) - x < secondWidth;
  }
  if (tooSmall) {
    Unsplit(delta < 0);
  } else {
    MoveSplitBar(delta);
  }
}

int32_t VViewSplitter::RunSplitDrag(const VClic& click, int32_t start, int32_t maximum, bool alongY) {
  VSplitDragger dragger(this, click, start, 0, maximum, alongY);
  dragger.BeginSystemDrag(false);
  VPoint from, to;
  dragger.GetStartPoint(from, 2);
  dragger.GetCurrentPoint(to, 2);
  return alongY ? to.GetY() - from.GetY() : to.GetX() - from.GetX();
}

bool VViewSplitter::TrackSplitBar(VFrame* bar, const VClic& click) {
  if (bar == nullptr) return true;
  VClic inSplitter(click);
  inSplitter.SetPosTo(click.GetX() + bar->GetX(), click.GetY() + bar->GetY());
  const int32_t start = fStacked ? bar->GetY() : bar->GetX();
  const int32_t delta =
      RunSplitDrag(inSplitter, start, (fStacked ? fHeight : fWidth) - VSplitBar::kThickness, fStacked);
  DragSplitBarBy(delta);
  return true;
}

bool VViewSplitter::TrackSplitArea(VFrame* frame, const VClic& click) {
  auto* area = dynamic_cast<VSplitArea*>(frame);
  if (area == nullptr || fScrolled == nullptr) return true;
  VClic inSplitter(click);
  inSplitter.SetPosTo(click.GetX() + area->GetX(), click.GetY() + area->GetY());
  const bool alongY = area->GetOrientation();
  const int32_t start = alongY ? area->GetY() : area->GetX();
  const int32_t maximum = (alongY ? fScrolled->GetY() + fScrolled->GetHeight() : fScrolled->GetX() + fScrolled->GetWidth()) -
                          VSplitBar::kThickness;
  const int32_t delta = RunSplitDrag(inSplitter, start, maximum, alongY);
  if (delta > 5 || delta < -5) return Split(alongY, delta);
  return true;
}

bool VViewSplitter::HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) {
  if (fParent == nullptr) return false;
  switch (code) {
    case kMsgContentSizeChanged:
      if (fOwner != nullptr && sender != fOwner) {
        fOwner->HandleMessage(sender, code, parameter);
      } else if (fScrolled != nullptr) {
        UpdateLayout(1);
      } else if (IsSplit()) {
        fFirstPane->HandleMessage(this, code, 0);
        fSecondPane->HandleMessage(this, code, 0);
      }
      return true;
    case kMsgStartSplit: return TrackSplitArea(sender, *reinterpret_cast<const VClic*>(parameter));
    case kMsgDragSplitBar: return TrackSplitBar(sender, *reinterpret_cast<const VClic*>(parameter));
    case kMsgRemoveSplit: Unsplit(true); return true;
    case kMsgGetFocusedScrolledView: {
      auto* cell = reinterpret_cast<VScrolledView**>(parameter);
      if (fOwner != nullptr && sender != fOwner) {
        fOwner->HandleMessage(sender, code, parameter);
      } else if (fScrolled != nullptr) {
        *cell = fScrolled->HasFocus() ? fScrolled : nullptr;
      } else if (IsSplit()) {
        fFirstPane->HandleMessage(this, code, parameter);
        if (*cell == nullptr) fSecondPane->HandleMessage(this, code, parameter);
      }
      return true;
    }
    default: return VViewScroller::HandleMessage(sender, code, parameter);
  }
}

VFrame* VViewSplitter::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VViewSplitter(newParent, fVertical != nullptr, fHorizontal != nullptr, fWantsVerticalArea,
                                 fWantsHorizontalArea);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

void VViewSplitter::CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) {
  VFrame::CopyFrom(newParent, source, painter);
  const auto* from = dynamic_cast<const VViewSplitter*>(&source);
  if (from == nullptr) return;
  // The scrolled view first: scrolled companions made later do not take its place.
  if (from->fScrolled != nullptr) from->fScrolled->Clone(this, painter);
  for (int32_t i = 0; i < kCompanionCount; ++i) {
    if (from->fCompanions[i] != nullptr) fCompanions[i] = from->fCompanions[i]->Clone(this, painter);
  }
  fMinPaneWidth = from->fMinPaneWidth;
  fMinPaneHeight = from->fMinPaneHeight;
  fWantsHorizontalArea = from->fWantsHorizontalArea;
  fWantsVerticalArea = from->fWantsVerticalArea;
}

}  // namespace oldmosa
