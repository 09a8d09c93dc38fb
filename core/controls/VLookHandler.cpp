// Look handlers: the table made at start-up and the current look.
#include "core/controls/VLookHandler.h"

#include "core/base/system/LookRoutines.h"
#include "core/graphics/VPainter.h"

namespace oldmosa {

VLookHandlerTable* gLookHandlers = nullptr;

namespace {
LookHandlerFactory gFactory = nullptr;
int32_t gCurrentLook = 0;
}  // namespace

VLookHandler::~VLookHandler() = default;

uint32_t VHeadlessLookHandler::GetThemeColor(int32_t index) { return GetBuiltInLookColor(index); }

void VHeadlessLookHandler::CheckBoxRect(int32_t x, int32_t y, int32_t height, int32_t& boxX, int32_t& boxY) {
  boxX = x + 4;
  boxY = y + (height - kCheckBoxSize) / 2;
}

bool VHeadlessLookHandler::DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y,
                                    int32_t width, int32_t height, const VString* label, int32_t) {
  if (part != kLookPartCheckBox && part != kLookPartListCell) return false;
  if (width <= 0 || height <= 0) return true;
  painter.PushClip(x, y, width, height);
  if (part == kLookPartCheckBox) {
    int32_t bx, by;
    CheckBoxRect(x, y, height, bx, by);
    painter.SetFillColor(GetThemeColor(0));
    painter.FillRect(bx, by, kCheckBoxSize, kCheckBoxSize);
    painter.SetPenColor(GetThemeColor(10));
    painter.FrameRect(bx, by, kCheckBoxSize, kCheckBoxSize);
    if (state == 1) {
      painter.SetFillColor(GetThemeColor(10));
      painter.FillRect(bx + 3, by + 3, kCheckBoxSize - 6, kCheckBoxSize - 6);
    }
    if (label != nullptr) {
      painter.SetTextColor(GetThemeColor(10));
      painter.DrawTextInBox(*label, bx + kCheckBoxSize + 2, y, width - (bx - x) - kCheckBoxSize - 2, height);
    }
  } else {
    const bool selected = state == kLookStateSelected;
    if (selected) {
      painter.SetFillColor(GetThemeColor(8));
      painter.FillRect(x, y, width, height);
    }
    if (label != nullptr) {
      painter.SetTextColor(GetThemeColor(selected ? 0 : 10));
      painter.DrawTextInBox(*label, x, y, width, height);
    }
  }
  painter.PopClip();
  return true;
}

VLineDashList::~VLineDashList() = default;

void SetLookHandlerFactory(LookHandlerFactory factory) { gFactory = factory; }

void CreateLookHandlers() {
  if (gLookHandlers != nullptr) return;
  auto* table = new VLookHandlerTable;
  table->lineDashes = new VLineDashList;
  for (int32_t n = 1; n <= kLookCount; ++n) {
    VLookHandler* handler = gFactory != nullptr ? gFactory(n) : nullptr;
    table->handlers[n - 1] = handler != nullptr ? handler : new VHeadlessLookHandler(n);
  }
  gLookHandlers = table;
}

void DestroyLookHandlers() {
  VLookHandlerTable* table = gLookHandlers;
  if (table == nullptr) return;
  gLookHandlers = nullptr;
  delete table->lineDashes;
  for (VLookHandler*& handler : table->handlers) {
    delete handler;
    handler = nullptr;
  }
  delete table->offscreen;
  delete table->patterns;
  for (VObject* object : table->objects) delete object;
  delete table;
}

VLookHandler* CurrentLookHandler() {
  if (gLookHandlers == nullptr || gCurrentLook < 1 || gCurrentLook > kLookCount) return nullptr;
  return gLookHandlers->handlers[gCurrentLook - 1];
}

void SetCurrentLookNumber(int32_t number) { gCurrentLook = (number >= 1 && number <= kLookCount) ? number : 0; }

int32_t GetCurrentLookNumber() { return gCurrentLook; }

}  // namespace oldmosa
