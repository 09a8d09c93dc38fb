// The painter's kinds of port.
#include "core/graphics/VPainterVariants.h"

#include <algorithm>

#include "core/base/memory/ColorPacking.h"
#include "core/base/values/VImageData.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VRegion.h"
#include "core/views/VFrame.h"
#include "platform/gfx/Canvas.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

namespace {

// Where painters that owned their port leave the current port.
void FrontWindowPortCurrent() {
  WindowRef front = FrontWindow();
  SetGWorld(front != nullptr ? reinterpret_cast<CGrafPtr>(GetWindowPort(front)) : nullptr, nullptr);
}

// The off-screen level: frame, previous port and device, frame position.
struct OffscreenLevel {
  VFrame* frame;
  CGrafPtr port;
  GDHandle device;
  int32_t x, y;
};

}  // namespace

VScreenPainter::VScreenPainter(CGrafPtr windowPort) : VPainter(windowPort, true) {}

VScreenPainter::~VScreenPainter() {
  if (IsDrawingOffscreen()) DiscardOffscreen();
}

void VScreenPainter::BeginOffscreen(VFrame* frame) {
  if (frame == nullptr || IsDrawingOffscreen() || GetAttachedPort() == nullptr) return;
  const int32_t x = frame->GetAbsoluteX(), y = frame->GetAbsoluteY();
  const Rect local{0, 0, int16_t(std::clamp(frame->GetHeight(), 1, 32767)),
                   int16_t(std::clamp(frame->GetWidth(), 1, 32767))};
  CGrafPtr oldPort = nullptr;
  GDHandle oldDevice = nullptr;
  GetGWorld(&oldPort, &oldDevice);
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 0, &local, nullptr, nullptr, 6) != noErr || world == nullptr) return;
  LockPixels(GetGWorldPixMap(world));
  // Text in the image is laid out as in the window.
  if (gfx::Canvas* windowCanvas = GetPortCanvas(GetAttachedPort())) GetPortCanvas(world)->engine = windowCanvas->engine;
  SaveClip(true);
  std::vector<uintptr_t>& saves = OffscreenSaveStack();
  saves.push_back(reinterpret_cast<uintptr_t>(frame));
  saves.push_back(reinterpret_cast<uintptr_t>(oldPort));
  saves.push_back(reinterpret_cast<uintptr_t>(oldDevice));
  saves.push_back(uintptr_t(intptr_t(x)));
  saves.push_back(uintptr_t(intptr_t(y)));
  PushOrigin(-x, -y);
  SetGWorld(world, nullptr);
  SetCurrentPort(world);
  SetOffscreenOffset(x, y);
  ClipToPortRect(VRect(0, 0, local.right, local.bottom), false);
  ForgetPortState();
}

namespace {
OffscreenLevel TopLevel(const std::vector<uintptr_t>& saves) {
  const size_t n = saves.size();
  return OffscreenLevel{reinterpret_cast<VFrame*>(saves[n - 5]), reinterpret_cast<CGrafPtr>(saves[n - 4]),
                        reinterpret_cast<GDHandle>(saves[n - 3]), int32_t(intptr_t(saves[n - 2])),
                        int32_t(intptr_t(saves[n - 1]))};
}
}  // namespace

