// The window view: system window, geometry, focus, messages, painter and input routing.
#include "core/views/VWindow.h"

#include <cstring>

#include "core/base/strings/VUniString.h"
#include "core/base/system/VSystem.h"
#include "core/base/system/VTask_Root.h"
#include "core/base/system/VWindowChain.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VPainterVariants.h"
#include "core/graphics/VRect.h"
#include "core/views/VClic.h"
#include "core/views/VEngine.h"
#include "core/views/VFocusMgr.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {

namespace {

// Creation class and attributes of a kind.
struct KindEntry {
  WindowClass windowClass;
  bool titleBar;
};

KindEntry EntryOf(int16_t kind) {
  switch (kind) {
    case kWindowKindMovableAlert:
    case kWindowKindPlainMovableAlert: return {kMovableAlertWindowClass, false};
    case kWindowKindTitledAlert: return {kMovableAlertWindowClass, true};
    case kWindowKindAlert: return {kAlertWindowClass, false};
    case kWindowKindDocument: return {kDocumentWindowClass, true};
    case kWindowKindFloating: return {kFloatingWindowClass, true};
    default: return {kHelpWindowClass, false};
  }
}

template <class T>
void StoreCell(intptr_t parameter, T value) {
  if (parameter != 0) *reinterpret_cast<T*>(parameter) = value;
}

}  // namespace

// ---- Life

VWindow::VWindow(VFrame* owner, int16_t kind, bool growBox, bool zoomBox, bool closeBox) : VView(nullptr) {
  CommonSetUp();
  fOwner = owner;
  fUpdateRegion = NewRgn();
  CreateSystemWindow(kind, growBox, zoomBox, closeBox);
  RegisterLibraryWindow(this);
}

VWindow::VWindow(VFrame* owner, WindowRef systemWindow) : VView(nullptr) {
  CommonSetUp();
  fOwner = owner;
  fForeign = true;
  fWindowRef = systemWindow;
  fUpdateRegion = NewRgn();
  UpdateAbsolutePosition(false);
  if (systemWindow != nullptr) {
    WindowAttributes attributes = 0;
    GetWindowAttributes(systemWindow, &attributes);
    fCloseBox = (attributes & kWindowCloseBoxAttribute) != 0;
    fZoomBox = (attributes & (kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute)) != 0;
    fGrowBox = (GetWVariant(systemWindow) & 2) != 0;
    switch (GetWindowKind(systemWindow)) {
      case 0:
      case 4:
      case 8:
      case 12: fKind = kWindowKindDocument, fTitleBar = true; break;
      case 1: fKind = kWindowKindMovableAlert; break;
      case 2: fKind = kWindowKindAlert; break;
      case 3: fKind = kWindowKindPlainMovableAlert; break;
      case 5: fKind = kWindowKindTitledAlert, fTitleBar = true; break;
      default: fKind = kWindowKindNone, fTitleBar = true; break;
    }
    Str255 title;
    GetWTitle(systemWindow, title);
    VStr<255> text;
    text.FromPString(title, kCharSet_Mac);
    VFrame::SetHelpText(text);
  }
  RegisterLibraryWindow(this);
}

void VWindow::CommonSetUp() {
  fMarginLeft = fMarginRight = fMarginTop = fMarginBottom = 0;
  fHasFocus = false;
  fFocusMgr = new VFocusMgr(this);
  fCheckFocusOnClick = true;
  fVisible = false;
  fHovered = fCaptured = nullptr;
  fLastMouseX = fLastMouseY = 0;
  fNewer = fOlder = nullptr;
}

VWindow::~VWindow() {
  Close();
  delete fPainter;
  fPainter = nullptr;
  ReleaseFocusManager(fFocusMgr);
  fFocusMgr = nullptr;
  UnregisterLibraryWindow(this);
  if (!fForeign) {
    if (fWindowRef != nullptr) DisposeWindow(fWindowRef);
    if (fController != nullptr) fController->RemoveWindow(this);
  }
  if (fUpdateRegion != nullptr) DisposeRgn(fUpdateRegion);
  fUpdateRegion = nullptr;
}

