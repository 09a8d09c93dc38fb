// Click record handed to a view: where the click fell in the view's content and how many
// clicks made it. Stand-in until the views subsystem brings its event records.
#pragma once

#include <cstdint>

namespace oldmosa {

class VClic {
 public:
  VClic(int32_t x, int32_t y, int16_t clickCount = 1, uint16_t modifiers = 0)
      : fX(x), fY(y), fClickCount(clickCount), fModifiers(modifiers) {}

  // Position in the view's content (scroll position included).
  int32_t GetX() const { return fX; }
  int32_t GetY() const { return fY; }
  int16_t GetClickCount() const { return fClickCount; }
  uint16_t GetModifiers() const { return fModifiers; }
  bool IsMultiClick() const { return fClickCount > 1; }

 private:
  int32_t fX;
  int32_t fY;
  int16_t fClickCount;
  uint16_t fModifiers;
};

}  // namespace oldmosa
