// The interpreted language root and context.
#include "language/runtime/InterpretedContext.h"

#include <algorithm>

#include "design/structure/MethodInfo.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/VZkTokens.h"
#include "language/values/ValueText.h"
#include "language/values/ValueStorage.h"

namespace {

constexpr int32_t kCellPoolLimit = 20;
constexpr size_t kCallPoolLimit = 64;
constexpr size_t kParameterCellsKept = 21;
constexpr int16_t kAborted = -1000;

void CopyName31(const uint8_t* from, uint8_t* to) {
  int32_t n = from != nullptr ? std::min<int32_t>(from[0], 31) : 0;
  to[0] = uint8_t(n);
  if (n > 0) std::memcpy(to + 1, from + 1, size_t(n));
}

}  // namespace

// ---- Root

VDBLanguageRoot_interpreted::VDBLanguageRoot_interpreted(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent,
                                                         bool unicodeMode)
    : VDBLanguageRoot(database, parent, unicodeMode), fInterprocess(new VZkVariables(unicodeMode)) {}

VDBLanguageRoot_interpreted::~VDBLanguageRoot_interpreted() {
  ForgetMethods();
  mosa::ReleaseRefCountable(&fInterprocess);
}

PreparedMethod::~PreparedMethod() {
  if (tokens != nullptr) tokens->Release();
}

void VDBLanguageRoot_interpreted::ForgetMethods() {
  fPrepared.clear();
  for (auto& [name, m] : fNamed) {
    if (m.descriptor != nullptr) m.descriptor->Release();
    if (m.info != nullptr) m.info->Release();
  }
  fNamed.clear();
  for (auto& [name, m] : fItemNamed) {
    if (m.descriptor != nullptr) m.descriptor->Release();
    if (m.info != nullptr) m.info->Release();
  }
  fItemNamed.clear();
}

uint64_t VDBLanguageRoot_interpreted::CheckCodeStamp() {
  const uint64_t stamp = GetLanguageRuntimeHost().GetCodeStamp(GetDatabase());
  if (stamp != fCodeStamp) {
    ForgetMethods();
    fCodeStamp = stamp;
  }
  return stamp;
}

std::shared_ptr<PreparedMethod> VDBLanguageRoot_interpreted::GetPreparedMethod(oldmosa::VZkDatabase* database,
                                                                               int32_t number, int16_t* error) {
  *error = 0;
  const bool kept = database == GetDatabase() && CheckCodeStamp() != 0;
  if (kept) {
    auto it = fPrepared.find(number);
    if (it != fPrepared.end()) return it->second;
  }
  VZkTokens* tokens = GetLanguageRuntimeHost().GetMethodTokens(database, number, error);
  if (tokens == nullptr) return nullptr;
  auto prepared = std::make_shared<PreparedMethod>();
  prepared->tokens = tokens;
  if (kept) fPrepared[number] = prepared;
  return prepared;
}

VMethodInfo* VDBLanguageRoot_interpreted::FindMethodByName(const mosa::VString& name,
                                                           VProjectMethodDesc** descriptor) {
  *descriptor = nullptr;
  ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
  if (CheckCodeStamp() == 0) return host.GetMethodInfoByName(GetDatabase(), name);
  const std::u16string_view key(reinterpret_cast<const char16_t*>(name.GetCPointer()), size_t(name.GetLength()));
  auto it = fNamed.find(key);
  if (it == fNamed.end()) {
    VMethodInfo* info = host.GetMethodInfoByName(GetDatabase(), name);
    if (info == nullptr) return nullptr;
    NamedMethod m;
    m.info = info;
    m.descriptor = new VProjectMethodDesc(info->GetDatabase(), info->GetNumber(), info);
    it = fNamed.emplace(std::u16string(key), m).first;
  }
  it->second.info->Retain();
  it->second.descriptor->Retain();
  *descriptor = it->second.descriptor;
  return it->second.info;
}