// Deleted at a use count of 1, else one use fewer.
void VWindow::ReleaseFocusManager(VFocusMgr* manager) {
  if (manager == nullptr) return;
  int32_t uses = 0;
  manager->HandleMessage(this, kMsgGetFocusMgrUseCount, reinterpret_cast<intptr_t>(&uses));
  if (uses == 1) {
    delete manager;
  } else {
    manager->HandleMessage(this, kMsgFocusMgrUse, 0);
  }
}

void VWindow::CreateSystemWindow(int16_t kind, bool growBox, bool zoomBox, bool closeBox) {
  fForeign = false;
  fKind = kind;
  fCloseBox = fGrowBox = fZoomBox = fTitleBar = false;
  if (kind < 1 || kind > 8) return;
  const KindEntry entry = EntryOf(kind);
  WindowAttributes attributes = kWindowNoAttributes;
  if (kind == kWindowKindTitledAlert) {
    fCloseBox = closeBox;
    if (closeBox) attributes |= kWindowCloseBoxAttribute;
  } else if (kind == kWindowKindDocument || kind == kWindowKindFloating) {
    fCloseBox = closeBox, fGrowBox = growBox, fZoomBox = zoomBox;
    if (closeBox) attributes |= kWindowCloseBoxAttribute;
    if (growBox) attributes |= kWindowResizableAttribute;
    if (zoomBox) attributes |= kWindowFullZoomAttribute;
    if (kind == kWindowKindDocument) attributes |= kWindowCollapseBoxAttribute;
  }
  fTitleBar = entry.titleBar;
  if (kind == kWindowKindFloating) VEngine::SetNextWindowLayer(2);
  if (kind == kWindowKindHelp || kind == kWindowKindHelpOther) VEngine::SetNextWindowLayer(8);

  const Rect offScreen{-500, -500, -400, -400};
  WindowRef made = nullptr;
  if (CreateNewWindow(entry.windowClass, attributes, &offScreen, &made) != noErr || made == nullptr) return;
  fWindowRef = made;
  if (kind == kWindowKindHelp || kind == kWindowKindHelpOther) {
    SetWindowGroup(made, GetWindowGroupOfClass(kHelpWindowClass));
    SetWindowActivationScope(made, kWindowActivationScopeIndependent);
  }
  const uint8_t empty[1] = {0};
  SetWTitle(made, empty);
  SetWRefCon(made, reinterpret_cast<SRefCon>(this));
  VEngine::SetWindowFocusable(made, fActive);
  VEngine::SetNextWindowLayer(0);
  UpdateAbsolutePosition(false);
  VEngine::HideWindowOnMain(made);
  fVisible = false;
  SetPortWindowPort(made);
  Rect bounds;
  GetPortBounds(GetWindowPort(made), &bounds);
  ClipRect(&bounds);
}

void VWindow::SetController(VTask_Root* task) {
  if (fController != nullptr) fController->RemoveWindow(this);
  fController = task;
  if (fController != nullptr) fController->AddWindow(this);
}

void VWindow::ForgetOwner(VObject* object) {
  if (object != nullptr && static_cast<VObject*>(fOwner) == object) fOwner = nullptr;
}

VWindow* VWindow::FindWindowObject(WindowRef systemWindow) { return FindLibraryWindow(systemWindow); }

void VWindow::GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  left = fMarginLeft, top = fMarginTop, right = fMarginRight, bottom = fMarginBottom;
}

// ---- Geometry

void VWindow::UpdateAbsolutePosition(bool) {
  fAbsoluteX = fAbsoluteY = 0;
  if (fWindowRef != nullptr) {
    Rect structure{0, 0, 0, 0}, content{0, 0, 0, 0};
    GetWindowBounds(fWindowRef, kWindowStructureRgn, &structure);
    GetWindowBounds(fWindowRef, kWindowContentRgn, &content);
    fX = content.left;
    fY = content.top;
    fWidth = content.right - content.left;
    fHeight = content.bottom - content.top;
    fMarginLeft = int16_t(content.left - structure.left);
    fMarginTop = int16_t(content.top - structure.top);
    fMarginRight = int16_t(structure.right - content.right);
    fMarginBottom = int16_t(structure.bottom - content.bottom);
    fVisible = IsWindowVisible(fWindowRef);
  }
  for (int32_t i = 1; i <= GetChildCount(); ++i) GetChild(i)->UpdateAbsolutePosition(false);
}

