// The compiled context of a process (its process block and variables), the run-time errors
// raised by compiled code and the calls between compiled code and the runtime.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "language/runtime/CommandCalls.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/CompiledRuntime.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ArrayElements.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/LanguageErrorHandler.h"
#include "language/values/LanguageErrors.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/Evaluator.h"
#include "platform/mosa/ipc/VTask.h"

namespace {

constexpr int32_t kCompiledStackReserve = 10240;
constexpr int32_t kCompiledReportReserve = 4096;
CompiledCommandRunner gCompiledCommandRunner = nullptr;
CompiledYieldHook gCompiledYieldHook = nullptr;
int32_t gLastCompiledFault = 0;

bool IsAddressDesignation(const uint8_t* d) { return d != nullptr && d[0] > 4 && d[1] <= 7; }

int32_t DesignationValue(const uint8_t* d) {
  int32_t v = 0;
  std::memcpy(&v, d + 2, 4);
  return v;
}

void MakeDesignation(uint8_t form, int32_t value, uint8_t* out) {
  out[0] = 5;
  out[1] = form;
  std::memcpy(out + 2, &value, 4);
}

// The 6-byte prefix of a shared cell (storage mark 0): flag word, then the use counter.
bool HasPrefix(const ValueCell* cell) { return cell->raw[1] != 3; }

bool IsCompiledTextKind(uint8_t k) {
  return k == kValueString || k == kValueText || k == kValueFixedString || k == kValueUnicode;
}

// Conversion of a parameter or result to a declared kind: numbers between numbers, texts
// between texts; anything else fails.
bool ConvertCompiledCell(const ValueCell& source, ValueCell& target, uint8_t kind, int32_t extra) {
  const uint8_t k = source.Kind();
  if (k == kind) return ConvertValueCellToKind(source, target, kind, extra, 0);
  const bool numbers = IsNumericValueKind(k) && IsNumericValueKind(kind);
  const bool texts = IsCompiledTextKind(k) && IsCompiledTextKind(kind);
  if (!numbers && !texts) return false;
  return ConvertValueCellToKind(source, target, kind, extra, 0);
}

}  // namespace

int32_t LastRaisedCompiledErrorForTest() { return gLastCompiledFault; }
void SetCompiledCommandRunner(CompiledCommandRunner runner) { gCompiledCommandRunner = runner; }
void SetCompiledYieldHook(CompiledYieldHook hook) { gCompiledYieldHook = hook; }

// ---- Root: contexts

VDBLanguageContext* VDBLanguageRoot_compiled::NewContext(VDBBaseContext* base, VDBLanguageContext* parent) {
  if (!fHeader) return nullptr;
  auto* c = new VDBLanguageContext_compiled(this, base, parent);
  CompiledProcessBlock& b = *c->GetProcessBlock();
  b.rangeChecking = fHeader->RangeChecking() ? 1 : 0;
  if (parent == nullptr) b.codeOption = 1;
  else b.codeOption = parent->GetOwner() != nullptr ? parent->GetOwner()->GetCodeOption() : parent->GetCodeOption();
  fContexts.insert(fContexts.begin(), c);
  return c;
}

// ---- Context

VDBLanguageContext_compiled::VDBLanguageContext_compiled(VDBLanguageRoot_compiled* root, VDBBaseContext* base,
                                                         VDBLanguageContext* parent)
    : VDBLanguageContext(root, base, parent), fRoot(root) {
  fRoot->Retain();
  const CompiledCodeHeader* h = fRoot->GetHeader();
  fVariables.assign(size_t(h->blockSize), 0);
  fBlock.context = this;
  fBlock.header = h;
  fBlock.stackReserve = kCompiledStackReserve;
  fBlock.variables = fVariables.data();
  InitVariableBlock(h->processVariables, fBlock.variables, h->processVariableCount);
  fLinked.assign(1, &fBlock);
  fBlock.linkedBlocks = fLinked.data();
}

VDBLanguageContext_compiled::~VDBLanguageContext_compiled() {
  auto& list = fRoot->fContexts;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  const CompiledCodeHeader* h = fRoot->GetHeader();
  ReleaseVariableBlock(h->processVariables, fBlock.variables, h->processVariableCount);
  fRoot->Release();
}

