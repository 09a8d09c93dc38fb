// Stand-in window: registration in the window chain around the system window's life, its
// painter, its invalid rectangles and its focus manager.
#include "core/views/VWindow.h"

#include "core/base/system/VWindowChain.h"
#include "core/graphics/VPainter.h"
#include "core/views/VFocusMgr.h"

namespace oldmosa {

VWindow::VWindow(WindowClass windowClass, const Rect& contentBounds) : VView(nullptr) {
  WindowRef made = nullptr;
  if (CreateNewWindow(windowClass, kWindowNoAttributes, &contentBounds, &made) == noErr) {
    fWindowRef = made;
    fOwnsWindowRef = true;
  }
  TakeSize();
  RegisterLibraryWindow(this);
}

VWindow::VWindow(WindowRef existing) : VView(nullptr), fWindowRef(existing) {
  TakeSize();
  RegisterLibraryWindow(this);
}

VWindow::~VWindow() {
  UnregisterLibraryWindow(this);
  // The children leave while the focus manager can still hear them.
  Close();
  delete fFocusMgr;
  fFocusMgr = nullptr;
  delete fPainter;
  if (fOwnsWindowRef && fWindowRef != nullptr) DisposeWindow(fWindowRef);
}

void VWindow::TakeSize() {
  fFocusMgr = new VFocusMgr(this);
  Rect content{0, 0, 0, 0};
  if (fWindowRef != nullptr && GetWindowBounds(fWindowRef, kWindowContentRgn, &content) == noErr) {
    fWidth = content.right - content.left;
    fHeight = content.bottom - content.top;
  }
}

bool VWindow::IsShown() const { return fWindowRef != nullptr && IsWindowVisible(fWindowRef); }

bool VWindow::IsEnabledInHierarchy() const { return fWindowRef != nullptr && IsWindowHilited(fWindowRef); }

VPainter* VWindow::GetPainter() {
  if (fWindowRef == nullptr || fPainter != nullptr) return nullptr;
  fPainter = new VPainter(GetWindowPort(fWindowRef));
  if (fPainter != nullptr) fPainter->SetLook(GetLookInForce());
  return fPainter;
}

void VWindow::ReleasePainter() {
  delete fPainter;
  fPainter = nullptr;
}

void VWindow::InvalidateWindowRect(WindowRef window, const Rect* rect, bool validate) {
  if (window == nullptr) return;
  Rect whole{0, 0, 0, 0};
  if (rect == nullptr) {
    GetPortBounds(GetWindowPort(window), &whole);
    rect = &whole;
  }
  if (validate) {
    ValidWindowRect(window, rect);
  } else {
    InvalWindowRect(window, rect);
  }
}

bool VWindow::HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) {
  if (fFocusMgr != nullptr && ((code >= kMsgGetFocusMgr && code <= kMsgLostFocus) || code == kMsgFrameLeaves)) {
    return fFocusMgr->HandleMessage(sender, code, parameter);
  }
  return false;
}

}  // namespace oldmosa
