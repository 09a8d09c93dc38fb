// Click records.
#include "core/views/VClic.h"

#include "core/base/system/VSystem.h"
#include "core/views/VZkEvent.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

VClic::VClic(const EventRecord& record, WindowRef window) : fRecord(record) {
  Point where = record.where;
  if (window == nullptr) FindWindow(record.where, &window);
  if (window != nullptr) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    GlobalToLocal(&where);
    SetPort(saved);
  }
  SetPosTo(where.h, where.v);
  fStartX = where.h;
  fStartY = where.v;
  fWhen = record.when;
  if (record.what == mouseUp) {
    fMouseUp = true;
  } else if (record.what == mouseDown) {
    fMouseUp = false;
  } else {
    fMouseUp = !StillDown();
  }
  if (record.what == kWheelEventKind) fWheelDelta = int16_t(uint16_t(record.message & 0xFFFF));
  fControl = (record.modifiers & controlKey) != 0;
  fCommand = (record.modifiers & cmdKey) != 0;
  fOption = (record.modifiers & optionKey) != 0;
  fShift = (record.modifiers & shiftKey) != 0;
  fFromEvent = true;
  fClickCount = 0;
}

VClic::VClic(const EventRecord& record, WindowRef window, bool doubleClick) : VClic(record, window) {
  if (doubleClick) fClickCount = 2;
}

VClic::VClic(int32_t x, int32_t y, uint32_t when, bool mouseUp, bool control, bool command, bool option, bool shift,
             int16_t clickCount, int16_t wheelDelta)
    : VPoint(x, y),
      fWhen(when),
      fStartX(x),
      fStartY(y),
      fClickCount(clickCount),
      fMouseUp(mouseUp),
      fControl(control),
      fCommand(command),
      fOption(option),
      fShift(shift),
      fWheelDelta(wheelDelta) {}

VClic::VClic() {
  Point mouse{0, 0};
  GetGlobalMouse(&mouse);
  SetPosTo(mouse.h, mouse.v);
  fStartX = mouse.h;
  fStartY = mouse.v;
  fWhen = TickCount();
  fMouseUp = !Button();
  const UInt32 modifiers = GetCurrentKeyModifiers();
  fControl = (modifiers & controlKey) != 0;
  fCommand = (modifiers & cmdKey) != 0;
  fOption = (modifiers & optionKey) != 0;
  fShift = (modifiers & shiftKey) != 0;
}

VClic::VClic(const VClic& other) : VPoint(other) { *this = other; }

VClic& VClic::operator=(const VClic& other) {
  VPoint::operator=(other);
  fRecord = other.fRecord;
  fFromEvent = other.fFromEvent;
  fWhen = other.fWhen;
  fStartX = other.fStartX;
  fStartY = other.fStartY;
  fClickCount = other.fClickCount;
  fMouseUp = other.fMouseUp;
  fControl = other.fControl;
  fCommand = other.fCommand;
  fOption = other.fOption;
  fShift = other.fShift;
  fWheelDelta = other.fWheelDelta;
  return *this;
}

VClic::~VClic() = default;

int16_t VClic::CountClicks() {
  VClickEvent click;
  // The counter compares places in one plane: the global point of an event, else the start.
  if (fFromEvent) {
    click.h = fRecord.where.h;
    click.v = fRecord.where.v;
  } else {
    click.h = fStartX;
    click.v = fStartY;
  }
  click.when = fWhen;
  click.buttonWasUp = fMouseUp;
  int32_t count = 0;
  if (gSystem != nullptr) {
    count = gSystem->GetClickCount(click);
  } else {
    count = fMouseUp ? 0 : 1;
  }
  fClickCount = int16_t(count > INT16_MAX ? INT16_MAX : count);
  return fClickCount;
}

}  // namespace oldmosa