void VWindow::SetPosition(int32_t x, int32_t y, int32_t redraw) {
  if (fForeign) {
    UpdateAbsolutePosition(false);
    return;
  }
  VEngine::MoveWindowOnMain(fWindowRef, x, y, false);
  VFrame::SetPosition(x, y, redraw);
}

void VWindow::SetSize(int32_t width, int32_t height, int32_t redraw) {
  if (fForeign) {
    UpdateAbsolutePosition(false);
    return;
  }
  VEngine::SizeWindowOnMain(fWindowRef, width, height, false);
  if (fWindowRef != nullptr) SizeWindow(fWindowRef, int16_t(width), int16_t(height), false);
  VFrame::SetSize(width, height, redraw);
  if (GetChildCount() == 1) {
    // A single child always fills the window.
    VFrame* child = GetChild(1);
    child->SetPosition(0, 0, 1);
    child->SetSize(fWidth, fHeight, 1);
  }
}

// ---- Showing, title, activity and focus

bool VWindow::IsShown() const { return fWindowRef != nullptr && IsWindowVisible(fWindowRef); }

void VWindow::SetVisible(bool visible) {
  if (visible == fVisible) return;
  VFrame::SetVisible(visible);
  if (visible) {
    VEngine::ShowWindowOnMain(fWindowRef);
    TakeFocus();
  } else {
    if (fHasFocus) LoseFocus(nullptr);
    VEngine::HideWindowOnMain(fWindowRef);
  }
}

void VWindow::Zoom() {
  if (fZoomed) {
    SetVisible(false);
    SetPosition(fUserRect.left, fUserRect.top, 1);
    SetSize(fUserRect.right - fUserRect.left, fUserRect.bottom - fUserRect.top, 1);
    SetVisible(true);
    fZoomed = false;
    return;
  }
  fUserRect = Rect{int16_t(fY), int16_t(fX), int16_t(fY + fHeight), int16_t(fX + fWidth)};
  Rect screen{0, 0, 0, 0};
  int16_t menuBar = 0;
  if (gSystem != nullptr) {
    gSystem->GetMainScreenRect(screen);
    menuBar = gSystem->GetMenuBarHeight(false);
  } else {
    const wm::Rect frame = wm::WindowServer::shared().mainScreen().frame;
    screen = Rect{int16_t(frame.top), int16_t(frame.left), int16_t(frame.bottom), int16_t(frame.right)};
    menuBar = GetMBarHeight();
  }
  // 16-bit arithmetic, as the window manager's rectangles.
  const int16_t screenWidth = int16_t(screen.right - screen.left);
  const int16_t screenHeight = int16_t(screen.bottom - screen.top);
  const int16_t left = int16_t(screen.left + 10);
  const int16_t top = int16_t(screen.top + menuBar + 10 + (fTitleBar ? 20 : 0));
  const int16_t width = int16_t(screen.left + screenWidth - 10 - left);
  const int16_t height = int16_t(screen.top + screenHeight - 10 - top);
  SetVisible(false);
  SetPosition(left, top, 1);
  SetSize(width, height, 1);
  SetVisible(true);
  fZoomed = true;
}

void VWindow::SetHelpText(const VString& text) {
  VFrame::SetHelpText(text);
  if (fWindowRef != nullptr) SetTitleOf(fWindowRef, text);
}

void VWindow::SetTitleOf(WindowRef systemWindow, const VString& title) {
  if (systemWindow == nullptr) return;
  uint8_t pascal[256] = {0};
  title.ToPString(pascal, 255, kCharSet_Mac);
  SetWTitle(systemWindow, pascal);
}

VUniString* VWindow::CopyTitleOf(WindowRef systemWindow) {
  auto* text = new VStr<255>;
  if (systemWindow != nullptr) {
    Str255 title;
    GetWTitle(systemWindow, title);
    text->FromPString(title, kCharSet_Mac);
  }
  return text;
}

void VWindow::SetActive(bool active) {
  if (active == fActive) return;
  fActive = active;
  if (fWindowRef != nullptr) VEngine::SetWindowFocusable(fWindowRef, active);
}

void VWindow::TakeFocus() {
  if (fHasFocus) return;
  fHasFocus = true;
  if (fFocusMgr != nullptr) fFocusMgr->Activate();
  PropagateActivate(true);
}

