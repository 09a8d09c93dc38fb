// Window geometry shared by hit testing and frame drawing.
#include "platform/wm/Window.h"

namespace wm {

int32_t Window::titleBarHeight() const {
  switch (windowClass) {
    case kDocumentWindowClass:
    case kMovableAlertWindowClass:
    case kMovableModalWindowClass:
      return 22;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
      return 16;
    default:
      return 0;
  }
}

Rect Window::structure() const {
  Rect s = content;
  if (!collapsed) s.top -= titleBarHeight();
  else s = {content.left, content.top - titleBarHeight(), content.right, content.top};
  return s;
}

Rect Window::titleBar() const {
  int32_t h = titleBarHeight();
  return {content.left, content.top - h, content.right, content.top};
}

// Title-bar boxes sit at the left of the bar, each (bar height - 8) square, 6 pixels apart;
// the grow box is the 15 x 15 square at the bottom right of the content.
Rect Window::partRect(int16_t part) const {
  if (part == inGrow) return {content.right - 15, content.bottom - 15, content.right, content.bottom};
  int32_t bar = titleBarHeight();
  if (bar == 0) return {};
  int32_t s = bar - 8;
  int32_t top = content.top - bar + 4;
  int32_t left = content.left + 8;
  int index = part == inGoAway ? 0 : part == inCollapseBox ? 1 : (part == inZoomIn || part == inZoomOut) ? 2 : -1;
  if (index < 0) return {};
  left += index * (s + 6);
  return {left, top, left + s, top + s};
}

bool Window::hasPart(int16_t part) const {
  switch (part) {
    case inGoAway: return (attributes & kWindowCloseBoxAttribute) && titleBarHeight() > 0;
    case inCollapseBox: return (attributes & kWindowCollapseBoxAttribute) && titleBarHeight() > 0;
    case inZoomIn:
    case inZoomOut: return (attributes & kWindowFullZoomAttribute) && titleBarHeight() > 0;
    case inGrow: return (attributes & kWindowResizableAttribute) && !collapsed;
    default: return false;
  }
}

WindowLayer LayerOfClass(int16_t windowClass) {
  switch (windowClass) {
    case kFloatingWindowClass: return kFloatingLayer;
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kSheetWindowClass:
    case kSheetAlertWindowClass: return kModalLayer;
    case kUtilityWindowClass:
    case kToolbarWindowClass: return kUtilityLayer;
    case kHelpWindowClass:
    case kOverlayWindowClass: return kHelpLayer;
    case kMenuWindowClass: return kMenuLayer;
    default: return kDocumentLayer;
  }
}

bool ClassIsModal(int16_t windowClass) {
  return windowClass >= kAlertWindowClass && windowClass <= kMovableModalWindowClass;
}

}  // namespace wm
