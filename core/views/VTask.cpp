// Tasks: host processes with an event loop for their library windows, and the start handshake.
#include "core/views/VTask.h"

#include <vector>

#include "core/base/system/VSystem.h"
#include "core/base/values/EngineHostLink.h"
#include "core/graphics/VPainter.h"
#include "core/views/CurrentToolboxEvent.h"
#include "core/views/VClic.h"
#include "core/views/VEngine.h"
#include "core/views/VKeySwitch.h"
#include "core/views/VTip.h"
#include "core/views/VWindow.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

namespace {

constexpr int32_t kDefaultStackSize = 16000;
constexpr int16_t kQuitEvent = 33;

VEngineTaskRunner* gRunner = nullptr;
ResFileRefNum gStartResFile = 0;

void SetTipState(int32_t state) {
  if (gTip != nullptr) gTip->SetState(state);
}

// The task's windows, copied: handling an event may add or remove windows.
std::vector<VWindow*> WindowsOf(VChainListPtrOf<VObject>& list) {
  std::vector<VWindow*> out;
  for (auto* node = list.GetFirstNode(); node != nullptr; node = node->fNext) {
    if (auto* window = dynamic_cast<VWindow*>(node->fElement)) out.push_back(window);
  }
  return out;
}

}  // namespace

// ---- Runner

VEngineTaskRunner::VEngineTaskRunner(VTask* task) : fTask(task) {
  while (gRunner != nullptr && GetEngineDelegate() != nullptr) VEngine::Yield(1);
  gRunner = this;
}

VEngineTaskRunner::~VEngineTaskRunner() {
  if (gRunner == this) gRunner = nullptr;
}

VEngineTaskRunner* VEngineTaskRunner::GetCurrent() { return gRunner; }

// ---- Task

VTask::VTask(VObject* owner, const VString* name, int32_t stackSize, bool local)
    : VTask_Root(owner, stackSize != 0 ? stackSize : kDefaultStackSize, 1), fLocal(local) {
  if (name != nullptr) fName.FromString(*name, -1);
  fParentProcess = VEngine::GetCurrentProcess();
  fProcess = 0;
  fSleepTime = 0;
}

VTask::~VTask() {
  if (fDeletionMarker != nullptr) *fDeletionMarker = true;
}

void VTask::Sleep(int32_t milliseconds) {
  const int32_t ticks = int32_t(int64_t(milliseconds) * 6 / 100);
  PluginCallBlock block;
  block.param1 = fProcess != 0 ? fProcess : VEngine::GetCurrentProcess();
  block.param2 = ticks;
  CallOlderHost(-89, block);
}

void VTask::Wake() {
  PluginCallBlock block;
  block.param1 = fProcess;
  CallOlderHost(-88, block);
}

void VTask::Freeze() {
  PluginCallBlock block;
  block.param1 = fProcess;
  CallOlderHost(-87, block);
}

void VTask::Start() {
  gStartResFile = CurResFile();
  auto* runner = new VEngineTaskRunner(this);

  PluginCallBlockEx block;
  block.oldBlock.handle = reinterpret_cast<intptr_t>(&VTask::ProcessProc);
  block.oldBlock.param1 = kNativeProcedureCode;
  block.oldBlock.param3 = -intptr_t(fStackSize);
  int32_t n = 0;
  if (fLocal) block.uString[n++] = u'$';
  for (int32_t i = 1; i <= fName.GetLength() && n < 255; ++i) block.uString[n++] = fName.GetUniChar(i);
  block.uString[n] = 0;
  fProcess = CallNewerHost(-158, block) ? PluginWord32(block.oldBlock.param1) : 0;

  // A process that could not be made never sets the flag: stop waiting for it.
  while (!runner->IsStarted() && fProcess >= 1 && GetEngineDelegate() != nullptr) VEngine::Yield(1);
  runner->SetStarted(false);
  delete runner;
}

VTask_Root* VTask::Stop() {
  fState = kTaskStateAborted;
  if (fProcess >= 1 && VEngine::GetCurrentProcess() != fProcess) {
    Wake();
    while (fProcess != 0 && GetEngineDelegate() != nullptr) VEngine::Yield(1);
  }
  return this;
}

void VTask::ShowWindows(bool show) {
  for (VWindow* window : WindowsOf(fWindows)) {
    if (!window->IsShown()) continue;
    if (show) {
      VEngine::ShowWindowOnMain(window->GetWindowRef());
    } else {
      VEngine::HideWindowOnMain(window->GetWindowRef());
    }
  }
}

