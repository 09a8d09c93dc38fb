// Scroll bar frame of the older views.
#include "core/views/VScrollBar.h"

#include <algorithm>

#include "core/graphics/VPainter.h"

namespace oldmosa {

VScrollBar::VScrollBar(VView* parent, bool vertical) : VFrame(parent), fVertical(vertical) {}

void VScrollBar::SetRange(int32_t maximum, int32_t page) {
  fMaximum = std::max(maximum, 0);
  fPage = std::max(page, 0);
  fValue = std::clamp(fValue, 0, fMaximum);
}

void VScrollBar::SetValue(int32_t value) { fValue = std::clamp(value, 0, fMaximum); }

void VScrollBar::DrawSelf(VPainter& painter) {
  painter.SetFillColorIndex(2);
  painter.FillRect(0, 0, fWidth, fHeight);
  painter.SetPenColorIndex(10);
  painter.FrameRect(0, 0, fWidth, fHeight);
  if (fMaximum <= 0) return;
  // Thumb in proportion to the page, placed by the value.
  int64_t length = fVertical ? fHeight : fWidth;
  int64_t total = int64_t(fMaximum) + fPage;
  int64_t thumb = total > 0 ? std::max<int64_t>(length * fPage / total, 8) : length;
  thumb = std::min(thumb, length);
  int64_t start = (length - thumb) * fValue / fMaximum;
  painter.SetFillColorIndex(5);
  if (fVertical) {
    painter.FillRect(1, int32_t(start), fWidth - 2, int32_t(thumb));
  } else {
    painter.FillRect(int32_t(start), 1, int32_t(thumb), fHeight - 2);
  }
}

}  // namespace oldmosa
