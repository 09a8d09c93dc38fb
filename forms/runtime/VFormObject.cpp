// The form object base: construction from its definition, geometry, visibility, update batching.
#include "forms/runtime/VFormObject.h"

#include <algorithm>
#include <string>

#include "core/controls/WidgetDrawing.h"
#include "forms/runtime/VFormContext.h"
#include "platform/mosa/graphics/VGraphicContext.h"
#include "forms/runtime/VFormDrawing.h"
#include "forms/runtime/VFormObjectRef.h"
#include "language/runtime/DataSources.h"

namespace {

bool RectIsZero(const Rect& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

Rect IntersectRects(const Rect& a, const Rect& b) {
  Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
  if (r.bottom < r.top || r.right < r.left) r = Rect{0, 0, 0, 0};
  return r;
}

}  // namespace

VFormObject::VFormObject(VFormContext* context, FormObjectDefinition* definition, int32_t page)
    : fDefinition(definition), fContext(context), fPage(page) {
  if (definition != nullptr) {
    uint8_t sizing = definition->sizing;
    fHorizontalSizing = (sizing & 1) != 0 ? 1 : (sizing & 2) != 0 ? 2 : 0;
    fVerticalSizing = (sizing & 4) != 0 ? 1 : (sizing & 8) != 0 ? 2 : 0;
    uint8_t kind = definition->kind;
    if (kind == kFormKindField || kind == kFormKindVariable || kind == kFormKindListBox) {
      fDialect = definition->dialect;
      fHideFocusRing = definition->hideFocusRing != 0;
    }
    if (kind == kFormKindVariable) {
      fShortcutText = definition->shortcutText;
      fShortcutKeyCode = definition->shortcutKeyCode;
      fShortcutModifiers = definition->shortcutModifiers;
    }
  }
  fTitleReference.SetNull(true);
  fDataSource = new VDataSource_null();
  fUUID.Regenerate();
}

VFormObject::~VFormObject() {
  VDataSource* source = fDataSource;
  fDataSource = nullptr;
  if (source != nullptr) source->Release();
  if (fDurations != nullptr) fDurations->Release();
}

void VFormObject::GetName(mosa::VString& out) const {
  if (fDefinition != nullptr) {
    out = fDefinition->name;
  } else {
    out.Clear();
  }
}

saisierec* VFormObject::GetSaisierec() const { return fContext != nullptr ? fContext->GetSaisierec() : nullptr; }
oldmosa::VZkDatabase* VFormObject::GetDatabase() const {
  return fContext != nullptr ? fContext->GetDatabase() : nullptr;
}
int32_t VFormObject::GetProcessNumber() const { return fContext != nullptr ? fContext->GetProcessNumber() : 0; }

void VFormObject::SetEnabled(bool enabled) {
  if (fEnabled == enabled) return;
  fEnabled = enabled;
  if (fInstalled) DoSetEnabled(enabled, -1);
  InvalidateLayout(false);
}

bool VFormObject::MatchesUUID(const mosa::VUUID& uuid) const { return uuid == fUUID; }

void VFormObject::SetDataSource(VDataSource* source) {
  if (source == fDataSource) return;
  if (source != nullptr) source->Retain();
  if (fDataSource != nullptr) fDataSource->Release();
  fDataSource = source;
}

// ---- Rectangles

Rect VFormObject::GetDefinedRect() const { return fDefinition != nullptr ? fDefinition->rect : Rect{0, 0, 0, 0}; }

Rect VFormObject::GetWindowRect(int32_t row) const {
  Rect r = GetDefinedRect();
  return fContext != nullptr ? fContext->FormToWindowRect(r, row) : r;
}

Rect VFormObject::GetObjectRect(bool) const {
  Rect r = GetWindowRect(-1);
  if (fDefinition != nullptr && fDefinition->kind == kFormKindLine) {
    int16_t pen = fDefinition->colors != nullptr ? fDefinition->colors->penSize : 1;
    int16_t thickness = pen > 0 ? pen : 1;
    bool reverse = fDefinition->lineDirection != 0;
    int32_t height = r.bottom - r.top;
    int32_t width = r.right - r.left;
    if (height >= -1 && height <= 1) {
      if (reverse) {
        r.top = int16_t(r.bottom - thickness);
      } else {
        r.bottom = int16_t(r.top + thickness);
      }
    } else if (width >= -1 && width <= 1) {
      if (reverse) {
        r.left = int16_t(r.right - thickness);
      } else {
        r.right = int16_t(r.left + thickness);
      }
    }
  }
  // Border allowances belong to the border styles (not built yet): none here.
  return r;
}

bool VFormObject::ContainsPoint(Point point, int32_t row) const {
  if (IsHidden()) return false;
  Rect r = GetWindowRect(row);
  return point.v >= r.top && point.v < r.bottom && point.h >= r.left && point.h < r.right;
}

Rect VFormObject::GetClipRect() const {
  Rect clip = fContext != nullptr ? fContext->GetClippedContentRect(false) : Rect{-32768, -32768, 32767, 32767};
  int16_t markers[4];
  if (fContext == nullptr || !fContext->GetListMarkers(markers)) return clip;
  Rect header = fContext->FormToWindowRect(Rect{markers[1], 0, markers[2], 0}, -1);
  if (IsInDetail(false)) {
    clip.top = header.top;
    clip.bottom = header.bottom;
  } else if (IsAboveDetail(false)) {
    clip.bottom = header.top;
  } else if (IsBelowDetail(false, true)) {
    clip.top = header.bottom;
  }
  return clip;
}

void VFormObject::CheckWindowRect() {
  Rect now = GetWindowRect(-1);
  Rect old = fLastWindowRect;
  if (now.top == old.top && now.left == old.left && now.bottom == old.bottom && now.right == old.right) return;
  fLastWindowRect = now;
  WindowRectChanged(old, now);
}

bool VFormObject::SetRect(const Rect& r, bool redraw) {
  if (fDefinition == nullptr) return false;
  Rect old = fDefinition->rect;
  bool wasInDetail = IsInDetail(false);
  fDefinition->rect = r;
  bool nowInDetail = IsInDetail(false);
  fDefinition->rect = old;
  if (wasInDetail == nowInDetail) {
    if (redraw) Invalidate(false, true);
    fDefinition->rect = r;
    CheckWindowRect();
    if (redraw) Invalidate(false, true);
  } else {
    Uninstall(false);
    if (redraw) Invalidate(false, true);
    fDefinition->rect = r;
    Install(false);
    if (redraw) Invalidate(false, true);
  }
  if (fContext != nullptr) fContext->InvalidateFormSize();
  return true;
}

// ---- Areas

bool VFormObject::AreaTest(int32_t which, bool partial, bool pastFooter) const {
  int16_t m[4];  // footer, header, detail, break
  if (fContext == nullptr || !fContext->GetListMarkers(m)) return false;
  Rect r = GetDefinedRect();
  switch (which) {
    case 0:  // in detail
      return partial ? (r.top < m[2] && r.bottom > m[1]) : (r.top >= m[1] && r.bottom <= m[2]);
    case 1:  // above detail
      return partial ? r.top < m[1] : r.bottom < m[1];
    case 2:  // break area
      return partial ? ((r.bottom <= m[3] && r.bottom > m[2]) || (r.top >= m[2] && r.top < m[3]))
                     : (r.top >= m[2] && r.bottom <= m[3]);
    default:  // below detail
      if (m[3] >= (partial ? r.bottom : r.top)) return false;
      return r.bottom > m[0] ? pastFooter : true;
  }
}

bool VFormObject::IsInDetail(bool partial) const { return AreaTest(0, partial, false); }
bool VFormObject::IsAboveDetail(bool partial) const { return AreaTest(1, partial, false); }
bool VFormObject::IsInBreakArea(bool partial) const { return AreaTest(2, partial, false); }
bool VFormObject::IsBelowDetail(bool partial, bool pastFooter) const { return AreaTest(3, partial, pastFooter); }

// ---- Visibility

bool VFormObject::IsHidden(int32_t) const {
  return fDefinition != nullptr && (fDefinition->flags & kFormObjectHidden) != 0;
}

void VFormObject::SetHidden(bool hidden, int32_t part) {
  if (fDefinition == nullptr || IsHidden(part) == hidden) return;
  if (hidden) {
    fDefinition->flags |= kFormObjectHidden;
  } else {
    fDefinition->flags &= uint16_t(~kFormObjectHidden);
  }
  if (IsVisibleInContext(true)) {
    fNeedsUpdate = true;
    fPendingUpdate = Rect{0, 0, 0, 0};
  }
  if (fInstalled) DoSetHidden(hidden, part);
}

bool VFormObject::IsVisibleInContext(bool includingHidden) const {
  if (fContext != nullptr && fContext->DrawsDetailRows() && IsInDetail(true)) return false;
  if (!includingHidden && IsHidden()) return false;
  const VFormObject* object = this;
  for (int guard = 0; object != nullptr && guard < 64; ++guard) {
    VFormContext* context = object->fContext;
    if (context == nullptr) break;
    if (object->fPage != 0 && object->fPage != context->GetCurrentPage()) return false;
    object = context->GetSubformObject();
  }
  return true;
}

bool VFormObject::IsOnCurrentPage() const {
  return fPage == 0 || (fContext != nullptr && fPage == fContext->GetCurrentPage());
}

bool VFormObject::IsShownNow() const {
  if (IsHidden() || !fInstalled) return false;
  if (!IsInDetail(false)) return true;
  if (fContext == nullptr || !fContext->IsRowInEntry()) return false;
  // Row conditions ask the list-form context's highlight (not built yet): shown.
  return true;
}

void VFormObject::DoInstall(bool flag) {
  fLastWindowRect = GetWindowRect(-1);
  Install(flag);
  fInstalled = true;
}

void VFormObject::DoUninstall(bool flag) {
  Uninstall(flag);
  fInstalled = false;
}

// ---- Update batching

void VFormObject::Invalidate(bool includingHidden, bool wholeFrame) {
  if (fContext == nullptr || !IsVisibleInContext(includingHidden)) return;
  Rect r = IntersectRects(GetObjectRect(true), GetClipRect());
  int32_t v = GetVerticalScrollBarWidth();
  int32_t h = GetHorizontalScrollBarHeight();
  if (!wholeFrame && (v != 0 || h != 0)) {
    Rect w = GetWindowRect(-1);
    std::vector<Rect> parts{r};
    auto subtract = [&](const Rect& strip) {
      std::vector<Rect> out;
      for (const Rect& p : parts) {
        Rect i = IntersectRects(p, strip);
        if (RectIsZero(i) || i.top == i.bottom || i.left == i.right) {
          out.push_back(p);
          continue;
        }
        if (p.top < i.top) out.push_back(Rect{p.top, p.left, i.top, p.right});
        if (i.bottom < p.bottom) out.push_back(Rect{i.bottom, p.left, p.bottom, p.right});
        if (p.left < i.left) out.push_back(Rect{i.top, p.left, i.bottom, i.left});
        if (i.right < p.right) out.push_back(Rect{i.top, i.right, i.bottom, p.right});
      }
      parts = out;
    };
    if (v != 0) subtract(Rect{w.top, w.right, w.bottom, int16_t(std::min(32767, w.right + v))});
    if (h != 0) subtract(Rect{w.bottom, w.left, int16_t(std::min(32767, w.bottom + h)), w.right});
    fContext->InvalidateRects(parts);
    return;
  }
  fContext->InvalidateRect(r);
}

void VFormObject::InvalidatePart(const Rect& p, bool includingHidden) {
  if (fContext == nullptr || !IsVisibleInContext(includingHidden)) return;
  Rect w = GetWindowRect(-1);
  auto clamp = [](int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); };
  int16_t top = clamp(w.top + p.top);
  int16_t left = clamp(w.left + p.left);
  Rect r{top, left, clamp(top + (p.bottom - p.top)), clamp(left + (p.right - p.left))};
  fContext->InvalidateRect(IntersectRects(r, GetClipRect()));
}