void VTask::AddWindow(VObject* window) {
  VTask_Root::AddWindow(window);
  if (auto* view = dynamic_cast<VWindow*>(window)) VEngine::SetWindowProcess(view->GetWindowRef(), fProcess);
}

bool VTask::IsOwnWindow(WindowRef window) const { return OwnWindowOf(window) != nullptr; }

VWindow* VTask::OwnWindowOf(WindowRef window) const {
  if (window == nullptr) return nullptr;
  for (auto* node = fWindows.GetFirstNode(); node != nullptr; node = node->fNext) {
    auto* view = dynamic_cast<VWindow*>(node->fElement);
    if (view != nullptr && view->GetWindowRef() == window) return view;
  }
  return nullptr;
}

// ---- The task's process

void VTask::ProcessProc() {
  VEngine::Yield(1);
  VEngineTaskRunner* runner = VEngineTaskRunner::GetCurrent();
  if (runner == nullptr || runner->GetTask() == nullptr) return;
  VTask* task = runner->GetTask();
  UseResFile(gStartResFile);
  GetPort(&task->fSavedPort);
  task->OnStart();
  SetPort(task->fSavedPort);

  runner->SetStarted(true);
  while (gRunner != nullptr && gRunner->IsStarted() && GetEngineDelegate() != nullptr) VEngine::Yield(1);
  task->RunLoop();
}

void VTask::RunLoop() {
  while (fState < kTaskStateAborted) {
    EventRecord event{};
    PluginCallBlock wait;
    wait.param1 = 0xFFFF;
    wait.param2 = fSleepTime;
    wait.param3 = 0;
    wait.handle = reinterpret_cast<intptr_t>(&event);
    CallOlderHost(-361, wait);
    SetPort(fSavedPort);
    if (fState >= kTaskStateAborted) break;

    PluginCallBlock offer;
    offer.handle = reinterpret_cast<intptr_t>(&event);
    offer.param1 = 0;
    CallOlderHost(-360, offer);
    if (offer.param2 != 0) continue;
    // The event being handled, for those that ask what it is.
    const CurrentToolboxEvent* previous = GetCurrentToolboxEvent();
    CurrentToolboxEvent current;
    current.kind = event.what;
    current.record = event;
    SetCurrentToolboxEvent(&current);
    DispatchEvent(event);
    SetCurrentToolboxEvent(previous);
  }

  // The end: OnEnd may delete the task.
  bool deleted = false;
  fDeletionMarker = &deleted;
  OnEnd();
  if (!deleted) {
    fDeletionMarker = nullptr;
    fProcess = 0;
  }
  PluginCallBlock end;
  CallOlderHost(-86, end);
}

void VTask::DispatchEvent(const EventRecord& event) {
  switch (event.what) {
    case nullEvent:
      Idle();
      TrackPointer(event);
      for (VWindow* window : WindowsOf(fWindows)) {
        if (FindInList(&fWindows, window) == nullptr) continue;
        if (window->GetWindowRef() != nullptr) SetPortWindowPort(window->GetWindowRef());
        window->Idle(false);
      }
      SetPort(fSavedPort);
      fButtonDown = false;
      break;
    case mouseDown: HandleMouseDown(event); break;
    case mouseUp: {
      SetTipState(1);
      WindowRef w = nullptr;
      FindWindow(event.where, &w);
      if (VWindow* window = OwnWindowOf(w)) {
        SetPortWindowPort(w);
        VClic click(event, w);
        window->HandleClick(click);
        SetPort(fSavedPort);
      }
      fButtonDown = false;
      break;
    }
    case keyDown:
    case autoKey: HandleKeyDown(event); break;
    case updateEvt: HandleUpdate(event); break;
    case kQuitEvent:
      SetTipState(1);
      fState = kTaskStateAborted;
      break;
    default: break;
  }
}