void VScreenPainter::EndCopy(const VShape* rect, const VRegion* region, bool keep) {
  std::vector<uintptr_t>& saves = OffscreenSaveStack();
  if (!IsDrawingOffscreen() || saves.size() < 5) return;
  const OffscreenLevel level = TopLevel(saves);
  if (!keep) saves.resize(saves.size() - 5);
  GWorldPtr world = GetCurrentPort();
  CGrafPtr window = GetAttachedPort();
  int32_t scrollX = 0, scrollY = 0;
  const VPainterViewServices& services = GetPainterViewServices();
  if (level.frame->IsView() && services.scrollOffsets != nullptr &&
      !services.scrollOffsets(*reinterpret_cast<const VView*>(level.frame), scrollX, scrollY))
    scrollX = scrollY = 0;
  SetGWorld(level.port, level.device);
  Rect source;
  GetPortBounds(world, &source);
  const VShape* shape = rect != nullptr ? rect : nullptr;
  VRect regionBox;
  if (region != nullptr) {
    regionBox = VRect(region->GetLeft(), region->GetTop(), region->GetWidth(), region->GetHeight());
    shape = &regionBox;
  }
  if (shape != nullptr) {
    const int32_t left = shape->GetLeft() + GetOriginX() - scrollX, top = shape->GetTop() + GetOriginY() - scrollY;
    source = Rect{int16_t(std::clamp(top, -32767, 32767)), int16_t(std::clamp(left, -32767, 32767)),
                  int16_t(std::clamp(top + shape->GetHeight(), -32767, 32767)),
                  int16_t(std::clamp(left + shape->GetWidth(), -32767, 32767))};
  }
  Rect dest = source;
  OffsetRect(&dest, int16_t(level.x), int16_t(level.y));
  SetCurrentPort(window);
  SetOffscreenOffset(0, 0);
  RestoreClip();
  if (keep) SaveClip(false);
  {
    CGrafPtr previous = nullptr;
    GDHandle previousDevice = nullptr;
    GetGWorld(&previous, &previousDevice);
    SetGWorld(window, nullptr);
    ApplyClip();
    RGBColor fore{}, back{};
    ::GetForeColor(&fore);
    ::GetBackColor(&back);
    ForeColor(blackColor);
    BackColor(whiteColor);
    RgnHandle mask = nullptr;
    if (region != nullptr && (mask = NewRgn()) != nullptr) {
      CopyRgn(region->GetRgn(), mask);
      OffsetRgn(mask, int16_t(region->GetOriginX() + GetOriginX() + level.x - scrollX),
                int16_t(region->GetOriginY() + GetOriginY() + level.y - scrollY));
    }
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(window), &source, &dest, srcCopy, mask);
    if (mask != nullptr) DisposeRgn(mask);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    SetGWorld(previous, previousDevice);
  }
  ForgetPortState();
  if (IsGrowIconPending()) {
    DrawGrowIcon();
    SetGrowIconPending(false);
  }
  SetGWorld(level.port, level.device);
  if (keep) {
    SetCurrentPort(world);
    SetOffscreenOffset(level.x, level.y);
    LockPixels(GetGWorldPixMap(world));
    Rect bounds;
    GetPortBounds(world, &bounds);
    ClipToPortRect(VRect(0, 0, bounds.right, bounds.bottom), false);
    ForgetPortState();
  } else {
    UnlockPixels(GetGWorldPixMap(world));
    DisposeGWorld(world);
    PopOrigin();
  }
}

void VScreenPainter::DiscardOffscreen() {
  std::vector<uintptr_t>& saves = OffscreenSaveStack();
  if (!IsDrawingOffscreen() || saves.size() < 5) return;
  PopOrigin();
  const OffscreenLevel level = TopLevel(saves);
  saves.resize(saves.size() - 5);
  SetGWorld(level.port, level.device);
  GWorldPtr world = GetCurrentPort();
  UnlockPixels(GetGWorldPixMap(world));
  DisposeGWorld(world);
  SetCurrentPort(GetAttachedPort());
  SetOffscreenOffset(0, 0);
  RestoreClip();
  ForgetPortState();
}

void VScreenPainter::Reset() {
  if (IsDrawingOffscreen()) DiscardOffscreen();
  VPainter::Reset();
}

VOffscreenPainter::VOffscreenPainter(int32_t width, int32_t height, int16_t depth)
    : VPainter(nullptr, true), fWidth(width), fHeight(height) {
  const Rect bounds{0, 0, int16_t(std::clamp(height, 1, 32767)), int16_t(std::clamp(width, 8, 32767))};
  if (NewGWorld(&fWorld, depth, &bounds, nullptr, nullptr, 0) != noErr || fWorld == nullptr) {
    fWorld = nullptr;
    if (NewGWorld(&fWorld, depth, &bounds, nullptr, nullptr, 4) != noErr) fWorld = nullptr;
  }
  // Without a world the painter stays detached and draws nothing.
  if (fWorld != nullptr) AttachPort(fWorld);
}

