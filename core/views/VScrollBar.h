// Scroll bar frame of the older views: a value between 0 and a maximum, shown as two arrows and a
// track with a thumb, drawn by the look handlers; a press tracks the mouse and sends scroll
// messages to the parent (a scroller moves the value).
#pragma once

#include "core/views/VFrame.h"

namespace oldmosa {

class VScrollBar : public VFrame {
 public:
  // Part codes.
  enum : uint8_t { kNone = 0, kBackArrow = 1, kForwardArrow = 2, kPageBack = 3, kPageForward = 4, kThumb = 5 };

  VScrollBar(VView* parent, bool horizontal, bool small = false);

  bool IsHorizontal() const { return fHorizontal; }
  bool IsVertical() const { return !fHorizontal; }
  bool IsSmall() const { return fSmall; }
  // The value is kept between 0 and the maximum; a non-zero redraw redraws with that mode.
  void SetValue(int32_t value, int32_t redraw = 0);
  // Negative maxima count as 0; the value is not clamped again here.
  void SetMaximum(int32_t maximum, int32_t redraw = 0);
  void SetPageSize(int32_t page, int32_t redraw = 0);
  // Whether a thumb shows and the bar reacts to presses (the frame stays enabled for clicks).
  using VFrame::SetEnabled;
  virtual void SetEnabled(bool enabled, int32_t redraw);
  bool IsBarEnabled() const { return fBarEnabled; }
  void SetFrozen(bool frozen);
  bool IsFrozen() const { return fFrozen; }
  int32_t GetValue() const { return fValue; }
  int32_t GetMaximum() const { return fMaximum; }
  int32_t GetPageSize() const { return fPage; }
  int32_t GetThumbLength() const { return fThumb; }
  int32_t GetThumbTravel() const { return fTravel; }
  uint8_t GetPressedPart() const { return fPressedPart; }
  // Thickness across the bar, from the look.
  int32_t GetThickness() const;

  // The thickness is forced across the bar whatever is asked.
  void SetSize(int32_t width, int32_t height, int32_t redraw = 0) override;
  void SetLook(int16_t look) override;
  void ActivateChanged(bool active) override;
  void DrawSelf(VPainter& painter) override;
  bool MouseDown(const VClic& click) override { return TrackClick(click); }

  void ComputeGeometry();
  // Thumb (or, without a thumb, whole track) in local coordinates.
  void GetThumbRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  // The part code under a local point.
  uint8_t HitTestPart(int32_t x, int32_t y) const;
  // Tracks a press until the button goes up; always true.
  bool TrackClick(const VClic& click);
  void DrawPart(VPainter& painter, int32_t which);

 private:
  int32_t Metric(int32_t index, int32_t fallback) const;
  void ApplyDelta(int32_t delta);
  void DrawPressedNow(uint8_t part);

  int32_t fMaximum = 0;
  int32_t fValue = 0;
  int32_t fPage = 0;
  int32_t fThumb = 0;
  int32_t fTravel = 0;
  uint8_t fPressedPart = 0;
  bool fHorizontal;
  bool fBarActive = true;
  bool fBarEnabled = false;
  bool fFrozen = false;
  bool fArrowsTogether = false;
  bool fSmall;
};

}  // namespace oldmosa
