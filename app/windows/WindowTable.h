// The program-wide window table: one record per platform window the program shows (owner
// process, level, form context, kind, handlers, activation and palette flags), the levels,
// the activation rule, the front-window queries, the palettes shown with a front window kind
// and the actions on all windows of a process. Main task and language processes (fibers of
// it), never interrupted by one another.
//
// Not built yet: window properties ('ZkAP'/'levl' is never read: the level comes from the
// window's group and class), Cocoa windows and proxy icons (no such windows here), the form
// contexts' idle pass and their event dispatch (a form context is kept as an opaque pointer).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mac/events/MacEvents.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VString.h"

using WindowUpdateHandler = void (*)(WindowRef window, void* data);
using WindowResizeHandler = void (*)(const EventRecord* event, void* data);

// Window levels (layers).
enum : int32_t {
  kWindowLevelNone = 0,
  kWindowLevelDocument = 1,
  kWindowLevelToolBar = 2,
  kWindowLevelFloating = 3,
  kWindowLevelModal = 4,
  kWindowLevelModalGroup = 6,
  kWindowLevelExclusive = 8,
  kWindowLevelUtility = 9,
};

// One record of the table. Window references and pointers are pointer-sized.
struct WindowInfo {
  WindowRef window = nullptr;  // null: a free slot
  int32_t owner = 0;           // language process number (0 the main task)
  int32_t level = 0;
  void* formContext = nullptr;
  int16_t kindIndex = 0;
  uint16_t slotUses = 0;  // kept when the slot is cleared
  uint8_t designKind = 0;
  uint8_t canTakeFocus = 0;
  uint32_t paletteKey = 0;
  uint32_t savedPaletteKey = 0;
  uint32_t kindCode = 0;
  int32_t drawingSuspended = 0;
  WindowUpdateHandler updateHandler = nullptr;
  void* updateData = nullptr;
  WindowResizeHandler resizeHandler = nullptr;
  void* resizeData = nullptr;
  int16_t updateNesting = 0;
  uint8_t activated = 0;
  uint8_t counted = 0;
  uint8_t hiddenAsPalette = 0;
  WindowRef sheetParent = nullptr;
  void* cocoaWindow = nullptr;
};

// ---- Table upkeep
// Created empty with capacity 10 (nothing when it exists); freed with count 0.
void CreateWindowTable();
void DisposeWindowTable();
bool HasWindowTable();
int32_t GetWindowTableCount();
int32_t GetWindowTableCapacity();
// The record of slot index (0-based), null outside the used count.
const WindowInfo* GetWindowTableRecord(int32_t index);

// Enters the window: a registered one only gets owner and level; a free slot (lowest first) or
// an appended one (the capacity grows by 10) otherwise. Level 0 is computed. Nothing for a
// null window or without a table.
void RegisterWindowInfo(WindowRef window, int32_t owner, int32_t level, WindowRef sheetParent = nullptr,
                        void* cocoaWindow = nullptr);
// The record of the window (null when none); with registerIfMissing the window is first
// registered for the running process with a computed level. The pointer is valid until the
// next registration.
WindowInfo* FindWindowInfo(WindowRef window, bool registerIfMissing);
// A copy; an unregistered window gives zeroes with level 1 and false.
bool CopyWindowInfo(WindowRef window, WindowInfo& copy);
// The scheduler forgets the window (queued events), then the record is cleared.
void UnregisterWindow(WindowRef window);
// Unregisters the windows that no longer stand in the window list.
void PurgeClosedWindows();
void SetWindowOwnerProcess(WindowRef window, int32_t owner);
// The owner when it is a live process, else -1.
int32_t GetWindowOwnerProcess(WindowRef window);
int32_t GetRegisteredWindowLevel(WindowRef window);
// The level from the window's group, else its class.
int32_t GetWindowLevel(WindowRef window);
int32_t GetNextWindowLevel();
// One-shot level of the next registration; 6 is kept as 4.
void SetNextWindowLevel(int32_t level);
void* GetWindowFormContext(WindowRef window);
void* SetWindowFormContext(void* formContext, WindowRef window);
void SetWindowCounted(WindowRef window, bool counted);
void SetWindowPaletteHidden(WindowRef window, bool hidden);
int32_t SetWindowDrawingSuspended(WindowRef window, int32_t value);
void AdjustWindowDrawingSuspended(WindowRef window, bool release);
bool CanDrawWindowNow(WindowRef window);
bool IsFloatingLevelWindow(WindowRef window);

