// Process records, the process table, the start and the end of language processes.
#include "language/runtime/LanguageProcesses.h"

#include <cstdint>
#include <cstring>

#include "core/base/system/ToolboxHost.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueStorage.h"
#include "design/structure/MethodInfo.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/Semaphores.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/notices/ResourceNotices.h"
#include "platform/mac/foundation/AutoreleasePool.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace {

constexpr ResType kStackResource = ResType('Z') << 24 | ResType('S') << 16 | ResType('T') << 8 | ResType('K');
constexpr ResType kRectResource = ResType('Z') << 24 | ResType('R') << 16 | ResType('e') << 8 | ResType('c');
constexpr int32_t kDefaultStack = 0x80000;

LanguageProcessServices gServices;
// The table: a handle of record pointers (its growth can fail like any handle's).
Handle gTable = nullptr;
int32_t gLive = 0;
int32_t gUniqueIds = 0;

int32_t TableCount() {
  return gTable != nullptr ? int32_t(GetHandleSize(gTable) / Size(sizeof(TaskUserBasic*))) : 0;
}

TaskUserBasic*& Slot(int32_t index) { return reinterpret_cast<TaskUserBasic**>(*gTable)[index - 1]; }

TaskUserBasic* At(int32_t index) { return index >= 1 && index <= TableCount() ? Slot(index) : nullptr; }

taskuser* Live(TaskUserBasic* r) { return r != nullptr && !r->ended ? static_cast<taskuser*>(r) : nullptr; }

bool GrowTable() {
  const Size size = Size(TableCount() + 1) * Size(sizeof(TaskUserBasic*));
  if (gTable == nullptr) {
    gTable = NewHandleClear(size);
    return gTable != nullptr;
  }
  SetHandleSize(gTable, size);
  if (MemError() != noErr) return false;
  Slot(TableCount()) = nullptr;
  return true;
}

TaskUserBasic* BasicCopy(const TaskUserBasic& r) {
  auto* copy = new TaskUserBasic();
  copy->ended = true;
  copy->inUse = false;
  copy->processNumber = r.processNumber;
  copy->index = r.index;
  copy->starting = r.starting;
  copy->startFailed = r.startFailed;
  copy->uniqueId = r.uniqueId;
  return copy;
}

int32_t StackOfKind(int32_t kind) {
  switch (kind) {
    case 2: return 4;
    case 3: case -17: case -14: case -1: return 3;
    case -31: case -15: case -4: return 9;
    case -21: case -20: case -19: return 6;
    case -18: return 5;
    case -12: case -3: return 8;
    case -8: return 1;
    case -7: return 10;
    default: return 0;
  }
}

void MakeProcessWindow(taskuser* r) {
  Rect bounds{50, 50, 200, 350};  // top, left, bottom, right
  if (Handle h = GetResource(kRectResource, 1)) {
    if (GetHandleSize(h) >= Size(sizeof(Rect))) std::memcpy(&bounds, *h, sizeof(Rect));
  }
  const int16_t bar = oldmosa::GetToolboxHost().GetToolBarHeight();
  const int16_t dx = int16_t(10 * r->index - 10030 + 10000);
  const int16_t dy = int16_t(20 * r->index - 10060 + 10000);
  bounds.left += dx;
  bounds.right += dx;
  bounds.top += int16_t(dy + bar);
  bounds.bottom += int16_t(dy + bar);
  if (bounds.right - bounds.left < 350) bounds.right = int16_t(bounds.left + 350);
  if (bounds.bottom - bounds.top < 200) bounds.bottom = int16_t(bounds.top + 200);
  WindowRef w = nullptr;
  if (CreateNewWindow(kPlainWindowClass, 0, &bounds, &w) != noErr || w == nullptr) return;
  r->processWindow = w;
  RegisterProcessWindow(w, r->processNumber);
}

// The entry of every language process.
void ProcessMain(void* arg) {
  auto* r = static_cast<taskuser*>(arg);
  const int16_t index = r->index;
  r->processNumber = GetCurrentProcessNumber();
  // Runs on the way out too when the process is aborted while suspended.
  struct End {
    int16_t index;
    ~End() { EndLanguageProcess(index); }
  } end{index};
  SchedulerYield();  // the creator goes on
  const int32_t bits = r->options != nullptr ? r->options->GetBits() : 0;
  bool ok = true;
  if ((bits & kStartMakeWindow) != 0) {
    MakeProcessWindow(r);
    ok = r->processWindow != nullptr;
  }
  if (ok && (bits & kStartDatabaseContext) != 0) {
    ok = gServices.makeDatabaseContext != nullptr && gServices.makeDatabaseContext(r);
  }
  if (ok && (bits & kStartLanguageContext) != 0 && r->options != nullptr && r->options->GetDatabase() != nullptr) {
    ok = gServices.makeLanguageContext != nullptr &&
         gServices.makeLanguageContext(r, (bits & kStartInitInterpreter) != 0);
  }
  if (!ok) {
    r->startFailed = true;
    r->starting = false;
    return;
  }
  if (gServices.pluginEvent != nullptr) gServices.pluginEvent(-3, index);
  LanguageErrorNumber = 0;
  r->starting = false;
  if (r->entry != nullptr) {
    CocoaNSAutoReleasePool pool;  // what the body autoreleases goes when it ends
    r->entry(r, r->parametersData);
  }
  if (taskuser* still = Live(At(index)); still != nullptr && still->processWindow != nullptr && still->windows.empty())
    HideWindow(still->processWindow);
}

}  // namespace

