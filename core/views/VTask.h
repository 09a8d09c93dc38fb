// A task of the older library: a host process (a cooperative process of the application) that
// runs an event loop for its library windows. It waits for system events through the host,
// routes mouse, keyboard and update events to its own windows, tracks the pointer over them and
// keeps the help tips in step. Starting is a handshake between the starting process and the new
// one (VEngineTaskRunner). The host creates and schedules the processes (selectors -158, -361).
#pragma once

#include <cstdint>

#include "core/base/strings/VUniString.h"
#include "core/base/system/VTask_Root.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VWindow;

// Code of the message that a task ending does not pass to its frames.
constexpr intptr_t kMessageNotHandledAtEnd = -994;

class VTask : public VTask_Root {
 public:
  // A stack size of 0 means 16,000 bytes. A local task's process name begins with "$".
  VTask(VObject* owner, const VString* name, int32_t stackSize, bool local);
  // Sets the flag of the deletion marker when there is one.
  ~VTask() override;

  // Puts the task's process (the current one without) to sleep for milliseconds * 6 / 100 ticks.
  void Sleep(int32_t milliseconds) override;
  void Wake() override;
  // Creates the host process and waits until it has started (or could not be made).
  void Start() override;
  void Freeze() override;
  // State 5; from another process the task's process is woken and waited for.
  VTask_Root* Stop() override;
  void ShowWindows(bool show) override;
  // Appends the window, then the host records the task's process as the window's owner.
  void AddWindow(VObject* window) override;

  int32_t GetProcess() const { return fProcess; }
  int32_t GetParentProcess() const { return fParentProcess; }
  bool IsLocal() const { return fLocal; }
  const VString& GetName() const { return fName; }

  // The procedure the host runs in the new process.
  static void ProcessProc();

 protected:
  // The event loop's handling of one event (the process's own loop calls it).
  void DispatchEvent(const EventRecord& event);
  // Pointer tracking of an idle pass.
  void TrackPointer(const EventRecord& event);
  bool IsOwnWindow(WindowRef window) const;
  VWindow* OwnWindowOf(WindowRef window) const;

 private:
  void RunLoop();
  void HandleMouseDown(const EventRecord& event);
  void HandleKeyDown(const EventRecord& event);
  void HandleUpdate(const EventRecord& event);

  VStr<255> fName;
  int32_t fParentProcess = 0;
  bool fLocal = false;
  int32_t fProcess = 0;
  bool* fDeletionMarker = nullptr;
  // Event loop state.
  Point fLastPointer{-32000, -32000};
  WindowRef fLastWindow = nullptr;
  bool fButtonDown = false;
  GrafPtr fSavedPort = nullptr;
};

// The handshake of a start: at most one runner at a time.
class VEngineTaskRunner : public VObject {
 public:
  // Waits (yielding once per turn) while another runner is current, then becomes current.
  explicit VEngineTaskRunner(VTask* task);
  ~VEngineTaskRunner() override;

  VTask* GetTask() const { return fTask; }
  bool IsStarted() const { return fStarted != 0; }
  void SetStarted(bool started) { fStarted = started ? 1 : 0; }

  // The current runner, null when none.
  static VEngineTaskRunner* GetCurrent();

 private:
  VTask* fTask;
  uint8_t fStarted = 0;
};

}  // namespace oldmosa
