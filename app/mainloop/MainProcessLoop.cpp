// The main process loop of application mode and the run of custom menu choices.
#include "app/mainloop/MainProcessLoop.h"

#include "app/commands/ApplicationCommands.h"
#include "app/database/VZkDatabase_application.h"
#include "app/mainloop/MainWindow.h"
#include "app/menubars/MenuCommands.h"
#include "app/menubars/TreeMenus.h"
#include "app/menubars/VZkMenuBar.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "app/startup/VZkApplication.h"
#include "app/windows/WindowHelpers.h"
#include "app/windows/WindowTable.h"
#include "core/base/system/Alerts.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/system/ToolboxServices.h"
#include "language/commands/ui/MenuChoice.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/dialogs/DialogContexts.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/wm/WindowServer.h"

uint8_t gMainLoopRunningFlag = 0;

namespace {

using mosa::FourCC;

int32_t gMenuProcesses = 0;

// Ticks the loop sleeps waiting for an event.
constexpr int32_t kEventSleepTicks = 10;
// Commands of the loop's messages.
constexpr uint32_t kQuitCommand = FourCC("QUIT");
constexpr uint32_t kPreferencesCommand = FourCC("PREF");
constexpr uint32_t kToolBarItemCommand = FourCC("oTBR");
constexpr uint32_t kClipboardCommand = FourCC("CLIP");
// The 'QUIT' message of a Quit menu choice (its value).
constexpr int16_t kQuitByMenu = -2;
// The character that leaves application mode.
constexpr uint8_t kLeaveCharacter = 0xC4;
// Standard actions a menu item performs without a method.
constexpr int16_t kActionReturnToDesign = 25;
constexpr int16_t kActionQuit = 27;
constexpr int16_t kActionQuitToo = 35;
constexpr int16_t kActionPreferences = 32;
// The item of the application menu that shows the clipboard.
constexpr int16_t kClipboardItem = 16;
// Options and kind of a process started from a menu item.
constexpr int32_t kMenuProcessKind = 2;
constexpr int32_t kMenuProcessOptions = 15;

VZkApplication* App() { return VZkApplication::Get(); }

bool MayReturnToDesign() { return App() != nullptr && App()->MayReturnToDesignEnvironment(); }

void SetQuitFlag() { gQuitFlag = 1; }

taskuser* CurrentRecord() { return GetCurrentProcessRecord(); }

WindowRef FormWindow() {
  taskuser* r = CurrentRecord();
  return r != nullptr ? r->processWindow : nullptr;
}

VZkDatabase_application_impl* CurrentDatabase() {
  return dynamic_cast<VZkDatabase_application_impl*>(GetCurrentApplicationDatabase());
}

bool SplashScreen() {
  VZkDatabase_application_impl* database = CurrentDatabase();
  mosa::VPreferences* settings = database != nullptr ? database->GetEffectivePreferences() : nullptr;
  return settings == nullptr || settings->GetValue(zkprefs::zk::interface::user::splash_screen);
}

// The standard edit commands while the main window may be in front.
void UpdateMainWindowEditCommands() {
  MainWindowEditContext context;
  context.mainWindowInFront = GetMainWindow() != nullptr && FrontNonFloatingWindow() == GetMainWindow();
  context.mayReturnToDesign = gMainLoopRunningFlag != 0 && MayReturnToDesign();
  VZkDatabase_application* database = GetCurrentApplicationDatabase();
  context.remoteDatabaseOpen = database != nullptr && database->IsRemoteDatabase();
  UpdateEditCommandsForMainWindow(context);
}

void InvalidateWindow(WindowRef window) {
  if (window == nullptr) return;
  Rect r;
  GetWindowBounds(window, kWindowContentRgn, &r);
  const Rect local = {0, 0, int16_t(r.bottom - r.top), int16_t(r.right - r.left)};
  InvalWindowRect(window, &local);
}

// The item at a 1-based number of a menu. Unless the choice came from a key equivalent, the
// Quit and Preferences items and the separators next to them are not counted: the platform
// shows them in the application menu.
const VTreeMenuItem* ItemByNumber(const VTreeMenu& menu, int32_t number, bool byKey) {
  const auto& items = menu.items;
  auto hidden = [&](size_t i) {
    const int16_t action = items[i].standardAction;
    if (action == kActionQuit || action == kActionPreferences) return true;
    if (!items[i].separator) return false;
    auto movedAction = [&](size_t j) {
      return j < items.size() && (items[j].standardAction == kActionQuit || items[j].standardAction == kActionPreferences);
    };
    return (i > 0 && movedAction(i - 1)) || movedAction(i + 1);
  };
  int32_t n = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!byKey && hidden(i)) continue;
    if (++n == number) return &items[i];
  }
  return nullptr;
}

