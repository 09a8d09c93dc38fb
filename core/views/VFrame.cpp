// Frames of the older views.
#include "core/views/VFrame.h"

#include <cstring>

#include "core/base/strings/VUniString.h"
#include "core/base/system/LookRoutines.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VPoint.h"
#include "core/graphics/VRect.h"
#include "core/views/VDragger.h"
#include "core/graphics/VRegion.h"
#include "core/views/VClic.h"
#include "core/views/VCursor.h"
#include "core/views/VView.h"
#include "core/views/VWindow.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/script/TextUtilities.h"

namespace oldmosa {

namespace {

constexpr int16_t kStandardTextsList = 9002;

int16_t Clamp16(int64_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

VFrame::VFrame(VView* parent, const VRect* bounds) : fParent(parent) {
  if (fParent != nullptr) {
    fParent->AddChild(this);
    fAbsoluteX = fParent->GetAbsoluteX();
    fAbsoluteY = fParent->GetAbsoluteY();
  }
  if (bounds != nullptr) {
    fX = bounds->GetLeft();
    fY = bounds->GetTop();
    fWidth = bounds->GetWidth();
    fHeight = bounds->GetHeight();
    fAbsoluteX += fX;
    fAbsoluteY += fY;
  } else if (fParent != nullptr) {
    fWidth = fParent->GetWidth();
    fHeight = fParent->GetHeight();
  }
  if (fParent != nullptr) UpdateAbsolutePosition(fParent->HasScrollOrigin());
  // The window view's own object is not complete yet: only frames under a parent ask.
  if (fParent != nullptr && GetWindowRef() != nullptr) Redraw(1);
}

VFrame::~VFrame() {
  if (fParent != nullptr) fParent->HandleMessage(this, kMsgFrameLeaves, 0);
  fClosing = true;
  delete fHelpText;
  fHelpText = nullptr;
  if (fParent != nullptr) fParent->RemoveChild(this);
}

// ---- Place and size

void VFrame::SetPosition(int32_t x, int32_t y, int32_t redraw) {
  if (x == fX && y == fY) return;
  if (fParent != nullptr) {
    if (redraw != 0) Redraw(1);
    fX = x;
    fY = y;
    UpdateAbsolutePosition(fParent->HasScrollOrigin());
    Redraw(redraw);
    return;
  }
  fX = x;
  fY = y;
  if (!IsWindow()) {
    fAbsoluteX = x;
    fAbsoluteY = y;
    UpdateAbsolutePosition(false);
  } else {
    fAbsoluteX = fAbsoluteY = 0;
  }
}

void VFrame::SetSize(int32_t width, int32_t height, int32_t redraw) {
  if (width == fWidth && height == fHeight) return;
  if (IsShown() && redraw != 0) Redraw(1);
  fWidth = width;
  fHeight = height;
  if (IsShown()) Redraw(redraw);
}

void VFrame::UpdateAbsolutePosition(bool parentScrolls) {
  if (fParent == nullptr) return;
  fAbsoluteX = fParent->GetAbsoluteX() + fX;
  fAbsoluteY = fParent->GetAbsoluteY() + fY;
  if (parentScrolls) {
    fAbsoluteX -= fParent->GetScrollOriginX();
    fAbsoluteY -= fParent->GetScrollOriginY();
  }
}

bool VFrame::ContainsLocalPoint(const VPoint& p) const {
  return p.GetX() >= 0 && p.GetX() < fWidth && p.GetY() >= 0 && p.GetY() < fHeight;
}

bool VFrame::ContainsPoint(const VPoint& p) const {
  return p.GetX() >= fX && int64_t(p.GetX()) < int64_t(fX) + fWidth && p.GetY() >= fY &&
         int64_t(p.GetY()) < int64_t(fY) + fHeight;
}

// ---- Drawing

void VFrame::DrawSelf(VPainter& painter) {
  if (fTransparent) return;
  painter.SetLineWidth(1.0);
  painter.SetPenColorIndex(10);
  painter.SetFillColorIndex(0);
  painter.FillRect(0, 0, fWidth, fHeight);
  painter.FrameRect(0, 0, fWidth, fHeight);
}

void VFrame::Redraw(int32_t mode) {
  if (mode == 3) {
    RedrawThroughParents(this);
  } else {
    RedrawRect(0, 0, fWidth, fHeight, mode);
  }
}

void VFrame::RedrawRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) {
  if (mode == 0) return;
  WindowRef window = GetWindowRef();
  if (window == nullptr) return;
  if (mode == 2) {
    VRegion visible;
    GetVisibleRegion(visible);
    if (visible.IsEmpty()) return;
    VPainter* painter = GetPainter();
    if (painter == nullptr) {
      mode = 1;
    } else {
      // The painter's port is in window coordinates, like the visible region.
      painter->SaveClip(false);
      painter->ClipToRegion(visible, true);
      if (fTransparent && fParent != nullptr) {
        // The parent's tree behind the frame, from the parent's origin.
        const bool scrolls = fParent->HasScrollOrigin();
        painter->PushOrigin(-fX + (scrolls ? fParent->GetScrollOriginX() : 0),
                            -fY + (scrolls ? fParent->GetScrollOriginY() : 0));
        fParent->DrawTree(*painter);
        painter->PopOrigin();
      } else {
        DrawTree(*painter);
      }
      painter->RestoreClip();
      ReleasePainter();
    }
  }
  Rect r;
  r.left = Clamp16(int64_t(fAbsoluteX) + x);
  r.top = Clamp16(int64_t(fAbsoluteY) + y);
  r.right = Clamp16(int64_t(fAbsoluteX) + x + width);
  r.bottom = Clamp16(int64_t(fAbsoluteY) + y + height);
  InvalidateWindowRect(window, &r, mode == 2);
}

void VFrame::RedrawThroughParents(VFrame* frame) {
  if (fParent != nullptr) {
    fParent->RedrawThroughParents(frame);
  } else if (frame != nullptr) {
    frame->Redraw(1);
  }
}

void VFrame::RedrawRectThroughParents(const VRect& rect) {
  if (fParent != nullptr) fParent->RedrawRectThroughParents(rect);
}

void VFrame::DrawTree(VPainter& painter) {
  if (!IsShown() || !painter.IsRectInClip(VRect(0, 0, fWidth, fHeight))) return;
  painter.PushClip(0, 0, fWidth, fHeight);
  const int16_t previous = painter.SetLook(fLook);
  const bool scrolls = HasScrollOrigin();
  if (scrolls) painter.PushOrigin(-GetScrollOriginX(), -GetScrollOriginY());
  DrawSelf(painter);
  if (scrolls) painter.PopOrigin();
  painter.SetLook(previous);
  painter.PopClip();
}

// ---- Help text

void VFrame::EnsureHelpText() {
  if (fHelpText == nullptr) fHelpText = new VStr<255>();
}

void VFrame::SetHelpTextFromPString(const uint8_t* text) {
  EnsureHelpText();
  if (fHelpText == nullptr) return;
  if (text == nullptr) {
    fHelpText->Clear();
  } else {
    fHelpText->FromSystemPString(text);
  }
  if (IsShown()) Redraw(1);
}

void VFrame::SetHelpText(const VString& text) {
  EnsureHelpText();
  if (fHelpText == nullptr) return;
  fHelpText->FromString(text, kCurrentElement);
  if (IsShown()) Redraw(1);
}

void VFrame::SetHelpTextFromCString(const char* text) {
  EnsureHelpText();
  if (fHelpText == nullptr) return;
  if (text == nullptr) {
    fHelpText->Clear();
  } else {
    uint8_t pstring[256];
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    pstring[0] = uint8_t(n);
    std::memcpy(pstring + 1, text, n);
    fHelpText->FromSystemPString(pstring);
  }
  if (IsShown()) Redraw(1);
}

void VFrame::GetStandardText1(VString& text) const {
  uint8_t item[256] = {0};
  GetIndString(item, kStandardTextsList, 1);
  text.FromSystemPString(item);
}

void VFrame::GetStandardText2(VString& text) const {
  uint8_t item[256] = {0};
  GetIndString(item, kStandardTextsList, 2);
  text.FromSystemPString(item);
}

// ---- State

void VFrame::SetVisible(bool visible) {
  if (visible == fVisible) return;
  fVisible = visible;
  SetHiddenByParent(!visible);
  Redraw(1);
}

bool VFrame::IsEnabledInHierarchy() const {
  if (!fEnabledFromParent) return fOwnEnabledAnswer;
  return fParent != nullptr && fParent->IsEnabledInHierarchy();
}

void VFrame::SetActive(bool active) {
  if (active == fActive) return;
  HandleMessage(this, kMsgSetActive, active ? 1 : 0);
  fActive = active;
}

// ---- Mouse and keys

bool VFrame::MouseDown(const VClic&) { return false; }
bool VFrame::ControlMouseDown(const VClic&) { return false; }
bool VFrame::MouseUp(const VClic&) { return false; }
bool VFrame::ControlMouseUp(const VClic&) { return false; }

void VFrame::MouseWheel(const VClic& click) {
  if (fHeight < 6) return;
  HandleMessage(this, kMsgLiveScrollStart, 0);
  const intptr_t delta = intptr_t(click.GetWheelDelta()) * -48;
  HandleMessage(this, click.IsShift() ? kMsgScrollHorizontal : kMsgScrollVertical, delta);
  HandleMessage(this, kMsgLiveScrollEnd, 0);
}

int32_t VFrame::HandleKey(const VKeySwitch&) { return 1; }

bool VFrame::HandleClick(VClic& click) {
  if (click.IsMouseUp()) return click.IsControl() ? ControlMouseUp(click) : MouseUp(click);
  return click.IsControl() ? ControlMouseDown(click) : MouseDown(click);
}

int32_t VFrame::DispatchKeyAlongChain(const VKeySwitch& key) {
  VFrame* frame = this;
  int32_t answer = frame->HandleKey(key);
  // A chain that loops back on itself ends when it comes round.
  while (answer == 1 && frame->fNextKeyFrame != nullptr && frame->fNextKeyFrame != this) {
    frame = frame->fNextKeyFrame;
    answer = frame->HandleKey(key);
  }
  return answer;
}

// ---- Focus

void VFrame::LoseFocus(VFrame* newFocus) {
  fHasFocus = false;
  HandleMessage(this, kMsgLostFocus, reinterpret_cast<intptr_t>(newFocus));
}

void VFrame::TakeFocus() {
  fHasFocus = true;
  HandleMessage(this, kMsgTookFocus, 0);
}

void VFrame::SetFocusListener(bool listener) { HandleMessage(this, kMsgSetFocusListener, listener ? 1 : 0); }

bool VFrame::RequestFocus() {
  if (fHasFocus) return true;
  fHasFocus = HandleMessage(this, kMsgRequestFocus, 0);
  return fHasFocus;
}

void VFrame::MakeDefaultFocus() { HandleMessage(this, kMsgMakeDefaultFocus, 0); }

void* VFrame::AskCell(int32_t code) {
  void* cell = nullptr;
  if (!HandleMessage(this, code, reinterpret_cast<intptr_t>(&cell))) return nullptr;
  return cell;
}

VFocusMgr* VFrame::GetFocusManager() { return static_cast<VFocusMgr*>(AskCell(kMsgGetFocusMgr)); }
VFrame* VFrame::GetDefaultFocus() { return static_cast<VFrame*>(AskCell(kMsgGetDefaultFocus)); }
VFrame* VFrame::GetFocusedFrame() { return static_cast<VFrame*>(AskCell(kMsgGetFocusedFrame)); }

bool VFrame::HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) {
  return fParent != nullptr && fParent->HandleMessage(sender, code, parameter);
}

// ---- Pointer and cursor

void VFrame::MouseMoved(const VPoint& point, bool entered) {
  if (entered) {
    SetCursorAt(point);
  } else {
    MouseMovedInside(point);
  }
}

void VFrame::SetCursorAt(const VPoint& point) {
  if (gCursor != nullptr) gCursor->SetCursorID(GetCursorAt(point), false);
}

void VFrame::MouseMovedInside(const VPoint& point) { SetCursorAt(point); }

void VFrame::GetMouseLocal(int32_t& x, int32_t& y) const {
  Point mouse{0, 0};
  GetGlobalMouse(&mouse);
  int32_t ox = 0, oy = 0;
  GetGlobalOrigin(ox, oy);
  x = mouse.h - ox;
  y = mouse.v - oy;
}

// ---- Hit testing

VFrame* VFrame::FindFrameAt(const VPoint&, bool enabledOnly) {
  if (fHiddenByParent || !fVisible || (enabledOnly && !fEnabled)) return nullptr;
  return this;
}

VFrame* VFrame::HitTest(const VPoint& point) { return IsShown() && ContainsLocalPoint(point) ? this : nullptr; }

VFrame* VFrame::FindDropFrame(VDragger* dragger, const VPoint& point) {
  if (!IsShown()) return nullptr;
  const VDragDropProperties* properties = GetDragDropProperties();
  if (properties == nullptr || properties->GetFlags() == 0) return nullptr;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  properties->GetMargins(left, top, right, bottom);
  const int64_t x = point.GetX(), y = point.GetY();
  if (x < -int64_t(left) || y < -int64_t(top) || x >= int64_t(fWidth) + right || y >= int64_t(fHeight) + bottom) {
    return nullptr;
  }
  return AcceptsDrop(dragger, point) ? this : nullptr;
}

bool VFrame::AcceptsDrop(VDragger* dragger, const VPoint&) {
  const VDragDropProperties* properties = GetDragDropProperties();
  return properties != nullptr && properties->Accepts(dragger);
}

// ---- Window and parents

VWindow* VFrame::GetWindow() const { return fParent != nullptr ? fParent->GetWindow() : nullptr; }

WindowRef VFrame::GetWindowRef() const {
  // Up the parents: the root (the window view) answers.
  if (fParent != nullptr) return fParent->GetWindowRef();
  VWindow* window = GetWindow();
  return window != nullptr && window != static_cast<const VFrame*>(this) ? window->GetWindowRef() : nullptr;
}

VPainter* VFrame::GetPainter() {
  if (fParent == nullptr) return nullptr;
  VPainter* painter = fParent->GetPainter();
  if (painter == nullptr) return nullptr;
  painter->PushOrigin(fX, fY);
  if (fParent->HasScrollOrigin()) painter->PushOrigin(-fParent->GetScrollOriginX(), -fParent->GetScrollOriginY());
  painter->SetLook(GetLookInForce());
  return painter;
}

void VFrame::ReleasePainter() {
  if (fParent != nullptr) fParent->ReleasePainter();
}

void VFrame::InvalidateWindowRect(WindowRef window, const Rect* rect, bool validate) {
  if (fParent != nullptr) fParent->InvalidateWindowRect(window, rect, validate);
}

VShortcut* VFrame::FindShortcut(int32_t commandNumber) {
  return fParent != nullptr ? fParent->FindShortcut(commandNumber) : nullptr;
}

VCommand* VFrame::GetCommand(int32_t number) { return fParent != nullptr ? fParent->GetCommand(number) : nullptr; }

void VFrame::SetParent(VView* parent) {
  if (parent == fParent) return;
  HandleMessage(this, kMsgFrameLeaves, 0);
  if (fParent != nullptr) {
    fParent->RemoveChild(this);
    // The old place, while the frame still knows its window.
    Redraw(1);
  }
  fParent = parent;
  if (parent != nullptr) {
    parent->AddChild(this);
    UpdateAbsolutePosition(parent->HasScrollOrigin());
    Redraw(1);
  }
}

void VFrame::SetParentQuiet(VView* parent) {
  if (parent == fParent) return;
  if (fParent != nullptr) fParent->RemoveChild(this);
  fParent = parent;
  if (parent != nullptr) {
    parent->AddChild(this);
    UpdateAbsolutePosition(parent->HasScrollOrigin());
  }
}

VFrame* VFrame::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VFrame(newParent);
  if (copy != nullptr) copy->CopyFrom(newParent, *this, painter);
  return copy;
}