taskuser::~taskuser() {
  if (options != nullptr) options->Release();
  if (inherited != nullptr) inherited->Release();
  if (dragContext != nullptr) dragContext->Release();
  if (parameters != nullptr) parameters->Release();
}

void SetLanguageProcessServices(const LanguageProcessServices& services) { gServices = services; }

int32_t DefaultProcessStackSize(int32_t kind) {
  const int32_t id = StackOfKind(kind);
  if (id == 0) return kDefaultStack;
  Handle h = GetResource(kStackResource, int16_t(id));
  if (h == nullptr || GetHandleSize(h) < 4) return kDefaultStack;
  int32_t size;
  std::memcpy(&size, *h, 4);
  return size > 0 ? size : kDefaultStack;
}

int32_t StartLanguageProcess(LanguageProcessEntry entry, int32_t stackSize, const mosa::VString& name, int32_t kind,
                             VTaskStartupOptions* options, mosa::IRefCountable* inherited,
                             mosa::IRefCountable* parameters, void* parametersData, int32_t* uniqueIdOut) {
  taskuser* creator = GetCurrentProcessRecord();
  if (creator != nullptr) creator->inModalWait = true;
  struct Unmark {
    taskuser* c;
    ~Unmark() {
      if (c != nullptr && Live(At(c->index)) == c) c->inModalWait = false;
    }
  } unmark{creator};

  auto* r = new taskuser();
  r->starting = true;
  r->inUse = true;
  r->uniqueId = ++gUniqueIds;
  r->entry = entry;
  r->kind = kind;
  if ((r->options = options) != nullptr) options->Retain();
  if ((r->inherited = inherited) != nullptr) inherited->Retain();
  if ((r->parameters = parameters) != nullptr) parameters->Retain();
  r->parametersData = parametersData;

  // A free slot, or an ended record no longer being cleaned up, or a new slot.
  int32_t index = 0;
  for (int32_t i = 1; i <= TableCount() && index == 0; ++i) {
    TaskUserBasic* s = Slot(i);
    if (s == nullptr || (s->ended && !s->inUse)) index = i;
  }
  if (index == 0) {
    if (!GrowTable()) {
      delete r;
      oldmosa::GetToolboxHost().SetLanguageLastError(memFullErr);
      return 0;  // the failure value, never an index
    }
    index = TableCount();
  }
  delete Slot(index);
  Slot(index) = r;
  ++gLive;
  r->index = int16_t(index);
  const int32_t uniqueId = r->uniqueId;
  if (uniqueIdOut != nullptr) *uniqueIdOut = uniqueId;
  if (stackSize == 0) stackSize = DefaultProcessStackSize(kind);
  const int32_t bits = options != nullptr ? options->GetBits() : 0;
  const int32_t n = NewProcessTask(&ProcessMain, 1, stackSize, (bits & kStartNoResourceFile) != 0, name, r);
  if (n == -1) {
    TaskUserBasic* basic = BasicCopy(*r);
    basic->startFailed = true;
    if (At(index) == r) Slot(index) = basic;
    delete r;
    --gLive;
    return 0;
  }
  auto holds = [&]() -> TaskUserBasic* {
    TaskUserBasic* s = At(index);
    return s != nullptr && s->uniqueId == uniqueId ? s : nullptr;
  };
  if ((bits & kStartWaitUntilStarted) != 0) {
    while (TaskUserBasic* s = holds()) {
      if (!s->starting) return s->startFailed ? 0 : index;
      SchedulerYield();
    }
    return 0;
  }
  if (TaskUserBasic* s = holds(); s != nullptr && s->startFailed) return 0;
  return index;
}

