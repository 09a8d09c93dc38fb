// Task root of the older library: a cooperative task's windows, its queue of frame messages,
// its state and settings; the messages that tasks hand to each other; the tool-tip state.
#pragma once

#include <cstdint>

#include "core/base/containers/VListOf.h"
#include "core/base/memory/VObject.h"
#include "core/views/VTip.h"

namespace oldmosa {

class VCommand;
class VMessage;

// Task states.
enum : int32_t { kTaskStateNew = 0, kTaskStateAborted = 5 };

// The engine-specific operations (sleeping, waking, starting, freezing) belong to the view
// layer's task class. Neither list owns what it holds.
class VTask_Root : public VObject {
 public:
  VTask_Root(VObject* owner, int32_t stackSize, uint8_t flag);
  ~VTask_Root() override;
  VTask_Root(const VTask_Root&) = delete;
  VTask_Root& operator=(const VTask_Root&) = delete;

  virtual void Sleep(int32_t milliseconds) = 0;
  virtual void Wake() = 0;
  virtual void Start() = 0;
  virtual void Freeze() = 0;
  // Asks the task to end (state 5) and answers it.
  virtual VTask_Root* Stop();
  virtual int32_t GetStackSize() const { return fStackSize; }
  virtual bool HookQuery() { return false; }
  // The message operation of the task's windows: (sender, code, parameter); false here.
  virtual bool HookQueryWith(intptr_t a, intptr_t b, intptr_t c) { return false; }
  // Appends the message at the end of the queue (the oldest is taken first).
  virtual void AddMessage(VMessage* message);
  virtual bool CallHook(intptr_t x, intptr_t a, intptr_t b, intptr_t c) { return HookQueryWith(a, b, c); }
  virtual int32_t GetState() const { return fState; }
  // Shows or hides the task's visible windows (the view layer's task).
  virtual void ShowWindows(bool show) {}
  // Hooks of the task's process: at its start, a step, an idle pass, at its end.
  virtual void OnStart() {}
  virtual int32_t Step() { return 0; }
  virtual void Idle() {}
  virtual void OnEnd() {}
  virtual void AddWindow(VObject* window);
  // Takes the window out of the list without destroying it.
  virtual void RemoveWindow(VObject* window);
  // Passes Idle(false) to each shown window, in order.
  virtual void IdleWindows();
  // The command of a number for the task's windows; none here.
  virtual VCommand* GetCommand(int32_t number) { return nullptr; }

  VObject* GetOwner() const { return fOwner; }
  VChainListPtrOf<VObject>& GetWindows() { return fWindows; }
  VChainListPtrOf<VObject>& GetMessages() { return fMessages; }
  uint8_t GetFlag() const { return fFlag; }
  uint32_t GetCaretTime() const { return fCaretTime; }
  int32_t GetSleepTime() const { return fSleepTime; }
  void SetSleepTime(int32_t ticks) { fSleepTime = ticks; }

 protected:
  VChainListPtrOf<VObject> fWindows;
  VObject* fOwner = nullptr;
  VChainListPtrOf<VObject> fMessages;
  int32_t fState = kTaskStateNew;
  uint8_t fFlag = 0;
  uint8_t fFlag2 = 0;
  int32_t fStackSize = 0;
  int32_t fSleepTime = 0;  // ticks the task's event wait may sleep
  uint32_t fCaretTime = 0;
};

// The oldest queued message, taken out of the queue (now the caller's), or null.
VMessage* PopMessage(VTask_Root* task);
// The object when a node of the list holds it, else null.
VObject* FindInList(VChainListPtrOf<VObject>* list, VObject* object);

// A frame message carried to another task. The code and the parameter are pointer-sized: a
// parameter may carry an object.
class VMessage : public VObject {
 public:
  VMessage(VObject* target, intptr_t param1, intptr_t param2, uint8_t param3);

  VObject* GetTarget() const { return fTarget; }
  intptr_t GetParam1() const { return fParam1; }
  intptr_t GetParam2() const { return fParam2; }
  uint8_t GetParam3() const { return fParam3; }
  void GetParams(VObject*& target, intptr_t& param1, intptr_t& param2) const;
  void SetAnswer(uint8_t value);
  bool IsAnswered() const { return fAnswered != 0; }
  uint8_t GetAnswer() const { return fAnswer; }

 private:
  int32_t fReserved = 0;
  VObject* fTarget = nullptr;
  intptr_t fParam1 = 0;
  intptr_t fParam2 = 0;
  uint8_t fParam3 = 0;
  uint8_t fAnswer = 0;
  uint8_t fAnswered = 0;
};

// Ticks before the tip of a control is shown.
int32_t GetTipDelay();

}  // namespace oldmosa