void VFrame::CopyFrom(VView* newParent, const VFrame& source, VPainter*) {
  fX = source.fX;
  fY = source.fY;
  fWidth = source.fWidth;
  fHeight = source.fHeight;
  fAbsoluteX = source.fAbsoluteX;
  fAbsoluteY = source.fAbsoluteY;
  fCursorId = source.fCursorId;
  fEnabled = source.fEnabled;
  SetActive(source.fActive);
  fId = source.fId;
  fLook = source.fLook;
  fVisible = source.fVisible;
  fDrawingEnabled = source.fDrawingEnabled;
  fHiddenByParent = source.fHiddenByParent;
  fParent = newParent;
  if (source.fHelpText != nullptr) SetHelpText(*source.fHelpText);
}

void VFrame::ScrollBits(int32_t dx, int32_t dy, VRegion& region) {
  const int64_t adx = dx < 0 ? -int64_t(dx) : dx, ady = dy < 0 ? -int64_t(dy) : dy;
  WindowRef window = GetWindowRef();
  if (adx >= fWidth || ady >= fHeight || window == nullptr) {
    region.SetFromRect(0, 0, fWidth, fHeight);
    return;
  }
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(window);
  RgnHandle oldClip = NewRgn();
  GetClip(oldClip);
  VRegion visible;
  GetVisibleRegion(visible);
  SetClip(visible.GetRgn());
  Rect r{Clamp16(fAbsoluteY), Clamp16(fAbsoluteX), Clamp16(int64_t(fAbsoluteY) + fHeight),
         Clamp16(int64_t(fAbsoluteX) + fWidth)};
  RgnHandle uncovered = NewRgn();
  ScrollRect(&r, int16_t(dx), int16_t(dy), uncovered);
  OffsetRgn(uncovered, Clamp16(-int64_t(fAbsoluteX)), Clamp16(-int64_t(fAbsoluteY)));
  region.SetRgn(uncovered, true);
  SetClip(oldClip);
  DisposeRgn(oldClip);
  SetPort(saved);
}

