// Scroll bar frame of the older views.
#include "core/views/VScrollBar.h"

#include <algorithm>
#include <cmath>

#include "core/controls/VLookHandler.h"
#include "core/graphics/VPainter.h"
#include "core/views/VClic.h"
#include "core/views/VEngine.h"
#include "core/views/VView.h"
#include "core/views/VViewScroller.h"
#include "core/views/VScrolledView.h"
#include "platform/mac/controls/ControlLook.h"
#include "platform/mac/events/MacEvents.h"

namespace oldmosa {

namespace {
// Passes a tracking loop may take at most; the input script ends every press long before.
constexpr int32_t kMaxTrackPasses = 1 << 20;
}  // namespace

VScrollBar::VScrollBar(VView* parent, bool horizontal, bool small)
    : VFrame(parent), fHorizontal(horizontal), fSmall(small) {
  SetPosition(-1000, -1000, 1);
  SetSize(100, 100, 1);
}

int32_t VScrollBar::Metric(int32_t index, int32_t fallback) const {
  VLookHandler* look = GetLookHandler();
  return look != nullptr ? look->GetMetric(index) : fallback;
}

int32_t VScrollBar::GetThickness() const {
  int32_t t = fSmall ? Metric(5, 11) : Metric(2, 15);
  return t > 0 ? t : (fSmall ? 11 : 15);
}

void VScrollBar::SetValue(int32_t value, int32_t redraw) {
  fValue = value < 0 ? 0 : std::min(value, fMaximum);
  if (redraw != 0) Redraw(redraw);
}

void VScrollBar::SetMaximum(int32_t maximum, int32_t redraw) {
  if (maximum == fMaximum) return;
  fMaximum = std::max(maximum, 0);
  ComputeGeometry();
  Redraw(redraw);
}

void VScrollBar::SetPageSize(int32_t page, int32_t redraw) {
  if (page == fPage) return;
  fPage = page;
  ComputeGeometry();
  Redraw(redraw);
}

void VScrollBar::SetEnabled(bool enabled, int32_t redraw) {
  if (enabled == fBarEnabled) return;
  fBarEnabled = enabled;
  Redraw(redraw);
}

void VScrollBar::SetFrozen(bool frozen) {
  if (frozen == fFrozen) return;
  fFrozen = frozen;
  Redraw(1);
}

void VScrollBar::SetSize(int32_t width, int32_t height, int32_t redraw) {
  int32_t t = GetThickness();
  if (fHorizontal) {
    height = t;
  } else {
    width = t;
  }
  VFrame::SetSize(width, height, 0);
  ComputeGeometry();
  Redraw(redraw);
}

void VScrollBar::SetLook(int16_t look) {
  VFrame::SetLook(look);
  SetSize(fWidth, fHeight, 1);
}

void VScrollBar::ActivateChanged(bool) {
  fBarActive = IsEnabledInHierarchy();
  if (!fFrozen) Redraw(1);
}

void VScrollBar::ComputeGeometry() {
  int32_t length = (fHorizontal ? fWidth : fHeight) + 2;
  int32_t t = fHorizontal ? fHeight : fWidth;
  int32_t travel = length - 2 * t;
  int32_t thumb = Metric(3, 16);
  if (fPage != 0 && Metric(0, 1) == 1) {
    double total = double(fPage) + double(fMaximum);
    double proportional = total != 0 ? std::trunc(double(travel) * fPage / total) : 0;
    thumb = proportional < thumb ? thumb : int32_t(proportional);
  }
  fThumb = thumb;
  fTravel = travel - thumb;
  fArrowsTogether = Metric(4, 0) != 0;
}

void VScrollBar::GetThumbRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  int32_t t = fHorizontal ? fHeight : fWidth;
  int32_t length = fHorizontal ? fWidth : fHeight;
  int32_t start, end;
  if (fBarEnabled && !fFrozen) {
    double position = fMaximum > 0 ? std::trunc(double(fTravel) * fValue / fMaximum) : 0;
    start = int32_t(position) + (fArrowsTogether ? 0 : t - 1);
    end = start + fThumb;
  } else if (fArrowsTogether) {
    start = 0;
    end = length - 2 * t;
  } else {
    start = t;
    end = length - t;
  }
  // The rectangle is kept in 16 bits.
  start = int16_t(start);
  end = int16_t(end);
  if (fHorizontal) {
    left = start, right = end, top = 0, bottom = fHeight;
  } else {
    top = start, bottom = end, left = 0, right = fWidth;
  }
}

