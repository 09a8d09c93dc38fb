// Mode roots and mode contexts.
#include "language/runtime/ModeContexts.h"

#include <cstring>

#include "language/runtime/CompiledRuntime.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/RuntimeHost.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

CompiledRootFactory gCompiledRootFactory = &CreateCompiledRoot;

std::u16string KeyOf(const mosa::VString& name) {
  return std::u16string(reinterpret_cast<const char16_t*>(name.GetCPointer()), size_t(name.GetLength()));
}

// Code whose header word at byte 2 is -1 is a compiled formula record.
bool IsCompiledFormula(TokenizedCode code) {
  if (code == nullptr || *code == nullptr || GetHandleSize(code) < 4) return false;
  int16_t word;
  std::memcpy(&word, *code + 2, 2);
  return word == -1;
}

}  // namespace

void SetCompiledRootFactory(CompiledRootFactory factory) {
  gCompiledRootFactory = factory != nullptr ? factory : &CreateCompiledRoot;
}

// ---- Roots

VDBLanguageRoot_modecomp::VDBLanguageRoot_modecomp(VDBLanguageRoot* compiled, VDBLanguageRoot* interpreted)
    : VDBLanguageRoot(compiled->GetDatabase(), compiled->GetParentRoot(), interpreted->IsUnicodeMode()),
      fInterpreted(interpreted),
      fCompiled(compiled) {
  fInterpreted->Retain();
  fCompiled->Retain();
  fInterpreted->SetWrapperRoot(this);
  fCompiled->SetWrapperRoot(this);
  fSemaphores = new VZkSemaphoreList();
}

VDBLanguageRoot_modecomp::~VDBLanguageRoot_modecomp() {
  fTokenCache.clear();
  fCompiled->SetWrapperRoot(nullptr);
  fInterpreted->SetWrapperRoot(nullptr);
  fCompiled->Release();
  fInterpreted->Release();
}

void VDBLanguageRoot_modecomp::SetRealComparisonPrecision(double precision) {
  fInterpreted->SetRealComparisonPrecision(precision);
  fCompiled->SetRealComparisonPrecision(precision);
}

VDBLanguageContext* VDBLanguageRoot_modecomp::NewContext(VDBBaseContext* base, VDBLanguageContext* parent) {
  return new VDBLanguageContext_modecomp(this, base, parent);
}

bool VDBLanguageRoot_modecomp::FindCachedTokenItem(const mosa::VString& name, TokenItem& out) const {
  auto it = fTokenCache.find(KeyOf(name));
  if (it == fTokenCache.end()) return false;
  out = it->second;
  return true;
}

void VDBLanguageRoot_modecomp::CacheTokenItem(const mosa::VString& name, const TokenItem& item) {
  if (item.Type() == kTokenField || item.Type() == kTokenInvalidText) return;
  fTokenCache[KeyOf(name)] = item;
}

VDBLanguageRoot_modeinterp::VDBLanguageRoot_modeinterp(VDBLanguageRoot* interpreted, VDBLanguageRoot* alternate)
    : VDBLanguageRoot(interpreted->GetDatabase(), interpreted->GetParentRoot(), interpreted->IsUnicodeMode()),
      fInterpreted(interpreted),
      fAlternate(alternate) {
  fInterpreted->Retain();
  fInterpreted->SetWrapperRoot(this);
  if (fAlternate != nullptr) {
    fAlternate->Retain();
    fAlternate->SetWrapperRoot(this);
  }
  fSemaphores = new VZkSemaphoreList();
}

VDBLanguageRoot_modeinterp::~VDBLanguageRoot_modeinterp() {
  fInterpreted->SetWrapperRoot(nullptr);
  fInterpreted->Release();
  if (fAlternate != nullptr) {
    fAlternate->SetWrapperRoot(nullptr);
    fAlternate->Release();
  }
}

VDBLanguageContext* VDBLanguageRoot_modeinterp::NewContext(VDBBaseContext* base, VDBLanguageContext* parent) {
  return new VDBLanguageContext_modeinterp(this, base, parent);
}