void VFrame::GetVisibleRegion(VRegion& region) const {
  if (fParent == nullptr) {
    region.SetFromRect(fAbsoluteX, fAbsoluteY, fWidth, fHeight);
    return;
  }
  fParent->GetVisibleRegion(region);
  if (region.IsEmpty()) return;
  region.IntersectRect(fAbsoluteX, fAbsoluteY, fWidth, fHeight);
  bool after = false;
  for (int32_t i = 1; i <= fParent->GetChildCount() && !region.IsEmpty(); ++i) {
    VFrame* sibling = fParent->GetChild(i);
    if (!after) {
      after = sibling == this;
      continue;
    }
    if (sibling->IsShown()) {
      region.DiffRect(sibling->fAbsoluteX, sibling->fAbsoluteY, sibling->fWidth, sibling->fHeight);
    }
  }
}

// ---- Plain operations

void VFrame::GetGlobalOrigin(int32_t& x, int32_t& y) const {
  x = fAbsoluteX;
  y = fAbsoluteY;
  WindowRef window = GetWindowRef();
  Rect content{0, 0, 0, 0};
  if (window != nullptr && GetWindowBounds(window, kWindowContentRgn, &content) == noErr) {
    x += content.left;
    y += content.top;
  }
}

int16_t VFrame::GetLookInForce() const {
  const VFrame* frame = this;
  while (frame->fLook < -1 && frame->fParent != nullptr) frame = frame->fParent;
  return frame->fLook;
}

