// The program-wide window table, its levels, activation rule, front-window queries and palettes.
#include "app/windows/WindowTable.h"

#include <new>
#include <string>

#include "app/windows/WindowKinds.h"
#include "core/base/system/ToolboxHost.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/menus/PascalText.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/task/TickClock.h"

namespace {

constexpr int32_t kGrowth = 10;
constexpr EventKind kActivationEventKind = 38;
constexpr int32_t kDialogWindowKind = 2;  // the platform window kind of dialogs
constexpr int32_t kErrorProcessShowsDialog = -9948;
constexpr WindowClass kClassDesktop = 7;

struct TableState {
  WindowInfo* records = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t nextLevel = 0;
  int32_t activationCounter = 0;
  int32_t closingCounter = 0;
  WindowRef exclusive = nullptr;
  WindowRef mainWindow = nullptr;
  bool background = false;
  // Palettes: the front window seen last (-1: none), when it changed, re-entry.
  intptr_t paletteFront = 0;
  uint32_t paletteChangeTick = 0;
  bool paletteChangeSet = false;
  bool paletteBusy = false;
};
TableState gTable;

bool IsCountedLevel(int32_t level) { return level == 1 || level == 3 || level == 4 || level == 6; }

bool IsDesignKind(uint32_t code) {
  return code == mosa::FourCC("PROC") || code == mosa::FourCC("SRCH") || code == mosa::FourCC("TASK") ||
         code == mosa::FourCC("FORM") || code == mosa::FourCC("ORGA");
}

bool IsLiveProcess(int32_t n) { return n >= 0 && GetProcessEntry(n) != nullptr; }

uint32_t Ticks() { return zk::task::TickClock::GetTicks(); }

int32_t IndexOf(WindowRef window) {
  if (window == nullptr) return -1;
  for (int32_t i = 0; i < gTable.count; ++i)
    if (gTable.records[i].window == window) return i;
  return -1;
}

// The activation event of a window for its owner: handled at once when direct and the owner
// runs, else queued to the owner; dropped for owners that are not live.
void SendActivation(const WindowInfo& info, WindowRef window, WindowRef other, bool activate, bool direct) {
  if (!IsLiveProcess(info.owner)) return;
  EventRecord event{};
  event.what = kActivationEventKind;
  event.message = WindowRefToID(window);
  event.when = WindowRefToID(other);
  event.modifiers = activate ? 1 : 0;
  if (direct && info.owner == GetCurrentProcessNumber())
    DispatchActivationEvent(window, event);
  else
    PostEventRecordToProcess(event, info.owner);
}

void SetFocusOnMainTask(WindowRef window) {
  oldmosa::GetToolboxHost().RunOnMainTask([window] { SetUserFocusWindow(window); });
}

void CallKindHandler(const WindowInfo& info, int32_t message, intptr_t parameter, const EventRecord* event) {
  const WindowKindEntry* kind = GetWindowKind(info.kindIndex);
  if (kind != nullptr && kind->handler != nullptr)
    kind->handler(info.window, GetWRefCon(info.window), message, parameter, event);
}

void KindUpdateHandler(WindowRef window, void*) {
  const int32_t i = IndexOf(window);
  if (i < 0) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(window);
  EventRecord event{};
  event.what = updateEvt;
  event.message = WindowRefToID(window);
  event.when = Ticks();
  CallKindHandler(gTable.records[i], 4, 0, &event);
  SetPort(saved);
}

void KindResizeHandler(const EventRecord* event, void* data) {
  auto window = static_cast<WindowRef>(data);
  const int32_t i = IndexOf(window);
  if (i < 0) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(window);
  CallKindHandler(gTable.records[i], event != nullptr ? 1 : 18, 0, event);
  SetPort(saved);
}

// Palette rule for one kind window: show the palettes of the key, hide the others.
int32_t PaletteVisitor(WindowRef window, WindowInfo& info, void* data) {
  const auto key = *static_cast<const uint32_t*>(data);
  if (info.paletteKey == 0) return 0;
  if (info.paletteKey == key) {
    if (!IsWindowVisible(window)) {
      ShowWindow(window);
      info.hiddenAsPalette = 0;
    }
  } else if (IsWindowVisible(window)) {
    HideWindow(window);
    info.hiddenAsPalette = 1;
  }
  return 0;
}

// The scheduler's and the toolbox host's view of this table.
class VZkWindowTable : public IProcessWindowTable {
 public:
  void RegisterWindow(WindowRef window, int32_t process) override {
    RegisterWindowInfo(window, process, 0, nullptr, nullptr);
  }
  void UnregisterWindow(WindowRef window) override {
    const int32_t i = IndexOf(window);
    if (i < 0) return;
    WindowInfo& r = gTable.records[i];
    const uint16_t uses = r.slotUses;
    r = WindowInfo();
    r.slotUses = uses;
  }
  int32_t GetOwner(WindowRef window) override {
    const int32_t i = IndexOf(window);
    return i >= 0 ? gTable.records[i].owner : 0;
  }
  std::vector<WindowRef> WindowsOf(int32_t process) override {
    std::vector<WindowRef> out;
    for (int32_t i = 0; i < gTable.count; ++i)
      if (gTable.records[i].window != nullptr && gTable.records[i].owner == process)
        out.push_back(gTable.records[i].window);
    return out;
  }
  bool DescribeWindow(WindowRef window, oldmosa::VWindowInfo& info) override {
    const int32_t i = IndexOf(window);
    if (i < 0) return false;
    const WindowInfo& r = gTable.records[i];
    info = oldmosa::VWindowInfo();
    info.kind = int16_t(r.level);
    info.level = int16_t(r.level);
    info.ownerProcess = r.owner;
    info.hasFormContext = r.formContext != nullptr;
    info.formContextSelectable = r.formContext != nullptr && r.canTakeFocus != 0;
    info.recordSelectable = r.canTakeFocus != 0;
    return true;
  }
  WindowRef FrontWindowExceptToolBar() override { return ::FrontWindowExceptToolBar(); }
  void GetWindowTitle(WindowRef window, mosa::VString& title) override { GetWindowTitleString(window, title); }
  void SetWindowTitle(WindowRef window, const mosa::VString& title) override { SetWindowTitleString(window, title); }
  void SetNextWindowLevel(int16_t level) override { ::SetNextWindowLevel(level); }
};
VZkWindowTable gInterface;

}  // namespace

