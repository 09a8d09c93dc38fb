// The QuickDraw bridge and handle allocator of the framework pictures, and their drawing entry
// points.
#include "core/graphics/PictureQDBridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/system/ToolboxServices.h"
#include "core/graphics/PortSavers.h"
#include "platform/gfx/Canvas.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VErrorBase.h"

namespace {
PrintPortQuery gPrintPortQuery = nullptr;

int16_t Clamp16(double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); }
}  // namespace

// --- StPortRefToCGContext ----------------------------------------------------------------------------

StPortRefToCGContext::StPortRefToCGContext(CGrafPtr port) : fPort(port) {
  Rect bounds{0, 0, 0, 0};
  GetPortBounds(port, &bounds);
  fBounds = mosa::VRect::MAC_FromQDRect(bounds);
}

StPortRefToCGContext::~StPortRefToCGContext() = default;

bool StPortRefToCGContext::Begin() {
  if (fPort == nullptr || fContext != nullptr) return false;
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  cairo_surface_t* surface = canvas != nullptr ? canvas->surface().cairo() : nullptr;
  if (surface == nullptr) return false;
  fSavedClip = NewRgn();
  if (fSavedClip == nullptr) return false;
  GetPortClipRegion(fPort, fSavedClip);
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    DisposeRgn(fSavedClip);
    fSavedClip = nullptr;
    return false;
  }
  canvas->surface().flushCairo();
  cairo_save(cr);
  // Local coordinates, clipped to what the port lets be drawn.
  cairo_translate(cr, -canvas->originX(), -canvas->originY());
  for (const gfx::IntRect& r : canvas->drawable().rects()) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
  cairo_clip(cr);
  fContext = cr;
  return true;
}

void StPortRefToCGContext::End() {
  if (fContext == nullptr) return;
  cairo_restore(fContext);
  cairo_destroy(fContext);
  fContext = nullptr;
  if (gfx::Canvas* canvas = GetPortCanvas(fPort)) canvas->surface().markDirty();
  SetPortClipRegion(fPort, fSavedClip);
  DisposeRgn(fSavedClip);
  fSavedClip = nullptr;
}

// --- VPictureQDBridge --------------------------------------------------------------------------------

mosa::VMacQDPort* VPictureQDBridge::NewQDPort(CGrafPtr port) { return new mosa::VMacQDPort(port); }

void VPictureQDBridge::DrawInPortRef(const mosa::VPictureData& data, cairo_surface_t* image, CGrafPtr port,
                                     const mosa::VRect& r, const mosa::VPictureDrawSettings* settings) {
  StPortRefToCGContext context(port);
  mosa::VPictureDrawSettings local = settings != nullptr ? *settings : mosa::VPictureDrawSettings();
  if (!context.Begin()) return;
  local.verticalFlipHeight = int32_t(context.GetBounds().height);
  local.verticalFlip = 1;
  DrawInCGContext(data, image, context.GetCGContext(), r, local);
  context.End();
}

void VPictureQDBridge::DrawInPortRef(const mosa::VPictureData& data, PicHandle macPicture, CGrafPtr port,
                                     const mosa::VRect& r, const mosa::VPictureDrawSettings* settings) {
  StPortRefToCGContext context(port);
  mosa::VPictureDrawSettings local = settings != nullptr ? *settings : mosa::VPictureDrawSettings();
  if (!context.Begin()) return;
  local.verticalFlipHeight = int32_t(r.height);
  local.verticalFlip = 1;
  DrawInCGContext(data, macPicture, context.GetCGContext(), r, local);
  context.End();
}

PicHandle VPictureQDBridge::NewPicHandle(const mosa::VPictureData& data, const mosa::VPictureDrawSettings* settings) {
  mosa::VPictureDrawSettings local = settings != nullptr ? *settings : mosa::VPictureDrawSettings();
  if (data.HasMacPicture() && local.transform.IsIdentity()) {
    Handle own = reinterpret_cast<Handle>(data.GetPicHandle());
    if (mosa::VPictureData::sMacAllocator != nullptr)
      return reinterpret_cast<PicHandle>(mosa::VPictureData::sMacAllocator->DuplicateHandle(own));
    return HandToHand(&own) == noErr ? reinterpret_cast<PicHandle>(own) : nullptr;
  }
  const float w = float(data.GetWidth()), h = float(data.GetHeight());
  const mosa::VRect box = local.transform.TransformRect(mosa::VRect{0, 0, w, h});
  const Rect frame{0, 0, int16_t(int32_t(box.height)), int16_t(int32_t(box.width))};

  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr) return nullptr;
  SetGWorld(world, nullptr);
  EraseRect(&frame);
  local.displayMode = mosa::kDisplayModeOffscreen;
  data.DrawInPortRef(world, mosa::VRect{0, 0, w, h}, &local);
  PicHandle picture = OpenPicture(&frame);
  if (picture != nullptr) {
    ClipRect(&frame);
    const BitMap* bits = GetPortBitMapForCopyBits(world);
    CopyBits(bits, bits, &frame, &frame, srcCopy, nullptr);
    ClosePicture();
  }
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  return picture;
}