void VFormObject::InvalidateLayout(bool includingHidden) {
  if (!IsVisibleInContext(includingHidden)) return;
  fNeedsUpdate = true;
  fPendingUpdate = Rect{0, 0, 0, 0};
}

void VFormObject::AccumulateUpdateRect(const Rect& r, bool includingHidden) {
  if (!IsVisibleInContext(includingHidden)) return;
  if (fNeedsUpdate && RectIsZero(fPendingUpdate)) return;
  if (!fNeedsUpdate) {
    fNeedsUpdate = true;
    if (RectIsZero(fPendingUpdate)) {
      fPendingUpdate = r;
      return;
    }
  }
  fPendingUpdate = Rect{std::min(fPendingUpdate.top, r.top), std::min(fPendingUpdate.left, r.left),
                        std::max(fPendingUpdate.bottom, r.bottom), std::max(fPendingUpdate.right, r.right)};
}

void VFormObject::UpdateDisplay() {
  if (!fInstalled) {
    if (!IsInDetail(false)) UpdateUninstalled();
    return;
  }
  bool pending = fNeedsUpdate;
  fNeedsUpdate = false;
  bool redraw = true;
  if (!(IsInDetail(false) && (fContext == nullptr || !fContext->IsRowInEntry()))) redraw = !UpdateFromData(pending);
  if (redraw && pending) {
    if (RectIsZero(fPendingUpdate)) {
      Invalidate(true, true);
    } else {
      InvalidatePart(fPendingUpdate, true);
    }
  }
  fPendingUpdate = Rect{0, 0, 0, 0};
}

