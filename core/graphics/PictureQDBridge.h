// Drawing framework pictures in QuickDraw ports: the program's QuickDraw bridge and handle
// allocator for the framework, a cairo context over a port, and the drawing entry points.
#pragma once

#include <cairo.h>

#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/graphics/VPicture.h"

// A cairo context (the Core Graphics context of this system) on a port's pixels, in the port's
// local coordinates, clipped to its clip and visible regions. Begin, draw, End.
class StPortRefToCGContext : public mosa::VObject {
 public:
  explicit StPortRefToCGContext(CGrafPtr port);
  ~StPortRefToCGContext() override;
  StPortRefToCGContext(const StPortRefToCGContext&) = delete;
  StPortRefToCGContext& operator=(const StPortRefToCGContext&) = delete;

  // False without a port, or when the port has no pixels a context can draw on.
  virtual bool Begin();
  // Puts the saved clip back on the port.
  virtual void End();
  virtual cairo_t* GetCGContext() const { return fContext; }
  virtual CGrafPtr GetPort() const { return fPort; }
  virtual mosa::VRect GetBounds() const { return fBounds; }

 private:
  cairo_t* fContext = nullptr;
  CGrafPtr fPort = nullptr;
  mosa::VRect fBounds;
  RgnHandle fSavedClip = nullptr;
};

class VPictureQDBridge : public mosa::VPictureQDBridgeBase {
 public:
  mosa::VMacQDPort* NewQDPort(CGrafPtr port) override;
  void DrawInPortRef(const mosa::VPictureData& data, cairo_surface_t* image, CGrafPtr port, const mosa::VRect& r,
                     const mosa::VPictureDrawSettings* settings) override;
  void DrawInPortRef(const mosa::VPictureData& data, PicHandle macPicture, CGrafPtr port, const mosa::VRect& r,
                     const mosa::VPictureDrawSettings* settings) override;
  // The data's own native picture (a copy) under an identity transform; otherwise the data drawn
  // off-screen at its transformed size and recorded. Null when the off-screen port cannot be made.
  PicHandle NewPicHandle(const mosa::VPictureData& data, const mosa::VPictureDrawSettings* settings) override;
  // Draws the data's native picture in the rectangle, once or tiled at its natural size.
  // A picture 0 wide or 0 high is not tiled (nothing is drawn).
  void DrawPicHandleInPort(CGrafPtr port, const mosa::VPictureData& data, const Rect& r, bool whiteBackground,
                           bool tile) override;
};

class VMacPictureAllocator : public mosa::VMacPictureAllocatorBase {
 public:
  Handle NewHandle(int32_t size) override;
  Handle NewHandleFromData(const void* data, int32_t size) override;
  Handle DuplicateHandle(Handle handle) override;
  // A null handle is left alone (the count stays).
  void DisposeHandle(Handle handle) override;
  bool SetHandleSize(Handle handle, int32_t size) override;
  int32_t GetHandleSize(Handle handle) override;
  void LockHandle(Handle handle) override;
  void UnlockHandle(Handle handle) override;
  // True when the Memory Manager recovers exactly this handle from its master pointer.
  bool IsValidHandle(Handle handle) override;
  Handle CopyToMemoryHandle(Handle handle) override;
  // A nil handle raises framework error 102 and answers false.
  bool IsHandleLocked(Handle handle) override;
  int16_t GetLastError() override;

  // Handles made and not yet disposed (diagnostics).
  int32_t GetLiveHandleCount() const { return fLiveHandles; }

 private:
  int32_t fLiveHandles = 0;
};

// Makes the program's allocator and bridge once and hands them to mosa::VPicture::Init; the
// application's start-up calls it before any framework picture is drawn. Answers the allocator.
VMacPictureAllocator* InitPictureBridge();

// Draws (or, while drawing to the print port, prints) the picture in the current port. Without
// settings the picture's own are used, in display mode 5.
void DrawVPictureInVRect(const mosa::VPicture* picture, const mosa::VRect& r, const mosa::VPictureDrawSettings* settings);
void DrawVPictureInQDRect(const mosa::VPicture* picture, const Rect& r, const mosa::VPictureDrawSettings* settings);
// The framework display mode of a picture display format of forms and the language.
int32_t GetDisplayModeOfPictureFormat(int32_t format);

// True while a print document of the current process draws into the current port. Answers false
// until printing installs its query.
bool IsDrawingToPrintPort();
using PrintPortQuery = bool (*)();
void SetPrintPortQuery(PrintPortQuery query);