VMethodInfo* VDBLanguageRoot_interpreted::FindMethodByItemName(const uint8_t* name, VProjectMethodDesc** descriptor) {
  *descriptor = nullptr;
  const std::string_view key(reinterpret_cast<const char*>(name + 1), name[0]);
  if (CheckCodeStamp() != 0) {
    auto it = fItemNamed.find(key);
    if (it != fItemNamed.end()) {
      it->second.info->Retain();
      it->second.descriptor->Retain();
      *descriptor = it->second.descriptor;
      return it->second.info;
    }
  }
  mosa::VString text;
  BytesToVString(name + 1, name[0], text);
  VMethodInfo* info = FindMethodByName(text, descriptor);
  if (info != nullptr && *descriptor != nullptr && fCodeStamp != 0) {
    NamedMethod m{info, *descriptor};
    info->Retain();
    (*descriptor)->Retain();
    fItemNamed.emplace(std::string(key), m);
  }
  return info;
}

VDBLanguageContext* VDBLanguageRoot_interpreted::NewContext(VDBBaseContext* base, VDBLanguageContext* parent) {
  return new VDBLanguageContext_interpreted(this, base, parent);
}

VDBLanguageRoot* CreateInterpretedRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent) {
  return new VDBLanguageRoot_interpreted(database, parent, GetLanguageRuntimeHost().IsUnicodeMode(database));
}

// ---- Context

VDBLanguageContext_interpreted::VDBLanguageContext_interpreted(VDBLanguageRoot_interpreted* root,
                                                               VDBBaseContext* base, VDBLanguageContext* parent)
    : VDBLanguageContext(root, base, parent),
      fInterpretedRoot(root),
      fProcessVariables(new VZkVariables(root->IsUnicodeMode())) {
  // A component context shares the local stack of its parent's interpreted context.
  auto* shared = parent != nullptr ? dynamic_cast<VDBLanguageContext_interpreted*>(parent->GetInterpretedContext())
                                   : nullptr;
  if (shared != nullptr && shared->fLocalStack != nullptr) {
    fLocalStack = shared->fLocalStack;
    fLocalStack->Retain();
  } else {
    fLocalStack = new oldmosa::AStack();
  }
}

VDBLanguageContext_interpreted::~VDBLanguageContext_interpreted() {
  for (ValueCell* cell : fCellPool) delete cell;
  for (VZkVariables* locals : fLocalsPool) locals->Release();
  for (std::vector<ValueCell>* cells : fParameterPool) delete cells;
  mosa::ReleaseRefCountable(&fLocalStack);
  mosa::ReleaseRefCountable(&fProcessVariables);
}

VZkVariables* VDBLanguageContext_interpreted::GetVariableTable(uint8_t scope, int32_t frameId) {
  switch (scope) {
    case kScopeLocal:
      if (fLocalStack == nullptr) return nullptr;
      return frameId == 0 ? fLocalStack->GetTopLocals() : fLocalStack->FindLocalsByID(frameId);
    case kScopeProcess:
      return fProcessVariables;
    case kScopeInterprocess:
      return fInterpretedRoot->GetInterprocessVariables();
    default:
      return nullptr;
  }
}

void VDBLanguageContext_interpreted::SetProcessVariables(VZkVariables* table) {
  if (table == nullptr) return;
  table->Retain();
  AdvanceVariableEntriesEpoch();
  mosa::ReleaseRefCountable(&fProcessVariables);
  fProcessVariables = table;
}

int16_t VDBLanguageContext_interpreted::DeclareVariable(uint8_t scope, const uint8_t* name, uint8_t kind,
                                                        int32_t size) {
  VZkVariables* table = GetVariableTable(scope, 0);
  return table != nullptr ? table->DeclareVariable(GetNameComparator(), name, kind, size) : int16_t(-1);
}

bool VDBLanguageContext_interpreted::LookupVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId,
                                                             ValueCell* out, bool* declared, bool* disabled,
                                                             int32_t* counter) {
  VZkVariables* table = GetVariableTable(scope, scope == kScopeLocal ? frameId : 0);
  if (out != nullptr) *out = ValueCell();
  if (table == nullptr) {
    if (declared != nullptr) *declared = true;
    return false;
  }
  return table->GetVariableInfo(GetNameComparator(), name, out, declared, disabled, counter);
}

