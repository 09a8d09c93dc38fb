// A window of the headless window server: class, attributes, state, geometry, update area.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Canvas.h"

#include "platform/wm/Geometry.h"
#include "platform/wm/UpdateArea.h"

namespace wm {

using WindowId = uint32_t;  // 0 is no window

// Carbon window classes and attributes.
enum WindowClass : int16_t {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kUtilityWindowClass = 8,
  kHelpWindowClass = 10,
  kSheetWindowClass = 11,
  kToolbarWindowClass = 12,
  kPlainWindowClass = 13,
  kOverlayWindowClass = 14,
  kSheetAlertWindowClass = 15,
  kMenuWindowClass = 100,  // the server's own pop-up menu windows
};

enum WindowAttribute : uint32_t {
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowHorizontalZoomAttribute = 1u << 1,
  kWindowVerticalZoomAttribute = 1u << 2,
  kWindowFullZoomAttribute = (1u << 1) | (1u << 2),
  kWindowCollapseBoxAttribute = 1u << 3,
  kWindowResizableAttribute = 1u << 4,
};

// FindWindow answers.
enum WindowPart : int16_t {
  inDesk = 0,
  inNoWindow = 0,
  inMenuBar = 1,
  inSysWindow = 2,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,
  inZoomOut = 8,
  inCollapseBox = 11,
};

// Ordering layers, back to front.
enum WindowLayer : int16_t { kDocumentLayer = 0, kFloatingLayer = 1, kModalLayer = 2, kUtilityLayer = 3,
                             kHelpLayer = 4, kMenuLayer = 5 };

struct Window {
  WindowId id = 0;
  int16_t windowClass = kDocumentWindowClass;
  uint32_t attributes = 0;
  std::u16string title;
  Rect content;  // global
  bool visible = false;
  bool hilited = false;
  bool collapsed = false;
  bool modal = false;
  bool inStandardState = false;  // zoomed
  Rect userState;                // content before zooming
  intptr_t refCon = 0;
  int16_t kind = 8;  // classic window kind (userKind)
  WindowLayer layer = kDocumentLayer;
  bool independentActivation = false;
  UpdateArea update;         // window-local
  bool updatePending = false;  // an update event is owed for the current area
  std::unique_ptr<gfx::Canvas> canvas;  // the content's pixels, local (0, 0) at the content's top-left
  void* port = nullptr;                 // the toolbox port over the canvas, owned by the toolbox layer
  std::function<bool(int16_t axis, int32_t delta, Point where)> wheelHandler;

  int32_t titleBarHeight() const;
  Rect structure() const;  // global, content plus the title bar
  Rect titleBar() const;   // global
  // Global rectangle of a title-bar box (inGoAway, inCollapseBox, inZoomOut) or of the grow box (inGrow).
  Rect partRect(int16_t part) const;
  bool hasPart(int16_t part) const;
  Point toLocal(Point global) const { return {global.h - content.left, global.v - content.top}; }
  Point toGlobal(Point local) const { return {local.h + content.left, local.v + content.top}; }
};

WindowLayer LayerOfClass(int16_t windowClass);
bool ClassIsModal(int16_t windowClass);

}  // namespace wm
