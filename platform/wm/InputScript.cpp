// Building the scripted timeline.
#include "platform/wm/InputScript.h"

#include "platform/wm/Events.h"
#include "platform/wm/KeyCodes.h"

namespace wm {

InputSample& InputScript::push(InputSample::Action action) {
  InputSample s = fState;
  s.action = action;
  s.delay = 1 + fPendingDelay;
  s.popUpPath.clear();
  fPendingDelay = 0;
  fSamples.push_back(s);
  return fSamples.back();
}

InputScript& InputScript::moveTo(int32_t h, int32_t v) {
  fState.where = {h, v};
  push(InputSample::kState);
  return *this;
}

InputScript& InputScript::press(int32_t h, int32_t v) {
  fState.where = {h, v};
  fState.button = true;
  push(InputSample::kState);
  return *this;
}

InputScript& InputScript::release() {
  fState.button = false;
  push(InputSample::kState);
  return *this;
}

InputScript& InputScript::click(int32_t h, int32_t v, uint16_t modifiers) {
  uint16_t keep = fState.modifiers;
  fState.modifiers = modifiers;
  press(h, v);
  release();
  fState.modifiers = keep;
  return *this;
}

InputScript& InputScript::drag(Point from, Point to, int steps) {
  press(from.h, from.v);
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) {
    fState.where = {from.h + int32_t((int64_t(to.h) - from.h) * i / steps),
                    from.v + int32_t((int64_t(to.v) - from.v) * i / steps)};
    push(InputSample::kState);
  }
  return release();
}

InputScript& InputScript::holdModifiers(uint16_t modifiers) {
  fState.modifiers = modifiers;
  push(InputSample::kState);
  return *this;
}

InputScript& InputScript::key(uint8_t charCode, uint8_t keyCode, uint16_t modifiers) {
  uint16_t keep = fState.modifiers;
  fState.modifiers = modifiers;
  InputSample& down = push(InputSample::kKeyDown);
  down.keyCode = keyCode;
  down.charCode = charCode;
  InputSample& up = push(InputSample::kKeyUp);
  up.keyCode = keyCode;
  up.charCode = charCode;
  fState.modifiers = keep;
  return *this;
}

InputScript& InputScript::type(const std::string& text) {
  for (char c : text) {
    uint8_t code = 0;
    bool shift = false;
    if (!KeyForCharacter(c, &code, &shift)) continue;
    key(uint8_t(c), code, uint16_t(fState.modifiers | (shift ? kShiftKey : 0)));
  }
  return *this;
}

InputScript& InputScript::wheel(int32_t h, int32_t v, int32_t delta, int16_t axis) {
  fState.where = {h, v};
  InputSample& s = push(InputSample::kWheel);
  s.wheelDelta = delta;
  s.wheelAxis = axis;
  return *this;
}

InputScript& InputScript::idle(uint32_t ticks) {
  fPendingDelay += ticks;
  return *this;
}

InputScript& InputScript::choosePopUpItem(std::vector<int16_t> path) {
  InputSample& s = push(InputSample::kPopUpChoice);
  s.popUpPath = std::move(path);
  return *this;
}

}  // namespace wm