void VWindow::LoseFocus(VFrame*) {
  if (!fHasFocus) return;
  PropagateActivate(false);
  if (fFocusMgr != nullptr) fFocusMgr->Deactivate();
  fHasFocus = false;
}

void VWindow::Close() {
  if (fFocusMgr != nullptr) fFocusMgr->Deactivate();
  VView::Close();
}

void VWindow::Idle(bool inBackground) {
  if (!inBackground && fHasFocus && fFocusMgr != nullptr) fFocusMgr->EnsureFocus();
  VView::Idle(inBackground);
}

bool VWindow::IsEnabledInHierarchy() const { return fWindowRef != nullptr && IsWindowHilited(fWindowRef); }

int32_t VWindow::HandleKey(const VKeySwitch& key) {
  return fFocusMgr != nullptr ? fFocusMgr->HandleKey(key, true) : 1;
}

// ---- Messages and commands

bool VWindow::HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) {
  if (code >= kMsgGetFocusMgr && code <= kMsgLostFocus) {
    return fFocusMgr != nullptr && fFocusMgr->HandleMessage(sender, code, parameter);
  }
  switch (code) {
    case kMsgFrameLeaves:
      if (fCaptured == sender) fCaptured = nullptr;
      if (fHovered == sender) fHovered = nullptr;
      return fFocusMgr != nullptr && fFocusMgr->HandleMessage(sender, code, parameter);
    case kMsgBeforeModal:
      LoseFocus(nullptr);
      PropagateActivate(false);
      return true;
    case kMsgAfterModal:
      PropagateActivate(true);
      TakeFocus();
      return true;
    case kMsgHasWindowFocus: return fHasFocus;
    case kMsgGetHoveredFrame: StoreCell<VFrame*>(parameter, fHovered); return true;
    case kMsgDrawGrowBox: {
      if (!fGrowBox) return true;
      auto* painter = reinterpret_cast<VPainter*>(parameter);
      const bool own = painter == nullptr;
      if (own) painter = GetPainter();
      if (painter != nullptr) {
        painter->SaveClip(true);
        painter->DrawGrowIcon();
        painter->RestoreClip();
        if (own) ReleasePainter();
      }
      return true;
    }
    case kMsgCaptureMouse: fCaptured = sender; return true;
    case kMsgReleaseMouse: fCaptured = nullptr; return true;
    case kMsgGetCapturedFrame: StoreCell<VFrame*>(parameter, fCaptured); return true;
    default: break;
  }
  if (fOwner != nullptr) return fOwner->HandleMessage(sender, code, parameter);
  if (fController != nullptr) return fController->HookQueryWith(reinterpret_cast<intptr_t>(sender), code, parameter);
  return false;
}

VCommand* VWindow::GetCommand(int32_t number) {
  if (fController != nullptr) return fController->GetCommand(number);
  return fOwner != nullptr ? fOwner->GetCommand(number) : nullptr;
}

// ---- Painter and invalid areas

VPainter* VWindow::GetPainter() {
  if (fWindowRef == nullptr) return nullptr;
  if (fPainter != nullptr) {
    if (fPainterUsers > 0) return nullptr;
  } else {
    fPainter = new VScreenPainter(GetWindowPort(fWindowRef));
  }
  fPainter->SetLook(VEngine::GetLook());
  fPainter->SetLook(GetLookInForce());
  ++fPainterUsers;
  return fPainter;
}

void VWindow::ReleasePainter() {
  if (fPainter == nullptr) return;
  if (fPainterUsers > 0) --fPainterUsers;
  if (fForeign) {
    delete fPainter;
    fPainter = nullptr;
  } else {
    fPainter->Reset();
  }
}

void VWindow::InvalidateWindowRect(WindowRef window, const Rect* rect, bool validate) {
  InvalidateSystemWindowRect(window, rect, validate);
}

void VWindow::InvalidateSystemWindowRect(WindowRef systemWindow, const Rect* rect, bool validate) {
  if (systemWindow == nullptr) return;
  Rect whole{0, 0, 0, 0};
  if (rect == nullptr) {
    GetPortBounds(GetWindowPort(systemWindow), &whole);
    rect = &whole;
  }
  if (validate) {
    ValidWindowRect(systemWindow, rect);
  } else {
    InvalWindowRect(systemWindow, rect);
  }
}

