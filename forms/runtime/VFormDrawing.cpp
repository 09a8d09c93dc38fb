// Drawing a form context: the update paths, the shared painter and graphic context, highlight
// outlines and drawing durations.
#include "forms/runtime/VFormDrawing.h"

#include <chrono>

#include "core/graphics/VPainter.h"
#include "core/controls/WidgetDrawing.h"
#include "forms/runtime/VFormContext.h"
#include "forms/runtime/VFormObject.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace {

uint64_t SteadyDrawingCounter() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

VFormDurations::Counter gDrawingCounter = &SteadyDrawingCounter;
uint64_t gDrawingFrequency = 1000000000ull;

constexpr uint16_t kHighlightMarkBlue = 0x0004;
constexpr uint16_t kHighlightMarkRed = 0x0008;

bool IsDrawableHere(const FormObjectDefinition* d, int32_t filter) {
  if (d->object == nullptr || (d->flags & kFormObjectHidden) != 0) return false;
  return d->object->MatchesFilter(filter);
}

bool RectsMeet(const Rect& a, const Rect& b) {
  Rect out;
  return SectRect(&a, &b, &out);
}

// A region owned for the scope of a call.
struct FormDrawingRgn {
  RgnHandle rgn = NewRgn();
  ~FormDrawingRgn() { DisposeRgn(rgn); }
};

}  // namespace

// ---- Durations

void VFormDurations::SetCounter(Counter counter, uint64_t frequency) {
  gDrawingCounter = counter != nullptr ? counter : &SteadyDrawingCounter;
  gDrawingFrequency = counter != nullptr && frequency > 0 ? frequency : 1000000000ull;
}

uint64_t VFormDurations::ReadCounter() { return gDrawingCounter(); }
uint64_t VFormDurations::GetFrequency() { return gDrawingFrequency; }

void VFormDurations::Record(uint32_t stamp, uint64_t start) {
  const uint64_t now = ReadCounter();
  const int64_t oldest = int64_t(stamp) - 20;
  for (auto it = fEntries.begin(); it != fEntries.end() && int64_t(it->first) < oldest;) it = fEntries.erase(it);
  fEntries.emplace(stamp, now - start);
}

bool VFormDurations::Sum(uint32_t stamp, uint64_t& sum, int32_t& count) const {
  sum = 0;
  count = 0;
  const int64_t from = int64_t(stamp) - 5;
  for (const auto& [when, duration] : fEntries) {
    if (int64_t(when) < from) continue;
    sum += duration;
    ++count;
  }
  return count > 0;
}

bool VFormDurations::GetAverageMilliseconds(uint32_t stamp, int32_t& milliseconds) const {
  uint64_t sum = 0;
  int32_t count = 0;
  if (!Sum(stamp, sum, count)) return false;
  milliseconds = int32_t(double(sum) / (double(count) * double(gDrawingFrequency)) * 1000.0);
  return true;
}

// ---- Form contexts

oldmosa::GCVI_Handler* VFormContext::GetWidgetHandler() const {
  return fWidgetHandler != nullptr ? fWidgetHandler : oldmosa::VI_Manager::GetDefaultHandler();
}

RgnHandle VFormContext::ComputeObjectRgn() {
  if (fObjectRgn == nullptr) fObjectRgn = NewRgn();
  SetEmptyRgn(fObjectRgn);
  for (FormObjectDefinition* d = fPageObjects; d != nullptr; d = d->next)
    if (d->object != nullptr && (d->flags & kFormObjectHidden) == 0) d->object->AddRectToRgn(fObjectRgn);
  return fObjectRgn;
}

