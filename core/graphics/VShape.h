// Shapes of the older views: a position and a size set through two virtual setters.
// Stand-in until the graphics subsystem brings its shape classes.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VShape : public VObject {
 public:
  VShape() = default;
  ~VShape() override = default;

  virtual void SetPosition(int32_t left, int32_t top) = 0;
  virtual void SetSize(int32_t width, int32_t height) = 0;
  // Position, then size, through the two setters.
  void SetCoords(int32_t left, int32_t top, int32_t width, int32_t height) {
    SetPosition(left, top);
    SetSize(width, height);
  }
};

}  // namespace oldmosa