uint8_t VScrollBar::HitTestPart(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x > fWidth || y > fHeight) return kNone;
  mac::ControlState state;
  state.kind = mac::ControlKind::kScrollBar;
  state.bounds = wm::Rect{0, 0, fWidth, fHeight};
  state.maximum = fMaximum;
  state.value = fValue;
  state.viewSize = Metric(0, 1) == 1 ? fPage : 0;
  state.enabled = true;
  switch (mac::HitTestControl(state, wm::Point{int16_t(x), int16_t(y)})) {
    case 20: return kBackArrow;
    case 21: return kForwardArrow;
    case 22: return kPageBack;
    case 23: return kPageForward;
    case 129: return kThumb;
    default: return kNone;
  }
}

void VScrollBar::DrawPressedNow(uint8_t part) {
  fPressedPart = part;
  if (auto* scroller = dynamic_cast<VViewScroller*>(fParent)) {
    scroller->RedrawChildNow(this);
  } else {
    Redraw(2);
  }
}

void VScrollBar::ApplyDelta(int32_t delta) {
  int32_t v = fValue;
  if ((v <= 0 && delta < 0) || (v >= fMaximum && delta > 0)) return;
  if (int64_t(v) + delta < 0) delta = -v;
  if (int64_t(v) + delta > fMaximum) delta = fMaximum - v;
  HandleMessage(this, fHorizontal ? kMsgScrollHorizontal : kMsgScrollVertical, delta);
  VEngine::Yield(1);
}

bool VScrollBar::TrackClick(const VClic& click) {
  if (fFrozen || !fBarEnabled) return true;
  const uint8_t part = HitTestPart(click.GetX(), click.GetY());
  if (part == kNone) return true;
  const int32_t t = fHorizontal ? fHeight : fWidth;
  const int32_t length = fHorizontal ? fWidth : fHeight;
  const int32_t clickAlong = fHorizontal ? click.GetX() : click.GetY();
  const int32_t startValue = fValue;
  const uint32_t pressTicks = TickCount();
  bool hasLast = false;
  int32_t last = 0;
  if (part == kThumb) {
    DrawPressedNow(kThumb);
    fPressedPart = kNone;
  } else {
    hasLast = true;
    last = clickAlong;
  }
  HandleMessage(this, kMsgLiveScrollStart, 0);
  int32_t acted = 0;
  for (int32_t pass = 0; pass < kMaxTrackPasses && StillDown(); ++pass) {
    int32_t mx = 0, my = 0;
    GetMouseLocal(mx, my);
    int32_t along = fHorizontal ? mx : my;
    int32_t across = fHorizontal ? my : mx;
    if (part == kThumb) {
      // Without travel (a bar too short for its arrows and thumb) the thumb cannot move.
      if (fTravel <= 0) continue;
      if (!fArrowsTogether) {
        if (along < t) along = t - 1;
        if (along > length - t) along = length - t + 1;
      } else {
        if (along < 0) along = 0;
        if (along > length - 2 * t) along = length - 2 * t + 1;
      }
      if (across < -32 || across > t + 32) continue;
      if (hasLast && along == last) continue;
      double exact = double(startValue - fValue) + double(along - clickAlong) * fMaximum / fTravel;
      exact = std::trunc(std::clamp(exact, -double(fMaximum), double(fMaximum)));
      int32_t delta = int32_t(exact);
      if (hasLast && along > last && delta < 0) continue;
      if (hasLast && along < last && delta > 0) continue;
      last = along;
      hasLast = true;
      fPressedPart = kThumb;
      ApplyDelta(delta);
      continue;
    }
    if (acted == 1 && TickCount() - pressTicks <= 9) continue;
    ++acted;
    uint8_t now = HitTestPart(mx, my);
    bool keepPaging = false;
    if (now != part && fArrowsTogether && (part == kPageBack || part == kPageForward) && now == kThumb) {
      keepPaging = part == kPageBack ? along < t + fThumb : along > length - 2 * t - fThumb;
    }
    if (now != part && !keepPaging) {
      if (fPressedPart == part) DrawPressedNow(kNone);
      VEngine::Yield(1);
      continue;
    }
    if (fPressedPart != part) DrawPressedNow(part);
    VScrolledView* view = nullptr;
    if (auto* scroller = dynamic_cast<VViewScroller*>(fParent)) view = scroller->GetScrolledView();
    int32_t step = 0;
    if (view != nullptr) {
      switch (part) {
        case kBackArrow: step = -(fHorizontal ? view->GetHorizontalLineStep(true) : view->GetVerticalLineStep(true)); break;
        case kForwardArrow: step = fHorizontal ? view->GetHorizontalLineStep(false) : view->GetVerticalLineStep(false); break;
        case kPageBack: step = -(fHorizontal ? view->GetHorizontalPageStep(true) : view->GetVerticalPageStep(true)); break;
        case kPageForward: step = fHorizontal ? view->GetHorizontalPageStep(false) : view->GetVerticalPageStep(false); break;
        default: break;
      }
    }
    ApplyDelta(step);
  }
  HandleMessage(this, kMsgLiveScrollEnd, 0);
  fPressedPart = kNone;
  Redraw(1);
  return true;
}