int32_t NewLanguageProcess(LanguageProcessEntry entry, int32_t stackSize, const mosa::VString& name, int32_t kind,
                           int32_t optionBits, oldmosa::VZkDatabase* database, void* parametersData,
                           int32_t* uniqueIdOut) {
  auto* options = new VTaskStartupOptions(optionBits, database);
  mosa::IRefCountable* inherited = RetainInheritedContext();
  const int32_t index =
      StartLanguageProcess(entry, stackSize, name, kind, options, inherited, nullptr, parametersData, uniqueIdOut);
  options->Release();
  if (inherited != nullptr) inherited->Release();
  return index;
}

void EndLanguageProcess(int32_t index) {
  taskuser* r = Live(At(index));
  if (r == nullptr) return;
  if (gServices.pluginEvent != nullptr) gServices.pluginEvent(-4, index);
  r->ended = true;  // in clean-up: inUse stays set, the slot is not reused yet
  {  // the semaphores the process holds
    VDBLanguageRoot* root = r->languageContext != nullptr ? r->languageContext->GetRoot() : nullptr;
    if (VZkSemaphoreList* list = GetRootSemaphoreList(root)) list->ReleaseProcessSemaphores(index);
    if (root != nullptr) GetRootSemaphoreList(nullptr)->ReleaseProcessSemaphores(index);
  }
  for (auto it = r->windows.rbegin(); it != r->windows.rend(); ++it) {
    ForgetProcessWindow(*it);
    DisposeWindow(*it);
  }
  r->windows.clear();
  r->inModalWait = false;
  // Its resource listeners and pending notices go, so a later process in the slot gets none.
  ForgetProcessListeners(int16_t(index));
  if (gServices.releaseContexts != nullptr) gServices.releaseContexts(r);
  if (index >= 2 && r->processWindow != nullptr) {
    ForgetProcessWindow(r->processWindow);
    DisposeWindow(r->processWindow);
    r->processWindow = nullptr;
  }
  // A process that ends before its entry ran (aborted, or failed) never started.
  if (r->starting) {
    r->starting = false;
    r->startFailed = true;
  }
  TaskUserBasic* basic = BasicCopy(*r);
  if (At(index) == r) Slot(index) = basic;
  delete r;
  --gLive;
}

int32_t CountProcessRecords() { return TableCount(); }
int32_t CountLiveProcesses() { return gLive; }

TaskUserBasic* GetProcessTableRecord(int32_t index) { return At(index); }

taskuser* GetLiveProcessRecord(int32_t index, int32_t uniqueId) {
  taskuser* r = Live(At(index));
  if (r == nullptr || r->starting || r->uniqueId != uniqueId) return nullptr;
  return GetProcessState(r->processNumber) >= 0 ? r : nullptr;
}

taskuser* GetCurrentProcessRecord() {
  if (!IsProcessSchedulerInstalled() || GetCurrentProcessNumber() <= 0) return nullptr;
  return static_cast<taskuser*>(CurrentProcessContext().record);
}

taskuser* GetProcessRecord(int32_t processNumber) {
  if (processinfo* e = GetProcessEntry(processNumber); e != nullptr && e->saved.record != nullptr) {
    auto* r = static_cast<taskuser*>(e->saved.record);
    if (r->processNumber == processNumber) return r;
  }
  for (int32_t i = 1; i <= TableCount(); ++i)
    if (taskuser* r = Live(Slot(i)); r != nullptr && r->processNumber == processNumber) return r;
  return nullptr;
}

void GetProcessName(int32_t index, mosa::VString& name) {
  name.Clear();
  taskuser* r = Live(At(index));
  if (r == nullptr) return;
  if (mosa::VTask* task = GetProcessTask(r->processNumber)) task->GetName(name);
}

int32_t FindProcessByName(const mosa::VString& name) {
  for (int32_t i = 1; i <= TableCount(); ++i) {
    if (Live(Slot(i)) == nullptr) continue;
    mosa::VString taskName;
    GetProcessName(i, taskName);
    if (taskName.EqualToString_Like(name, false)) return i;
  }
  return 0;
}

int32_t GetProcessKind(int32_t processNumber) {
  taskuser* r = GetProcessRecord(processNumber);
  return r != nullptr ? r->kind : 0;
}

void SetProcessKind(int32_t index, int32_t kind) {
  if (taskuser* r = Live(At(index))) r->kind = kind;
}

int32_t CountUserProcesses() {
  int32_t count = 0;
  for (int32_t i = 1; i <= TableCount(); ++i)
    if (taskuser* r = Live(Slot(i)); r != nullptr && r->kind != -25 && r->kind != -31 && r->kind != -15) ++count;
  return count;
}

void WaitForProcessEnd(int32_t index, int32_t uniqueId) {
  for (;;) {
    taskuser* r = Live(At(index));
    if (r == nullptr || r->uniqueId != uniqueId) return;
    if (GetCurrentProcessNumber() > 0) {
      if (mosa::VTask* t = mosa::VTask::GetCurrent()) t->ExecuteMessages(false);
      SchedulerYield();
    } else {
      RunMainLoopStep(true, true);
    }
  }
}