// ---- Classification

bool VFormObject::IsFilledKind() const {
  uint8_t kind = GetKind();
  if (kind > 21) return true;
  switch (kind) {
    case 6: case 10: case 11: case 18: case 19: case 20: case 21:
      return false;
    case 2: case 3: case 4: case 5:
      return fDefinition->colors != nullptr && fDefinition->colors->fill > 0;
    default:
      return true;
  }
}

bool VFormObject::MatchesFilter(int32_t filter) const {
  if (filter == -1) return true;
  bool area;
  if ((filter & 0xF) == 0xF) {
    area = true;
  } else {
    bool partial = (filter & 0x20) != 0;
    if ((filter & 2) != 0 && IsInDetail(partial)) {
      area = true;
    } else if ((filter & 1) != 0 && IsAboveDetail(partial)) {
      area = true;
    } else if ((filter & 8) != 0 && IsBelowDetail(partial, true)) {
      area = true;
    } else if ((filter & 4) != 0) {
      area = IsInBreakArea(partial);
    } else {
      area = false;
    }
  }
  if ((filter & 0x10) != 0) area = !area;
  uint32_t classes = uint32_t(filter) >> 16;
  bool passes = area && ((filter & 0x100) == 0 || (fClassFlags & classes) == classes) &&
                ((filter & 0x40) == 0 || !IsPluginArea());
  if (!passes && (filter & 0x80) != 0) return IsFilledKind();
  return passes;
}