void VFormContext::DrawUpdateRegion(RgnHandle region) {
  if (region == nullptr || EmptyRgn(region)) return;
  FormDrawingRgn savedClip, clip, work;
  GetClip(savedClip.rgn);
  RgnHandle objects = ComputeObjectRgn();
  if (EmptyRgn(objects))
    CopyRgn(region, clip.rgn);
  else
    DiffRgn(region, objects, clip.rgn);
  SetClip(clip.rgn);

  const Rect content = GetClippedContentRect(true);
  RectRgn(work.rgn, &content);
  SectRgn(work.rgn, region, work.rgn);
  if (!EmptyRgn(work.rgn)) {
    // Headless windows draw as classic windows; the off-screen buffer is not built yet.
    if (!fSelfErasing) {
      Rect bounds;
      GetRegionBounds(work.rgn, &bounds);
      mosa::VGraphicContext* gc = RetainGraphicContext(nullptr);
      mosa::VColor back;
      fBackColor.Resolve(back, GetWidgetHandler());
      GetWidgetHandler()->PaintFormBackground(gc, bounds, back);
      ReleaseGraphicContext(gc);
    }
    if (!DrawsDetailRows()) DrawObjects(work.rgn, 1, -1);
  }
  SetClip(savedClip.rgn);
}

void VFormContext::DrawObjects(RgnHandle region, int32_t flag, int32_t filter) {
  FormDrawingRgn savedClip, clip;
  GetClip(savedClip.rgn);
  SectRgn(savedClip.rgn, region, clip.rgn);
  SetClip(clip.rgn);
  Rect clipBounds;
  GetRegionBounds(clip.rgn, &clipBounds);
  const bool rectangular = IsRegionRectangular(clip.rgn);
  PenNormal();

  mosa::VGraphicContext* gc = nullptr;
  oldmosa::VPainter* painter = nullptr;
  auto dropContext = [&] {
    if (gc != nullptr) {
      gc->RestoreContext();
      ReleaseGraphicContext(gc);
      gc = nullptr;
    }
  };
  auto dropPainter = [&] {
    if (painter != nullptr) {
      ReleasePainter();
      painter = nullptr;
    }
  };
  const bool profiling = fProfiling;
  for (FormObjectDefinition* d = fPageObjects; d != nullptr; d = d->next) {
    if (!IsDrawableHere(d, filter)) continue;
    VFormObject* object = d->object;
    Rect r = object->GetObjectRect(false);
    if (rectangular) {
      if (d->kind == kFormKindLine) {
        // A line counts as the rectangle of its end points, grown when straight.
        if (r.top == r.bottom || r.left == r.right) InsetRect(&r, -1, -1);
      }
      if (!RectsMeet(r, clipBounds)) continue;
    } else if (!RectInRgn(&r, clip.rgn)) {
      continue;
    }
    if (fHighlightDepth > 0 && (d->flags & (kHighlightMarkBlue | kHighlightMarkRed)) != 0) continue;
    const uint64_t start = profiling ? VFormDurations::ReadCounter() : 0;
    switch (object->GetDrawingModel()) {
      case 1:
        dropContext();
        if (painter == nullptr) painter = RetainPainter();
        if (painter != nullptr) painter->SetLook(GetWidgetHandler()->GetLookKind());
        object->DrawOnPainter(painter, flag);
        break;
      case 2:
        dropPainter();
        if (gc == nullptr) {
          gc = RetainGraphicContext(nullptr);
          if (gc != nullptr) gc->SaveContext();
        }
        if (gc != nullptr) {
          gc->SaveContext();
          const bool antiAliasing = gc->IsAntiAliasingEnabled();
          gc->DisableAntiAliasing();
          object->DrawOnContext(gc, flag);
          gc->SetAntiAliasing(antiAliasing);
          gc->RestoreContext();
        }
        break;
      case 0:
        dropContext();
        dropPainter();
        object->DrawOnPainter(nullptr, flag);
        break;
      default:
        break;
    }
    if (profiling) {
      VFormDurations* durations = object->RetainDurations();
      durations->Record(fProfileStamp, start);
      durations->Release();
    }
  }
  if (fHighlightDepth > 0) {
    dropPainter();
    if (gc == nullptr) {
      gc = RetainGraphicContext(nullptr);
      if (gc != nullptr) gc->SaveContext();
    }
    if (gc != nullptr) DrawHighlights(gc, clipBounds);
  }
  dropContext();
  dropPainter();
  SetClip(savedClip.rgn);
}

void VFormContext::DrawObjectsInRect(const Rect& r, int32_t flag, int32_t filter) {
  FormDrawingRgn region;
  RectRgn(region.rgn, &r);
  DrawObjects(region.rgn, flag, filter);
}

