// A plain deterministic look for the older views.
#include "core/controls/VBasicLook.h"
#include "core/base/system/LookRoutines.h"

#include "core/graphics/VPainter.h"

namespace oldmosa {

uint32_t VBasicLook::GetColor(int32_t index) const { return GetBuiltInLookColor(index); }

bool VBasicLook::GetFont(int32_t, VLookFont&) const { return false; }

void VBasicLook::CheckBoxRect(int32_t x, int32_t y, int32_t height, int32_t& boxX, int32_t& boxY) {
  boxX = x + 4;
  boxY = y + (height - kCheckBoxSize) / 2;
}

void VBasicLook::DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t width,
                          int32_t height, const VString* label, int32_t) {
  if (width <= 0 || height <= 0) return;
  painter.PushClip(x, y, width, height);
  switch (part) {
    case kLookPartCheckBox: {
      int32_t bx, by;
      CheckBoxRect(x, y, height, bx, by);
      painter.SetFillColor(GetColor(0));
      painter.FillRect(bx, by, kCheckBoxSize, kCheckBoxSize);
      painter.SetPenColor(GetColor(10));
      painter.FrameRect(bx, by, kCheckBoxSize, kCheckBoxSize);
      if (state == 1) {
        painter.SetFillColor(GetColor(10));
        painter.FillRect(bx + 3, by + 3, kCheckBoxSize - 6, kCheckBoxSize - 6);
      }
      if (label != nullptr) {
        painter.SetTextColor(GetColor(10));
        painter.DrawTextInBox(*label, bx + kCheckBoxSize + 2, y, width - (bx - x) - kCheckBoxSize - 2, height);
      }
      break;
    }
    case kLookPartListCell: {
      bool selected = state == kLookStateSelected;
      if (selected) {
        painter.SetFillColor(GetColor(8));
        painter.FillRect(x, y, width, height);
      }
      if (label != nullptr) {
        painter.SetTextColor(GetColor(selected ? 0 : 10));
        painter.DrawTextInBox(*label, x, y, width, height);
      }
      break;
    }
    default:
      painter.SetFillColor(GetColor(0));
      painter.FillRect(x, y, width, height);
      painter.SetPenColor(GetColor(10));
      painter.FrameRect(x, y, width, height);
      if (label != nullptr) {
        painter.SetTextColor(GetColor(10));
        painter.DrawTextInBox(*label, x, y, width, height);
      }
      break;
  }
  painter.PopClip();
}

}  // namespace oldmosa