bool VDBLanguageContext_compiled::LinkComponentContexts(oldmosa::VZkDatabase*, std::vector<VDBLanguageContext*>& list) {
  const auto& numbers = fRoot->GetComponentNumbers();
  fLinked.assign(std::max<size_t>(numbers.size(), 1), nullptr);
  for (size_t s = 0; s < numbers.size(); ++s) {
    const int32_t n = numbers[s];
    if (n < 0 || size_t(n) >= list.size() || list[size_t(n)] == nullptr) continue;
    auto* c = dynamic_cast<VDBLanguageContext_compiled*>(list[size_t(n)]->GetCompiledContext());
    if (c != nullptr) fLinked[s] = c->GetProcessBlock();
  }
  fLinked[0] = &fBlock;
  fBlock.linkedBlocks = fLinked.data();
  return true;
}

void VDBLanguageContext_compiled::Abort(bool sticky) {
  fBlock.abort = 1;
  for (CompiledProcessBlock* b : fLinked)
    if (b != nullptr) b->abort = 1;
  fAbortSticky = sticky ? 1 : 0;
}

void VDBLanguageContext_compiled::ResetAbort() {
  if (fAbortSticky != 0) return;
  fBlock.abort = 0;
  for (CompiledProcessBlock* b : fLinked)
    if (b != nullptr) b->abort = 0;
}

ValueCell* VDBLanguageContext_compiled::ResolveDesignation(uint8_t scope, const uint8_t* d) {
  const CompiledCodeHeader* h = fRoot->GetHeader();
  if (d == nullptr || d[0] == 0) return nullptr;
  if (IsAddressDesignation(d)) {
    const int64_t v = DesignationValue(d);
    auto inside = [&](const CompiledVariableDescriptor* list, int32_t count) {
      return FindVariableDescriptorByOffset(uint32_t(v), list, count) >= 0;  // only whole cells
    };
    // Absolute addresses (form 3) do not fit a 32-bit value here: never resolved.
    if (d[1] == 7 && v >= 0 && inside(h->processVariables, h->processVariableCount))
      return reinterpret_cast<ValueCell*>(fBlock.variables + v);
    if (d[1] == 1 && v >= 0 && inside(h->interprocessVariables, h->interprocessVariableCount))
      return reinterpret_cast<ValueCell*>(h->interprocessBase + v);
    return nullptr;
  }
  uint8_t upper[256];
  UpperCasePascalName(d, upper, 256);
  if (scope == 1) {
    int32_t i = FindVariableDescriptorByName(upper, h->processVariableCount, h->processVariables);
    return i >= 0 ? reinterpret_cast<ValueCell*>(fBlock.variables + h->processVariables[i].offset) : nullptr;
  }
  if (scope == 2) {
    int32_t i = FindVariableDescriptorByName(upper, h->interprocessVariableCount, h->interprocessVariables);
    return i >= 0 ? reinterpret_cast<ValueCell*>(h->interprocessBase + h->interprocessVariables[i].offset) : nullptr;
  }
  return nullptr;
}

bool VDBLanguageContext_compiled::LookupVariableInContext(uint8_t scope, const uint8_t* name, int32_t, ValueCell* out,
                                                          bool* declared, bool* disabled, int32_t* counter) {
  ValueCell* cell = ResolveDesignation(scope, name);
  if (cell == nullptr) {  // the interpreted context is asked next: nothing is touched
    return false;
  }
  if (declared != nullptr) *declared = true;
  if (HasPrefix(cell)) {
    const uint8_t* p = cell->raw - 6;
    uint16_t flags = 0;
    std::memcpy(&flags, p, 2);
    if (disabled != nullptr) *disabled = (flags & 0x8000) != 0;
    if (counter != nullptr) std::memcpy(counter, p + 2, 4);
  } else {
    if (disabled != nullptr) *disabled = false;
    if (counter != nullptr) *counter = 0;
  }
  if (out != nullptr) {
    std::memcpy(out->raw, cell->raw, sizeof(ValueCell));
    out->raw[1] = 0;
  }
  return true;
}