// ---- Table upkeep

void CreateWindowTable() {
  if (gTable.records != nullptr) return;
  gTable.records = new (std::nothrow) WindowInfo[kGrowth]();
  gTable.capacity = gTable.records != nullptr ? kGrowth : 0;
  gTable.count = 0;
}

void DisposeWindowTable() {
  delete[] gTable.records;
  gTable = TableState();
}

bool HasWindowTable() { return gTable.records != nullptr; }
int32_t GetWindowTableCount() { return gTable.count; }
int32_t GetWindowTableCapacity() { return gTable.capacity; }

const WindowInfo* GetWindowTableRecord(int32_t index) {
  return index >= 0 && index < gTable.count ? &gTable.records[index] : nullptr;
}

int32_t GetWindowLevel(WindowRef window) {
  if (window == nullptr) return 0;
  WindowClass cls = 0;
  const bool known = GetWindowClass(window, &cls) == noErr;
  // Membership of the groups of the classes, in this order.
  struct GroupLevel {
    WindowClass cls;
    int32_t level;
  };
  static const GroupLevel kGroups[] = {
      {kDocumentWindowClass, 1}, {kPlainWindowClass, 1},        {kFloatingWindowClass, 3},
      {kAlertWindowClass, 4},    {kMovableAlertWindowClass, 4}, {kModalWindowClass, 4},
      {kMovableModalWindowClass, 4}, {kUtilityWindowClass, 9},  {kHelpWindowClass, 8},
      {kToolbarWindowClass, 2}};
  // The headless server's groups are its layers: a window sits in the group of its own class,
  // so the group test only decides for a window moved into another class's group.
  if (known) {
    WindowGroupRef group = GetWindowGroup(window);
    if (group != nullptr && group != GetWindowGroupOfClass(cls))
      for (const GroupLevel& g : kGroups)
        if (GetWindowGroupOfClass(g.cls) == group) return g.level;
  }
  if (!known) return 1;
  switch (cls) {
    case kDocumentWindowClass:
    case kPlainWindowClass:
      return 1;
    case kToolbarWindowClass:
      return 2;
    case kFloatingWindowClass:
      return 3;
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kSheetWindowClass:
    case 15:  // sheet alert
      return 4;
    case kHelpWindowClass:
      return 8;
    case kUtilityWindowClass:
      return 9;
    default:
      return 0;  // desktop, 9, overlay, 0 and above 15
  }
}

