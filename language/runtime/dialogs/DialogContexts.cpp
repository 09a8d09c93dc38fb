// Dialog contexts: records, windows, the global list of modeless dialogs and modal steps.
#include "language/runtime/dialogs/DialogContexts.h"

#include <map>
#include <string>
#include <vector>

#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/ProcessMenuBars.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/RuntimeHost.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/wm/WindowServer.h"

using namespace oldmosa;

namespace {

DialogContext* gHead = nullptr;
uint32_t gListChanges = 0;
EventRecord gLastEvent{};
IDialogWindowServices gDefaultServices;
IDialogWindowServices* gServices = nullptr;
std::map<std::string, Rect> gSavedGeometry;

oldmosa::VZkFormContext* NewEmptyFormContext(DialogContext*) { return new oldmosa::VZkFormContext; }
DialogFormContextFactory gFormFactory = NewEmptyFormContext;

bool IsEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

void CopyHitName(const uint8_t* source, uint8_t* out) {
  if (out == nullptr) return;
  uint8_t n = source[0] > 31 ? 31 : source[0];
  out[0] = n;
  for (uint8_t i = 1; i <= n; ++i) out[i] = source[i];
}

// The window's content rectangle in local coordinates: a resize changes it, a move does not.
Rect PortBounds(WindowRef window) {
  Rect r{};
  if (window != nullptr && GetWindowBounds(window, kWindowContentRgn, &r) == noErr) OffsetRect(&r, -r.left, -r.top);
  return r;
}

void SendRefresh(DialogContext* context, int16_t kind, uint32_t message = 0) {
  if (context != nullptr && context->formContext != nullptr) context->formContext->SendEvent(kind, message);
}

}  // namespace

// ---- Window services

WindowRef IDialogWindowServices::CreateWindowOfType(const Rect& rect, const mosa::VString& title, int16_t kind,
                                                    int16_t level, WindowRef parent, int32_t options) {
  WindowClass windowClass = kDocumentWindowClass;
  if (options & kDialogWindowSheet)
    windowClass = kSheetWindowClass;
  else if (level == 3)
    windowClass = kFloatingWindowClass;
  else if (kind == 1 || kind == 5 || level == 4)
    windowClass = kMovableModalWindowClass;
  WindowRef window = nullptr;
  if (CreateNewWindow(windowClass, kWindowNoAttributes, &rect, &window) != noErr) return nullptr;
  uint8_t pascal[256];
  VStringToPString(title, pascal, 255);
  SetWTitle(window, pascal);
  return window;
}

void IDialogWindowServices::CloseWindow(WindowRef window) {
  if (window == nullptr) return;
  ForgetProcessWindow(window);
  DisposeWindow(window);
}

int16_t IDialogWindowServices::GetRegisteredLevel(WindowRef window) {
  oldmosa::VWindowInfo info;
  if (window == nullptr || !oldmosa::GetToolboxHost().FindWindowInfo(window, info)) return -1;
  return info.level;
}

bool IDialogWindowServices::GetSavedGeometry(const mosa::VString& formName, Rect& bounds) {
  auto found = gSavedGeometry.find(formName.ToUTF8());
  if (found == gSavedGeometry.end()) return false;
  bounds = found->second;
  return true;
}

void IDialogWindowServices::SaveGeometry(const mosa::VString& formName, const Rect& bounds) {
  gSavedGeometry[formName.ToUTF8()] = bounds;
}

Rect IDialogWindowServices::GetMainScreenArea() {
  const wm::Rect& frame = wm::WindowServer::shared().mainScreen().frame;
  return Rect{int16_t(frame.top), int16_t(frame.left), int16_t(frame.bottom), int16_t(frame.right)};
}
int16_t IDialogWindowServices::GetMenuBarHeight() { return GetMBarHeight(); }
int16_t IDialogWindowServices::GetToolBarHeight() { return oldmosa::GetToolboxHost().GetToolBarHeight(); }