void VScrollBar::DrawSelf(VPainter& painter) {
  VLookHandler* look = painter.GetLookHandler();
  if (look != nullptr && look->GetMetric(6) != 0) {
    DrawPart(painter, 7);
    return;
  }
  if (fBarEnabled && !fFrozen) {
    DrawPart(painter, 3);
    DrawPart(painter, 4);
  }
  for (int32_t which : {5, 1, 2, 6}) DrawPart(painter, which);
}

void VScrollBar::DrawPart(VPainter& painter, int32_t which) {
  fBarActive = IsEnabledInHierarchy();
  int16_t state;
  if (fBarEnabled && !fFrozen) {
    state = fBarActive ? (which == fPressedPart ? -100 : 0) : -93;
  } else {
    state = fBarActive ? -96 : -93;
  }
  const int32_t t = fHorizontal ? fHeight : fWidth;
  int32_t l = 0, tp = 0, r = 0, b = 0;
  GetThumbRect(l, tp, r, b);
  const int32_t thumbStart = fHorizontal ? l : tp, thumbEnd = fHorizontal ? r : b;
  const int32_t length = fHorizontal ? fWidth : fHeight;
  const int32_t trackStart = fArrowsTogether ? 0 : t;
  const int32_t trackEnd = (fArrowsTogether ? length - 2 * t + 1 : length - t);
  int32_t start = 0, size = 0;  // along the bar
  int16_t part = 0;
  switch (which) {
    case 1:
      start = fArrowsTogether ? length + 1 - 2 * t : 0, size = t;
      part = fHorizontal ? 26 : 28;
      break;
    case 2:
      start = length - t, size = t;
      part = fHorizontal ? 27 : 29;
      break;
    case 3:
    case 4:
    case 5:
      part = fHorizontal ? 19 : 20;
      if (state == -96) {
        start = thumbStart, size = thumbEnd - thumbStart + (fArrowsTogether ? 1 : 0);
      } else if (which == 3) {
        start = trackStart, size = thumbStart - trackStart;
      } else if (which == 4) {
        start = thumbEnd, size = trackEnd - thumbEnd;
      } else {
        start = thumbStart, size = thumbEnd - thumbStart;
        part = fHorizontal ? 21 : 22;
      }
      break;
    case 6:
      painter.DrawLookBox(23, state, 0, 0, fWidth, fHeight, nullptr, 0);
      return;
    case 7: {
      VLookScrollBlock block;
      block.maximum = fMaximum;
      block.value = fValue;
      block.pageSize = fPage;
      block.pressedPart = fPressedPart;
      if (state == 0 && fPressedPart != 0) state = -100;
      painter.DrawLookBox(36, state, 0, 0, fWidth, fHeight, nullptr, reinterpret_cast<intptr_t>(&block));
      return;
    }
    default: return;
  }
  if (size <= 0) return;
  if (fHorizontal) {
    painter.DrawLookBox(part, state, start, 0, size, fHeight, nullptr, 0);
  } else {
    painter.DrawLookBox(part, state, 0, start, fWidth, size, nullptr, 0);
  }
}

}  // namespace oldmosa