void RegisterWindowInfo(WindowRef window, int32_t owner, int32_t level, WindowRef sheetParent, void* cocoaWindow) {
  if (window == nullptr || gTable.records == nullptr) return;
  WindowClass cls = 0;
  if (GetWindowClass(window, &cls) == noErr && cls == 21) return;
  if (level == 0) level = gTable.nextLevel != 0 ? gTable.nextLevel : GetWindowLevel(window);
  const int32_t present = IndexOf(window);
  if (present >= 0) {
    gTable.records[present].owner = owner;
    gTable.records[present].level = level;
    return;
  }
  int32_t slot = -1;
  for (int32_t i = 0; i < gTable.count && slot < 0; ++i)
    if (gTable.records[i].window == nullptr) slot = i;
  if (slot < 0) {
    if (gTable.count >= gTable.capacity) {
      // Grows by 10 records; a failed allocation leaves the table and the window as they were.
      if (gTable.capacity > INT32_MAX - kGrowth) return;
      const int32_t capacity = gTable.capacity + kGrowth;
      auto* grown = new (std::nothrow) WindowInfo[size_t(capacity)]();
      if (grown == nullptr) return;
      for (int32_t i = 0; i < gTable.count; ++i) grown[i] = gTable.records[i];
      delete[] gTable.records;
      gTable.records = grown;
      gTable.capacity = capacity;
    }
    slot = gTable.count++;
  }
  WindowInfo& r = gTable.records[slot];
  const uint16_t uses = r.slotUses;
  r = WindowInfo();
  r.window = window;
  r.owner = owner;
  r.level = level;
  r.slotUses = uint16_t(uses + 1);
  r.canTakeFocus = 1;
  r.counted = IsCountedLevel(level) ? 1 : 0;
  r.sheetParent = sheetParent;
  r.cocoaWindow = cocoaWindow;
  gTable.nextLevel = 0;
}

WindowInfo* FindWindowInfo(WindowRef window, bool registerIfMissing) {
  int32_t i = IndexOf(window);
  if (i < 0 && registerIfMissing && window != nullptr) {
    RegisterWindowInfo(window, GetCurrentProcessNumber(), 0, nullptr, nullptr);
    i = IndexOf(window);
  }
  return i >= 0 ? &gTable.records[i] : nullptr;
}

bool CopyWindowInfo(WindowRef window, WindowInfo& copy) {
  const int32_t i = IndexOf(window);
  if (i < 0) {
    copy = WindowInfo();
    copy.level = 1;
    return false;
  }
  copy = gTable.records[i];
  return true;
}

void UnregisterWindow(WindowRef window) {
  if (IndexOf(window) < 0) return;
  if (gTable.exclusive == window) gTable.exclusive = nullptr;
  // The scheduler drops the window's queued events, then the record goes.
  PurgeWindowEvents(window);
  gInterface.UnregisterWindow(window);
}

void PurgeClosedWindows() {
  for (int32_t i = gTable.count - 1; i >= 0; --i) {
    WindowRef w = gTable.records[i].window;
    if (w == nullptr) continue;
    bool listed = false;
    for (WindowRef l = GetWindowList(); l != nullptr && !listed; l = GetNextWindow(l)) listed = l == w;
    if (!listed) UnregisterWindow(w);
  }
}

void SetWindowOwnerProcess(WindowRef window, int32_t owner) {
  const int32_t i = IndexOf(window);
  if (i >= 0)
    gTable.records[i].owner = owner;
  else
    RegisterWindowInfo(window, owner, 0, nullptr, nullptr);
}

int32_t GetWindowOwnerProcess(WindowRef window) {
  const int32_t i = IndexOf(window);
  if (i < 0) return -1;
  const int32_t owner = gTable.records[i].owner;
  return IsLiveProcess(owner) ? owner : -1;
}

int32_t GetRegisteredWindowLevel(WindowRef window) {
  const int32_t i = IndexOf(window);
  return i >= 0 ? gTable.records[i].level : 0;
}