bool VFormObject::IsSplitter(bool* vertical) const {
  if (fDefinition == nullptr || fDefinition->kind != kFormKindVariable) return false;
  uint8_t k = fDefinition->subtype;
  bool splitter = k == 29 || ((k == 2 || k == 7 || k == 8 || k == 18 || k == 27 || k == 28) && fDefinition->subtype2 == 16);
  if (splitter && vertical != nullptr) {
    const Rect& r = fDefinition->rect;
    *vertical = (r.right - r.left) < (r.bottom - r.top);
  }
  return splitter;
}

// ---- References and focus

bool VFormObject::NameMatches(const mosa::VString& pattern) const {
  if (fDefinition == nullptr) return false;
  // Object designations take "*" as a wildcard as well as the language's "@".
  std::u16string text(pattern.View());
  if (text.find(u'*') == std::u16string::npos) return fDefinition->name.EqualToString_Like(pattern, false);
  for (char16_t& c : text) {
    if (c == u'*') c = u'@';
  }
  return fDefinition->name.EqualToString_Like(mosa::VString(text.c_str()), false);
}

bool VFormObject::MatchesReference(const VFormObjectRef* reference) const {
  if (reference == nullptr) return false;
  if (reference->DesignatesByName()) return NameMatches(reference->GetName());
  PointerRecord record;
  ClearPointerRecord(record);
  GetPointerRecord(record, 0, 0, 0);
  return reference->MatchesPointer(fContext != nullptr ? fContext->GetLanguageContext() : nullptr, record);
}

bool VFormObject::GetPointerRecord(PointerRecord& out, int32_t, int32_t, int32_t) const {
  ClearPointerRecord(out);
  return fDataSource != nullptr && fDataSource->MakePointer(out);
}