VDBLanguageRoot* CreateCompiledModeRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent) {
  VDBLanguageRoot* interpreted = CreateInterpretedRoot(database, parent);
  VDBLanguageRoot* compiled = gCompiledRootFactory != nullptr ? gCompiledRootFactory(database, parent) : nullptr;
  VDBLanguageRoot* root = nullptr;
  if (interpreted != nullptr && compiled != nullptr) root = new VDBLanguageRoot_modecomp(compiled, interpreted);
  if (interpreted != nullptr) interpreted->Release();
  if (compiled != nullptr) compiled->Release();
  return root;
}

VDBLanguageRoot* CreateInterpretedModeRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent) {
  VDBLanguageRoot* interpreted = CreateInterpretedRoot(database, parent);
  if (interpreted == nullptr) return nullptr;
  // The alternate root's factory makes none in this program.
  VDBLanguageRoot* root = new VDBLanguageRoot_modeinterp(interpreted, nullptr);
  interpreted->Release();
  return root;
}

VDBLanguageRoot* CreateApplicationModeRoot(oldmosa::VZkDatabase* database, bool compiled) {
  VDBLanguageRoot* root = compiled ? CreateCompiledModeRoot(database, nullptr) : nullptr;
  return root != nullptr ? root : CreateInterpretedModeRoot(database, nullptr);
}

// ---- Contexts

VDBLanguageContext_mode::VDBLanguageContext_mode(VDBLanguageRoot* root, VDBBaseContext* base,
                                                 VDBLanguageContext* parent)
    : VDBLanguageContext(root, base, parent), fModeRoot(root) {}

VDBLanguageContext_mode::~VDBLanguageContext_mode() {
  mosa::ReleaseRefCountable(&fCompiled);
  mosa::ReleaseRefCountable(&fInterpreted);
}

void VDBLanguageContext_mode::Adopt(VDBLanguageContext* inner) {
  if (inner != nullptr) inner->SetOwner(this);
}

int16_t VDBLanguageContext_mode::DeclareVariable(uint8_t scope, const uint8_t* name, uint8_t kind, int32_t size) {
  return fInterpreted != nullptr ? fInterpreted->DeclareVariable(scope, name, kind, size) : int16_t(-1);
}

bool VDBLanguageContext_mode::LookupVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId,
                                                      ValueCell* out, bool* declared, bool* disabled,
                                                      int32_t* counter) {
  if (fCompiled != nullptr &&
      fCompiled->LookupVariableInContext(scope, name, frameId, out, declared, disabled, counter))
    return true;
  return fInterpreted != nullptr &&
         fInterpreted->LookupVariableInContext(scope, name, frameId, out, declared, disabled, counter);
}

int16_t VDBLanguageContext_mode::StoreVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId,
                                                        ValueCell* cell, int32_t mode, const bool* disabled,
                                                        const int32_t* counter) {
  if (fCompiled != nullptr) {
    int16_t r = fCompiled->StoreVariableInContext(scope, name, frameId, cell, mode, disabled, counter);
    if (r != -1) return r;
  }
  return fInterpreted != nullptr
             ? fInterpreted->StoreVariableInContext(scope, name, frameId, cell, mode, disabled, counter)
             : int16_t(-1);
}

int16_t VDBLanguageContext_mode::AssignVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId,
                                                         ValueCell* cell) {
  if (fCompiled != nullptr) {
    int16_t r = fCompiled->AssignVariableInContext(scope, name, frameId, cell);
    if (r != -1) return r;
  }
  return fInterpreted != nullptr ? fInterpreted->AssignVariableInContext(scope, name, frameId, cell) : int16_t(-1);
}

bool VDBLanguageContext_mode::MakeVariableReference(uint8_t scope, const uint8_t* name, int32_t element,
                                                    PointerRecord& out) {
  if (fCompiled != nullptr && fCompiled->MakeVariableReference(scope, name, element, out)) return true;
  return fInterpreted != nullptr && fInterpreted->MakeVariableReference(scope, name, element, out);
}

bool VDBLanguageContext_mode::ReadVariableReference(const PointerRecord& record, uint8_t* scope, uint8_t* name,
                                                    int32_t capacity, int32_t* element) {
  if (record.PointerKind() == 0) return false;
  if (fCompiled != nullptr && fCompiled->ReadVariableReference(record, scope, name, capacity, element)) return true;
  return fInterpreted != nullptr && fInterpreted->ReadVariableReference(record, scope, name, capacity, element);
}