int32_t GetNextWindowLevel() { return gTable.nextLevel; }
void SetNextWindowLevel(int32_t level) { gTable.nextLevel = level == 6 ? 4 : level; }

void* GetWindowFormContext(WindowRef window) {
  const int32_t i = IndexOf(window);
  return i >= 0 ? gTable.records[i].formContext : nullptr;
}

void* SetWindowFormContext(void* formContext, WindowRef window) {
  const int32_t i = IndexOf(window);
  if (i < 0) return nullptr;
  void* previous = gTable.records[i].formContext;
  gTable.records[i].formContext = formContext;
  return previous;
}

void SetWindowCounted(WindowRef window, bool counted) {
  WindowInfo* r = FindWindowInfo(window, true);
  if (r == nullptr) return;
  r->counted = counted ? 1 : 0;
  if (!counted && r->activated != 0) RecomputeActiveWindow(true);
}

void SetWindowPaletteHidden(WindowRef window, bool hidden) {
  if (WindowInfo* r = FindWindowInfo(window, true)) r->hiddenAsPalette = hidden ? 1 : 0;
}

int32_t SetWindowDrawingSuspended(WindowRef window, int32_t value) {
  const int32_t i = IndexOf(window);
  if (i < 0) return 0;
  const int32_t previous = gTable.records[i].drawingSuspended;
  gTable.records[i].drawingSuspended = value;
  return previous;
}

void AdjustWindowDrawingSuspended(WindowRef window, bool release) {
  const int32_t i = IndexOf(window);
  if (i >= 0) gTable.records[i].drawingSuspended += release ? -1 : 1;
}

bool CanDrawWindowNow(WindowRef window) {
  const int32_t i = IndexOf(window);
  if (i < 0) return true;
  const WindowInfo& r = gTable.records[i];
  if (r.drawingSuspended != 0 || r.updateNesting != 0 || gTable.closingCounter != 0) return false;
  return CanDrawProcessNow(r.owner, false);
}

bool IsFloatingLevelWindow(WindowRef window) {
  const int32_t level = GetWindowLevel(window);
  return level == 2 || level == 3 || level == 8;
}

// ---- Kinds

void SetWindowKind(WindowRef window, uint32_t code, uint32_t paletteKey) {
  const int32_t i = IndexOf(window);
  if (i < 0) return;
  WindowInfo& r = gTable.records[i];
  r.updateHandler = &KindUpdateHandler;
  r.updateData = nullptr;
  r.resizeHandler = &KindResizeHandler;
  r.resizeData = window;
  r.paletteKey = paletteKey;
  r.kindIndex = FindWindowKindIndex(code);
  r.kindCode = code;
  r.designKind = IsDesignKind(code) ? 1 : 0;
}

void ChangeWindowKind(WindowRef window, uint32_t code) {
  const int32_t i = IndexOf(window);
  if (i < 0) return;
  gTable.records[i].kindIndex = FindWindowKindIndex(code);
  gTable.records[i].kindCode = code;
}

uint32_t GetWindowKindCode(WindowRef window) {
  const int32_t i = IndexOf(window);
  return i >= 0 ? gTable.records[i].kindCode : 0;
}

void SetWindowUpdateHandler(WindowRef window, WindowUpdateHandler handler, void* data, WindowUpdateHandler* oldHandler,
                            void** oldData) {
  WindowInfo* r = FindWindowInfo(window, true);
  if (r == nullptr) return;
  if (oldHandler != nullptr) *oldHandler = r->updateHandler;
  if (oldData != nullptr) *oldData = r->updateData;
  r->updateHandler = handler;
  r->updateData = data;
}

void SetWindowResizeHandler(WindowRef window, WindowResizeHandler handler, void* data, WindowResizeHandler* oldHandler,
                            void** oldData) {
  WindowInfo* r = FindWindowInfo(window, true);
  if (r == nullptr) return;
  if (oldHandler != nullptr) *oldHandler = r->resizeHandler;
  if (oldData != nullptr) *oldData = r->resizeData;
  r->resizeHandler = handler;
  r->resizeData = data;
}

