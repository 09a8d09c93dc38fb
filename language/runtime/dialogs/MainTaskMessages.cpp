// Main-task toolbox messages: wrappers that run window calls on the main task, action
// procedures sent back to the owning process, the wheel handler and the window snapping.
#include "language/runtime/dialogs/MainTaskMessages.h"

#include <cstdlib>
#include <map>

#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/ipc/VMessage.h"
#include "platform/mosa/ipc/VTask.h"

namespace {

bool gMarshalling = true;

// A window call run on the receiving task.
class VMessage_MainTaskCall : public mosa::VMessage {
 public:
  explicit VMessage_MainTaskCall(std::function<void()> call) : fCall(std::move(call)) {}
  void DoExecute() override {
    fCall();
    AnswerIt();
  }

 private:
  std::function<void()> fCall;
};

// Runs the call directly, or sends it to the main task (post and wait: the caller keeps
// running the messages addressed to it meanwhile).
void OnMainTask(std::function<void()> call, bool postAndWait) {
  if (!MustRunOnMainTask()) {
    call();
    return;
  }
  auto* message = new VMessage_MainTaskCall(std::move(call));
  if (postAndWait)
    message->PostToAndWaitExecutingMessages(mosa::VTask::GetMain());
  else
    message->SendTo(mosa::VTask::GetMain());
  message->Release();
}

}  // namespace

void SetMainTaskMarshalling(bool on) { gMarshalling = on; }

void SetMainTaskMarshallingFromBundleValue(const mosa::VString& value) {
  if (value.EqualToString(mosa::VString("inProcess0"), true))
    gMarshalling = true;
  else if (value.EqualToString(mosa::VString("NotInProcess0"), true))
    gMarshalling = false;
}

bool IsMainTaskMarshallingOn() { return gMarshalling; }

bool MustRunOnMainTask() {
  mosa::VTask* current = mosa::VTask::GetCurrent();
  return gMarshalling && current != nullptr && current != mosa::VTask::GetMain();
}

void MainTaskShowWindow(WindowRef window) { OnMainTask([=] { ShowWindow(window); }, false); }
void MainTaskHideWindow(WindowRef window) { OnMainTask([=] { HideWindow(window); }, false); }
void MainTaskBringToFront(WindowRef window) { OnMainTask([=] { BringToFront(window); }, false); }
void MainTaskSelectWindow(WindowRef window) { OnMainTask([=] { SelectWindow(window); }, true); }
void MainTaskSetUserFocusWindow(WindowRef window) { OnMainTask([=] { SetUserFocusWindow(window); }, false); }
void MainTaskSendBehind(WindowRef window, WindowRef behind) { OnMainTask([=] { SendBehind(window, behind); }, false); }
void MainTaskMoveWindow(WindowRef window, int16_t h, int16_t v, bool front) {
  OnMainTask([=] { MoveWindow(window, h, v, front); }, false);
}
void MainTaskSizeWindow(WindowRef window, int16_t width, int16_t height, bool update) {
  OnMainTask([=] { SizeWindow(window, width, height, update); }, false);
}
void MainTaskResizeWindow(WindowRef window, int16_t left, int16_t top, int16_t width, int16_t height) {
  OnMainTask(
      [=] {
        const Rect content = {top, left, int16_t(top + height), int16_t(left + width)};
        SetWindowBounds(window, kWindowContentRgn, &content);
      },
      true);
}
bool MainTaskResizeWindowFromPoint(WindowRef window, Point start, const Rect& sizeConstraints) {
  bool result = false;
  OnMainTask([&] { result = ResizeWindow(window, start, &sizeConstraints, nullptr); }, true);
  return result;
}
void MainTaskZoomWindowIdeal(WindowRef window, int16_t part, Point idealSize) {
  OnMainTask([=]() mutable { ZoomWindowIdeal(window, part, &idealSize); }, true);
}
void MainTaskMoveWindowStructure(WindowRef window, int16_t left, int16_t top) {
  OnMainTask(
      [=] {
        Rect s{};
        if (GetWindowBounds(window, kWindowStructureRgn, &s) != noErr) return;
        const Rect moved = {top, left, int16_t(top + (s.bottom - s.top)), int16_t(left + (s.right - s.left))};
        SetWindowBounds(window, kWindowStructureRgn, &moved);
      },
      true);
}
bool MainTaskTrackGoAway(WindowRef window, Point point) {
  bool result = false;
  OnMainTask([&] { result = TrackGoAway(window, point); }, true);
  return result;
}
bool MainTaskTrackBox(WindowRef window, Point point, int16_t part) {
  bool result = false;
  OnMainTask([&] { result = TrackBox(window, point, part); }, true);
  return result;
}

