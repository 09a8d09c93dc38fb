// Mode roots and mode contexts: what a database and its processes hold. A compiled-mode root
// wraps an interpreted and a compiled root; an interpreted-mode root wraps an interpreted root
// (and an alternate root that this program never fills). The mode context sends each
// operation to the inner context that can do it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "language/runtime/LanguageContexts.h"

// Makes the compiled root of a database (null when its code cannot be loaded or linked). The
// loader of compiled code is the factory unless another is installed (null restores it).
using CompiledRootFactory = VDBLanguageRoot* (*)(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent);
void SetCompiledRootFactory(CompiledRootFactory factory);

class VDBLanguageRoot_modecomp : public VDBLanguageRoot {
 public:
  // Retains both roots and becomes their wrapper.
  VDBLanguageRoot_modecomp(VDBLanguageRoot* compiled, VDBLanguageRoot* interpreted);
  ~VDBLanguageRoot_modecomp() override;

  void* GetDebugger() const override { return fInterpreted->GetDebugger(); }
  VDBLanguageRoot* GetInterpretedRoot() override { return fInterpreted; }
  VDBLanguageRoot* GetCompiledRoot() override { return fCompiled; }
  void SetRealComparisonPrecision(double precision) override;
  double GetRealComparisonPrecision() const override { return fInterpreted->GetRealComparisonPrecision(); }
  bool LinkToDatabase(oldmosa::VZkDatabase* database) override { return fCompiled->LinkToDatabase(database); }
  VDBLanguageContext* NewContext(VDBBaseContext* base, VDBLanguageContext* parent) override;

  // The token items of names resolved once (items of type 3 and 27 are not cached).
  bool FindCachedTokenItem(const mosa::VString& name, TokenItem& out) const;
  void CacheTokenItem(const mosa::VString& name, const TokenItem& item);

 private:
  VDBLanguageRoot* fInterpreted;
  VDBLanguageRoot* fCompiled;
  std::map<std::u16string, TokenItem> fTokenCache;
};

class VDBLanguageRoot_modeinterp : public VDBLanguageRoot {
 public:
  VDBLanguageRoot_modeinterp(VDBLanguageRoot* interpreted, VDBLanguageRoot* alternate);
  ~VDBLanguageRoot_modeinterp() override;

  void* GetDebugger() const override { return fInterpreted->GetDebugger(); }
  VDBLanguageRoot* GetInterpretedRoot() override { return fInterpreted; }
  VDBLanguageRoot* GetAlternateRoot() override { return fAlternate; }
  void SetRealComparisonPrecision(double precision) override { fInterpreted->SetRealComparisonPrecision(precision); }
  double GetRealComparisonPrecision() const override { return fInterpreted->GetRealComparisonPrecision(); }
  VDBLanguageContext* NewContext(VDBBaseContext* base, VDBLanguageContext* parent) override;

 private:
  VDBLanguageRoot* fInterpreted;
  VDBLanguageRoot* fAlternate;
};

// Both inner roots, else null (the one made is released).
VDBLanguageRoot* CreateCompiledModeRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent);
VDBLanguageRoot* CreateInterpretedModeRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent);
// The application database's root: compiled when asked and possible, else interpreted.
VDBLanguageRoot* CreateApplicationModeRoot(oldmosa::VZkDatabase* database, bool compiled);

// What both mode contexts share: the inner contexts and the variable slots that go to the
// compiled side first (when there is one) and then to the interpreted one.
class VDBLanguageContext_mode : public VDBLanguageContext {
 public:
  VDBLanguageContext_mode(VDBLanguageRoot* root, VDBBaseContext* base, VDBLanguageContext* parent);
  ~VDBLanguageContext_mode() override;

  VDBLanguageRoot* GetRoot() const override { return fModeRoot; }
  VDBLanguageContext* GetInterpretedContext() override { return fInterpreted; }
  VDBLanguageContext* GetCompiledContext() override { return fCompiled; }

  int16_t DeclareVariable(uint8_t scope, const uint8_t* name, uint8_t kind, int32_t size) override;
  bool LookupVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* out, bool* declared,
                               bool* disabled, int32_t* counter) override;
  int16_t StoreVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* cell, int32_t mode,
                                 const bool* disabled, const int32_t* counter) override;
  int16_t AssignVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* cell) override;
  bool MakeVariableReference(uint8_t scope, const uint8_t* name, int32_t element, PointerRecord& out) override;
  bool ReadVariableReference(const PointerRecord& record, uint8_t* scope, uint8_t* name, int32_t capacity,
                             int32_t* element) override;
  bool RegisterVariable(uint8_t scope, const uint8_t* name) override;
  void Abort(bool sticky) override;
  void ResetAbort() override;
  bool IsAborted() const override;
  bool GetCurrentMethodNameAndLine(mosa::VString& name, bool withDatabase, int32_t* line) override;
  bool GetCurrentMethodNumber(int32_t* number) override;
  bool GetCurrentCodeText(mosa::VString& text) override;
  bool IsSameVariableReference(const PointerRecord& a, const PointerRecord& b) override;
  uint16_t* GetVariableFlags(uint8_t scope, const uint8_t* name, int32_t frameId) override;
  int16_t ExecuteMethod(calcblock& block, VCodeDescriptor* descriptor) override;
  int16_t RunCode(calcblock& block, TokenizedCode code, ValueCell* result) override;

 protected:
  // The inner context that runs methods and current-method questions: compiled when present.
  VDBLanguageContext* Runner() const { return fCompiled != nullptr ? fCompiled : fInterpreted; }
  void Adopt(VDBLanguageContext* inner);

  VDBLanguageRoot* fModeRoot;
  VDBLanguageContext* fInterpreted = nullptr;
  VDBLanguageContext* fCompiled = nullptr;
};

class VDBLanguageContext_modecomp : public VDBLanguageContext_mode {
 public:
  VDBLanguageContext_modecomp(VDBLanguageRoot_modecomp* root, VDBBaseContext* base, VDBLanguageContext* parent);
  bool LinkComponentContexts(oldmosa::VZkDatabase* database, std::vector<VDBLanguageContext*>& list) override;
  bool ResolveVariableReference(const PointerRecord& record) override;
};

class VDBLanguageContext_modeinterp : public VDBLanguageContext_mode {
 public:
  VDBLanguageContext_modeinterp(VDBLanguageRoot_modeinterp* root, VDBBaseContext* base, VDBLanguageContext* parent);
  ~VDBLanguageContext_modeinterp() override;
  VDBLanguageContext* GetAlternateContext() override { return fAlternate; }
  void RequestBreak(int32_t kind, const mosa::VString* source) override { fInterpreted->RequestBreak(kind, source); }
  void CancelBreak() override { fInterpreted->CancelBreak(); }
  bool IsCurrentCodeTraceable() override { return fInterpreted->IsCurrentCodeTraceable(); }
  bool IsCurrentCodeAvailable() override { return fInterpreted->IsCurrentCodeAvailable(); }
  void ShowPendingDebugger() override { fInterpreted->ShowPendingDebugger(); }
  void ShowPendingDebuggerAfterDelay() override { fInterpreted->ShowPendingDebuggerAfterDelay(); }

 private:
  VDBLanguageContext* fAlternate = nullptr;
};