void VFormContext::DrawRegion(RgnHandle region, mosa::VGraphicContext* gc) {
  if (region == nullptr || EmptyRgn(region)) return;
  FormDrawingRgn work, content;
  RgnHandle objects = ComputeObjectRgn();
  if (EmptyRgn(objects))
    CopyRgn(region, work.rgn);
  else
    DiffRgn(region, objects, work.rgn);
  const Rect bounds = GetClippedContentRect(true);
  RectRgn(content.rgn, &bounds);
  SectRgn(work.rgn, content.rgn, work.rgn);
  if (!EmptyRgn(work.rgn) && !fIsList) DrawObjectsQuartz(work.rgn, gc, 1, -1);
}

void VFormContext::DrawObjectsQuartz(RgnHandle region, mosa::VGraphicContext* gc, int32_t flag, int32_t filter) {
  if (region == nullptr || EmptyRgn(region) || gc == nullptr) return;
  Rect bounds;
  GetRegionBounds(region, &bounds);
  gc->SaveContext();
  gc->ClipRect(mosa::VRect::MAC_FromQDRect(bounds));
  for (FormObjectDefinition* d = fPageObjects; d != nullptr; d = d->next) {
    if (!IsDrawableHere(d, filter)) continue;
    VFormObject* object = d->object;
    const Rect r = object->GetObjectRect(false);
    if (object->GetDrawingModel() == 2) {
      if (!RectInRgn(&r, region)) continue;
      gc->SaveContext();
      object->DrawOnContext(gc, flag);
      gc->RestoreContext();
    } else {
      // Objects that cannot draw here show as a translucent magenta box.
      gc->SetFillColor(mosa::VColor{242, 8, 132, 127});
      gc->FillRect(mosa::VRect::MAC_FromQDRect(r));
    }
  }
  gc->RestoreContext();
}

void VFormContext::DrawPortVisibleRegion(const Rect* r) {
  GrafPtr port = nullptr;
  GetPort(&port);
  if (port == nullptr) return;
  FormDrawingRgn visible;
  GetPortVisibleRegion(port, visible.rgn);
  if (r != nullptr) {
    FormDrawingRgn limit;
    RectRgn(limit.rgn, r);
    SectRgn(visible.rgn, limit.rgn, visible.rgn);
  }
  DrawUpdateRegion(visible.rgn);
}

void VFormContext::SetHighlightMode(bool on) {
  for (FormObjectDefinition* d = fPageObjects; d != nullptr; d = d->next)
    d->flags &= uint16_t(~(kHighlightMarkBlue | kHighlightMarkRed));
  fHighlightDepth += on ? 1 : -1;
}

void VFormContext::DrawHighlights(mosa::VGraphicContext* gc, const Rect& area) {
  if (gc == nullptr) return;
  gc->SaveContext();
  for (FormObjectDefinition* d = fPageObjects; d != nullptr; d = d->next) {
    if (d->object == nullptr || (d->flags & (kHighlightMarkBlue | kHighlightMarkRed)) == 0) continue;
    const bool blue = (d->flags & kHighlightMarkBlue) != 0, red = (d->flags & kHighlightMarkRed) != 0;
    Rect r = d->object->GetWindowRect(-1);
    if (r.right - r.left <= 1 && r.bottom - r.top <= 1) InsetRect(&r, -1, -1);
    const mosa::VColor color{uint8_t(red ? 255 : 0), 0, uint8_t(blue ? 255 : 0), 255};
    if (RectsMeet(r, area)) {
      gc->SetFillColor(color);
      gc->FillRect(mosa::VRect::MAC_FromQDRect(r));
      continue;
    }
    gc->SetLineColor(color);
    gc->SetLineStdPattern(1002);
    // Lines run along pixel centres.
    if (blue) {
      const float y = (r.top >= area.bottom ? float(area.bottom - 1) : float(area.top)) + 0.5f;
      gc->DrawLine(float(r.left), y, float(r.right), y);
    } else {
      const float x = (r.left >= area.right ? float(area.right - 1) : float(area.left)) + 0.5f;
      gc->DrawLine(x, float(r.top), x, float(r.bottom));
    }
  }
  gc->RestoreContext();
}
