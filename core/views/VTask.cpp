// Stand-in task of the view layer over a framework fiber task: sleeping, waking, messages
// answered on the task, abort waiting for the end.
#include "core/views/VTask.h"

#include <algorithm>

#include "core/views/VWindow.h"
#include "core/base/values/EngineHostLink.h"
#include "platform/mosa/ipc/VTask.h"

namespace oldmosa {

namespace {

constexpr int32_t kDefaultStackSize = 16000;
constexpr int32_t kIdleSleepMilliseconds = 10000;

bool IsDead(mosa::VTask* task) { return task == nullptr || task->GetState() == mosa::eTaskStateDead; }

// Gives the engine a turn until done() holds: a fiber yields to the scheduler (or the main
// task); the main task lets the scheduler run, or without one runs the engine task itself.
void YieldToEngineUntil(mosa::VTask* engineTask, const std::function<bool()>& done) {
  mosa::VTaskMgr* mgr = mosa::VTaskMgr::Get();
  while (!done()) {
    mosa::VTask* me = mosa::VTask::GetCurrent();
    if (me == nullptr || me == engineTask) return;
    if (me->IsFiber() || mgr->GetFiberScheduler() != nullptr) {
      mgr->Yield();
    } else if (!me->IsMainTask() || !mgr->YieldToFiber(engineTask)) {
      return;  // another thread, or the engine task cannot be run from here
    }
  }
}

}  // namespace

VTask::VTask(VObject* owner, const mosa::VString& name, int32_t stackSize, uint8_t flag)
    : VTask_Root(owner, stackSize != 0 ? stackSize : kDefaultStackSize, flag), fName(name) {}

VTask::~VTask() {
  Abort();
  if (fEngineTask != nullptr) fEngineTask->Release();
}

bool VTask::IsRunning() const { return fEngineTask != nullptr && !IsDead(fEngineTask); }

void VTask::Sleep(int32_t milliseconds) {
  const int64_t ticks = std::max<int64_t>(0, int64_t(milliseconds) * 6 / 100);
  const int32_t seen = fWakeCount.load();
  mosa::VTask::WaitUntil([&] { return fWakeCount.load() != seen || fState == kTaskStateAborted; }, false,
                         ticks * 1000 / 60);
}

void VTask::Wake() {
  fWakeCount.fetch_add(1);
  if (fEngineTask != nullptr) fEngineTask->Wake();
}

bool VTask::Run() {
  if (fEngineTask != nullptr) return false;
  const size_t stack = std::max<size_t>(size_t(fStackSize), mosa::VTaskMgr::GetDefaultStackSize());
  auto* task = new mosa::VTask(nullptr, stack, mosa::eTaskStyleFiber, &VTask::EngineEntry);
  task->SetKindData(reinterpret_cast<intptr_t>(this));
  task->SetName(fName);
  fEngineTask = task;
  if (!task->Run()) {
    fEngineTask = nullptr;
    task->Release();
    return false;
  }
  return true;
}

int32_t VTask::EngineEntry(mosa::VTask* engineTask) {
  auto* self = reinterpret_cast<VTask*>(engineTask->GetKindData());
  // Also when the engine task is unwound.
  struct AtEnd {
    VTask* task;
    ~AtEnd() { task->Ended(); }
  } atEnd{self};
  self->Main();
  return 0;
}

void VTask::Main() {
  while (fState != kTaskStateAborted) {
    AnswerMessages();
    if (fState == kTaskStateAborted) break;
    if (fMessages.IsEmpty()) Sleep(kIdleSleepMilliseconds);
  }
}

int32_t VTask::AnswerMessages() {
  int32_t answered = 0;
  while (VMessage* message = PopMessage(this)) {
    message->SetAnswer(HandleTaskMessage(message));
    ++answered;
  }
  return answered;
}

void VTask::Ended() {
  while (VMessage* message = PopMessage(this)) {
    if (message->GetParam1() == kMessageNotHandledAtEnd) continue;  // its sender sees the end
    message->SetAnswer(HandleTaskMessage(message));
  }
}

bool VTask::PostMessageAndWait(VMessage* message) {
  if (message == nullptr || !IsRunning()) return false;
  mosa::VTask* engine = fEngineTask;
  if (mosa::VTask::GetCurrent() == engine) {
    PostMessage(message);
    AnswerMessages();
    return message->IsAnswered();
  }
  engine->Retain();  // this task object may be destroyed while we wait
  PostMessage(message);
  Wake();
  YieldToEngineUntil(engine, [&] { return message->IsAnswered() || IsDead(engine); });
  engine->Release();
  return message->IsAnswered();
}

VTask_Root* VTask::Abort() {
  VTask_Root::Abort();
  if (!IsRunning()) return this;
  Wake();
  mosa::VTask* engine = fEngineTask;
  YieldToEngineUntil(engine, [engine] { return IsDead(engine); });
  return this;
}

void VTask::HostTaskCall() {
  PluginCallBlock block;
  block.handle = reinterpret_cast<intptr_t>(fEngineTask);
  CallOlderHost(-87, block);
}

void VTask::ShowHideWindows(bool show) {
  for (auto* node = fWindows.GetFirstNode(); node != nullptr; node = node->fNext) {
    auto* window = dynamic_cast<VWindow*>(node->fElement);
    if (window == nullptr || !window->IsShown()) continue;
    PluginCallBlock block;
    block.handle = reinterpret_cast<intptr_t>(window->GetWindowRef());
    CallOlderHost(show ? -688 : -689, block);
  }
}

}  // namespace oldmosa