int16_t StoreCompiledCell(ValueCell* cell, const ValueCell* value, bool force, const bool* disabled,
                          const int32_t* counter) {
  if (cell == nullptr) return -1;
  const bool changes = value != nullptr && value->Kind() != kValueUndefined &&
                       (value->Kind() == cell->Kind() || IsArrayValueKind(value->Kind()) ||
                        IsArrayValueKind(cell->Kind()));
  if (HasPrefix(cell)) {
    uint8_t* p = cell->raw - 6;
    uint16_t flags = 0;
    int32_t uses = 0;
    std::memcpy(&flags, p, 2);
    std::memcpy(&uses, p + 2, 4);
    bool changed = false;
    if (disabled != nullptr) {
      uint16_t f = uint16_t((flags & 0x7fff) | (*disabled ? 0x8000 : 0));
      changed = f != flags;
      flags = f;
    }
    if (counter != nullptr) uses = *counter;
    else if (changed || force || (changes && std::memcmp(value->raw + 2, cell->raw + 2, sizeof(ValueCell) - 2) != 0))
      ++uses;
    std::memcpy(p, &flags, 2);
    std::memcpy(p + 2, &uses, 4);
  }
  if (!changes) return 0;
  const uint8_t mark = cell->raw[1];
  std::memcpy(cell->raw + 2, value->raw + 2, sizeof(ValueCell) - 2);
  cell->raw[0] = value->Kind();
  cell->raw[1] = mark;
  return 0;
}

int16_t VDBLanguageContext_compiled::StoreVariableInContext(uint8_t scope, const uint8_t* name, int32_t,
                                                            ValueCell* value, int32_t mode, const bool* disabled,
                                                            const int32_t* counter) {
  ValueCell* cell = ResolveDesignation(scope, name);
  if (cell == nullptr) return -1;
  if (value == nullptr) return StoreCompiledCell(cell, nullptr, true, disabled, counter);
  const uint8_t kind = cell->Kind();
  ValueCell copy;
  int32_t extra = kind == kValueFixedString ? cell->fixed.maxLength : 0;
  if (!ConvertValueCellToKind(*value, copy, kind, extra, 0)) return kValueWrongKind;
  ReleaseValueStorage(*cell);
  int16_t r = StoreCompiledCell(cell, &copy, (mode & 1) != 0, disabled, counter);
  return r;
}

int16_t VDBLanguageContext_compiled::AssignVariableInContext(uint8_t scope, const uint8_t* name, int32_t,
                                                             ValueCell* value) {
  ValueCell* cell = ResolveDesignation(scope, name);
  if (cell == nullptr) return -1;
  return StoreCompiledCell(cell, value, true, nullptr, nullptr);
}

bool VDBLanguageContext_compiled::MakeVariableReference(uint8_t scope, const uint8_t* name, int32_t element,
                                                        PointerRecord& out) {
  std::memset(out.bytes, 0, sizeof out.bytes);
  uint8_t designation[32] = {};
  if (IsAddressDesignation(name)) {
    std::memcpy(designation, name, 6);
  } else {
    ValueCell* cell = ResolveDesignation(scope, name);
    const CompiledCodeHeader* h = fRoot->GetHeader();
    auto* at = reinterpret_cast<uint8_t*>(cell);
    if (cell != nullptr && scope == 1 && at > fBlock.variables && at < fBlock.variables + h->blockSize)
      MakeDesignation(7, int32_t(at - fBlock.variables), designation);
    else if (cell != nullptr && scope == 2)
      MakeDesignation(1, int32_t(at - h->interprocessBase), designation);
    else {
      out.SetPointerKind(1);
      out.SetScope(1);
      out.SetElementIndex(-1);
      return false;
    }
  }
  out.SetPointerKind(1);
  out.SetScope(scope);
  out.SetName(designation);
  out.SetElementIndex(element);
  out.SetOwner(int32_t(GetId()));
  return true;
}