// ---- Kinds (registry in app/windows/WindowKinds.h)
void SetWindowKind(WindowRef window, uint32_t code, uint32_t paletteKey = 0);
void ChangeWindowKind(WindowRef window, uint32_t code);
uint32_t GetWindowKindCode(WindowRef window);
void SetWindowUpdateHandler(WindowRef window, WindowUpdateHandler handler, void* data, WindowUpdateHandler* oldHandler,
                            void** oldData);
void SetWindowResizeHandler(WindowRef window, WindowResizeHandler handler, void* data, WindowResizeHandler* oldHandler,
                            void** oldData);
// Calls the kind handler of a registered kind window of the current process: true, else false.
bool SendWindowKindMessage(int32_t message, intptr_t parameter, WindowRef window, const EventRecord* event);
// Front to back over the listed windows with a kind code; a non-zero visitor result stops.
using KindWindowVisitor = int32_t (*)(WindowRef window, WindowInfo& info, void* data);
void ForEachKindWindow(KindWindowVisitor visitor, void* data);
// Idle message 10 to the current process's kind windows whose kind wants idle.
void RunWindowIdle();

// ---- Activation
// The exclusive (level-8) window; while set only it may be activated.
void SetExclusiveWindow(WindowRef window);
WindowRef GetExclusiveWindow();
bool ActivateWindowIfAllowed(WindowRef window, bool direct);
void MarkWindowActivated(WindowRef window, bool direct);
void DeactivateActivatedWindow(WindowRef newWindow, bool direct);
void DispatchActivationEvent(WindowRef window, const EventRecord& event);
void RecomputeActiveWindow(bool countedOnly);
bool IsWindowActivated(WindowRef window);
WindowRef FindActivatedWindow();
bool GetFocusWindow(WindowRef* window);

// ---- Front-window queries (window order from the front)
WindowRef FrontWindowExceptToolBar();
bool IsDocumentOrModalWindow(WindowRef window);
WindowRef FrontDocumentOrModalWindow();
int32_t GetFrontDocumentLevel(WindowRef* window);
WindowRef FrontWindowOfRunningProcess();
WindowRef FrontActivatableWindow();
bool CanSelectWindow(WindowRef window);

// ---- Palettes
void UpdatePaletteVisibility(bool force);
void HideAllPalettes();
void SuspendPaletteKey(uint32_t key, uint32_t replacement, bool resume);
// The application is in the background (owned by the event pump).
void SetApplicationInBackground(bool background);

// ---- Windows of a process
void CloseWindowsOfProcess(int32_t process);
void SelectWindowsOfProcess(int32_t process);
// 0, or -9948 when the process shows a dialog (nothing hidden); processes 0 and 1: 0, nothing.
int32_t HideWindowsOfProcess(int32_t process);
void ShowWindowsOfProcess(int32_t process);
std::vector<void*> CollectFormContextsOfCurrentProcess();
// The application-mode main window, cleared from the table but never closed with its process.
void SetApplicationMainWindow(WindowRef window);
WindowRef GetApplicationMainWindow();

// ---- Titles
void SetWindowTitleString(WindowRef window, const mosa::VString& text);
void GetWindowTitleString(WindowRef window, mosa::VString& text);

// Installs the table as the scheduler's window table (owners, toolbox host entries) and
// creates it; Remove undoes both.
void InstallWindowTable();
void RemoveWindowTable();