bool SendWindowKindMessage(int32_t message, intptr_t parameter, WindowRef window, const EventRecord* event) {
  const int32_t i = IndexOf(window);
  if (i < 0) return false;
  const WindowInfo r = gTable.records[i];  // the handler may register windows
  if (r.kindCode == 0 || r.owner != GetCurrentProcessNumber()) return false;
  CallKindHandler(r, message, parameter, event);
  return true;
}

void ForEachKindWindow(KindWindowVisitor visitor, void* data) {
  WindowRef w = GetWindowList();
  while (w != nullptr) {
    WindowRef next = GetNextWindow(w);
    const int32_t i = IndexOf(w);
    if (i >= 0 && gTable.records[i].kindCode != 0 && visitor(w, gTable.records[i], data) != 0) return;
    w = next;
  }
}

void RunWindowIdle() {
  const int32_t current = GetCurrentProcessNumber();
  for (WindowRef w = GetWindowList(); w != nullptr;) {
    WindowRef next = GetNextWindow(w);
    const int32_t i = IndexOf(w);
    if (i >= 0 && gTable.records[i].kindCode != 0 && gTable.records[i].owner == current) {
      const WindowKindEntry* kind = GetWindowKind(gTable.records[i].kindIndex);
      if (kind != nullptr && kind->wantsIdle) {
        EventRecord zero{};
        SendWindowKindMessage(10, 0, w, &zero);
      }
    }
    w = next;
  }
}

// ---- Activation

void SetExclusiveWindow(WindowRef window) { gTable.exclusive = window; }
WindowRef GetExclusiveWindow() { return gTable.exclusive; }

bool ActivateWindowIfAllowed(WindowRef window, bool direct) {
  if (window == nullptr) return false;
  if (gTable.exclusive != nullptr && window != gTable.exclusive) return false;
  if (gTable.exclusive == nullptr) {
    if (!IsWindowVisible(window)) return false;
    const int32_t i = IndexOf(window);
    if (i >= 0) {
      const WindowInfo& r = gTable.records[i];
      if (r.counted == 0 || r.activated != 0) return false;
      // A visible counted window of a lower level in front of it blocks it.
      for (WindowRef w = GetWindowList(); w != nullptr && w != window; w = GetNextWindow(w)) {
        const int32_t j = IndexOf(w);
        if (j < 0 || !IsWindowVisible(w)) continue;
        if (gTable.records[j].counted != 0 && gTable.records[j].level < r.level) return false;
      }
    }
  }
  if (window == gTable.exclusive) {
    SetFocusOnMainTask(window);
    return true;
  }
  DeactivateActivatedWindow(window, direct);
  MarkWindowActivated(window, direct);
  ++gTable.activationCounter;
  SetFocusOnMainTask(window);
  --gTable.activationCounter;
  return true;
}

void MarkWindowActivated(WindowRef window, bool direct) {
  const int32_t i = IndexOf(window);
  if (i < 0) return;
  gTable.records[i].activated = 1;
  const WindowInfo copy = gTable.records[i];
  SendActivation(copy, window, window, true, direct);
}

void DeactivateActivatedWindow(WindowRef newWindow, bool direct) {
  for (int32_t i = 0; i < gTable.count; ++i) {
    if (gTable.records[i].activated == 0) continue;
    gTable.records[i].activated = 0;
    const WindowInfo copy = gTable.records[i];
    SendActivation(copy, copy.window, newWindow, false, direct);
    return;
  }
}

void DispatchActivationEvent(WindowRef window, const EventRecord& event) {
  const int32_t i = IndexOf(window);
  if (i < 0) return;
  const WindowInfo r = gTable.records[i];
  if (r.owner != GetCurrentProcessNumber()) return;
  if (r.kindCode != 0) CallKindHandler(r, 1, 0, &event);
  // Form contexts take it through their own dispatch once they exist.
}

WindowRef FindActivatedWindow() {
  if (gTable.exclusive != nullptr) return gTable.exclusive;
  for (int32_t i = 0; i < gTable.count; ++i) {
    const WindowInfo& r = gTable.records[i];
    if (r.window != nullptr && r.activated != 0 && r.counted != 0 && IsWindowVisible(r.window)) return r.window;
  }
  return nullptr;
}

bool IsWindowActivated(WindowRef window) {
  if (gTable.exclusive != nullptr) return window == gTable.exclusive;
  const int32_t i = IndexOf(window);
  return i >= 0 && gTable.records[i].activated != 0;
}

