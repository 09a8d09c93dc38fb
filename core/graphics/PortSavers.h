// Savers of the current port's state used around drawing: colours (RGBSaver), font settings
// (FontSaver) and clip region (RegionSaver). Each puts back what it saved when it ends.
#pragma once

#include "platform/mac/quickdraw/QuickDraw.h"


// Fore and back colours of the current port, set back at the end (fore first).
class RGBSaver {
 public:
  RGBSaver();
  virtual ~RGBSaver();
  RGBSaver(const RGBSaver&) = delete;
  RGBSaver& operator=(const RGBSaver&) = delete;
  void Restore();

 private:
  RGBColor fFore{};
  RGBColor fBack{};
};

// Font, size and face of the current port. Restore sets back those that differ while the saved
// port is still current, then forgets the port (a second restore does nothing).
class FontSaver {
 public:
  explicit FontSaver(bool saveNow);
  virtual ~FontSaver();
  FontSaver(const FontSaver&) = delete;
  FontSaver& operator=(const FontSaver&) = delete;
  void Save();
  void Restore();

 private:
  CGrafPtr fPort = nullptr;
  int16_t fFont = 0;
  int16_t fSize = 0;
  int16_t fFace = 0;
};

// A copy of the current port's clip region; the end sets it back and disposes the copy.
class RegionSaver {
 public:
  RegionSaver();
  ~RegionSaver();
  RegionSaver(const RegionSaver&) = delete;
  RegionSaver& operator=(const RegionSaver&) = delete;
  // Sets the saver's port's clip to the saved region (switching to the port and back).
  void Restore();
  // Clips the saver's port to the saved clip and the rectangle.
  void ClipToRect(const Rect& rect);
  RgnHandle GetSavedClip() const { return fClip; }

 private:
  RgnHandle fClip = nullptr;
  CGrafPtr fPort = nullptr;
};