VOffscreenPainter::~VOffscreenPainter() {
  ReleasePort(true);
  FrontWindowPortCurrent();
  if (fWorld != nullptr) DisposeGWorld(fWorld);
}

VPictData* VOffscreenPainter::MakePicture() {
  if (fWorld == nullptr || !LockPixels(GetGWorldPixMap(fWorld))) return nullptr;
  CGrafPtr oldPort = nullptr;
  GDHandle oldDevice = nullptr;
  GetGWorld(&oldPort, &oldDevice);
  SetGWorld(fWorld, nullptr);
  RGBColor fore{}, back{};
  ::GetForeColor(&fore);
  ::GetBackColor(&back);
  RGBColor lookFore{}, lookBack{};
  UnpackRGBColor(GetLookColor(10), lookFore);
  UnpackRGBColor(GetLookColor(0), lookBack);
  RGBForeColor(&lookFore);
  RGBBackColor(&lookBack);
  Rect bounds;
  GetPortBounds(fWorld, &bounds);
  Rect frame{bounds.top, bounds.left, int16_t(bounds.top + std::clamp(fHeight, 0, 32767)),
             int16_t(bounds.left + std::clamp(fWidth, 0, 32767))};
  PicHandle picture = OpenPicture(&frame);
  if (picture != nullptr) {
    ClipRect(&frame);
    const BitMap* bits = GetPortBitMapForCopyBits(fWorld);
    CopyBits(bits, bits, &frame, &frame, srcCopy, nullptr);
    ::ClosePicture();
  }
  RGBForeColor(&fore);
  RGBBackColor(&back);
  SetGWorld(oldPort, oldDevice);
  return picture != nullptr ? new VPictData(picture, true) : nullptr;
}

VComputingPainter::VComputingPainter() : VPainter(nullptr, true) {
  fOwnPort = CreateNewPort();
  AttachPort(fOwnPort);
  PushOrigin(20000, 20000);
}

VComputingPainter::~VComputingPainter() {
  ReleasePort(true);
  FrontWindowPortCurrent();
  if (fOwnPort != nullptr) DisposePort(fOwnPort);
}

VPictureRecorder::VPictureRecorder(int32_t x, int32_t y, int32_t width, int32_t height) : VPainter(nullptr, true) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  fOwnsPort = true;
  SetUseATSUI(false);
  CGrafPtr port = CreateNewPort();
  AttachPort(port);
  if (port == nullptr) return;
  SetGWorld(port, nullptr);
  const Rect frame{int16_t(std::clamp(y, -32767, 32767)), int16_t(std::clamp(x, -32767, 32767)),
                   int16_t(std::clamp(int64_t(y) + height, int64_t(-32767), int64_t(32767))),
                   int16_t(std::clamp(int64_t(x) + width, int64_t(-32767), int64_t(32767)))};
  fPicture = OpenPicture(&frame);
  fPictureOpen = fPicture != nullptr;
}

VPictureRecorder::VPictureRecorder(CGrafPtr port) : VPainter(port, true) { SetUseATSUI(false); }

PicHandle VPictureRecorder::ClosePicture() {
  if (!fPictureOpen) return nullptr;
  SetGWorld(GetAttachedPort(), nullptr);
  ::ClosePicture();
  fPictureOpen = false;
  PicHandle picture = fPicture;
  fPicture = nullptr;
  return picture;
}

VPictureRecorder::~VPictureRecorder() {
  if (fPictureOpen) KillPicture(ClosePicture());
  CGrafPtr port = GetAttachedPort();
  ReleasePort(true);
  if (fOwnsPort) {
    FrontWindowPortCurrent();
    if (port != nullptr) DisposePort(port);
  }
}

StPortSetter::StPortSetter(CGrafPtr port) { fChanged = QDSwapPort(port, &fPrevious); }

StPortSetter::~StPortSetter() { QDSwapPort(fPrevious, nullptr); }

}  // namespace oldmosa