bool VDBLanguageContext_compiled::ReadVariableReference(const PointerRecord& record, uint8_t* scope, uint8_t* name,
                                                        int32_t capacity, int32_t* element) {
  if (record.PointerKind() == 0) return false;
  const uint8_t* d = record.Name();
  if (!IsAddressDesignation(d)) {
    if (scope != nullptr) *scope = record.Scope();
    if (element != nullptr) *element = record.ElementIndex();
    if (name != nullptr && capacity > 0) {
      int32_t n = std::min<int32_t>(d[0], capacity - 1);
      name[0] = uint8_t(n);
      std::memcpy(name + 1, d + 1, size_t(n));
    }
    return true;
  }
  VDBLanguageContext_compiled* owner = this;
  if (uint32_t(record.Owner()) != GetId()) {
    VDBLanguageContext* c = VDBLanguageRoot::FindContextById(fRoot, uint32_t(record.Owner()), record.Scope() == 2);
    owner = c != nullptr ? dynamic_cast<VDBLanguageContext_compiled*>(c->GetCompiledContext()) : nullptr;
    if (owner == nullptr) return false;
  }
  const CompiledCodeHeader* h = fRoot->GetHeader();
  const uint32_t v = uint32_t(DesignationValue(d));
  const CompiledVariableDescriptor* found = nullptr;
  uint8_t foundScope = 0;
  if (d[1] == 7) {
    int32_t i = FindVariableDescriptorByOffset(v, h->processVariables, h->processVariableCount);
    if (i >= 0) found = &h->processVariables[i], foundScope = 1;
  } else if (d[1] == 1) {
    int32_t i = FindVariableDescriptorByOffset(v, h->interprocessVariables, h->interprocessVariableCount);
    if (i >= 0) found = &h->interprocessVariables[i], foundScope = 2;
  }
  if (found == nullptr || owner->ResolveDesignation(foundScope, d) == nullptr) return false;
  if (scope != nullptr) *scope = foundScope;
  if (element != nullptr) *element = record.ElementIndex();
  if (name != nullptr && capacity > 0) {
    int32_t n = std::min<int32_t>(std::min<int32_t>(found->name[0], 31), capacity - 1);
    name[0] = uint8_t(n);
    std::memcpy(name + 1, found->name.data() + 1, size_t(n));
  }
  return true;
}

bool VDBLanguageContext_compiled::IsSameVariableReference(const PointerRecord& a, const PointerRecord& b) {
  ValueCell* ca = ResolveDesignation(a.Scope(), a.Name());
  ValueCell* cb = ResolveDesignation(b.Scope(), b.Name());
  return ca != nullptr && ca == cb && a.ElementIndex() == b.ElementIndex();
}

// Machine code is never run: methods run in the interpreted context of the same mode context,
// which also answers what method and line are running. Compiled formula records are refused.
VDBLanguageContext* VDBLanguageContext_compiled::InterpretedSibling() const {
  return GetOwner() != nullptr ? GetOwner()->GetInterpretedContext() : nullptr;
}
int16_t VDBLanguageContext_compiled::ExecuteMethod(calcblock& block, VCodeDescriptor* descriptor) {
  VDBLanguageContext* i = InterpretedSibling();
  return i != nullptr ? i->ExecuteMethod(block, descriptor) : kErrorNoContextForMethod;
}
bool VDBLanguageContext_compiled::GetCurrentMethodNameAndLine(mosa::VString& name, bool withDatabase, int32_t* line) {
  VDBLanguageContext* i = InterpretedSibling();
  return i != nullptr ? i->GetCurrentMethodNameAndLine(name, withDatabase, line)
                      : VDBLanguageContext::GetCurrentMethodNameAndLine(name, withDatabase, line);
}
bool VDBLanguageContext_compiled::GetCurrentMethodNumber(int32_t* number) {
  VDBLanguageContext* i = InterpretedSibling();
  return i != nullptr ? i->GetCurrentMethodNumber(number) : VDBLanguageContext::GetCurrentMethodNumber(number);
}
bool VDBLanguageContext_compiled::GetCurrentCodeText(mosa::VString& text) {
  VDBLanguageContext* i = InterpretedSibling();
  return i != nullptr ? i->GetCurrentCodeText(text) : VDBLanguageContext::GetCurrentCodeText(text);
}
int16_t VDBLanguageContext_compiled::RunCode(calcblock&, TokenizedCode, ValueCell* result) {
  if (result != nullptr) result->MarkUndefined();
  return kValueWrongKind;
}

