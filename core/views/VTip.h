// The library's tip (help tag) object: one made at start-up, destroyed at shutdown, and the
// state of the tool-tip machinery that a task root keeps. The views layer gives it its behaviour.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VTip : public VObject {
 public:
  VTip() = default;
  ~VTip() override;

  // Set to 0 when the pointer leaves the object whose tip shows.
  void SetState(int32_t value) { fState = value; }
  int32_t GetState() const { return fState; }

 private:
  int32_t fState = 0;
};

// The tip (null before start-up and after shutdown).
extern VTip* gTip;

}  // namespace oldmosa
