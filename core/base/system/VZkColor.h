// A colour of a form object's drawing description as the toolbox services set it. The form
// controls give the full class; this holds what the classic colour numbers reach.
#pragma once

#include <cstdint>

namespace oldmosa {

struct VZkColor {
  int32_t index = -1;     // -1: the automatic colour; else the colour is given
  uint32_t rgb = 0;       // 0x00RRGGBB
  bool opaque = false;

  // An opaque RGB colour; negative values are palette indexes.
  void SetFromLong(int32_t value) {
    if (value < 0) {
      index = value;
      opaque = false;
      return;
    }
    index = 0;
    rgb = uint32_t(value) & 0x00FFFFFF;
    opaque = true;
  }
};

// The colours of a form object's drawing description.
struct VZkDrawingSpec {
  VZkColor foreground;
  VZkColor background;
};

}  // namespace oldmosa