void VWindow::InvalidateSystemWindowRegion(WindowRef systemWindow, RgnHandle region, bool validate) {
  if (systemWindow == nullptr) return;
  if (region == nullptr) {
    InvalidateSystemWindowRect(systemWindow, nullptr, validate);
    return;
  }
  if (validate) {
    ValidWindowRgn(systemWindow, region);
  } else {
    InvalWindowRgn(systemWindow, region);
  }
}

void VWindow::DragByTitle(VWindow* window) {
  if (window == nullptr) return;
  if (gSystem == nullptr || !gSystem->IsCommandKeyDown()) window->TakeFocus();
  Point start{0, 0};
  GetGlobalMouse(&start);
  VEngine::DragWindowOnMain(window->fWindowRef, start);
}

// ---- Input

bool VWindow::HandleClick(VClic& click) {
  if (fCheckFocusOnClick && !click.IsMouseUp() && fFocusMgr != nullptr) {
    VFrame* focused = fFocusMgr->GetFocusedFrame();
    if (focused != nullptr) {
      bool inside = false;
      if (focused->GetWindowRef() == fWindowRef) {
        VRect r(focused->GetAbsoluteX(), focused->GetAbsoluteY(), focused->GetWidth(), focused->GetHeight());
        inside = r.Contains(click);
      }
      if (!inside && !focused->CanLoseFocus()) return true;  // swallowed
    }
  }
  return VView::HandleClick(click);
}

void VWindow::HandleWheel(VClic& click) {
  for (int32_t i = GetChildCount(); i >= 1; --i) {
    VFrame* child = GetChild(i);
    if (!child->IsShown() || !child->ContainsPoint(click)) continue;
    click.Offset(-child->GetX(), -child->GetY());
    child->HandleWheel(click);
    return;
  }
}

VFrame* VWindow::HitTest(const VPoint& point) {
  if (fHiddenByParent || !fVisible) return nullptr;
  for (int32_t i = GetChildCount(); i >= 1; --i) {
    VFrame* child = GetChild(i);
    if (!child->IsShown()) continue;
    const int32_t dx = child->IsWindow() ? child->GetX() : child->GetAbsoluteX();
    const int32_t dy = child->IsWindow() ? child->GetY() : child->GetAbsoluteY();
    VPoint local(point.GetX() - dx, point.GetY() - dy);
    if (VFrame* found = child->HitTest(local)) return found;
  }
  return VFrame::HitTest(point);
}

void VWindow::TrackMouseMoved(VClic& click) {
  if (!click.IsMouseUp() && fHovered != nullptr && fHovered->WantsMouseTracking()) {
    VClic copy(click);
    copy.SetPosTo(fLastMouseX - fHovered->GetAbsoluteX(), fLastMouseY - fHovered->GetAbsoluteY());
    Idle(true);
    fHovered->TrackMouse(copy);
    int32_t x = 0, y = 0;
    GetMouseLocal(x, y);
    click.SetPosTo(x, y);
  }
  fLastMouseX = click.GetX();
  fLastMouseY = click.GetY();
  const int32_t x = click.GetX(), y = click.GetY();
  if (x >= 0 && x <= fWidth && y >= 0 && y <= fHeight) {
    if (VFrame* frame = FindFrameAt(click, false)) {
      VPoint local(x - frame->GetAbsoluteX(), y - frame->GetAbsoluteY());
      bool entered = false;
      if (frame != fHovered) {
        if (fHovered != nullptr) fHovered->MouseLeft();
        fHovered = frame;
        entered = true;
      }
      frame->MouseMoved(local, entered);
      return;
    }
  }
  if (fHovered != nullptr) fHovered->MouseLeft();
  fHovered = nullptr;
}

void VWindow::SetFocusManager(VFocusMgr* manager) {
  if (manager == nullptr || manager == fFocusMgr) return;
  manager->HandleMessage(reinterpret_cast<VFrame*>(fFocusMgr), kMsgTakeOverFocusMgr, 0);
  ReleaseFocusManager(fFocusMgr);
  fFocusMgr = manager;
  fFocusMgr->HandleMessage(this, kMsgFocusMgrUse, 1);
}

}  // namespace oldmosa