bool GetFocusWindow(WindowRef* window) {
  WindowRef focus = GetUserFocusWindow();
  if (window != nullptr) *window = focus;
  return focus != nullptr;
}

void RecomputeActiveWindow(bool countedOnly) {
  if (gTable.activationCounter != 0) return;
  WindowRef active = FindActivatedWindow();
  WindowRef focus = GetUserFocusWindow();
  if (active == focus) return;
  if (focus != nullptr) {
    DeactivateActivatedWindow(focus, false);
    MarkWindowActivated(focus, false);
    return;
  }
  if (active != nullptr) {
    ++gTable.activationCounter;
    SetFocusOnMainTask(active);
    --gTable.activationCounter;
    return;
  }
  for (WindowRef w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
    if (countedOnly) {
      const int32_t level = GetRegisteredWindowLevel(w);
      if (level != 1 && level != 4 && level != 6) continue;
    }
    if (ActivateWindowIfAllowed(w, false)) return;
  }
}

// ---- Front-window queries

WindowRef FrontWindowExceptToolBar() {
  for (WindowRef w = GetWindowList(); w != nullptr; w = GetNextWindow(w))
    if (IsWindowVisible(w) && GetRegisteredWindowLevel(w) != 2) return w;
  return nullptr;
}

bool IsDocumentOrModalWindow(WindowRef window) {
  if (window == nullptr || !IsWindowVisible(window)) return false;
  const int32_t level = GetRegisteredWindowLevel(window);
  return level == 1 || level == 4 || level == 5 || level == 6;
}

WindowRef FrontDocumentOrModalWindow() {
  for (WindowRef w = GetWindowList(); w != nullptr; w = GetNextWindow(w))
    if (IsDocumentOrModalWindow(w)) return w;
  return nullptr;
}

int32_t GetFrontDocumentLevel(WindowRef* window) {
  WindowRef front = FrontDocumentOrModalWindow();
  if (window != nullptr) *window = front;
  return front != nullptr ? GetRegisteredWindowLevel(front) : 1;
}

WindowRef FrontWindowOfRunningProcess() {
  const int32_t running = GetCurrentProcessNumber();
  WindowRef fallback = nullptr;
  for (WindowRef w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
    const int32_t i = IndexOf(w);
    if (i < 0) continue;
    if (gTable.records[i].owner == running) return w;
    const int32_t level = gTable.records[i].level;
    if (fallback == nullptr && (level == 1 || level == 4)) fallback = w;
  }
  return fallback;
}

WindowRef FrontActivatableWindow() {
  const int32_t front = GetFrontmostProcessNumber(true);
  for (WindowRef w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
    if (!IsWindowVisible(w)) continue;
    const int32_t i = IndexOf(w);
    if (i < 0 || gTable.records[i].owner != front) continue;
    const int32_t level = gTable.records[i].level;
    if (gTable.records[i].canTakeFocus == 0 || level == 2 || level == 3 || level == 8) continue;
    return IsWindowCollapsed(w) ? nullptr : w;
  }
  return nullptr;
}

bool CanSelectWindow(WindowRef window) {
  if (window == nullptr) return false;
  if (GetWindowKindCode(window) == mosa::FourCC("DEBU")) return true;
  for (WindowRef w = GetWindowList(); w != nullptr && w != window; w = GetNextWindow(w))
    if (IsWindowVisible(w) && GetRegisteredWindowLevel(w) == 4) return false;
  return true;
}

// ---- Palettes

void SetApplicationInBackground(bool background) { gTable.background = background; }

void HideAllPalettes() {
  uint32_t key = 0xFFFFFFFFu;
  ForEachKindWindow(&PaletteVisitor, &key);
}