mosa::IRefCountable* RetainInheritedContext() {
  taskuser* r = GetCurrentProcessRecord();
  if (r == nullptr)
    for (int32_t i = 1; i <= TableCount() && r == nullptr; ++i) r = Live(Slot(i));
  if (r == nullptr || r->inherited == nullptr) return nullptr;
  r->inherited->Retain();
  return r->inherited;
}

void RegisterRecordWindow(taskuser* record, WindowRef window) {
  if (record == nullptr || window == nullptr) return;
  record->windows.push_back(window);
  RegisterProcessWindow(window, record->processNumber);
}

void PurgeEndedProcessTail() {
  int32_t count = TableCount();
  while (count > 0) {
    TaskUserBasic* r = Slot(count);
    if (r != nullptr && (!r->ended || r->inUse)) break;
    delete r;
    Slot(count) = nullptr;
    --count;
  }
  if (gTable != nullptr && count < TableCount()) SetHandleSize(gTable, Size(count) * Size(sizeof(TaskUserBasic*)));
}

void ReleaseProcessTable() {
  for (int32_t i = 1; i <= TableCount(); ++i) {
    delete Slot(i);
    Slot(i) = nullptr;
  }
  if (gTable != nullptr) DisposeHandle(gTable);
  gTable = nullptr;
  gLive = 0;
}

VTaskStartupParameters_zkmethod::~VTaskStartupParameters_zkmethod() {
  for (ValueCell& cell : parameters) ClearValueCell(cell);
}

void RunMethodProcessEntry(taskuser* record, void* parameters) {
  auto* p = static_cast<VTaskStartupParameters_zkmethod*>(parameters);
  if (record == nullptr || p == nullptr) return;
  ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
  VMethodInfo* info = p->methodNumber != 0 ? host.GetMethodInfoByNumber(p->database, p->methodNumber)
                                           : host.GetMethodInfoByName(p->database, p->name);
  if (info == nullptr) {
    p->result = -10508;
    return;
  }
  if (p->parameters.size() < size_t(p->parameterCount) + 1) p->parameters.resize(size_t(p->parameterCount) + 1);
  p->result = ExecuteProjectMethod(record->languageContext, info, p->parameterCount, p->parameters.data(), nullptr,
                                   nullptr, 0, 0);
  info->Release();
  if (record->languageContext != nullptr) record->languageContext->CloseWindowsAbove(1);
}

int32_t NewMethodProcess(oldmosa::VZkDatabase* database, const mosa::VString& method, int32_t stackSize,
                         const mosa::VString& name, int32_t kind, int32_t optionBits, int32_t* uniqueIdOut,
                         VTaskStartupParameters_zkmethod** parametersOut) {
  auto* p = new VTaskStartupParameters_zkmethod();
  p->database = database;
  p->name = method;
  auto* options = new VTaskStartupOptions(optionBits, database);
  mosa::IRefCountable* inherited = RetainInheritedContext();
  const int32_t index = StartLanguageProcess(&RunMethodProcessEntry, stackSize, name, kind, options, inherited, p, p,
                                             uniqueIdOut);
  options->Release();
  if (inherited != nullptr) inherited->Release();
  if (parametersOut != nullptr) {
    p->Retain();
    *parametersOut = p;
  }
  p->Release();
  return index;
}

bool IsProcessUserInGroup(int16_t group, int32_t index) {
  taskuser* r = index >= 1 && index <= TableCount() ? Live(Slot(index)) : nullptr;
  if (r == nullptr || r->inherited == nullptr) return false;
  return oldmosa::GetToolboxHost().UserBelongsToGroup(reinterpret_cast<const oldmosa::VZkUser*>(r->inherited), group);
}

// Resource notices address processes by their record's index; the main task, which has no
// record, is process 1.
namespace {
class ProcessRecordsForNotices : public IResourceNoticeProcesses {
 public:
  int16_t GetCurrentProcessNumber() override {
    taskuser* r = GetCurrentProcessRecord();
    return r != nullptr ? r->index : 1;
  }
  int16_t CountProcessRecords() override {
    const int32_t n = ::CountProcessRecords();
    return int16_t(n < 1 ? 1 : (n > INT16_MAX ? INT16_MAX : n));
  }
  bool IsProcessEnded(int16_t process) override {
    TaskUserBasic* r = GetProcessTableRecord(process);
    return r != nullptr && r->ended;
  }
};
ProcessRecordsForNotices gNoticeProcesses;
}  // namespace

void InstallResourceNoticeProcesses(bool install) { SetResourceNoticeProcesses(install ? &gNoticeProcesses : nullptr); }
