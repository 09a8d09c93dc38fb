// The point shape of the graphics layer, as far as the core classes use it: a position set
// through one virtual setter, and the one-coordinate setters built on it.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VPoint : public VObject {
 public:
  VPoint() = default;
  VPoint(int32_t x, int32_t y) : fX(x), fY(y) {}
  ~VPoint() override;

  int32_t GetX() const { return fX; }
  int32_t GetY() const { return fY; }
  // Sets both coordinates; derived shapes keep their own state in step.
  virtual void SetPosition(int32_t x, int32_t y);
  // One coordinate through SetPosition, the other unchanged.
  void SetX(int32_t x);
  void SetY(int32_t y);

 private:
  int32_t fX = 0;
  int32_t fY = 0;
};

}  // namespace oldmosa