IDialogWindowServices& GetDialogWindowServices() { return gServices != nullptr ? *gServices : gDefaultServices; }
void SetDialogWindowServices(IDialogWindowServices* services) { gServices = services; }
void SetDialogFormContextFactory(DialogFormContextFactory factory) {
  gFormFactory = factory != nullptr ? factory : NewEmptyFormContext;
}

namespace {
DialogTickSource gTickSource = nullptr;
}
void SetDialogTickSource(DialogTickSource source) { gTickSource = source; }
uint32_t DialogTickCount() { return gTickSource != nullptr ? gTickSource() : TickCount(); }

// ---- Creation and disposal

DialogContext* NewDialogContext(oldmosa::VZkDatabase* database, VDBLanguageContext* languageContext) {
  if (database == nullptr) database = oldmosa::GetToolboxHost().GetCurrentDatabase();
  if (database == nullptr) return nullptr;
  auto* context = new DialogContext;
  context->database = database;
  VDBLanguageContext* outermost = nullptr;
  if (languageContext != nullptr) {
    outermost = languageContext->GetTopContext();
    if (outermost != nullptr) outermost->Retain();
  } else {
    outermost = GetLanguageRuntimeHost().NewLanguageContext(database, nullptr, nullptr);
  }
  context->outermostContext = outermost;
  if (outermost != nullptr) {
    VDBLanguageContext* found = outermost->FindContextForDatabase(database);
    context->languageContext = found != nullptr ? found : outermost;
  }
  context->formContext = gFormFactory(context);
  if (context->formContext != nullptr) {
    context->formContext->dialogContext = context;
    context->formContext->startPage = 1;
    context->formContext->currentPage = 1;
  }
  context->closed = 1;
  context->wantsDialogMenuBar = 1;
  return context;
}

void CloseDialogForm(DialogContext* context) {
  if (context == nullptr || context->closed) return;
  RestoreDialogMenuBar(context);
  SendRefresh(context, 17);
  if (IsDialogContextRegistered(context)) UnregisterDialogContext(context);
  context->closed = 1;
}

using namespace oldmosa;

namespace {
void CloseContextWindow(DialogContext* context) {
  oldmosa::VZkFormContext* form = context->formContext;
  if (form == nullptr || form->window == nullptr) return;
  WindowRef window = form->window;
  form->window = nullptr;
  GetDialogWindowServices().CloseWindow(window);
}
}  // namespace

void CloseDialogFormAndWindow(DialogContext* context) {
  if (context == nullptr) return;
  CloseDialogForm(context);
  CloseContextWindow(context);
}

void DisposeDialogContext(DialogContext* context, bool keepWindow) {
  if (context == nullptr) return;
  CloseDialogForm(context);
  if (IsDialogContextRegistered(context)) UnregisterDialogContext(context);
  if (!keepWindow) CloseContextWindow(context);
  delete context->formContext;
  context->formContext = nullptr;
  if (context->outermostContext != nullptr) {
    context->outermostContext->ReleaseComponentContexts();
    context->outermostContext->Release();
  }
  delete context;
}

// ---- Opening

DialogContext* OpenDialogWindow(const char* formName, const Rect& rect, int16_t modality, int16_t windowKind,
                                int32_t options, DialogContext* context, bool hidden) {
  mosa::VString title;
  if (formName != nullptr) title = mosa::VString(formName);
  return OpenDialogWindowEx(formName, title, rect, modality, windowKind, options, context, hidden);
}

using namespace oldmosa;

