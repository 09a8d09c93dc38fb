// Click record: a point (in the coordinates of the frame that receives it; views move it into
// each child's) with the click's time, its starting point, click count, button state, modifier
// keys and wheel delta.
#pragma once

#include <cstdint>

#include "core/graphics/VPoint.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VClic : public VPoint {
 public:
  // From an event record. Without a window, the window under the record's point is used; with
  // one, the point becomes local to its port, otherwise it stays global. Kind 1 is a press,
  // kind 2 a release, other kinds ask whether the button is still down; kind 39 carries the
  // wheel delta in the low 16 bits of the message. Not counted (count 0).
  VClic(const EventRecord& record, WindowRef window);
  // The same, then the count becomes 2 when `doubleClick` is set.
  VClic(const EventRecord& record, WindowRef window, bool doubleClick);
  // Explicit values; start = (x, y); zero record.
  VClic(int32_t x, int32_t y, uint32_t when, bool mouseUp, bool control, bool command, bool option, bool shift,
        int16_t clickCount, int16_t wheelDelta);
  // The current state: global mouse position, current ticks, button, modifier keys.
  VClic();
  VClic(const VClic& other);
  VClic& operator=(const VClic& other);
  ~VClic() override;

  virtual void SetWhen(uint32_t when) { fWhen = when; }
  virtual void SetMouseUp(bool up) { fMouseUp = up; }
  virtual void SetMouseDown(bool down) { fMouseUp = !down; }
  virtual void SetControlUp(bool up) { fControl = !up; }
  virtual void SetControl(bool down) { fControl = down; }
  virtual void SetCommand(bool down) { fCommand = down; }
  virtual void SetOption(bool down) { fOption = down; }
  virtual void SetShift(bool down) { fShift = down; }

  const EventRecord& GetRecord() const { return fRecord; }
  bool IsFromEvent() const { return fFromEvent; }
  uint32_t GetWhen() const { return fWhen; }
  int32_t GetStartX() const { return fStartX; }
  int32_t GetStartY() const { return fStartY; }
  bool IsMouseUp() const { return fMouseUp; }
  bool IsControl() const { return fControl; }
  bool IsCommand() const { return fCommand; }
  bool IsOption() const { return fOption; }
  bool IsShift() const { return fShift; }
  int16_t GetWheelDelta() const { return fWheelDelta; }
  void SetWheelDelta(int16_t delta) { fWheelDelta = delta; }

  int16_t GetClickCount() const { return fClickCount; }
  void SetClickCount(int16_t count) { fClickCount = count; }
  bool IsMultiClick() const { return fClickCount > 1; }
  // Asks the system's click counter and stores the count: 0 for a release; a press within 2
  // pixels and the double-click time of the previous one counts one more; the same click asked
  // twice keeps its count.
  int16_t CountClicks();

 private:
  EventRecord fRecord{};
  bool fFromEvent = false;
  uint32_t fWhen = 0;
  int32_t fStartX = 0;
  int32_t fStartY = 0;
  int16_t fClickCount = 0;
  bool fMouseUp = false;
  bool fControl = false;
  bool fCommand = false;
  bool fOption = false;
  bool fShift = false;
  int16_t fWheelDelta = 0;
};

}  // namespace oldmosa