bool VFormObject::IsFocusableKind() const {
  uint8_t kind = GetKind();
  return kind == kFormKindField || kind == kFormKindVariable || kind == kFormKindSubform || kind > 21;
}

bool VFormObject::CanFocus(int32_t reason, int32_t, void* data) const {
  return fEnabled && IsFocusableKind() && !IsHidden() && IsOnCurrentPage() && CanTakeFocus(reason, data);
}

bool VFormObject::IsFocusable(int32_t row) const { return CanFocus(0, row, nullptr); }

namespace {
VFormObject::ContextDrawer gFormObjectDrawer = nullptr;
}  // namespace

void VFormObject::SetContextDrawer(ContextDrawer drawer) { gFormObjectDrawer = drawer; }

void VFormObject::DrawOnContext(mosa::VGraphicContext* gc, int32_t flag) {
  // Plain objects stand for the control classes, which are not built yet: the controls layer
  // draws them through their drawing objects.
  if (gFormObjectDrawer != nullptr) gFormObjectDrawer(this, gc, flag);
}

oldmosa::GCVI_Handler* VFormObject::GetDrawingHandler() const {
  // Static pictures always use the default handler.
  const uint8_t kind = GetKind();
  if (fDefinition != nullptr && fDefinition->handler != nullptr && kind != 10 && kind != 21)
    return static_cast<oldmosa::GCVI_Handler*>(fDefinition->handler);
  return oldmosa::VI_Manager::GetDefaultHandler();
}

int32_t VFormObject::GetBorderAllowance(int32_t borderStyle) {
  switch (borderStyle) {
    case 1:
    case 2:
    case 7: return 2;
    case 3:
    case 4:
    case 6: return 3;
    case 5: return 4;
    default: return 0;
  }
}

void VFormObject::InsetForBorder(Rect& r) const {
  const int32_t a = GetBorderAllowance(fDefinition != nullptr ? fDefinition->borderStyle : 0);
  InsetRect(&r, int16_t(-a), int16_t(-a));
}

void VFormObject::ResolveColors(const oldmosa::VZkColor& fore, const oldmosa::VZkColor& back,
                                mosa::VColor& foreOut, mosa::VColor& backOut,
                                oldmosa::GCVI_Handler* handler) const {
  if (fore.GetIndex() >= 0 && back.GetIndex() >= 0) {
    foreOut = fore.GetColor();
    backOut = back.GetColor();
    return;
  }
  if (handler == nullptr) handler = GetDrawingHandler();
  // The context's activity is not tracked yet: drawn as active.
  handler->GetObjectColors(fore, back, foreOut, backOut, 1);
}

void VFormObject::ApplyStoredColors(mosa::VGraphicContext* gc, const oldmosa::VZkColor& fore,
                                    const oldmosa::VZkColor& back, oldmosa::GCVI_Handler* handler) const {
  if (gc == nullptr) return;
  mosa::VColor f, b;
  ResolveColors(fore, back, f, b, handler);
  gc->SetTextColor(f);
  gc->SetLineColor(f);
  gc->SetFillColor(b);
}

void VFormObject::BlendRowHighlight(const mosa::VColor& highlight, mosa::VColor& color) {
  if (color.red == 255 && color.green == 255 && color.blue == 255) {
    color = mosa::VColor{highlight.red, highlight.green, highlight.blue, 255};
    return;
  }
  auto mix = [](uint8_t h, uint8_t a) { return uint8_t(h * 150 / 255 + a * 105 / 255); };
  color = mosa::VColor{mix(highlight.red, color.red), mix(highlight.green, color.green),
                       mix(highlight.blue, color.blue), 255};
}

void VFormObject::AddRectToRgn(RgnHandle rgn) const {
  if (!fHostsView || rgn == nullptr) return;
  const Rect r = GetWindowRect(-1);
  RgnHandle add = NewRgn();
  RectRgn(add, &r);
  UnionRgn(rgn, add, rgn);
  DisposeRgn(add);
}

VFormDurations* VFormObject::RetainDurations() {
  if (fDurations == nullptr) fDurations = new VFormDurations();
  fDurations->Retain();
  return fDurations;
}