namespace {

// Step 6.1: the rectangle of a new dialog window.
Rect ComputeDialogRect(DialogContext* context, const Rect& given) {
  IDialogWindowServices& services = GetDialogWindowServices();
  oldmosa::VZkFormContext* form = context->formContext;
  Rect rect = given;
  if (IsEmptyRect(rect)) {
    Rect saved;
    if (!context->formName.IsEmpty() && services.GetSavedGeometry(context->formName, saved)) rect = saved;
  }
  int16_t width = 0, height = 0;
  form->GetFormSize(width, height);
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (IsEmptyRect(rect)) {
    if (rect.right == kDialogRectNoCentre) return rect;
    Rect area = services.GetMainScreenArea();
    const int32_t toolbar = services.GetToolBarHeight();
    const int32_t menuBar = services.GetMenuBarHeight();
    area.top = int16_t(area.top + toolbar);
    const int32_t areaWidth = area.right - area.left;
    const int32_t areaHeight = area.bottom - area.top;
    const int32_t left = area.left + (areaWidth - width) / 2;
    const int32_t top = (areaHeight - height - menuBar) / 3 + menuBar + toolbar + (area.top - toolbar);
    return Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
  }
  if (form->IsWidthFixed()) rect.right = int16_t(rect.left + width);
  if (form->IsHeightFixed()) rect.bottom = int16_t(rect.top + height);
  return rect;
}

void InstallFormWindow(DialogContext* context, WindowRef window, int16_t level) {
  if (level == 8) SetWindowGroup(window, GetWindowGroupOfClass(kDocumentWindowClass));
  SetWindowKind(window, int16_t(uint16_t(kDialogWindowTag & 0xFFFF)));
  RegisterProcessWindow(window, GetCurrentProcessNumber());
  context->formContext->window = window;
}

}  // namespace

DialogContext* OpenDialogWindowEx(const char* formName, const mosa::VString& title, const Rect& rect,
                                  int16_t modality, int16_t windowKind, int32_t options, DialogContext* context,
                                  bool hidden) {
  oldmosa::VZkDatabase* database =
      context != nullptr ? context->database : oldmosa::GetToolboxHost().GetCurrentDatabase();
  if (database == nullptr) return nullptr;
  if (context == nullptr) context = NewDialogContext(database, nullptr);
  if (context == nullptr) return nullptr;
  oldmosa::VZkFormContext* form = context->formContext;
  if (form == nullptr) return context;
  if (!form->HasForm() && formName != nullptr && formName[0] != 0) {
    mosa::VString name;
    if (form->LoadForm(database, mosa::VString(formName), name)) context->formName = name;
  }
  if (!form->HasForm()) return context;  // no window without a form
  context->updateNesting = 0;
  context->modality = modality;
  context->closed = 0;
  form->dialogContext = context;
  form->dialogRunMode = true;
  if (form->window != nullptr) {
    InstallFormWindow(context, form->window, GetDialogWindowServices().GetRegisteredLevel(form->window));
  } else {
    IDialogWindowServices& services = GetDialogWindowServices();
    Rect bounds = ComputeDialogRect(context, rect);
    mosa::VString windowTitle;
    if (!form->GetFormTitle(windowTitle)) windowTitle = title;
    // Kind and level.
    int16_t kind = windowKind;
    int16_t level = services.GetNextWindowLevel();
    bool levelSet = false;
    if (kind == 720) windowTitle.Clear();
    if (kind == 720 || kind == 722) {
      if (modality == 3) {
        kind = 2;
        level = 2;
        options |= kDialogWindowSheet;
        options &= ~kDialogWindowOption1;
        levelSet = true;
      } else {
        kind = 1984;
      }
    }
    if (!levelSet) {
      if (modality == 2) {
        level = 3;
        options |= kDialogWindowOption1;
      } else if (modality == 3) {
        level = 2;
        options |= kDialogWindowSheet;
        options &= ~kDialogWindowOption1;
      } else if (modality == 1 && (kind == 0 || kind == 8)) {
        level = 4;
        options |= kDialogWindowOption1;
      } else {
        options |= kDialogWindowOption1;
      }
    }
    if (services.GetNextWindowLevel() < level) services.SetNextWindowLevel(level);
    if (context->windowOption8) options |= kDialogWindowOption8;
    // A parent registered at level 3 is dropped for good.
    WindowRef parent = context->parentWindow;
    if (parent != nullptr && services.GetRegisteredLevel(parent) == 3) {
      parent = nullptr;
      context->parentWindow = nullptr;
    }
    WindowRef window = services.CreateWindowOfType(bounds, windowTitle, kind, level, parent, options);
    if (window == nullptr) return context;
    InstallFormWindow(context, window, level);
  }
  form->parentWindow = context->parentWindow;
  form->SendEvent(16, 0);
  if (!hidden) {
    ShowWindow(form->window);
    SelectWindow(form->window);
  }
  return context;
}