void VTask::HandleMouseDown(const EventRecord& event) {
  SetTipState(1);
  for (VWindow* window : WindowsOf(fWindows)) window->Idle(true);
  WindowRef w = nullptr;
  const WindowPartCode part = FindWindow(event.where, &w);
  if (part == inMenuBar) {
    Point where = event.where;
    PluginCallBlock block;
    block.handle = reinterpret_cast<intptr_t>(&where);
    CallOlderHost(-685, block);
    HiliteMenu(0);
    fButtonDown = true;
    return;
  }
  VWindow* window = OwnWindowOf(w);
  if (window == nullptr) return;
  SetPortWindowPort(w);
  switch (part) {
    case inContent:
      if (window->IsActive()) {
        VClic click(event, w);
        click.CountClicks();
        window->HandleClick(click);
      } else {
        window->SetActive(true);
        window->TakeFocus();
      }
      break;
    case inDrag: VWindow::DragByTitle(window); break;
    case inGrow: {
      Rect limits{0, 0, 0, 0};
      if (gSystem != nullptr) gSystem->GetMainScreenRect(limits);
      Point where = event.where;
      PluginCallBlock block;
      block.param1 = reinterpret_cast<intptr_t>(w);
      block.param2 = reinterpret_cast<intptr_t>(&where);
      block.param3 = reinterpret_cast<intptr_t>(&limits);
      CallOlderHost(-682, block);
      const uint32_t size = uint32_t(block.longValue);
      if (size != 0) window->SetSize(int32_t(size & 0xFFFF), int32_t(size >> 16), 1);
      break;
    }
    case inGoAway: {
      Point where = event.where;
      PluginCallBlock block;
      block.param1 = reinterpret_cast<intptr_t>(w);
      block.param2 = reinterpret_cast<intptr_t>(&where);
      CallOlderHost(-683, block);
      if (block.flagA != 0) window->HandleMessage(reinterpret_cast<VFrame*>(this), kMsgCloseRequest, 0);
      break;
    }
    case inZoomIn:
    case inZoomOut:
      if (TrackBox(w, event.where, part)) window->Zoom();
      break;
    default: break;
  }
  SetPort(fSavedPort);
  fButtonDown = true;
}

void VTask::HandleKeyDown(const EventRecord& event) {
  SetTipState(1);
  VKeySwitch key(event, true);
  const std::vector<VWindow*> windows = WindowsOf(fWindows);
  VWindow* target = nullptr;
  if (windows.size() < 2) {
    if (!windows.empty() && VEngine::IsWindowFocusable(windows.front()->GetWindowRef())) target = windows.front();
  } else {
    for (VWindow* window : windows) {
      if (VEngine::IsWindowFocusable(window->GetWindowRef())) {
        target = window;
        break;
      }
    }
  }
  if (target != nullptr) target->HandleKey(key);
}

void VTask::HandleUpdate(const EventRecord& event) {
  // The window in an update's message is the window server's 32-bit id.
  WindowRef w = WindowRefFromID(UInt32(event.message));
  if (w == nullptr) return;
  VWindow* window = OwnWindowOf(w);
  if (window == nullptr) {
    BeginUpdate(w);
    EndUpdate(w);
    return;
  }
  window->Idle(true);
  SetPortWindowPort(w);
  BeginUpdate(w);
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  Rect bounds;
  GetPortBounds(GetWindowPort(w), &bounds);
  ClipRect(&bounds);
  {
    VPainter painter(GetWindowPort(w));
    painter.SetLook(-1);
    painter.BeginDraw();
    window->DrawTree(painter);
    painter.EndDraw();
  }
  EndUpdate(w);
  SetClip(savedClip);
  DisposeRgn(savedClip);
  SetPort(fSavedPort);
}

void VTask::TrackPointer(const EventRecord& event) {
  WindowRef under = nullptr;
  FindWindow(event.where, &under);
  if (!IsOwnWindow(under)) under = nullptr;
  if (!IsOwnWindow(fLastWindow)) fLastWindow = nullptr;
  const bool moved = event.where.h != fLastPointer.h || event.where.v != fLastPointer.v;
  if ((under != nullptr || fLastWindow != nullptr) && moved) {
    WindowRef target = under;
    if (under != nullptr) {
      fLastWindow = under;
    } else {
      target = fLastWindow;
      fLastWindow = nullptr;
    }
    VWindow* window = OwnWindowOf(target);
    Point local = event.where;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(target);
    GlobalToLocal(&local);
    SetPort(saved);
    const uint16_t m = event.modifiers;
    VClic click(local.h, local.v, event.when, (m & btnState) != 0, (m & controlKey) != 0, (m & cmdKey) != 0,
                (m & optionKey) != 0, (m & shiftKey) != 0, 0, 0);
    VFrame* view = fButtonDown ? window->HitTest(click) : nullptr;
    if (view != nullptr && view->WantsMouseTracking()) {
      click.Offset(-view->GetAbsoluteX(), -view->GetAbsoluteY());
      view->TrackMouse(click);
    } else {
      window->TrackMouseMoved(click);
    }
  }
  fLastPointer = event.where;
}

}  // namespace oldmosa