VLookHandler* VFrame::GetLookHandler() const { return oldmosa::GetLookHandler(GetLookInForce()); }

void VFrame::DrawLookBox(VPainter& painter, int16_t kind, int16_t state, const VString* label, const VShape* shape,
                         int32_t flags) {
  if (shape != nullptr) {
    VRect r(*shape);
    painter.DrawLookBox(kind, state, r.GetLeft(), r.GetTop(), r.GetWidth(), r.GetHeight(), label, flags);
  } else {
    painter.DrawLookBox(kind, state, 0, 0, fWidth, fHeight, label, flags);
  }
}

bool VFrame::IsInside(const VView* view, bool directOnly) const {
  if (view == nullptr) return false;
  if (directOnly) return fParent == view;
  for (const VView* p = fParent; p != nullptr; p = p->GetParent()) {
    if (p == view) return true;
  }
  return false;
}

bool VFrame::IsAtGrowBox() const {
  VWindow* window = GetWindow();
  if (window == nullptr || !window->HasGrowBox()) return false;
  const int64_t dx = int64_t(window->GetWidth()) - (int64_t(fAbsoluteX) + fWidth);
  const int64_t dy = int64_t(window->GetHeight()) - (int64_t(fAbsoluteY) + fHeight);
  return dx > -3 && dx < 3 && dy > -3 && dy < 3;
}

void VFrame::OffsetPointToAbsolute(VPoint& point) const { point.SetPosTo(fAbsoluteX, fAbsoluteY); }

void VFrame::GetLocalPoint(const VPoint& point, int32_t& x, int32_t& y) const {
  x = point.GetX();
  y = point.GetY();
}

void VFrame::SetPosAndSize(int32_t x, int32_t y, int32_t width, int32_t height, int32_t redraw) {
  SetPosition(x, y, redraw);
  SetSize(width, height, redraw);
}

}  // namespace oldmosa