bool VDBLanguageContext_mode::RegisterVariable(uint8_t scope, const uint8_t* name) {
  if (fCompiled != nullptr && fCompiled->RegisterVariable(scope, name)) return true;
  return fInterpreted != nullptr && fInterpreted->RegisterVariable(scope, name);
}

void VDBLanguageContext_mode::Abort(bool sticky) {
  if (fInterpreted != nullptr) fInterpreted->Abort(sticky);
  if (fCompiled != nullptr) fCompiled->Abort(sticky);
}

void VDBLanguageContext_mode::ResetAbort() {
  if (fInterpreted != nullptr) fInterpreted->ResetAbort();
  if (fCompiled != nullptr) fCompiled->ResetAbort();
}

bool VDBLanguageContext_mode::IsAborted() const {
  return (fInterpreted != nullptr && fInterpreted->IsAborted()) || (fCompiled != nullptr && fCompiled->IsAborted());
}

bool VDBLanguageContext_mode::GetCurrentMethodNameAndLine(mosa::VString& name, bool withDatabase, int32_t* line) {
  return Runner()->GetCurrentMethodNameAndLine(name, withDatabase, line);
}

bool VDBLanguageContext_mode::GetCurrentMethodNumber(int32_t* number) { return Runner()->GetCurrentMethodNumber(number); }

bool VDBLanguageContext_mode::GetCurrentCodeText(mosa::VString& text) { return Runner()->GetCurrentCodeText(text); }

bool VDBLanguageContext_mode::IsSameVariableReference(const PointerRecord& a, const PointerRecord& b) {
  return Runner()->IsSameVariableReference(a, b);
}

uint16_t* VDBLanguageContext_mode::GetVariableFlags(uint8_t scope, const uint8_t* name, int32_t frameId) {
  return fInterpreted != nullptr ? fInterpreted->GetVariableFlags(scope, name, frameId) : nullptr;
}

int16_t VDBLanguageContext_mode::ExecuteMethod(calcblock& block, VCodeDescriptor* descriptor) {
  return Runner()->ExecuteMethod(block, descriptor);
}

int16_t VDBLanguageContext_mode::RunCode(calcblock& block, TokenizedCode code, ValueCell* result) {
  if (fCompiled != nullptr && IsCompiledFormula(code)) return fCompiled->RunCode(block, code, result);
  return fInterpreted->RunCode(block, code, result);
}

VDBLanguageContext_modecomp::VDBLanguageContext_modecomp(VDBLanguageRoot_modecomp* root, VDBBaseContext* base,
                                                         VDBLanguageContext* parent)
    : VDBLanguageContext_mode(root, base, parent) {
  VDBLanguageContext* x = root->GetInterpretedRoot()->NewContext(base, parent);
  if (x != nullptr) {
    fInterpreted = x->GetInterpretedContext();
    if (fInterpreted != x) {
      fInterpreted->Retain();
      x->Release();
    }
    Adopt(fInterpreted);
  }
  VDBLanguageContext* y = root->GetCompiledRoot()->NewContext(base, parent);
  if (y != nullptr) {
    fCompiled = y->GetCompiledContext();
    if (fCompiled != y) {
      if (fCompiled != nullptr) fCompiled->Retain();
      y->Release();
    }
    Adopt(fCompiled);
  }
}

bool VDBLanguageContext_modecomp::LinkComponentContexts(oldmosa::VZkDatabase* database,
                                                        std::vector<VDBLanguageContext*>& list) {
  return fCompiled != nullptr ? fCompiled->LinkComponentContexts(database, list) : true;
}

bool VDBLanguageContext_modecomp::ResolveVariableReference(const PointerRecord& record) {
  return fCompiled != nullptr && fCompiled->ResolveVariableReference(record);
}

VDBLanguageContext_modeinterp::VDBLanguageContext_modeinterp(VDBLanguageRoot_modeinterp* root, VDBBaseContext* base,
                                                             VDBLanguageContext* parent)
    : VDBLanguageContext_mode(root, base, parent) {
  fInterpreted = root->GetInterpretedRoot()->NewContext(base, parent);
  Adopt(fInterpreted);
  if (parent == nullptr && root->GetAlternateRoot() != nullptr) {
    fAlternate = root->GetAlternateRoot()->NewContext(base, nullptr);
    Adopt(fAlternate);
  }
}

VDBLanguageContext_modeinterp::~VDBLanguageContext_modeinterp() { mosa::ReleaseRefCountable(&fAlternate); }
