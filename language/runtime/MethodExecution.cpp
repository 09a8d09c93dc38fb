// Method execution and the method runs of the interpreted context.
#include "language/runtime/MethodExecution.h"

#include <cstdlib>

#include "core/base/system/Alerts.h"
#include "design/structure/MethodInfo.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/DebugLog.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/LanguageErrors.h"
#include "language/values/LanguageParameterList.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/LineInterpreter.h"
#include "language/values/text/FormulaChecks.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/ipc/VTask.h"

namespace {

FreeStackProbe gFreeStack = nullptr;

int64_t FreeStack() { return gFreeStack != nullptr ? gFreeStack() : mosa::VTask::GetCurrentFreeStack(); }

// Raises item 63 with the code through a block made on the calling context.
void RaiseMethodCallError(VDBLanguageContext* context, VFormContext* form, int16_t code) {
  calcblock block(context, form, 0, nullptr);
  ThrowErrorFromListAndSetError(&block, kItemMethodCallFailed, code);
}

// Stores returned variables through variable sources over the parameters' pointers.
class SourceVariableWriter : public IVariableWriter {
 public:
  explicit SourceVariableWriter(VDBLanguageContext* context) : fContext(context) {}
  void WriteVariable(const PointerRecord& record, ValueCell& value) override {
    VDataSource_variable source(fContext, record, kSourceConvert);
    source.SetValue(value, kSourceHandOver | kSourceConvert);
    value.MarkUndefined();
  }

 private:
  VDBLanguageContext* fContext;
};

// The method runner's lookups and runs through the database bridge.
class RuntimeMethodRunnerHost : public IMethodRunnerHost {
 public:
  mosa::IRefCountable* FindMethod(const mosa::VString& name, const mosa::VString* component) override {
    oldmosa::VZkDatabase* database = DatabaseOf(component);
    return database != nullptr ? GetLanguageRuntimeHost().GetMethodInfoByName(database, name) : nullptr;
  }
  int32_t CountComponents() override {
    oldmosa::VZkDatabase* application = DatabaseOf(nullptr);
    return application != nullptr ? GetLanguageRuntimeHost().CountComponents(application) : 0;
  }
  void GetComponentName(int32_t n, mosa::VString& name) override {
    ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
    oldmosa::VZkDatabase* application = DatabaseOf(nullptr);
    oldmosa::VZkDatabase* component = application != nullptr ? host.GetComponentDatabase(application, n) : nullptr;
    if (component != nullptr) host.GetComponentName(component, name);
    else name.Clear();
  }
  int16_t RunMethod(const mosa::VString* component, mosa::IRefCountable* method, int16_t databaseMethod,
                    VLanguageParameterList& list) override {
    ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
    oldmosa::VZkDatabase* database = DatabaseOf(component);
    VDBLanguageContext* process = host.GetCurrentProcessContext();
    VDBLanguageContext* context =
        process != nullptr && database != nullptr ? process->FindContextForDatabase(database) : nullptr;
    if (databaseMethod != 0) return host.RunDatabaseMethod(database, context, databaseMethod, list);
    return ExecuteProjectMethod(context, dynamic_cast<VMethodInfo*>(method),
                                list.GetCount() > 0 ? list.GetCount() - 1 : 0, list.GetCell(0), nullptr, nullptr, 0,
                                0);
  }
  int16_t GetPendingLanguageError() override { return LanguageErrorNumber; }