int32_t VDBLanguageContext_compiled::CallCommandForCompiled(int32_t command, int32_t count, ValueCell** cells) {
  CommandCallBlock call;
  call.result = cells != nullptr ? cells[0] : nullptr;
  call.block = GetCurrentBlock();
  call.parameters = cells != nullptr ? cells + 1 : nullptr;
  call.count = count;
  call.number = command;
  const int32_t e = gCompiledCommandRunner != nullptr ? gCompiledCommandRunner(call) : ExecuteCommand(call);
  LanguageErrorNumber = int16_t(e);
  if (e != 0) {
    VDBLanguageContext* top = GetTopContext();
    if (!top->IsOnErrorEnabled())
      top->Abort(false);
    else if (e != 10001 && e != -1000)
      GetLanguageRuntimeHost().RunOnErrorMethod(fRoot->GetDatabase(), top, int16_t(e));
  }
  return e;
}

// ---- Calls

extern "C" uint8_t CallCommandFromCompiled(CompiledProcessBlock* block, int32_t command, int32_t count,
                                           ValueCell** cells) {
  if (block == nullptr) return 1;
  if (count == -1) return block->abort;
  block->context->CallCommandForCompiled(command < 0 ? -command : command, count, cells);
  if (command > 0) {
    if (gCompiledYieldHook != nullptr) gCompiledYieldHook();
    else GetLanguageRuntimeHost().YieldBeforeStatement();
  }
  return block->abort;
}

void CallServerMethodFromCompiled(int32_t entryIndex, CompiledProcessBlock* block, int32_t count, ValueCell** cells) {
  if (block == nullptr || block->header == nullptr) return;
  const int32_t k = std::max(count, 0);
  std::vector<ValueCell> copies(size_t(k) + 1);
  for (int32_t j = 0; j <= k; ++j)
    if (cells != nullptr && cells[j] != nullptr) CopyValueCellFields(*cells[j], copies[size_t(j)]);
  const int32_t number = block->header->root->GetMethodNumber(entryIndex);
  VDBLanguageContext* c = block->context;
  GetCompiledCodeHost().ExecuteMethodOnServer(c->GetOwner() != nullptr ? c->GetOwner() : c, number, k, copies.data());
  if (count >= 0 && cells != nullptr && cells[0] != nullptr) CopyValueCellFields(copies[0], *cells[0]);
}

int32_t RunCompiledMethod(const CompiledCodeHeader* header, CompiledProcessBlock* block, int32_t number,
                          int32_t entryIndex, int32_t count, ValueCell* cells) {
  if (header == nullptr || block == nullptr) return 0;
  std::vector<int16_t> d;
  if (!header->root->ReadMethodParameterDescriptor(number, d) || d.size() < 3) return RaiseCompiledError(block, 8);
  const int32_t declared = d[0];
  const uint16_t r = uint16_t(d[1]), e = uint16_t(d[2]);
  if (count < 0) {
    if ((r >> 8) != kValueUndefined) {
      ValueCell result;
      InitValueCell(uint8_t(r >> 8), r & 0xff, result);
      ValueCell* one = &result;
      CallCompiledMethodEntry(block, entryIndex, 0, &one);
      ReleaseValueStorage(result);
    } else {
      CallCompiledMethodEntry(block, entryIndex, -1, nullptr);
    }
    return 0;
  }
  std::vector<std::unique_ptr<ValueCell>> made;
  std::vector<ValueCell*> args(size_t(count) + 1, nullptr);
  bool fault = false;
  ValueCell& result = cells[0];
  if (result.Kind() == kValueUndefined) {
    InitValueCell(uint8_t(r >> 8), r & 0xff, result);
    result.raw[1] = 3;
  }
  args[0] = &result;
  for (int32_t j = 0; j < count && !fault; ++j) {
    const uint16_t target = j < declared ? uint16_t(d[size_t(3 + j)]) : e;
    ValueCell& p = cells[j + 1];
    if (p.Kind() == uint8_t(target >> 8)) {
      args[size_t(j) + 1] = &p;
      continue;
    }
    auto converted = std::make_unique<ValueCell>();
    if (!ConvertCompiledCell(p, *converted, uint8_t(target >> 8), target & 0xff)) {
      fault = true;
      break;
    }
    args[size_t(j) + 1] = converted.get();
    made.push_back(std::move(converted));
  }
  int32_t answer = 0;
  if (!fault) CallCompiledMethodEntry(block, entryIndex, count, args.data());
  for (auto& m : made) ReleaseValueStorage(*m);
  if (fault) {
    VDBLanguageContext* c = block->context;
    if (c->GetTopContext()->IsOnErrorEnabled()) {
      GetLanguageRuntimeHost().RunOnErrorMethod(header->root->GetDatabase(), c->GetOwner() != nullptr ? c->GetOwner() : c, 54);
      answer = 54;
    } else {
      RaiseCompiledError(block, 8);
      answer = -(20000 + 8);
    }
  }
  return answer;
}