int16_t VDBLanguageContext_interpreted::StoreVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId,
                                                               ValueCell* cell, int32_t mode, const bool* disabled,
                                                               const int32_t* counter) {
  VZkVariables* table = GetVariableTable(scope, scope == kScopeLocal ? frameId : 0);
  if (table == nullptr) return -1;
  return table->SetVariable(GetNameComparator(), name, cell, mode, disabled, counter);
}

VariableEntry* VDBLanguageContext_interpreted::FindVariableEntryInContext(uint8_t scope, const uint8_t* name,
                                                                         int32_t frameId) {
  VZkVariables* table = GetVariableTable(scope, scope == kScopeLocal ? frameId : 0);
  if (table == nullptr || name == nullptr || name[0] == 0) return nullptr;
  return table->FindVariable(GetNameComparator(), name);
}

int16_t VDBLanguageContext_interpreted::AssignVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId,
                                                                ValueCell* cell) {
  VZkVariables* table = GetVariableTable(scope, scope == kScopeLocal ? frameId : 0);
  if (table == nullptr) return -1;
  return table->SetVariable(GetNameComparator(), name, cell, 0, nullptr, nullptr);
}

bool VDBLanguageContext_interpreted::MakeVariableReference(uint8_t scope, const uint8_t* name, int32_t element,
                                                           PointerRecord& out) {
  std::memset(out.bytes, 0, sizeof out.bytes);
  out.SetPointerKind(1);
  out.SetScope(scope);
  out.SetName(name);
  out.SetElementIndex(element);
  out.SetOwner(scope == kScopeLocal ? GetCurrentFrameId() : int32_t(GetId()));
  return true;
}

bool VDBLanguageContext_interpreted::ReadVariableReference(const PointerRecord& record, uint8_t* scope,
                                                           uint8_t* name, int32_t capacity, int32_t* element) {
  if (record.PointerKind() == 0) return false;
  if (scope != nullptr) *scope = record.Scope();
  if (name != nullptr && capacity > 0) {
    int32_t n = std::min<int32_t>({record.Name()[0], 31, capacity - 1});
    name[0] = uint8_t(n);
    std::memcpy(name + 1, record.Name() + 1, size_t(n));
  }
  if (element != nullptr) *element = record.ElementIndex();
  return true;
}

void VDBLanguageContext_interpreted::ClearFormVariables(int32_t formInstance) {
  mosa::VString prefix;
  MakeFormVariablePrefix(formInstance, prefix);
  std::string bytes = prefix.ToUTF8() + "@";
  uint8_t pattern[256];
  pattern[0] = uint8_t(std::min<size_t>(bytes.size(), 255));
  std::memcpy(pattern + 1, bytes.data(), pattern[0]);
  if (fProcessVariables != nullptr) fProcessVariables->RemoveVariables(GetNameComparator(), pattern);
}

bool VDBLanguageContext_interpreted::RegisterVariable(uint8_t scope, const uint8_t* name) {
  VZkVariables* table = GetVariableTable(scope, 0);
  VariableEntry* entry = table != nullptr ? table->FindVariable(GetNameComparator(), name) : nullptr;
  if (entry == nullptr) return false;
  entry->flags |= kVariableDeclared;
  return true;
}

bool VDBLanguageContext_interpreted::IsSameVariableReference(const PointerRecord& a, const PointerRecord& b) {
  if (a.Scope() != b.Scope() || a.ElementIndex() != b.ElementIndex()) return false;
  uint8_t na[32], nb[32];
  CopyName31(a.Name(), na);
  CopyName31(b.Name(), nb);
  if (!GetNameComparator().MatchesName(na, nb)) return false;
  if (a.Scope() == kScopeInterprocess) return true;
  int32_t oa = a.Owner(), ob = b.Owner();
  if (oa == 0 || ob == 0 || oa == ob) return true;
  if (a.Scope() == kScopeLocal) return false;
  VDBLanguageContext* owner = GetOwner();
  if (owner == nullptr) return false;
  int32_t ownerId = int32_t(owner->GetId()), self = int32_t(GetId());
  if (oa == ownerId) oa = self;
  if (ob == ownerId) ob = self;
  return oa == ob;
}