const VTreeMenu* FindMenuIn(const VTreeMenuBar* bar, int16_t id) {
  if (bar == nullptr) return nullptr;
  for (const auto& menu : bar->menus)
    if (menu != nullptr && menu->id == id) return menu.get();
  return nullptr;
}

// The menu of that id in the process's menu bar, else in its installed menu bar.
const VTreeMenu* FindProcessMenu(int32_t process, int16_t id) {
  ITreeMenuManager& manager = GetTreeMenuManager();
  for (VTaskTreeMenuBar* reference :
       {manager.GetProcessMenuBarReference(process), manager.GetInstalledMenuBarReference(process)}) {
    if (reference == nullptr) continue;
    VTreeMenuBar* bar = !reference->name.IsEmpty() ? manager.FindMenuBarByName(reference->name) : nullptr;
    if (bar == nullptr) bar = FindTreeMenuBar(reference);
    if (const VTreeMenu* menu = FindMenuIn(bar, id)) return menu;
  }
  return nullptr;
}

// Standard actions performed without a method: quitting (after the question) and the
// preferences; returning to the design environment sets the leave flag.
void PerformStandardAction(int16_t action) {
  switch (action) {
    case kActionQuit:
    case kActionQuitToo:
      if (oldmosa::ConfirmWithMessage(mosa::VString("SureToQuit"), GetMainWindow()))
        PostProcessMessageEvent(-1, kQuitCommand, -1, 0);
      break;
    case kActionPreferences:
      PostProcessMessageEvent(-1, kPreferencesCommand, 0, 0);
      break;
    case kActionReturnToDesign:
      if (MayReturnToDesign()) gLeaveFlag = 1;
      break;
    default:
      break;  // the other actions' forms are not built yet
  }
}

// The method of a menu item: in a new process "ML_n" when the item says so and the method
// exists, else in the current process's language context, with the choice in the last menu
// choice while it runs; then the menu bar is brought up to date and the windows the method
// opened are closed.
void RunMenuMethod(const mosa::VString& method, uint32_t choice, bool newProcess) {
  VZkDatabase_application* database = GetCurrentApplicationDatabase();
  if (newProcess) {
    if (database == nullptr || database->FindMethodNumber(method) <= 0) return;
    ++gMenuProcesses;
    mosa::VString name("ML_");
    name.AppendLong(gMenuProcesses);
    NewMethodProcess(database, method, 0, name, kMenuProcessKind, kMenuProcessOptions, nullptr);
    return;
  }
  taskuser* record = CurrentRecord();
  VDBLanguageContext* context = record != nullptr ? record->languageContext : nullptr;
  if (context == nullptr) return;
  gLastMenuChoiceMenu = int16_t(choice >> 16);
  gLastMenuChoiceItem = int16_t(choice & 0xFFFF);
  ExecuteProjectMethodByName(context, method, 0, nullptr, nullptr, nullptr, 0, 0);
  ClearLastMenuChoice();
  GetTreeMenuManager().UpdateProcessMenuBar(GetCurrentProcessNumber());
  context->CloseWindowsAbove(1);
}

}  // namespace

int32_t CountMenuProcesses() { return gMenuProcesses; }

bool DatabaseHasMenuBars() { return HasMenuBars(); }

