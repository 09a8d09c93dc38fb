// Point of the class library: x and y in signed 32-bit pixel coordinates, x to the right and y
// downwards. Not streamable (the object defaults).
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VPoint : public VObject {
 public:
  VPoint() = default;
  VPoint(int32_t x, int32_t y) : fX(x), fY(y) {}
  VPoint(const VPoint& other) = default;
  VPoint& operator=(const VPoint& other) {
    fX = other.fX;
    fY = other.fY;
    return *this;
  }
  ~VPoint() override;

  // Sets both coordinates; derived classes keep their own state in step.
  virtual void SetPosTo(int32_t x, int32_t y);
  virtual void GetPos(int32_t& x, int32_t& y) const;
  // Moves by (dx, dy) through SetPosTo; the sums wrap as 32-bit integers.
  virtual void Offset(int32_t dx, int32_t dy);

  int32_t GetX() const { return fX; }
  int32_t GetY() const { return fY; }
  // One coordinate through SetPosTo, the other unchanged.
  void SetX(int32_t x);
  void SetY(int32_t y);

 private:
  int32_t fX = 0;
  int32_t fY = 0;
};

}  // namespace oldmosa