// ---- The global list

void RegisterDialogContext(DialogContext* context, DialogEventProc eventProc) {
  if (context == nullptr) return;
  if (context->registered) UnregisterDialogContext(context);
  context->next = gHead;
  context->previous = nullptr;
  if (gHead != nullptr) gHead->previous = context;
  gHead = context;
  context->eventProc = std::move(eventProc);
  context->registered = true;
  ++gListChanges;
}

void UnregisterDialogContext(DialogContext* context) {
  if (context == nullptr || !context->registered) return;
  if (context->previous != nullptr) context->previous->next = context->next;
  if (context->next != nullptr) context->next->previous = context->previous;
  if (gHead == context) gHead = context->next;
  context->next = context->previous = nullptr;
  context->registered = false;
  ++gListChanges;
}

bool IsDialogContextRegistered(const DialogContext* context) { return context != nullptr && context->registered; }

DialogContext* FindDialogContextByWindow(WindowRef window) {
  if (window == nullptr) return nullptr;
  for (DialogContext* c = gHead; c != nullptr; c = c->next)
    if (c->formContext != nullptr && c->formContext->window == window) return c;
  return nullptr;
}

DialogContext* FindDialogContextByDialogName(const mosa::VString& name) {
  for (DialogContext* c = gHead; c != nullptr; c = c->next)
    if (c->formContext != nullptr && c->formContext->dialog != nullptr &&
        c->formContext->dialog->GetName().EqualToString(name, false))
      return c;
  return nullptr;
}

DialogContext* GetNativeWindowDialogContext(WindowRef window) {
  if (DialogContext* c = FindDialogContextByWindow(window)) return c;
  return nullptr;
}

DialogContext* GetDialogContextListHead() { return gHead; }
uint32_t GetDialogContextListChanges() { return gListChanges; }

// ---- Events

bool HandleDialogEvent(DialogContext* context, const EventRecord& event, uint8_t* hitNameOut, bool* hitOut,
                       const DialogEventFilter& filter) {
  if (hitNameOut != nullptr) hitNameOut[0] = 0;
  if (hitOut != nullptr) *hitOut = false;
  if (context == nullptr || context->formContext == nullptr) return false;
  oldmosa::VZkFormContext* form = context->formContext;
  const bool updateOrActivate = event.what == updateEvt || event.what == activateEvt;
  if (updateOrActivate && reinterpret_cast<WindowRef>(event.message) != form->window) return false;
  const EventRecord* saved = form->currentEvent;
  const DialogEventFilter* savedFilter = form->currentFilter;
  EventRecord local = event;
  form->currentEvent = &local;
  form->currentFilter = filter ? &filter : nullptr;
  bool handled = true;
  if (form->window != nullptr) {
    form->hitName[0] = 0;
    form->hitObject = nullptr;
    if (local.what == nullEvent) local.what = 18;
    handled = form->DispatchWindowEvent(local);
  }
  CopyHitName(form->hitName, hitNameOut);
  if (hitOut != nullptr) *hitOut = form->hitName[0] != 0 || (form->accepted && !updateOrActivate);
  form->currentEvent = saved;
  form->currentFilter = savedFilter;
  return handled;
}

bool HandleDialogEventForDone(DialogContext* context, const EventRecord& event, const DialogEventFilter& filter,
                              bool* doneOut) {
  uint8_t name[32];
  bool hit = false;
  bool handled = HandleDialogEvent(context, event, name, &hit, filter);
  if (doneOut != nullptr) *doneOut = context != nullptr && context->formContext != nullptr && context->formContext->done;
  return handled;
}

