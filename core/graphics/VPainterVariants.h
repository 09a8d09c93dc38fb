// The painter's kinds of port: windows drawn through an off-screen image, off-screen worlds, printing
// ports, an invisible measuring port and picture recording; StPortSetter makes a port current for a scope.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/system/LookRoutines.h"
#include "core/controls/VLookHandler.h"
#include "core/graphics/VPainter.h"

namespace oldmosa {

class VPictData;

// Draws into a window; a frame can be drawn off-screen first and its image copied to the window.
class VScreenPainter : public VPainter {
 public:
  explicit VScreenPainter(CGrafPtr windowPort);
  ~VScreenPainter() override;
  // One level only: a second call while off-screen changes nothing.
  void BeginOffscreen(VFrame* frame) override;
  // Copy the image to the window; with keep, drawing stays off-screen.
  void EndOffscreen(bool keep) override { EndCopy(nullptr, nullptr, keep); }
  void EndOffscreenInRect(const VShape& rect, bool keep) override { EndCopy(&rect, nullptr, keep); }
  void EndOffscreenInRegion(const VRegion& region, bool keep) override { EndCopy(nullptr, &region, keep); }
  void Reset() override;
  void DiscardOffscreen() override;
  // Levels on the off-screen save stack (0 or 1).
  size_t OffscreenDepth() { return OffscreenSaveStack().size() / 5; }

 private:
  void EndCopy(const VShape* rect, const VRegion* region, bool keep);
};

// Owns a GWorld of the size asked (at least 8 x 1).
class VOffscreenPainter : public VPainter {
 public:
  VOffscreenPainter(int32_t width, int32_t height, int16_t depth);
  ~VOffscreenPainter() override;
  int32_t GetWidth() const override { return fWidth; }
  int32_t GetHeight() const override { return fHeight; }
  // The image as picture data the caller owns; null when it cannot be made.
  VPictData* MakePicture();

 private:
  int32_t fWidth, fHeight;
  GWorldPtr fWorld = nullptr;
};

class VPrinterPainter : public VPainter {
 public:
  explicit VPrinterPainter(CGrafPtr printingPort) : VPainter(printingPort, true) {}
  bool IsPrinting() const override { return true; }
};

// An invisible port of its own whose origin puts drawing far outside it: measures text.
class VComputingPainter : public VPainter {
 public:
  VComputingPainter();
  ~VComputingPainter() override;

 private:
  CGrafPtr fOwnPort = nullptr;
};

// Records a QuickDraw picture, text as QuickDraw text.
class VPictureRecorder : public VPainter {
 public:
  // Opens a picture of (x, y, width, height), sizes at least 1, on a port of its own.
  VPictureRecorder(int32_t x, int32_t y, int32_t width, int32_t height);
  // Records on the caller's port; no picture of its own.
  explicit VPictureRecorder(CGrafPtr port);
  ~VPictureRecorder() override;
  bool IsPictureRecorder() const override { return true; }
  // The picture, now the caller's; null when none is open.
  PicHandle ClosePicture();

 private:
  PicHandle fPicture = nullptr;
  bool fOwnsPort = false;
  bool fPictureOpen = false;
};

// Makes the port current for the scope.
class StPortSetter {
 public:
  explicit StPortSetter(CGrafPtr port);
  ~StPortSetter();
  StPortSetter(const StPortSetter&) = delete;
  StPortSetter& operator=(const StPortSetter&) = delete;
  bool Changed() const { return fChanged; }

 private:
  CGrafPtr fPrevious = nullptr;
  bool fChanged = false;
};

// Set-up and tear-down of the painters: the dash patterns, the look table and the rotation image,
// under the names the library uses for them.
inline void InitPainters() { CreateLookHandlers(); }
inline void TermPainters() { DestroyLookHandlers(); }
inline void InitPainterGlobals() { CreateLookHandlers(); }
inline void ReleasePainterGlobals() { DestroyLookHandlers(); }
inline VLineDashList* GetLineDashTable() { return GetLineDashList(); }
inline VLineDashList* GetDashPatternList() { return GetLineDashList(); }

}  // namespace oldmosa