void UpdatePaletteVisibility(bool force) {
  if (force) gTable.paletteFront = 0;
  if (gTable.paletteBusy) return;
  gTable.paletteBusy = true;
  intptr_t candidate = -1;
  int32_t record = -1;
  if (!gTable.background) {
    candidate = 0;
    for (WindowRef w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
      if (IsWindowCollapsed(w) || !IsWindowVisible(w)) continue;
      const int32_t i = IndexOf(w);
      if (i >= 0 && (gTable.records[i].level == 1 || gTable.records[i].level == 4)) {
        candidate = intptr_t(w);
        record = i;
        break;
      }
    }
  }
  if (candidate != gTable.paletteFront) {
    gTable.paletteFront = candidate;
    gTable.paletteChangeTick = Ticks();
    gTable.paletteChangeSet = true;
  }
  if (gTable.paletteChangeSet && Ticks() >= gTable.paletteChangeTick) {
    if (gTable.background || record < 0 ||
        (gTable.records[record].level <= 7 && gTable.records[record].kindCode == 0)) {
      HideAllPalettes();
    } else if (gTable.records[record].paletteKey == 0) {
      uint32_t key = gTable.records[record].kindCode;
      ForEachKindWindow(&PaletteVisitor, &key);
    }
  }
  gTable.paletteBusy = false;
}

void SuspendPaletteKey(uint32_t key, uint32_t replacement, bool resume) {
  for (int32_t i = 0; i < gTable.count; ++i) {
    WindowInfo& r = gTable.records[i];
    if (!resume && r.paletteKey == key) {
      r.savedPaletteKey = key;
      r.paletteKey = replacement;
    } else if (resume && r.savedPaletteKey == key) {
      r.paletteKey = key;
      r.savedPaletteKey = 0;
    }
  }
  gTable.paletteFront = 0;
}

// ---- Windows of a process

void SetApplicationMainWindow(WindowRef window) { gTable.mainWindow = window; }
WindowRef GetApplicationMainWindow() { return gTable.mainWindow; }

void CloseWindowsOfProcess(int32_t process) {
  ++gTable.closingCounter;
  PurgeClosedWindows();
  bool again = true;
  while (again) {
    again = false;
    bool clearedMain = false;
    for (int32_t i = 0; i < gTable.count; ++i) {
      WindowInfo& r = gTable.records[i];
      if (r.window == nullptr || r.owner != process) continue;
      WindowRef w = r.window;
      UnregisterWindow(w);
      if (w == gTable.mainWindow) {
        clearedMain = true;
        continue;  // cleared, never closed
      }
      DisposeWindow(w);
      again = true;
      break;  // the scan starts again from the first record
    }
    if (clearedMain) again = true;
  }
  --gTable.closingCounter;
}

void SelectWindowsOfProcess(int32_t process) {
  for (WindowRef w : gInterface.WindowsOf(process)) SelectWindow(w);
}

int32_t HideWindowsOfProcess(int32_t process) {
  if (process == 0 || process == 1) return 0;
  const std::vector<WindowRef> windows = gInterface.WindowsOf(process);
  for (WindowRef w : windows)
    if (GetWindowKind(w) == kDialogWindowKind) return kErrorProcessShowsDialog;
  for (WindowRef w : windows) HideWindow(w);
  return 0;
}

void ShowWindowsOfProcess(int32_t process) {
  PurgeClosedWindows();
  for (int32_t i = 0; i < gTable.count; ++i) {
    const WindowInfo& r = gTable.records[i];
    if (r.window != nullptr && r.owner == process && r.hiddenAsPalette == 0) ShowWindow(r.window);
  }
}

std::vector<void*> CollectFormContextsOfCurrentProcess() {
  std::vector<void*> out;
  const int32_t current = GetCurrentProcessNumber();
  for (int32_t i = 0; i < gTable.count; ++i)
    if (gTable.records[i].window != nullptr && gTable.records[i].owner == current &&
        gTable.records[i].formContext != nullptr)
      out.push_back(gTable.records[i].formContext);
  return out;
}

// ---- Titles

void SetWindowTitleString(WindowRef window, const mosa::VString& text) {
  if (window == nullptr) return;
  Str255 title{};
  mac::ToPascal(std::u16string(text.View()), title);
  SetWTitle(window, title);
}

void GetWindowTitleString(WindowRef window, mosa::VString& text) {
  text.Clear();
  if (window == nullptr) return;
  Str255 title{};
  GetWTitle(window, title);
  text = mosa::VString(mac::FromPascal(title));
}

void InstallWindowTable() {
  CreateWindowTable();
  SetProcessWindowTable(&gInterface);
}

void RemoveWindowTable() {
  if (GetProcessWindowTable() == &gInterface) SetProcessWindowTable(nullptr);
  DisposeWindowTable();
}