uint16_t* VDBLanguageContext_interpreted::GetVariableFlags(uint8_t scope, const uint8_t* name, int32_t frameId) {
  VZkVariables* table = GetVariableTable(scope, scope == kScopeLocal ? frameId : 0);
  VariableEntry* entry = table != nullptr ? table->FindVariable(GetNameComparator(), name) : nullptr;
  return entry != nullptr ? &entry->flags : nullptr;
}

void VDBLanguageContext_interpreted::Abort(bool sticky) {
  fAbortSticky = uint8_t(sticky || fAbortSticky != 0);
  fAborted = 1;
}

void VDBLanguageContext_interpreted::ResetAbort() {
  if (fAbortSticky == 0) fAborted = 0;
}

int16_t VDBLanguageContext_interpreted::RunCode(calcblock& block, TokenizedCode code, ValueCell* result) {
  ShowPendingDebuggerAfterDelay();
  InterpretedCodeRunner runner = GetInterpretedCodeRunner();
  int16_t r = runner != nullptr ? runner(block, code, result) : 0;
  if (r != 0 && r != kAborted && IsOnErrorEnabled()) {
    VDBLanguageContext* target = GetOwner() != nullptr ? GetOwner() : this;
    GetLanguageRuntimeHost().RunOnErrorMethod(GetRoot()->GetDatabase(), target, r);
  }
  return r;
}

ValueCell* VDBLanguageContext_interpreted::NewValueCell() {
  if (!fCellPool.empty()) {
    ValueCell* cell = fCellPool.back();
    fCellPool.pop_back();
    return cell;
  }
  return new ValueCell();
}

void VDBLanguageContext_interpreted::RecycleValueCell(ValueCell* cell) {
  if (cell == nullptr) return;
  if (int32_t(fCellPool.size()) < kCellPoolLimit)
    fCellPool.push_back(cell);
  else
    delete cell;
}

// ---- The pool of the calls

VZkVariables* VDBLanguageContext_interpreted::TakeLocals() {
  ++fLentLocals;
  const bool unicode = fInterpretedRoot->IsUnicodeMode();
  if (fLocalsPool.empty()) return new VZkVariables(unicode);
  VZkVariables* locals = fLocalsPool.back();
  fLocalsPool.pop_back();
  if (locals->IsUnicodeMode() != unicode) locals->Reset(unicode);
  return locals;
}

void VDBLanguageContext_interpreted::GiveBackLocals(VZkVariables* locals) {
  if (locals == nullptr) return;
  --fLentLocals;
  // A table someone else still holds goes its own way.
  if (locals->GetRefCount() != 1 || fLocalsPool.size() >= kCallPoolLimit) {
    locals->Release();
    return;
  }
  locals->Reset(locals->IsUnicodeMode());
  fLocalsPool.push_back(locals);
}

std::vector<ValueCell>* VDBLanguageContext_interpreted::TakeParameterCells(int32_t count) {
  ++fLentParameters;
  std::vector<ValueCell>* cells;
  if (fParameterPool.empty()) {
    cells = new std::vector<ValueCell>();
  } else {
    cells = fParameterPool.back();
    fParameterPool.pop_back();
  }
  cells->resize(std::max(size_t(count) + 2, kParameterCellsKept));
  return cells;
}

void VDBLanguageContext_interpreted::GiveBackParameterCells(std::vector<ValueCell>* cells) {
  if (cells == nullptr) return;
  --fLentParameters;
  if (fParameterPool.size() >= kCallPoolLimit || cells->size() > kParameterCellsKept) {
    delete cells;
    return;
  }
  fParameterPool.push_back(cells);
}
