// The library's tip (help tag) object: one made at start-up, destroyed at shutdown. Its state
// tells whether the next tip waits for the tip delay: 0 a tip has just been shown or dismissed
// (the next one comes at once), 1 the user acted (click or key). The host draws the tip.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VFrame;
class VString;

class VTip : public VObject {
 public:
  VTip() = default;
  ~VTip() override;

  // Set to 0 when the pointer leaves the object whose tip shows.
  void SetState(int32_t value) { fState = value; }
  int32_t GetState() const { return fState; }
  // Asks the engine to show the text as the frame's tip; the point is in the frame's
  // coordinates (null: none).
  void Show(const VString& text, const VFrame& frame, const Point* point = nullptr);

 private:
  int32_t fState = 0;
};

// The tip (null before start-up and after shutdown).
extern VTip* gTip;

}  // namespace oldmosa