void HandleCustomMenuChoice(uint32_t choice, bool ignore, bool byKey) {
  HiliteMenu(0);
  GetMenuBarToInstall();
  if (ignore) return;
  ClearLastMenuChoice();
  const auto menuId = int16_t(choice >> 16);
  const auto itemNumber = int16_t(choice & 0xFFFF);
  if (menuId == 0) return;
  if (menuId == kApplicationMenuId) {
    if (itemNumber == kClipboardItem) PostProcessMessageEvent(-1, kClipboardCommand, 0, 0);
    return;
  }
  const VTreeMenu* menu = FindProcessMenu(GetCurrentProcessNumber(), menuId);
  const VTreeMenuItem* item = menu != nullptr ? ItemByNumber(*menu, itemNumber, byKey) : nullptr;
  const int16_t action = item != nullptr ? item->standardAction : 0;
  const mosa::VString method = item != nullptr ? item->method : mosa::VString();
  const bool allowed = item == nullptr || App() == nullptr || App()->IsUserInGroup(item->accessGroup);
  if (method.IsEmpty()) {
    PerformStandardAction(action);
    // An item that does nothing ends application mode for a user without the design
    // environment.
    if ((action == 0 || action == kActionReturnToDesign) && !MayReturnToDesign()) SetQuitFlag();
  } else if (allowed) {
    RunMenuMethod(method, choice, item->startsNewProcess);
  } else {
    oldmosa::AlertAccessDenied();
  }
  InvalidateWindow(GetMainWindow());
}

void HandleMainLoopEvent(const EventRecord& event, bool testMode) {
  if (DispatchDialogWindowEvent(event)) return;
  switch (event.what) {
    case mouseDown: {
      WindowRef window = nullptr;
      const WindowPartCode part = FindWindow(event.where, &window);
      switch (part) {
        case inMenuBar:
          HandleCustomMenuChoice(uint32_t(oldmosa::MenuSelectForEvent(&event)), testMode, false);
          break;
        case inContent:
          if (window != FrontNonFloatingWindow()) SelectWindow(window);
          break;
        case inDrag: {
          const wm::Rect& f = wm::WindowServer::shared().mainScreen().frame;
          const Rect limit = {int16_t(f.top), int16_t(f.left), int16_t(f.bottom), int16_t(f.right)};
          DragWindow(window, event.where, &limit);
          break;
        }
        case inGrow:
          MainWindowResizeHandler(&event, window);
          break;
        case inGoAway:
          if (!TrackGoAway(window, event.where)) break;
          if (MayReturnToDesign()) {
            gLeaveFlag = 1;
          } else if (oldmosa::ConfirmWithMessage(mosa::VString("SureToQuit"), window)) {
            PostProcessMessageEvent(-1, kQuitCommand, -1, 0);
          }
          break;
        case inZoomIn:
        case inZoomOut:
          if (TrackBox(window, event.where, part)) ZoomProcessWindow(window, part, 0, 0);
          break;
        default:
          break;
      }
      break;
    }
    case keyDown:
    case autoKey:
      if ((event.modifiers & cmdKey) != 0) {
        int32_t choice = 0;
        if (oldmosa::GetMenuChoiceForEvent(&event, &choice)) HandleCustomMenuChoice(uint32_t(choice), testMode, true);
      } else if (uint8_t(event.message & charCodeMask) == kLeaveCharacter) {
        if (MayReturnToDesign())
          gLeaveFlag = 1;
        else
          SetQuitFlag();
      }
      break;
    case updateEvt: {
      auto window = reinterpret_cast<WindowRef>(event.message);
      if (window != nullptr && window == FormWindow()) {
        BeginProcessWindowUpdate(window);
        DrawMainWindow(window);
        EndProcessWindowUpdate(window);
      }
      break;
    }
    case activateEvt: {
      auto window = reinterpret_cast<WindowRef>(event.message);
      if (window == nullptr) break;
      if ((event.modifiers & activeFlag) != 0) SelectWindow(window);
      InvalidateWindow(window);
      break;
    }
    case kProcessMessageEventKind: {
      const uint32_t code = event.message;
      const auto value = int16_t(event.modifiers);
      const auto where = uint32_t((uint32_t(uint16_t(event.where.v)) << 16) | uint16_t(event.where.h));
      if (code == kQuitCommand && value == kQuitByMenu) {
        HandleCustomMenuChoice(QuitMenuChoice(true), testMode, true);
      } else if (code == kQuitCommand) {
        SetQuitFlag();
      } else if (code == kPreferencesCommand) {
        HandleCustomMenuChoice(PreferencesMenuChoice(true), false, true);
      } else if (code == kToolBarItemCommand) {
        HandleCustomMenuChoice(where, false, false);
      } else if (App() != nullptr) {
        App()->DoApplicationCommand(code, value, intptr_t(where));
      }
      break;
    }
    default:
      break;
  }
}