bool MainTaskCallActionProc(ControlRef control, ControlActionProc actionProc, int16_t part) {
  if (control == nullptr || actionProc == nullptr) return false;
  WindowRef window = GetControlOwner(control);
  const int32_t owner = window != nullptr ? GetProcessWindowOwner(window) : 0;
  mosa::VTask* task = owner > 0 ? GetProcessTask(owner) : mosa::VTask::GetMain();
  if (task == nullptr || task == mosa::VTask::GetCurrent()) return false;
  auto* message = new VMessage_MainTaskCall([=] { actionProc(control, part); });
  message->SendTo(task);
  message->Release();
  return true;
}

namespace {

// A control click tracked on the main task for another task.
class VMessage_MacHandleControlClick : public mosa::VMessage {
 public:
  VMessage_MacHandleControlClick(ControlRef control, Point point, uint16_t modifiers, ControlActionUPP action)
      : fControl(control), fPoint(point), fModifiers(modifiers), fAction(action), fTask(mosa::VTask::GetCurrent()) {}
  void DoExecute() override;
  ControlRef fControl;
  Point fPoint;
  uint16_t fModifiers;
  ControlActionUPP fAction;
  mosa::VTask* fTask;
  int16_t fResult = 0;
};

// Tracking messages by 32-bit id (a control property holds 4 bytes).
std::map<uint32_t, VMessage_MacHandleControlClick*>& TrackingRegistry() {
  static std::map<uint32_t, VMessage_MacHandleControlClick*> registry;
  return registry;
}
uint32_t gNextTrackingId = 0;

uint32_t RegisterTracking(VMessage_MacHandleControlClick* message) {
  auto& registry = TrackingRegistry();
  do {
    ++gNextTrackingId;
  } while (gNextTrackingId == 0 || registry.count(gNextTrackingId) != 0);
  registry[gNextTrackingId] = message;
  return gNextTrackingId;
}

void VMessage_MacHandleControlClick::DoExecute() {
  ControlActionUPP action = fAction == kControlActionOwn ? GetControlAction(fControl) : fAction;
  if (action == nullptr || action == kControlActionOwn) {
    fResult = HandleControlClick(fControl, fPoint, fModifiers, nullptr);
  } else {
    fAction = action;
    const uint32_t id = RegisterTracking(this);
    SetControlProperty(fControl, kTrackingPropertyCreator, kTrackingPropertyTag, sizeof id, &id);
    fResult = HandleControlClick(fControl, fPoint, fModifiers, MainTaskControlActionProc);
    RemoveControlProperty(fControl, kTrackingPropertyCreator, kTrackingPropertyTag);
    TrackingRegistry().erase(id);
  }
  AnswerIt();
}

}  // namespace

int16_t MainTaskHandleControlClick(ControlRef control, Point point, uint16_t modifiers, ControlActionUPP actionProc) {
  if (!MustRunOnMainTask()) return HandleControlClick(control, point, modifiers, actionProc);
  auto* message = new VMessage_MacHandleControlClick(control, point, modifiers, actionProc);
  message->PostToAndWaitExecutingMessages(mosa::VTask::GetMain());
  const int16_t result = message->fResult;
  message->Release();
  return result;
}

int16_t MainTaskTrackControl(ControlRef control, Point point, ControlActionUPP actionProc) {
  return MainTaskHandleControlClick(control, point, 0, actionProc);
}