void VPictureQDBridge::DrawPicHandleInPort(CGrafPtr port, const mosa::VPictureData& data, const Rect& r,
                                           bool whiteBackground, bool tile) {
  PicHandle picture = data.GetPicHandle();
  if (picture == nullptr) return;
  QDPortSaver portSaver(port);
  RegionSaver clip;
  RGBSaver colours;
  FontSaver fonts(true);
  clip.ClipToRect(r);
  const int32_t w = data.GetWidth(), h = data.GetHeight();
  const RGBColor white{65535, 65535, 65535}, black{0, 0, 0};
  auto draw = [&](const Rect& where) {
    RGBColor back;
    GetBackColor(&back);
    if (whiteBackground) RGBBackColor(&white);
    oldmosa::DrawPictureHandle(picture, &where);
    if (whiteBackground) RGBBackColor(&back);
  };
  if (tile) {
    if (w <= 0 || h <= 0) return;  // nothing to tile with
    RGBBackColor(&white);
    RGBForeColor(&black);
    for (int32_t top = r.top; top < r.bottom; top += h)
      for (int32_t left = r.left; left < r.right; left += w)
        draw(Rect{int16_t(top), int16_t(left), Clamp16(double(top) + h), Clamp16(double(left) + w)});
  } else {
    draw(r);
  }
}

// --- VMacPictureAllocator ----------------------------------------------------------------------------

Handle VMacPictureAllocator::NewHandle(int32_t size) {
  Handle h = ::NewHandle(size);
  if (h != nullptr) ++fLiveHandles;
  return h;
}

Handle VMacPictureAllocator::NewHandleFromData(const void* data, int32_t size) {
  Handle h = NewHandle(size);
  if (h != nullptr && size > 0 && data != nullptr) std::memcpy(*h, data, size_t(size));
  return h;
}

Handle VMacPictureAllocator::DuplicateHandle(Handle handle) {
  if (handle == nullptr) return nullptr;
  Handle copy = handle;
  if (HandToHand(&copy) != noErr) return nullptr;
  ++fLiveHandles;
  return copy;
}

void VMacPictureAllocator::DisposeHandle(Handle handle) {
  if (handle == nullptr) return;
  ::DisposeHandle(handle);
  --fLiveHandles;
}

bool VMacPictureAllocator::SetHandleSize(Handle handle, int32_t size) {
  if (handle == nullptr) return false;
  ::SetHandleSize(handle, size);
  return MemError() == noErr;
}

int32_t VMacPictureAllocator::GetHandleSize(Handle handle) {
  return handle != nullptr ? int32_t(::GetHandleSize(handle)) : 0;
}

void VMacPictureAllocator::LockHandle(Handle handle) {
  if (handle != nullptr) HLock(handle);
}

void VMacPictureAllocator::UnlockHandle(Handle handle) {
  if (handle != nullptr) HUnlock(handle);
}

bool VMacPictureAllocator::IsValidHandle(Handle handle) {
  return handle != nullptr && RecoverHandle(*handle) == handle;
}

Handle VMacPictureAllocator::CopyToMemoryHandle(Handle handle) {
  if (handle == nullptr) return nullptr;
  HLock(handle);
  const Size size = ::GetHandleSize(handle);
  Handle copy = ::NewHandle(size);
  if (copy != nullptr && size > 0) std::memcpy(*copy, *handle, size_t(size));
  HUnlock(handle);
  return copy;
}

bool VMacPictureAllocator::IsHandleLocked(Handle handle) {
  const SInt8 state = HGetState(handle);
  if (handle == nullptr || uint8_t(state) == 0x93) {
    mosa::_ThrowError(mosa::MakeVError(mosa::kCOMPONENT_MOSA, 102));
    return false;
  }
  return (uint8_t(state) & 0x80) != 0;
}

int16_t VMacPictureAllocator::GetLastError() { return int16_t(MemError()); }

VMacPictureAllocator* InitPictureBridge() {
  static VMacPictureAllocator* allocator = new VMacPictureAllocator;
  static VPictureQDBridge* bridge = new VPictureQDBridge;
  mosa::VPicture::Init(bridge, allocator);
  return allocator;
}

// --- Drawing entry points ----------------------------------------------------------------------------

void DrawVPictureInVRect(const mosa::VPicture* picture, const mosa::VRect& r, const mosa::VPictureDrawSettings* settings) {
  mosa::VPictureDrawSettings copy = settings != nullptr ? *settings : mosa::VPictureDrawSettings();
  if (picture == nullptr) return;
  if (settings == nullptr) copy.displayMode = mosa::kDisplayModeDefault;
  CGrafPtr port = nullptr;
  GetPort(&port);
  if (IsDrawingToPrintPort()) {
    copy.printingFlag = 1;
    picture->Print(port, r, &copy);
  } else {
    picture->Draw(port, r, settings);
  }
}

void DrawVPictureInQDRect(const mosa::VPicture* picture, const Rect& r, const mosa::VPictureDrawSettings* settings) {
  const mosa::VRect rect = mosa::VRect::MAC_FromQDRect(r);
  mosa::VPictureDrawSettings copy = settings != nullptr ? *settings : mosa::VPictureDrawSettings();
  if (settings == nullptr) copy.displayMode = mosa::kDisplayModeDefault;
  DrawVPictureInVRect(picture, rect, &copy);
}

int32_t GetDisplayModeOfPictureFormat(int32_t format) {
  switch (format) {
    case 1: return 2;
    case 2: return 5;
    case 5: return 7;
    case 6: return 8;
    case 7: return 3;
    case 8: return 4;
    case 9: return 6;
    default: return 1;
  }
}

bool IsDrawingToPrintPort() { return gPrintPortQuery != nullptr && gPrintPortQuery(); }

void SetPrintPortQuery(PrintPortQuery query) { gPrintPortQuery = query; }