 private:
  static oldmosa::VZkDatabase* DatabaseOf(const mosa::VString* component) {
    return GetLanguageRuntimeHost().GetDatabaseByName(component != nullptr ? *component : mosa::VString());
  }
};

RuntimeMethodRunnerHost gRunnerHost;

// The quiet evaluation's view of the runtime: the on-error method of the outermost context,
// code run as a formula of a context or in a frame of its local stack.
class RuntimeQuietEvaluationHost : public IQuietEvaluationHost {
 public:
  void GetState(void* context, State& state) override {
    auto* c = static_cast<VDBLanguageContext*>(context);
    state.quietDepth = fDepth;
    if (c == nullptr) return;
    VDBLanguageContext* outer = c->GetOutermostOwner();
    outer->GetOnErrorMethodName(state.errorMethod);
    state.errorMethodEnabled = outer->IsOnErrorEnabled();
  }
  void SetState(void* context, const State& state) override {
    auto* c = static_cast<VDBLanguageContext*>(context);
    fDepth = state.quietDepth;
    if (c == nullptr) return;
    VDBLanguageContext* outer = c->GetOutermostOwner();
    outer->SetOnErrorMethodName(state.errorMethod);
    outer->SetOnErrorEnabled(state.errorMethodEnabled ? 1 : 0);
  }
  int16_t EvaluateInFrame(void* context, void* stackEntry, TokenizedCode code, ValueCell* result) override {
    auto* c = static_cast<VDBLanguageContext*>(context);
    auto* interpreted =
        c != nullptr ? dynamic_cast<VDBLanguageContext_interpreted*>(c->GetInterpretedContext()) : nullptr;
    return interpreted != nullptr
               ? interpreted->EvaluateInFrame(static_cast<LineInterpreterFrame*>(stackEntry), code, result)
               : int16_t(0);
  }
  int16_t ExecuteCode(void* context, void* formContext, TokenizedCode code, ValueCell* result) override {
    auto* c = static_cast<VDBLanguageContext*>(context);
    if (c == nullptr) return 0;
    return c->ExecuteCode(code, nullptr, 0, static_cast<VFormContext*>(formContext), 0, result, 0, nullptr);
  }
  void* ContextOfStackEntry(void* stackEntry) override {
    if (stackEntry != nullptr) return static_cast<LineInterpreterFrame*>(stackEntry)->context;
    return GetLanguageRuntimeHost().GetCurrentProcessContext();
  }

 private:
  int32_t fDepth = 0;
};

RuntimeQuietEvaluationHost gQuietHost;

}  // namespace

void InstallMethodRunnerServices() {
  SetMethodRunnerHost(&gRunnerHost);
  SetQuietEvaluationHost(&gQuietHost);
}

void SetFreeStackProbe(FreeStackProbe probe) { gFreeStack = probe; }

namespace {

// descriptor: the method's own, kept with it (null: one is made for the call); the reference
// passed is the call's, released when it ends.
int16_t RunProjectMethod(VDBLanguageContext* context, VMethodInfo* method, VProjectMethodDesc* descriptor,
                         int32_t parameterCount, ValueCell* parameters, oldmosa::VDBZkTableProxy* defaultTable,
                         VFormContext* form, int16_t tableNumber, int32_t eventCode);

}  // namespace

int16_t ExecuteProjectMethodByName(VDBLanguageContext* context, const mosa::VString& name, int32_t parameterCount,
                                   ValueCell* parameters, oldmosa::VDBZkTableProxy* defaultTable, VFormContext* form,
                                   int16_t tableNumber, int32_t eventCode) {
  VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
  VDBLanguageRoot_interpreted* interpreted = root != nullptr ? root->AsInterpretedRoot() : nullptr;
  VProjectMethodDesc* descriptor = nullptr;
  VMethodInfo* info = interpreted != nullptr ? interpreted->FindMethodByName(name, &descriptor)
                      : root != nullptr       ? GetLanguageRuntimeHost().GetMethodInfoByName(root->GetDatabase(), name)
                                              : nullptr;
  int16_t r = RunProjectMethod(context, info, descriptor, parameterCount, parameters, defaultTable, form, tableNumber,
                               eventCode);
  if (info != nullptr) info->Release();
  return r;
}

int16_t ExecuteProjectMethodByItemName(VDBLanguageContext* context, const uint8_t* name, int32_t parameterCount,
                                       ValueCell* parameters, oldmosa::VDBZkTableProxy* defaultTable,
                                       VFormContext* form, int16_t tableNumber, int32_t eventCode) {
  VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
  VDBLanguageRoot_interpreted* interpreted = root != nullptr ? root->AsInterpretedRoot() : nullptr;
  if (interpreted == nullptr) {
    mosa::VString text;
    BytesToVString(name + 1, name[0], text);
    return ExecuteProjectMethodByName(context, text, parameterCount, parameters, defaultTable, form, tableNumber,
                                      eventCode);
  }
  VProjectMethodDesc* descriptor = nullptr;
  VMethodInfo* info = interpreted->FindMethodByItemName(name, &descriptor);
  int16_t r = RunProjectMethod(context, info, descriptor, parameterCount, parameters, defaultTable, form, tableNumber,
                               eventCode);
  if (info != nullptr) info->Release();
  return r;
}

