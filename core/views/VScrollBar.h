// Scroll bar frame of the older views: a value between 0 and a maximum, drawn as a track with a
// thumb. Stand-in until the views subsystem brings its scroll bars; it is not tracked by the mouse.
#pragma once

#include "core/views/VFrame.h"

namespace oldmosa {

class VScrollBar : public VFrame {
 public:
  static constexpr int32_t kThickness = 15;

  VScrollBar(VView* parent, bool vertical);

  bool IsVertical() const { return fVertical; }
  // The value is kept between 0 and the maximum (negative maxima count as 0).
  void SetRange(int32_t maximum, int32_t page);
  void SetValue(int32_t value);
  int32_t GetValue() const { return fValue; }
  int32_t GetMaximum() const { return fMaximum; }
  int32_t GetPage() const { return fPage; }

  void DrawSelf(VPainter& painter) override;

 private:
  bool fVertical;
  int32_t fValue = 0;
  int32_t fMaximum = 0;
  int32_t fPage = 0;
};

}  // namespace oldmosa