void MainTaskControlActionProc(ControlRef control, ControlPartCode part) {
  uint32_t id = 0;
  ByteCount size = 0;
  if (GetControlProperty(control, kTrackingPropertyCreator, kTrackingPropertyTag, sizeof id, &size, &id) != noErr ||
      size != sizeof id)
    return;
  auto found = TrackingRegistry().find(id);
  if (found == TrackingRegistry().end()) return;
  VMessage_MacHandleControlClick* tracking = found->second;
  ControlActionUPP action = tracking->fAction == kControlActionOwn ? GetControlAction(control) : tracking->fAction;
  if (action == nullptr || action == kControlActionOwn) return;
  auto* message = new VMessage_MainTaskCall([=] { action(control, part); });
  if (tracking->fTask != nullptr && tracking->fTask != mosa::VTask::GetCurrent())
    message->SendTo(tracking->fTask);
  else
    action(control, part);
  message->Release();
}

EventRecord MakeWheelEventRecord(int32_t delta, double x, double y, int16_t axis, uint32_t when) {
  EventRecord record{};
  record.what = 39;
  record.message = uint32_t(delta);
  record.when = when;
  auto clamp16 = [](double value) -> int16_t {
    if (!(value > -32768.0)) return -32768;
    if (value > 32767.0) return 32767;
    return int16_t(value);
  };
  record.where.v = clamp16(y);
  record.where.h = clamp16(x);
  record.modifiers = axis == 1 ? 0 : 0x200;
  return record;
}

int32_t MouseWheelEventHandler(int32_t delta, double x, double y, int16_t axis) {
  const EventRecord record = MakeWheelEventRecord(delta, x, y, axis, TickCount());
  const int32_t target = RouteOSEvent(record);
  if (target > 0) PostEventRecordToProcess(record, target);
  return kEventNotHandled;
}

Rect SnapWindowBounds(const WindowSnapInput& in) {
  Rect r = in.bounds;
  bool snappedH = false, snappedV = false;
  auto apply = [&](int32_t d, bool horizontal) {
    if (horizontal) {
      r.right = int16_t(r.right + d);
      if (in.dragging) r.left = int16_t(r.left + d);
    } else {
      r.bottom = int16_t(r.bottom + d);
      if (in.dragging) r.top = int16_t(r.top + d);
    }
  };
  if (!in.controlDown) {
    // The screen's edges.
    int32_t dh = in.screen.left - r.left;
    if (std::abs(dh) > 16) dh = in.screen.right - r.right;
    if (dh != 0 && std::abs(dh) <= 16) {
      apply(dh, true);
      snappedH = true;
    }
    int32_t dv = in.screen.top - r.top;
    if (std::abs(dv) > 16) dv = in.screen.bottom - r.bottom;
    if (dv != 0 && std::abs(dv) <= 16) {
      apply(dv, false);
      snappedV = true;
    }
    // Floating windows: the gap of smallest magnitude below 9 wins, the first on a tie.
    auto best = [&](bool horizontal) {
      int32_t found = 0;
      bool any = false;
      auto consider = [&](int32_t gap) {
        if (std::abs(gap) < 9 && (!any || std::abs(gap) < std::abs(found))) {
          found = gap;
          any = true;
        }
      };
      for (const Rect& other : in.floating) {
        if (horizontal) {
          consider(other.left - r.right);
          if (in.dragging) consider(other.right - r.left);
        } else {
          consider(other.top - r.bottom);
          if (in.dragging) consider(other.bottom - r.top);
        }
      }
      if (any && found != 0) apply(found, horizontal);
    };
    if (!snappedH) best(true);
    if (!snappedV) best(false);
  }
  if (!in.dragging && in.hasSizeLimits) {
    const int32_t width = r.right - r.left;
    const int32_t height = r.bottom - r.top;
    if (width < in.minWidth) r.right = int16_t(r.left + in.minWidth);
    if (width > in.maxWidth) r.right = int16_t(r.left + in.maxWidth);
    if (height < in.minHeight) r.bottom = int16_t(r.top + in.minHeight);
    if (height > in.maxHeight) r.bottom = int16_t(r.top + in.maxHeight);
  }
  return r;
}