int16_t ExecuteProjectMethod(VDBLanguageContext* context, VMethodInfo* method, int32_t parameterCount,
                             ValueCell* parameters, oldmosa::VDBZkTableProxy* defaultTable, VFormContext* form,
                             int16_t tableNumber, int32_t eventCode) {
  return RunProjectMethod(context, method, nullptr, parameterCount, parameters, defaultTable, form, tableNumber,
                          eventCode);
}

namespace {

int16_t RunProjectMethod(VDBLanguageContext* context, VMethodInfo* method, VProjectMethodDesc* descriptor,
                         int32_t parameterCount, ValueCell* parameters, oldmosa::VDBZkTableProxy* defaultTable,
                         VFormContext* form, int16_t tableNumber, int32_t eventCode) {
  // Only a descriptor of this method is used; any other is given back now.
  if (descriptor != nullptr && (method == nullptr || descriptor->GetMethodInfo() != method)) {
    descriptor->Release();
    descriptor = nullptr;
  }
  struct Hold {
    VProjectMethodDesc*& descriptor;
    ~Hold() {
      if (descriptor != nullptr) descriptor->Release();
    }
  } hold{descriptor};
  if (method == nullptr || method->IsDeleted()) {
    RaiseMethodCallError(context, form, kErrorMethodMissing);
    return kErrorMethodMissing;
  }
  oldmosa::VZkDatabase* database = method->GetDatabase();
  if (!method->HasCodeResource()) {
    RaiseMethodCallError(context, form, kErrorMethodWithoutCode);
    return kErrorMethodWithoutCode;
  }
  VDBLanguageContext* target = context != nullptr ? context->FindContextForDatabase(database) : nullptr;
  if (target == nullptr) return kErrorNoContextForMethod;
  ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
  if (method->RunsOnServer() && host.IsRemote(database)) {
    auto* interpreted = dynamic_cast<VDBLanguageContext_interpreted*>(target->GetInterpretedContext());
    int16_t r = interpreted != nullptr
                    ? interpreted->ExecuteMethodOnServer(method->GetNumber(), parameterCount, parameters)
                    : kErrorNoContextForMethod;
    if (r != 0) RaiseMethodCallError(context, form, r);
    return r;
  }
  if (descriptor == nullptr) descriptor = new VProjectMethodDesc(database, method->GetNumber(), method);
  // Interpreted project methods are logged here; compiled code logs its own entry.
  bool logged = GetDebugLogLevel() != 0 && !host.RunsCompiled(database);
  if (logged) DebugLogMethodCall(target, method->GetName().ToUTF8(), parameterCount, parameters);
  int16_t r = ExecuteMethodInContext(target, defaultTable, form, tableNumber, eventCode, parameterCount, parameters,
                                     descriptor);
  if (logged) DebugLogMethodEnd(target, method->GetName().ToUTF8());
  return r;
}

}  // namespace

int16_t ExecuteMethodInContext(VDBLanguageContext* context, oldmosa::VDBZkTableProxy* defaultTable, VFormContext* form,
                               int16_t tableNumber, int32_t eventCode, int32_t parameterCount, ValueCell* parameters,
                               VCodeDescriptor* descriptor) {
  if (FreeStack() <= kMinimumFreeStack) {
    oldmosa::AlertNotEnoughStackSpace("method call");
    return kErrorNotEnoughStack;
  }
  if (context == nullptr) return kErrorNoContextForMethod;
  calcblock block(context, form, 0, nullptr);
  block.fDefaultTable = defaultTable;
  block.SetTableNumber(tableNumber);
  block.fEventCode = eventCode;
  block.fParameterCount = parameterCount;
  block.fParameters = parameters;
  int16_t r = context->ExecuteMethod(block, descriptor);
  if (r == kErrorMethodAborted || (r == 0 && context->IsAborted())) {
    context->ResetAbort();
    r = kErrorMethodAborted;
  }
  return r;
}