void RunMainProcessLoop(bool testMode) {
  taskuser* record = CurrentRecord();
  const int32_t process = GetCurrentProcessNumber();
  WindowRef window = FormWindow();
  if (process == 1 && window == nullptr) {
    // Process 1 shows its form in the main window.
    window = MakeMainWindow();
    if (record != nullptr) record->processWindow = window;
    RegisterWindowInfo(window, process, kWindowLevelDocument);
  }
  WindowUpdateHandler oldUpdate = nullptr;
  void* oldUpdateData = nullptr;
  WindowResizeHandler oldResize = nullptr;
  void* oldResizeData = nullptr;
  if (window != nullptr) {
    SetWindowUpdateHandler(window, &MainWindowUpdateHandler, window, &oldUpdate, &oldUpdateData);
    SetWindowResizeHandler(window, &MainWindowResizeHandler, window, &oldResize, &oldResizeData);
  }
  gMainLoopRunningFlag = 1;
  if (window != nullptr && window == GetMainWindow()) SaveMainWindowRect(window);

  // The process's menu bar: bar 1 unless it has one of its own.
  ITreeMenuManager& manager = GetTreeMenuManager();
  VTaskTreeMenuBar* own = manager.GetProcessMenuBarReference(process);
  if (own != nullptr && ((own->number == 0 && own->name.IsEmpty()) || own->number == 1)) {
    own->number = 1;
    InstallProcessMenuBar(false, true);
  }
  const int32_t barNumber = own != nullptr ? own->number : 0;
  VZkDatabase_application_impl* database = CurrentDatabase();
  if (process != 1 && database != nullptr) database->SetMenuBarValue(intptr_t(record), barNumber);
  UpdateMainWindowEditCommands();
  gLeaveFlag = 0;
  InvalidateWindow(window);

  if (SplashScreen() && window != nullptr) {
    if (window == GetMainWindow()) {
      ShowMainWindow(window, false);
      PositionMainWindow(window);
    } else {
      ShowWindow(window);
      InvalidateWindow(window);
    }
  }

  while (true) {
    if (window != nullptr) SetPortWindowPort(window);
    oldmosa::SetCursorForFrontWindow(nullptr, FrontWindow());
    manager.UpdateProcessMenuBar(process);
    EventRecord event{};
    if (GetNextProcessEvent(0xFFFF, &event, kEventSleepTicks))
      HandleMainLoopEvent(event, testMode);
    else {
      UpdateMainWindowEditCommands();
      RunWindowIdle();
    }
    if (gLeaveFlag != 0 || gQuitFlag != 0 || oldmosa::GetToolboxHost().IsCurrentProcessAborting()) break;
  }

  if (process != 1 && database != nullptr && database == CurrentDatabase())
    database->EraseMenuBarValue(intptr_t(record));
  if (VTaskTreeMenuBar* installed = manager.GetInstalledMenuBarReference(process))
    if (installed->number != 0) RemoveInstalledMenuBar(installed->number, process);
  EnableQuitCommand(true);
  EnablePreferencesCommand(true);
  oldmosa::ActivateMenuBar(1);
  if (window != nullptr) {
    if (gQuitFlag != 0) {
      HideWindow(window);
    } else {
      ShowMainWindow(window, false);
      SelectWindow(window);
      InvalidateWindow(window);
      if (window == GetMainWindow()) SaveMainWindowRect(window);
    }
    SetWindowUpdateHandler(window, oldUpdate, oldUpdateData, nullptr, nullptr);
    SetWindowResizeHandler(window, oldResize, oldResizeData, nullptr, nullptr);
  }
  if (own != nullptr) own->number = 0;
  gMainLoopRunningFlag = 0;
}
