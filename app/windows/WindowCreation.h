// Windows by type code: the level, class, attributes and placement of the language's window
// types (classic window definition numbers extended by palette ranges), the stack of windows
// a language process opened, and form windows sized and placed for their form.
//
// Every window is a Carbon-style window of the headless window server: no Cocoa window host
// accepts a type here, so option 0x200 changes nothing. Not built yet: the proxy icon, theme
// background brushes, sheet transparency, the root control and the grow box view (the window
// server has none of them).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VString.h"

// Options of CreateWindowOfType.
enum : uint32_t {
  kWindowOptionConstrain = 0x1,       // onto the screen and below the tool bar
  kWindowOptionShow = 0x2,            // shown at once unless the running process is hidden
  kWindowOptionCloseBox = 0x4,
  kWindowOptionCompositing = 0x8,
  kWindowOptionTextured = 0x10,
  kWindowOptionFloatingNoTitle = 0x20,  // level 2: floating, no title bar, never activates
  kWindowOptionOpaqueGrowBox = 0x80,
  kWindowOptionUnified = 0x100,
  kWindowOptionCocoa = 0x200,
};

// "behind" of the creation calls: in front of all windows.
inline WindowRef WindowInFront() { return reinterpret_cast<WindowRef>(intptr_t(-1)); }

// The given level when not 0, else the level of the type code.
int32_t LevelForWindowType(int32_t type, int32_t level);

// How a type is built: by class with an attribute list (attribute numbers ending with 0), or by
// definition number with a close box flag. `groupClass` is the class whose group a window made
// by definition number joins.
struct WindowTypePlan {
  bool byClass = true;
  WindowClass windowClass = kDocumentWindowClass;
  std::vector<int> attributes;  // ends with 0
  int16_t definition = 0;
  bool definitionCloseBox = false;
};
WindowTypePlan PlanWindowOfType(int32_t type, int32_t level, bool sheet, uint32_t options, int32_t systemVersionCode);

// The framework's system version code that the close-box rule reads (default 9: close boxes on
// movable modal windows are supported).
void SetWindowSystemVersionCode(int32_t code);
int32_t GetWindowSystemVersionCode();

// The program-wide modal-type flag (read by a Cocoa window creation; cleared by each creation).
bool GetWindowModalTypeFlag();
void SetWindowModalTypeFlag(bool on);

WindowRef CreateWindowOfType(const Rect& bounds, const mosa::VString& title, int32_t type, int32_t level,
                             WindowRef sheetParent, WindowRef behind, uint32_t options, intptr_t referenceConstant);
WindowRef CreateCarbonWindowOfType(const Rect& bounds, const mosa::VString& title, int32_t type, int32_t level,
                                   WindowRef sheetParent, WindowRef behind, uint32_t options,
                                   intptr_t referenceConstant);
// At the next window level, no sheet parent, in front of all, constrained.
WindowRef CreateDialogWindow(const Rect& bounds, const mosa::VString& title, bool show, int32_t type, bool closeBox,
                             intptr_t referenceConstant);

// Windows created by type so far (the count that staggers new windows).
int32_t CountCreatedWindows();
void ResetCreatedWindowCount();

// Shows a window (a sheet like any other here) on the main task.
void ShowProcessWindow(WindowRef window);
// Hides a visible window, forgets it in the window table and closes it.
void CloseProcessWindow(WindowRef window);

// ---- The window stack of a language process
// What the opening call knows of its calling block: whether the process runs its dialog in its
// own context (the window then becomes that dialog's window, given back in dialogWindow) and the
// current form window of the block's context.
struct WindowCallContext {
  bool dialogInOwnContext = false;
  WindowRef dialogWindow = nullptr;
  WindowRef currentFormWindow = nullptr;
};

WindowRef OpenProcessWindow(WindowCallContext& block, const Rect& bounds, int32_t type, int32_t level,
                            bool modalTypeFlag, const mosa::VString& title, const mosa::VString& closeMethod,
                            bool closeBox, WindowRef sheetParent, uint32_t options);
// Removes the current window from the running process's stack: the window, or null when there
// is none or it holds a form.
WindowRef PopProcessWindow();
// Closes windows from the top of the stack until fewer than n remain.
void CloseProcessWindowsDownTo(int32_t n);

// ---- Form windows
// What a loaded form tells its window.
struct FormWindowFacts {
  int32_t width = 0;
  int32_t height = 0;
  bool resizable = false;
  mosa::VString title;  // localised, references expanded
  bool textured = false;
  bool unified = false;
  bool compositing = false;
  bool hasWebArea = false;  // directly or in a subform
  int32_t formId = 0;       // the id of its 'POSW' resource
};
// Loads a form for its window: false when it cannot be loaded. Installed by the form runtime.
using FormWindowLoader = std::function<bool(void* formReference, FormWindowFacts& facts)>;
void SetFormWindowLoader(FormWindowLoader loader);

// The remembered window positions of a form ('POSW'): read the bytes (false when none; needsSwap
// when they are not in host order), add an empty resource. Installed with the pseudo-resource
// manager; without one positions are computed.
struct FormPositionStore {
  std::function<bool(int32_t formId, std::vector<uint8_t>& bytes, bool& needsSwap)> read;
  std::function<void(int32_t formId)> addEmpty;
};
void SetFormPositionStore(FormPositionStore store);
// The user number the remembered positions are kept under (default: the application
// database's current user; the application's queries install theirs).
void SetWindowPositionUserSource(std::function<int32_t()> source);
int32_t GetWindowPositionUser();

// The rectangle of the user's 10-byte entry (user, unused, top, left, bottom, right; signed 16-bit
// in host order, swapped when needsSwap); false when no whole entry of that user is there.
bool FindRememberedWindowRect(const std::vector<uint8_t>& bytes, bool needsSwap, int32_t user, Rect& rect);

// The final type, level, close box, modal-type flag and whether the sheet parent is the
// current form window, for a form window type; options are adjusted for the type.
struct FormWindowKind {
  int32_t type = 0;
  int32_t level = 0;
  bool closeBox = true;
  bool modalTypeFlag = false;
  bool sheetOfFormWindow = false;
};
FormWindowKind FormWindowKindOf(int32_t formType, bool resizable);

// Positions of OpenFormWindow.
enum : int32_t {
  kFormWindowCentredH = 0x10000, kFormWindowLeft = 0x20000, kFormWindowRight = 0x30000,
  kFormWindowCentredV = 0x40000, kFormWindowTop = 0x50000, kFormWindowBottom = 0x60000,
};
// The computed window rectangle of a form of that size in the area (the first screen's
// visible area below the tool bar), with the final type's margins.
Rect ComputeFormWindowRect(const Rect& area, int32_t width, int32_t height, int32_t h, int32_t v, int32_t finalType,
                           bool toolbarShown);

WindowRef OpenFormWindow(WindowCallContext& block, void* formReference, int32_t type, int32_t h, int32_t v,
                         bool rememberPosition);