bool DispatchDialogWindowEvent(const EventRecord& event) {
  WindowRef window = nullptr;
  int16_t part = 0;
  if (event.what == mouseDown || event.what == mouseUp) {
    part = FindWindow(event.where, &window);
  } else if (event.what == updateEvt || event.what == activateEvt) {
    window = reinterpret_cast<WindowRef>(event.message);
  } else {
    window = FrontWindow();
  }
  DialogContext* context = FindDialogContextByWindow(window);
  if (context == nullptr) return false;
  switch (event.what) {
    case mouseDown:
    case mouseUp:
      if (part == 1 && window != FrontWindow()) return false;
      return context->eventProc ? context->eventProc(context, event) : false;
    case 3:
    case 5:
    case 39:
    case 44:
    case 45:
    case 46:
      return context->eventProc ? context->eventProc(context, event) : false;
    case 6:
    case 8:
    case 38:
      if (context->eventProc) context->eventProc(context, event);
      return true;
    default:
      return false;
  }
}

void IdleDialogsOfCurrentProcess() {
  const int32_t process = GetCurrentProcessNumber();
  std::vector<DialogContext*> contexts;
  for (DialogContext* c = gHead; c != nullptr; c = c->next)
    if (c->formContext != nullptr && c->formContext->window != nullptr &&
        GetProcessWindowOwner(c->formContext->window) == process)
      contexts.push_back(c);
  for (DialogContext* c : contexts) {
    if (!IsDialogContextRegistered(c)) continue;
    EventRecord idle{};
    idle.what = 18;
    idle.when = TickCount();
    DispatchDialogWindowEvent(idle);
    if (IsDialogContextRegistered(c) && c->eventProc) c->eventProc(c, idle);
  }
}

using namespace oldmosa;

namespace {
// The next event of the running language process; on the main task (or without a scheduler),
// of the window server.
bool NextEvent(EventRecord& event, uint32_t sleep) {
  if (IsProcessSchedulerInstalled() && GetCurrentProcessNumber() > 0 &&
      GetProcessEntry(GetCurrentProcessNumber()) != nullptr)
    return GetNextProcessEvent(0xFFFF, &event, int32_t(sleep));
  return WaitNextEvent(everyEvent, &event, sleep, nullptr);
}
}  // namespace

bool RunModalDialogStep(DialogContext* context, uint8_t* hitNameOut, bool* acceptedOut,
                        const DialogEventFilter& filter) {
  if (hitNameOut != nullptr) hitNameOut[0] = 0;
  if (acceptedOut != nullptr) *acceptedOut = false;
  if (context == nullptr || context->formContext == nullptr) return true;
  oldmosa::VZkFormContext* form = context->formContext;
  // The dialog menu bar is wanted while the dialog's window is in front.
  if (form->window != FrontWindow()) context->wantsDialogMenuBar = 0;
  // On the first activation the process's menus are disabled for the dialog.
  if (context->wantsDialogMenuBar && !context->dialogMenuBarInstalled) {
    context->modalMenus = GetProcessMenuServices().BeginModalMenus();
    context->dialogMenuBarInstalled = 1;
  }
  form->done = false;
  form->accepted = false;
  EventRecord event{};
  for (;;) {
    const int32_t hits = context->hitCounter;
    const Rect bounds = PortBounds(form->window);
    if (!NextEvent(event, form->sleepTicks)) {
      if (event.what != kHandledEventKind) {
        event = EventRecord{};
        event.what = 18;
      }
    }
    if (event.what == updateEvt && reinterpret_cast<WindowRef>(event.message) != form->window) {
      BeginUpdate(reinterpret_cast<WindowRef>(event.message));
      EndUpdate(reinterpret_cast<WindowRef>(event.message));
      event.what = 18;
    }
    gLastEvent = event;
    if (event.what == 18 && context->hitCounter != hits) {
      CopyHitName(form->hitName, hitNameOut);
      break;
    }
    bool hit = false;
    uint8_t name[32] = {0};
    if (!DispatchDialogWindowEvent(event)) {
      bool handled = HandleDialogEvent(context, event, name, &hit, filter);
      if (!handled && (event.what == updateEvt || event.what == activateEvt || event.what == 38)) {
        DialogContext* other = GetNativeWindowDialogContext(reinterpret_cast<WindowRef>(event.message));
        if (other != nullptr && other != context && other->formContext != nullptr)
          other->formContext->DispatchWindowEvent(event);
      }
      if (hit) {
        ++context->hitCounter;
        CopyHitName(name, hitNameOut);
      }
    }
    const Rect after = PortBounds(form->window);
    if (after.right != bounds.right || after.bottom != bounds.bottom) {
      if (hitNameOut != nullptr && hitNameOut[0] == 0) SetPString(hitNameOut, "+++", 31);
      break;
    }
    if (context->hitCounter != hits || form->done) break;
  }
  if (form->done) RestoreDialogMenuBar(context);
  if (acceptedOut != nullptr) *acceptedOut = form->accepted;
  return form->done;
}

