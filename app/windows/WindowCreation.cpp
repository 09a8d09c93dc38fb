// Windows by type code, the process window stacks and form windows.
#include "app/windows/WindowCreation.h"

#include <algorithm>
#include <cstdlib>

#include "app/services/VZkToolbar.h"
#include "app/windows/WindowTable.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/dialogs/MainTaskMessages.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/wm/WindowServer.h"

namespace {

// Attribute numbers of the creation by class.
enum : int {
  kAttrCloseBox = 1, kAttrZoomBox = 2, kAttrCollapseBox = 4, kAttrResizable = 5, kAttrSideTitleBar = 6,
  kAttrToolbarButton = 7, kAttrUnified = 8, kAttrTextured = 9, kAttrNoTitleBar = 10,
  kAttrNoContentSeparator = 12, kAttrNoActivates = 18, kAttrCompositing = 20, kAttrLiveResize = 29,
};

constexpr int16_t kToolbarClearance = 30;

int32_t gSystemVersionCode = 9;
bool gModalTypeFlag = false;
int32_t gCreatedWindows = 0;

// No Cocoa window host here: no type is ever accepted.
bool CocoaAcceptsWindowType(int32_t, int32_t, uint32_t) { return false; }

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

wm::Rect ToWm(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Rect ToQD(const wm::Rect& r) { return {Clamp16(r.top), Clamp16(r.left), Clamp16(r.bottom), Clamp16(r.right)}; }

bool Meets(const wm::Rect& a, const wm::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int16_t DefinitionOfType(int32_t type) {
  if (InRange(type, 720, 735)) return int16_t(type + 336);
  if (InRange(type, 1984, 1999)) return int16_t(type - 928);
  return int16_t(type);
}

int32_t RunningProcess() { return GetCurrentProcessNumber(); }

// Step 11 of the creation: the screen, the tool bar and the screen area of a resizable window.
void ConstrainNewWindow(WindowRef window) {
  ConstrainWindowToScreen(window, kWindowStructureRgn,
                          kWindowConstrainMayResize | kWindowConstrainMoveRegardlessOfFit |
                              kWindowConstrainAllowPartial,
                          nullptr, nullptr);
  const wm::WindowServer& server = wm::WindowServer::shared();
  VZkToolbar* toolbar = VZkToolbar::Get();
  const bool toolbarShown = toolbar != nullptr && toolbar->IsVisible();
  const int32_t toolbarHeight = toolbarShown ? toolbar->GetHeight() : 0;
  const wm::Rect firstVisible = server.mainScreen().visible;
  if (toolbarShown) {
    Rect content{}, bar{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    WindowRef barWindow = toolbar->GetWindow();
    const bool barKnown = barWindow != nullptr && GetWindowBounds(barWindow, kWindowStructureRgn, &bar) == noErr;
    if (barKnown && Meets(ToWm(content), firstVisible) && content.top < bar.bottom)
      MoveWindow(window, content.left, Clamp16(content.top + kToolbarClearance), false);
  }
  WindowAttributes attributes = 0;
  GetWindowAttributes(window, &attributes);
  const WindowAttributes zoomAndSize =
      kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute | kWindowResizableAttribute;
  if ((attributes & zoomAndSize) != kWindowResizableAttribute) return;
  Rect structure{};
  if (GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr) return;
  wm::Rect area = firstVisible;
  bool first = true;
  for (size_t i = 0; i < server.screens().size(); ++i)
    if (server.screens()[i].frame.contains(wm::Point{structure.left, structure.top})) {
      area = server.screens()[i].visible;
      first = i == 0;
      break;
    }
  if (first) area.top += toolbarHeight;
  wm::Rect s = ToWm(structure);
  bool changed = false;
  if (s.height() > area.height()) {
    s.bottom = s.top + area.height();
    changed = true;
  }
  if (s.width() > area.width()) {
    s.right = s.left + area.width();
    changed = true;
  }
  if (changed) {
    const Rect r = ToQD(s);
    SetWindowBounds(window, kWindowStructureRgn, &r);
  }
}

// The level-6 group lies directly in front of the alert group; the window server's layers are
// fixed, so it is the front of the modal layer.
WindowGroupRef ModalGroupOfItsOwn() {
  static WindowGroupRef group = GetWindowGroupOfClass(kAlertWindowClass);
  return group;
}

}  // namespace

int32_t LevelForWindowType(int32_t type, int32_t level) {
  if (level != 0) return level;
  if (type == 1 || type == 5) return kWindowLevelModal;
  if (type == 255) return kWindowLevelExclusive;
  if (InRange(type, 720, 735) || InRange(type, 1984, 1999)) return kWindowLevelFloating;
  return kWindowLevelDocument;
}

WindowTypePlan PlanWindowOfType(int32_t type, int32_t level, bool sheet, uint32_t options, int32_t systemVersionCode) {
  WindowTypePlan plan;
  std::vector<int>& a = plan.attributes;
  a.push_back(kAttrLiveResize);
  if (options & kWindowOptionCompositing) a.push_back(kAttrCompositing);
  if (options & kWindowOptionTextured) {
    a.push_back(kAttrTextured);
    a.push_back(kAttrNoContentSeparator);
  }
  if (options & kWindowOptionUnified) {
    a.push_back(kAttrToolbarButton);
    a.push_back(kAttrUnified);
  }
  bool closeAllowed = true;
  const bool compositing = (options & kWindowOptionCompositing) != 0;
  switch (level) {
    case kWindowLevelDocument:
      plan.windowClass = kDocumentWindowClass;
      switch (type) {
        case 0: a.insert(a.end(), {kAttrCollapseBox, kAttrResizable}); break;
        case 4: a.push_back(kAttrCollapseBox); break;
        case 8: a.insert(a.end(), {kAttrCollapseBox, kAttrResizable, kAttrZoomBox}); break;
        case 12: a.insert(a.end(), {kAttrCollapseBox, kAttrZoomBox}); break;
        default: plan.byClass = false; break;
      }
      break;
    case kWindowLevelToolBar:
      if (options & kWindowOptionFloatingNoTitle) {
        plan.windowClass = kFloatingWindowClass;
        a.insert(a.end(), {kAttrNoTitleBar, kAttrNoActivates});
      } else {
        plan.windowClass = kToolbarWindowClass;
      }
      break;
    case kWindowLevelFloating:
      plan.windowClass = kFloatingWindowClass;
      if (InRange(type, 1984, 1999)) {
        if (type & 0x2) a.push_back(kAttrResizable);
        if (type & 0x4) a.push_back(kAttrZoomBox);
        if (type & 0x8) a.push_back(kAttrSideTitleBar);
      } else if (InRange(type, 720, 735)) {
        if (type & 0x4) a.push_back(kAttrResizable);
        if (type & 0x8) a.push_back(kAttrZoomBox);
      } else {
        plan.byClass = false;
      }
      break;
    case kWindowLevelModal:
      if (sheet) {
        const bool plainSheet = type == 0 || type == 8;
        plan.windowClass = plainSheet ? kSheetWindowClass : kSheetAlertWindowClass;
        if (plainSheet) a.push_back(kAttrResizable);
        closeAllowed = false;
        break;
      }
      switch (type) {
        case 0:
        case 8:
          plan.windowClass = kMovableModalWindowClass;
          a.push_back(kAttrResizable);
          if (type == 8) a.push_back(kAttrZoomBox);
          if (options & kWindowOptionCloseBox) {
            if (systemVersionCode >= 9) {
            } else if (systemVersionCode == 8) {
              if (!compositing) plan.byClass = false;
            } else if (compositing) {
              closeAllowed = false;
            } else {
              plan.byClass = false;
            }
          }
          break;
        case 5: plan.windowClass = kMovableModalWindowClass; closeAllowed = false; break;
        case 1: plan.windowClass = kModalWindowClass; closeAllowed = false; break;
        case 7: plan.windowClass = kAlertWindowClass; closeAllowed = false; break;
        case 9: plan.windowClass = kMovableAlertWindowClass; closeAllowed = false; break;
        default: plan.windowClass = kAlertWindowClass; plan.byClass = false; break;
      }
      break;
    case 5:
      plan.windowClass = kHelpWindowClass;
      plan.byClass = false;
      break;
    case kWindowLevelModalGroup:
      plan.windowClass = kMovableModalWindowClass;
      plan.byClass = false;
      break;
    case 7:
      plan.windowClass = kHelpWindowClass;
      break;
    case kWindowLevelExclusive:
      plan.windowClass = kHelpWindowClass;
      a.push_back(kAttrNoActivates);
      closeAllowed = false;
      break;
    case kWindowLevelUtility:
      plan.windowClass = kUtilityWindowClass;
      plan.byClass = false;
      break;
    default:
      plan.windowClass = kDocumentWindowClass;
      break;
  }
  if (plan.byClass) {
    if ((options & kWindowOptionCloseBox) && closeAllowed) a.push_back(kAttrCloseBox);
  } else {
    plan.definition = DefinitionOfType(type);
    plan.definitionCloseBox = (options & kWindowOptionCloseBox) != 0;
  }
  a.push_back(0);
  return plan;
}

void SetWindowSystemVersionCode(int32_t code) { gSystemVersionCode = code; }
int32_t GetWindowSystemVersionCode() { return gSystemVersionCode; }
bool GetWindowModalTypeFlag() { return gModalTypeFlag; }
void SetWindowModalTypeFlag(bool on) { gModalTypeFlag = on; }
int32_t CountCreatedWindows() { return gCreatedWindows; }
void ResetCreatedWindowCount() { gCreatedWindows = 0; }

WindowRef CreateWindowOfType(const Rect& bounds, const mosa::VString& title, int32_t type, int32_t level,
                             WindowRef sheetParent, WindowRef behind, uint32_t options, intptr_t referenceConstant) {
  // A Cocoa window would be made here for an accepted type; the caller's level goes unchanged.
  if ((options & kWindowOptionCocoa) && CocoaAcceptsWindowType(type, LevelForWindowType(type, level), options))
    return nullptr;
  return CreateCarbonWindowOfType(bounds, title, type, level, sheetParent, behind, options, referenceConstant);
}

WindowRef CreateCarbonWindowOfType(const Rect& bounds, const mosa::VString& title, int32_t type, int32_t level,
                                   WindowRef sheetParent, WindowRef behind, uint32_t options,
                                   intptr_t referenceConstant) {
  gModalTypeFlag = false;
  level = LevelForWindowType(type, level);
  const int32_t process = RunningProcess();
  const bool show = (options & kWindowOptionShow) != 0 && !IsProcessHidden(process);
  const WindowTypePlan plan =
      PlanWindowOfType(type, level, sheetParent != nullptr, options, gSystemVersionCode);

  WindowRef window = nullptr;
  OSStatus error = noErr;
  if (!plan.byClass) {
    Str255 pascal;
    mosa::VString clipped = title;
    if (clipped.GetLength() > 255) clipped.Truncate(255);
    clipped.ToPString(pascal, sizeof(pascal));
    window = NewCWindow(nullptr, &bounds, pascal, false, plan.definition, behind, plan.definitionCloseBox,
                        referenceConstant);
    if (window != nullptr) {
      if (level == kWindowLevelModalGroup) {
        SetWindowGroup(window, ModalGroupOfItsOwn());
      } else {
        WindowGroupRef group = GetWindowGroupOfClass(plan.windowClass);
        if (GetWindowGroup(window) != group) SetWindowGroup(window, group);
        if (level == kWindowLevelFloating && (type == 2 || type == 3))
          SetWindowActivationScope(window, kWindowActivationScopeNone);
      }
    }
  } else {
    HIRect frame;
    frame.origin = {double(bounds.left), double(bounds.top)};
    frame.size = {double(bounds.right - bounds.left), double(bounds.bottom - bounds.top)};
    error = HIWindowCreate(plan.windowClass, plan.attributes.data(), nullptr, kHICoordSpaceScreenPixel, &frame,
                           &window);
  }
  if (window != nullptr) {
    const int32_t registered = sheetParent != nullptr ? GetRegisteredWindowLevel(sheetParent) : level;
    RegisterWindowInfo(window, process, registered, sheetParent, nullptr);
  }
  if (error != noErr || window == nullptr) return window;
  ++gCreatedWindows;

  if (plan.byClass) {
    SetWindowTitleString(window, title);
    SetWRefCon(window, referenceConstant);
    if (behind != WindowInFront()) MainTaskSendBehind(window, behind);
  }
  if (options & kWindowOptionConstrain) ConstrainNewWindow(window);
  if (show) {
    ShowProcessWindow(window);
    if (behind == WindowInFront()) MainTaskSelectWindow(window);
  }
  // The front process follows the front window (its menu bar is the process loop's business).
  GetFrontmostProcessNumber(true);
  if (show && behind == WindowInFront()) ActivateWindowIfAllowed(window, false);
  return window;
}

WindowRef CreateDialogWindow(const Rect& bounds, const mosa::VString& title, bool show, int32_t type, bool closeBox,
                             intptr_t referenceConstant) {
  uint32_t options = kWindowOptionConstrain;
  if (show) options |= kWindowOptionShow;
  if (closeBox) options |= kWindowOptionCloseBox;
  return CreateWindowOfType(bounds, title, type, GetNextWindowLevel(), nullptr, WindowInFront(), options,
                            referenceConstant);
}

void ShowProcessWindow(WindowRef window) {
  if (window != nullptr) MainTaskShowWindow(window);
}

void CloseProcessWindow(WindowRef window) {
  if (window == nullptr) return;
  if (IsWindowVisible(window)) MainTaskHideWindow(window);
  UnregisterWindow(window);
  DisposeWindow(window);
}

// ---- Process window stacks

WindowRef OpenProcessWindow(WindowCallContext& block, const Rect& bounds, int32_t type, int32_t level,
                            bool modalTypeFlag, const mosa::VString& title, const mosa::VString& closeMethod,
                            bool closeBox, WindowRef sheetParent, uint32_t options) {
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  if (modalTypeFlag) {
    const uint16_t t = uint16_t(type);
    gModalTypeFlag = t == 2 || t == 3 || t == 5 || t == 6 || t == 7 || t >= 32;
  }
  if (!closeMethod.IsEmpty() || closeBox) options |= kWindowOptionCloseBox;
  if (sheetParent == nullptr) options |= kWindowOptionShow;
  const intptr_t refCon = type == 32 ? -1111 : 8;
  taskuser* record = GetCurrentProcessRecord();
  WindowRef window = nullptr;
  if (block.dialogInOwnContext) {
    window = CreateWindowOfType(bounds, title, type, level, nullptr, WindowInFront(), options | kWindowOptionShow,
                                refCon);
    gModalTypeFlag = false;
    if (window != nullptr) {
      SetPortWindowPort(window);
      TextFont(applFont);
      TextSize(0);
    }
    block.dialogWindow = window;
  } else {
    if (record != nullptr && !record->windowStack.entries.empty()) {
      ProcessWindowEntry& last = record->windowStack.entries.back();
      WindowInfo info;
      last.counted = CopyWindowInfo(last.window, info) && info.counted != 0;
    }
    window = CreateWindowOfType(bounds, title, type, level, sheetParent, WindowInFront(), options, refCon);
    gModalTypeFlag = false;
    if (window != nullptr) {
      SetPortWindowPort(window);
      TextFont(applFont);
      TextSize(0);
      WindowAttributes attributes = 0;
      if (GetWindowAttributes(window, &attributes) != noErr || !(attributes & kWindowCompositingAttribute)) {
        // The theme background of the headless look is the port's background.
        Rect port{};
        GetPortBounds(GetWindowPort(window), &port);
        EraseRect(&port);
      }
    }
    if (record != nullptr) {
      ProcessWindowStack& stack = record->windowStack;
      if (window != nullptr) {
        stack.entries.push_back({window, closeMethod, true});
        stack.offsets[0] = stack.offsets[1] = 0;
      }
      stack.current = window;
    }
  }
  if (record != nullptr) {
    record->windowStack.pendingTitle.Clear();
    record->windowStack.pendingPosition[0] = record->windowStack.pendingPosition[1] = -1;
  }
  SetPort(savedPort);
  return window;
}

WindowRef PopProcessWindow() {
  taskuser* record = GetCurrentProcessRecord();
  if (record == nullptr) return nullptr;
  ProcessWindowStack& stack = record->windowStack;
  WindowRef current = stack.current;
  if (current == nullptr || GetWindowFormContext(current) != nullptr) return nullptr;
  if (!stack.entries.empty()) stack.entries.pop_back();
  if (stack.entries.empty()) {
    stack.current = nullptr;
  } else {
    stack.current = stack.entries.back().window;
    SetWindowCounted(stack.current, stack.entries.back().counted);
  }
  return current;
}

void CloseProcessWindowsDownTo(int32_t n) {
  taskuser* record = GetCurrentProcessRecord();
  if (record == nullptr) return;
  uint32_t count = uint32_t(record->windowStack.entries.size());
  while (count >= uint32_t(n)) {
    WindowRef window = PopProcessWindow();
    if (window == nullptr) break;
    CloseProcessWindow(window);
    --count;
  }
}