// ---- Interpreted context

int16_t VDBLanguageContext_interpreted::ExecuteMethod(calcblock& block, VCodeDescriptor* descriptor) {
  if (descriptor == nullptr) return kErrorMethodWithoutCode;
  int16_t error = 0;
  std::shared_ptr<PreparedMethod> prepared =
      fInterpretedRoot->GetPreparedMethod(descriptor->GetDatabase(), descriptor->GetMethodNumber(), &error);
  if (prepared == nullptr) return error;
  VZkTokens* tokens = prepared->tokens;
  LineInterpreterFrame frame;
  frame.context = block.GetContext() != nullptr ? block.GetContext() : this;
  frame.lines = tokens->GetLines();
  frame.lineCount = tokens->GetLineCount();
  frame.version = tokens->GetVersion();
  frame.tableNumber = block.fTableNumber;
  frame.defaultTable = block.fDefaultTable;
  frame.block = &block;
  frame.eventCode = block.fEventCode;
  frame.parameters = block.fParameters;
  frame.parameterCount = block.fParameterCount;
  frame.methodNumber = descriptor->GetMethodNumber();
  frame.descriptor = descriptor;

  VZkVariables* locals = TakeLocals();
  const VExecutionFrame* current = GetCurrentExecutionFrame();
  oldmosa::AStackExecutionFrame executionFrame;
  if (current != nullptr) executionFrame = {current->eventData, current->formObject};
  fLocalStack->PushFrame(&frame, locals, descriptor, executionFrame);
  calcblock* previous = SetCurrentBlock(&block);
  int16_t r = RunMethodLines(frame, &prepared->lines);
  SetCurrentBlock(previous);
  fLocalStack->PopFrame();
  GiveBackLocals(locals);
  return r;
}

bool VDBLanguageContext_interpreted::GetCurrentMethodNumber(int32_t* number) {
  oldmosa::AStackFrame frame;
  bool found = fLocalStack != nullptr && fLocalStack->GetFrame(fLocalStack->GetCount() - 1, frame) &&
               frame.descriptor != nullptr;
  if (number != nullptr) *number = found ? frame.descriptor->GetMethodNumber() : 0;
  return found;
}

bool VDBLanguageContext_interpreted::GetCurrentMethodNameAndLine(mosa::VString& name, bool withDatabase,
                                                                 int32_t* line) {
  name.Clear();
  if (line != nullptr) *line = 0;
  oldmosa::AStackFrame frame;
  if (fLocalStack == nullptr || !fLocalStack->GetFrame(fLocalStack->GetCount() - 1, frame)) return false;
  if (frame.descriptor != nullptr) {
    frame.descriptor->GetName(name);
    VMethodInfo* info = frame.descriptor->GetMethodInfo();
    if (withDatabase && info != nullptr) {
      mosa::VString component;
      GetLanguageRuntimeHost().GetComponentName(info->GetDatabase(), component);
      if (!component.IsEmpty()) {
        name.AppendCString(" (");
        name.AppendString(component);
        name.AppendCString(")");
      }
    }
  }
  if (line != nullptr && frame.record != nullptr) *line = static_cast<LineInterpreterFrame*>(frame.record)->currentLine;
  return true;
}

bool VDBLanguageContext_interpreted::IsCurrentCodeAvailable() {
  oldmosa::AStackFrame frame;
  return fLocalStack != nullptr && fLocalStack->GetFrame(fLocalStack->GetCount() - 1, frame) &&
         frame.descriptor != nullptr && frame.descriptor->HasCodeResource();
}