void RestoreDialogMenuBar(DialogContext* context) {
  if (context == nullptr || !context->dialogMenuBarInstalled) return;
  context->dialogMenuBarInstalled = 0;
  void* saved = context->modalMenus;
  context->modalMenus = nullptr;
  GetProcessMenuServices().EndModalMenus(saved);
}

const EventRecord& GetLastDialogEvent() { return gLastEvent; }

// ---- Updates, pages and focus

void BeginDialogUpdate(DialogContext* context) {
  if (context != nullptr) ++context->updateNesting;
}

void EndDialogUpdate(DialogContext* context) {
  if (context == nullptr) return;
  if (context->updateNesting > 0) --context->updateNesting;
  SendRefresh(context, 32);
}

void EndDialogUpdateOnce(DialogContext* context) {
  if (context == nullptr) return;
  if (context->updateNesting == 1) {
    SendRefresh(context, 32);
    context->updateNesting = 0;
  } else if (context->updateNesting > 0) {
    --context->updateNesting;
  }
}

void RedrawDialogVariables(DialogContext* context) { SendRefresh(context, 33); }
void SendDialogMenuCommand(DialogContext* context, int32_t menuCode) { SendRefresh(context, 36, uint32_t(menuCode)); }

void RequestDialogWindowLayout(DialogContext* context, uint8_t flag) {
  if (context == nullptr) return;
  if (context->closed)
    context->pendingLayout = flag;
  else
    SendRefresh(context, 35);
}

bool PollDialogHitObject(DialogContext* context, uint8_t* nameOut) {
  if (context == nullptr || context->formContext == nullptr) return false;
  context->formContext->hitName[0] = 0;
  context->formContext->hitObject = nullptr;
  SendRefresh(context, 34);
  CopyHitName(context->formContext->hitName, nameOut);
  return true;
}

int16_t GetDialogCurrentPage(DialogContext* context) {
  return context != nullptr && context->formContext != nullptr ? context->formContext->currentPage : 0;
}

void GotoDialogPage(DialogContext* context, int16_t page) {
  if (context == nullptr || context->formContext == nullptr) return;
  if (context->closed) {
    context->formContext->startPage = page;
    return;
  }
  context->formContext->requestedPage = page;
  if (context->formContext->eventNesting == 0) SendRefresh(context, 37);
}

void SetDialogFormTimer(DialogContext* context, int32_t ticks, uint32_t startTick) {
  if (context == nullptr || context->formContext == nullptr) return;
  context->formContext->timerInterval = ticks;
  if (ticks != 0) context->formContext->timerStart = startTick != 0 ? startTick : DialogTickCount();
}

void SaveDialogWindowGeometry(DialogContext* context, Rect* rectOut) {
  Rect bounds{};
  if (context != nullptr && context->formContext != nullptr && context->formContext->window != nullptr) {
    GetWindowBounds(context->formContext->window, kWindowContentRgn, &bounds);
    if (context->formContext->HasForm() && !context->formName.IsEmpty())
      GetDialogWindowServices().SaveGeometry(context->formName, bounds);
  }
  if (rectOut != nullptr) *rectOut = bounds;
}

void NoteDialogListChange(DialogContext*, void*) {}
