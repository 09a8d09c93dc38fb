// The picture player (DrawPicture) and the pixel-depth fix-up that runs before it on a
// picture handle. Seeds are pictures recorded through OpenPicture, plus kept crash inputs.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/graphics/FixPICTBeforeDrawing.h"
#include "fuzz/FuzzSupport.h"
#include "platform/gfx/Canvas.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace {

GWorldPtr NewWorld(int16_t w, int16_t h) {
  GWorldPtr g = nullptr;
  Rect r{0, 0, h, w};
  if (NewGWorld(&g, 32, &r, nullptr, nullptr, 0) != noErr) return nullptr;
  GetPortCanvas(g)->engine = &gfx::fixedMetricsTextEngine();
  return g;
}

zkfuzz::Bytes Record(GWorldPtr world, GWorldPtr source, int scene) {
  SetGWorld(world, nullptr);
  Rect frame{0, 0, 48, 64};
  PicHandle pic = OpenPicture(&frame);
  RGBColor navy{0x1000, 0x2000, 0x8000};
  Pattern pat;
  Rect clip{2, 2, 46, 62};
  ClipRect(&clip);
  if (scene == 0) {
    RGBForeColor(&navy);
    Rect r{5, 5, 30, 40};
    PaintRect(&r);
    PenSize(2, 3);
    Rect o{8, 25, 40, 60};
    FrameOval(&o);
    Rect rr{20, 5, 40, 30};
    FillRoundRect(&rr, 12, 8, GetQDGlobalsGray(&pat));
    MoveTo(0, 47);
    LineTo(63, 20);
    TextSize(10);
    MoveTo(10, 40);
    DrawString(reinterpret_cast<ConstStr255Param>("\x05Hello"));
  } else if (scene == 1) {
    PolyHandle tri = OpenPoly();
    MoveTo(30, 10);
    LineTo(60, 10);
    LineTo(45, 40);
    LineTo(30, 10);
    ClosePoly();
    PaintPoly(tri);
    FramePoly(tri);
    KillPoly(tri);
    RgnHandle rgn = NewRgn(), b = NewRgn();
    SetRectRgn(rgn, 5, 5, 25, 25);
    SetRectRgn(b, 10, 10, 20, 20);
    DiffRgn(rgn, b, rgn);
    PaintRgn(rgn);
    DisposeRgn(rgn);
    DisposeRgn(b);
  } else {
    Rect from{0, 0, 8, 8}, to{10, 10, 18, 18};
    GrafPtr port;
    GetPort(&port);
    CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(port), &from, &to, srcCopy, nullptr);
  }
  ClosePicture();
  const auto* p = reinterpret_cast<const uint8_t*>(*pic);
  zkfuzz::Bytes out(p, p + GetHandleSize(reinterpret_cast<Handle>(pic)));
  KillPicture(pic);
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  GWorldPtr world = NewWorld(64, 48), source = NewWorld(8, 8);
  zkfuzz::Seeds seeds;
  for (int s = 0; s < 3; ++s) seeds.push_back({"picture-" + std::to_string(s), Record(world, source, s)});
  DisposeGWorld(source);
  DisposeGWorld(world);
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static GWorldPtr world = NewWorld(64, 48);
  SetGWorld(world, nullptr);
  Handle h = NewHandle(Size(size));
  if (h == nullptr) return 0;
  if (size != 0) std::memcpy(*h, data, size);
  oldmosa::FixPICTBeforeDrawing(h);
  Rect frame{0, 0, 48, 64};
  DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
  Rect bounds;
  QDGetPictureBounds(reinterpret_cast<PicHandle>(h), &bounds);
  DisposeHandle(h);
  return 0;
}