int16_t VDBLanguageContext_interpreted::EvaluateInFrame(LineInterpreterFrame* frame, TokenizedCode code,
                                                        ValueCell* result) {
  oldmosa::AStack* copy = fLocalStack != nullptr && frame != nullptr ? fLocalStack->CopyUpTo(frame) : nullptr;
  if (copy == nullptr) return 0;
  oldmosa::AStack* own = fLocalStack;
  fLocalStack = copy;
  AdvanceVariableEntriesEpoch();
  int16_t saved = LanguageErrorNumber;
  LanguageErrorNumber = 0;
  calculLink link(frame->block, code);
  link.methodFrame = frame;
  int16_t r = ExecuteStatement(link, result);
  LanguageErrorNumber = saved;
  fLocalStack = own;
  AdvanceVariableEntriesEpoch();
  copy->Release();
  return r;
}

int16_t VDBLanguageContext_interpreted::ExecuteMethodOnServer(int32_t methodNumber, int32_t parameterCount,
                                                              ValueCell* parameters) {
  VLanguageParameterList list;
  list.AttachCells(parameters, parameterCount + 1);
  VDBLanguageContext* owner = GetOwner() != nullptr ? GetOwner() : this;
  ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
  mosa::VPtrStream request;
  request.OpenWriting();
  mosa::VString component;
  host.GetComponentName(GetRoot()->GetDatabase(), component);
  component.WriteToStream(&request);
  request.PutLong(methodNumber);
  list.WriteParameters(&request, *owner);
  request.CloseWriting();
  int16_t e = request.GetLastError() == mosa::VE_OK ? int16_t(0) : int16_t(-1);
  if (e == 0) {
    mosa::VPtrStream sent(const_cast<void*>(request.GetDataPtr()), request.GetDataSize());
    mosa::VPtrStream reply;
    sent.OpenReading();
    e = host.SendServerRequest(kRequestRunMethodOnServer, sent, reply);
    sent.CloseReading();
    if (e == 0) {
      reply.OpenReading();
      list.ReadResult(&reply);
      SourceVariableWriter writer(owner);
      list.ReadBackVariables(&reply, *owner, writer);
      reply.CloseReading();
    }
  }
  list.DetachCells();
  return e;
}

int16_t VDBLanguageContext_interpreted::RunMethodForClient(mosa::VStream& request, mosa::VStream& reply) {
  mosa::VString component;
  int32_t number = 0;
  bool read = component.ReadFromStream(&request) == mosa::VE_OK && request.GetLong(number) == mosa::VE_OK;
  VLanguageParameterList list;
  auto* locals = new VZkVariables(fInterpretedRoot->IsUnicodeMode());
  int16_t result = -1;
  ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
  oldmosa::VZkDatabase* database = read ? host.GetDatabaseByName(component) : nullptr;
  VMethodInfo* info = database != nullptr ? host.GetMethodInfoByNumber(database, number) : nullptr;
  // A client names any method number: only a method marked to run on the server runs here;
  // any other answers as a missing method.
  if (info != nullptr && (!info->RunsOnServer() || info->IsDeleted())) {
    info->Release();
    info = nullptr;
  }
  if (info != nullptr) {
    VDBLanguageContext* owner = GetOwner() != nullptr ? GetOwner() : this;
    calcblock block(owner, nullptr, 0, nullptr);
    LineInterpreterFrame frame;
    frame.context = this;
    frame.block = &block;
    auto* descriptor = new VExecuteOnServerDesc();
    int32_t frameId = fLocalStack->PushFrame(&frame, locals, descriptor);
    calcblock* previous = SetCurrentBlock(&block);
    if (list.ReadFromStreamWithPointers(&request, *owner, *locals, frameId) == mosa::VE_OK) {
      ValueCell* cells = list.GetCell(0);
      result = ExecuteProjectMethod(owner, info, list.GetCount() > 0 ? list.GetCount() - 1 : 0, cells, nullptr,
                                    nullptr, 0, 0);
    }
    owner->ShowPendingDebugger();
    SetCurrentBlock(previous);
    fLocalStack->PopFrame();
    descriptor->Release();
    info->Release();
  }
  if (result == 0) {
    list.WriteResult(&reply);
    locals->WriteChangedVariables(&reply);
  }
  locals->Release();
  return result;
}
