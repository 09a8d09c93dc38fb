// The framework's QuickDraw bridge and handle allocator interfaces (the program implements both
// and installs them with VPicture::Init), and the framework's own drawing into a cairo context
// (this system's Core Graphics context).
#pragma once

#include <cairo.h>

#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/graphics/VPictureDrawSettings.h"

namespace mosa {

class VPictureData;

// A QuickDraw port as the framework holds it.
class VMacQDPort : public VObject {
 public:
  explicit VMacQDPort(CGrafPtr port) : fPort(port) {}
  CGrafPtr GetPort() const { return fPort; }
  // Origin (0, 0) and the port's width and height; empty for a port without pixels.
  VRect GetBounds() const;

 private:
  CGrafPtr fPort;
};

class VPictureQDBridgeBase : public VObject {
 public:
  // A new port wrapper owned by the caller.
  virtual VMacQDPort* NewQDPort(CGrafPtr port) = 0;
  // Draws an image source into the port at the rectangle.
  virtual void DrawInPortRef(const VPictureData& data, cairo_surface_t* image, CGrafPtr port, const VRect& r,
                             const VPictureDrawSettings* settings) = 0;
  // Draws a native picture source into the port at the rectangle.
  virtual void DrawInPortRef(const VPictureData& data, PicHandle macPicture, CGrafPtr port, const VRect& r,
                             const VPictureDrawSettings* settings) = 0;
  // A new native picture of the data drawn under the settings (may be null); owned by the caller.
  virtual PicHandle NewPicHandle(const VPictureData& data, const VPictureDrawSettings* settings) = 0;
  virtual void DrawPicHandleInPort(CGrafPtr port, const VPictureData& data, const Rect& r, bool whiteBackground,
                                   bool tile) = 0;

  // The framework's drawing: places the image in the rectangle by the settings' display mode,
  // clipped to the rectangle, with the drawing mode (transparent colour or alpha) applied.
  static void DrawInCGContext(const VPictureData& data, cairo_surface_t* image, cairo_t* context, const VRect& r,
                              const VPictureDrawSettings& settings);
  // The same for a native picture: rendered at its natural size, then placed as an image.
  static void DrawInCGContext(const VPictureData& data, PicHandle macPicture, cairo_t* context, const VRect& r,
                              const VPictureDrawSettings& settings);
};

class VMacPictureAllocatorBase : public VObject, public IRefCountable {
 public:
  virtual Handle NewHandle(int32_t size) = 0;
  virtual Handle NewHandleFromData(const void* data, int32_t size) = 0;
  virtual Handle DuplicateHandle(Handle handle) = 0;
  virtual void DisposeHandle(Handle handle) = 0;
  virtual bool SetHandleSize(Handle handle, int32_t size) = 0;
  virtual int32_t GetHandleSize(Handle handle) = 0;
  virtual void LockHandle(Handle handle) = 0;
  virtual void UnlockHandle(Handle handle) = 0;
  virtual bool IsValidHandle(Handle handle) = 0;
  virtual Handle CopyToMemoryHandle(Handle handle) = 0;
  virtual bool IsHandleLocked(Handle handle) = 0;
  virtual int16_t GetLastError() = 0;

 protected:
  ~VMacPictureAllocatorBase() override = default;
};

}  // namespace mosa