// ---- Run-time errors

int32_t RaiseCompiledError(CompiledProcessBlock* block, int32_t n) {
  gLastCompiledFault = -(20000 + n);
  VDBLanguageContext* c = block != nullptr ? block->context : nullptr;
  calcblock* current = c != nullptr ? c->GetCurrentBlock() : nullptr;
  ThrowLanguageError(current, new VErrorZk_compiler_runtime(int16_t(-(20000 + n))), false);
  return current != nullptr ? HandleLanguageErrors(&c->GetErrorView()) : 0;
}

void RaiseLanguageErrorCode(CompiledProcessBlock* block, int16_t code) {
  const int16_t last = LanguageErrorNumber;
  VDBLanguageContext* c = block != nullptr ? block->context : nullptr;
  calcblock* current = c != nullptr ? c->GetCurrentBlock() : nullptr;
  const bool onError = c != nullptr && c->GetTopContext()->IsOnErrorEnabled();
  if (code <= 0) {
    auto* e = new VErrorZk_generic(code, mosa::VString(), mosa::VString(), mosa::VString());
    PushLanguageError(e);
    e->Release();
    if (!onError && c != nullptr) HandleLanguageErrors(&c->GetErrorView());
  } else if (!onError) {
    auto* e = new VSyntaxErrorZk(code, current != nullptr ? current->GetOwnerTable() : 0, {}, nullptr, 0, -1);
    PushLanguageError(e);
    e->Release();
    if (c != nullptr) HandleLanguageErrors(&c->GetErrorView());
  }
  LanguageErrorNumber = last;
}

extern "C" int32_t CheckArrayIndex(CompiledProcessBlock* block, int32_t index, int32_t size, uint8_t kind) {
  if (kind != kValueUndefined && index >= 0 && index <= size) return 0;
  RaiseCompiledError(block, 1);
  return 1;
}

extern "C" int32_t CheckIndexPair(CompiledProcessBlock* block, int32_t a, int32_t b) {
  if (!(a == 0 && b == 0) && uint32_t(a) <= uint32_t(b)) return 0;
  RaiseCompiledError(block, 2);
  return 1;
}

extern "C" int32_t CheckCompiledStack(CompiledProcessBlock* block, int32_t amount) {
  if (block == nullptr) return 0;
  if (mosa::VTask::GetCurrentFreeStack() + amount >= block->stackReserve) return 0;
  block->stackReserve = kCompiledReportReserve;
  RaiseLanguageErrorCode(block, -9996);
  block->stackReserve = kCompiledStackReserve;
  return 1;
}

extern "C" void PrintDebugMessage(void*, const uint8_t* message) {
  char text[258];
  size_t n = 0;
  if (message != nullptr) {
    n = message[0];
    std::memcpy(text, message + 1, n);
  } else {
    static const char kDefault[] = "Zk debugger called!";
    n = sizeof kDefault - 1;
    std::memcpy(text, kDefault, n);
  }
  text[n++] = '\n';
  std::fwrite(text, 1, n, stderr);
}
