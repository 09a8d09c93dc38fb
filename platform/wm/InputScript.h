// A scripted user: the timeline of input samples that feeds every wait and mouse poll.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wm/Geometry.h"

namespace wm {

// One sample of the timeline: the whole input state after `delay` ticks, plus an
// optional discrete action (a key, a wheel turn, a pop-up answer).
struct InputSample {
  enum Action : uint8_t { kState, kKeyDown, kKeyUp, kWheel, kPopUpChoice };
  uint32_t delay = 1;
  Point where;
  bool button = false;
  uint16_t modifiers = 0;  // command, shift, option, control bits of EventRecord
  Action action = kState;
  uint8_t keyCode = 0;
  uint8_t charCode = 0;
  int32_t wheelDelta = 0;
  int16_t wheelAxis = 1;          // 0 horizontal, 1 vertical
  std::vector<int16_t> popUpPath;  // item, then the item of each sub-menu
};

// Builds samples; each step starts from the state the previous one left.
class InputScript {
public:
  InputScript& moveTo(int32_t h, int32_t v);
  InputScript& press(int32_t h, int32_t v);
  InputScript& release();
  InputScript& click(int32_t h, int32_t v, uint16_t modifiers = 0);
  // Press at `from`, `steps` moves on the straight line, release at `to`.
  InputScript& drag(Point from, Point to, int steps = 4);
  InputScript& holdModifiers(uint16_t modifiers);
  InputScript& key(uint8_t charCode, uint8_t keyCode, uint16_t modifiers = 0);
  // Types ASCII text on the ANSI layout (shift added where a character needs it).
  InputScript& type(const std::string& text);
  InputScript& wheel(int32_t h, int32_t v, int32_t delta, int16_t axis = 1);
  // Lets n ticks pass before the next sample.
  InputScript& idle(uint32_t ticks);
  // The next pop-up menu answers this item (and, for a path, items of its sub-menus).
  InputScript& choosePopUpItem(std::vector<int16_t> path);

  const std::vector<InputSample>& samples() const { return fSamples; }

private:
  InputSample& push(InputSample::Action action);
  std::vector<InputSample> fSamples;
  InputSample fState;
  uint32_t fPendingDelay = 0;
};

}  // namespace wm
