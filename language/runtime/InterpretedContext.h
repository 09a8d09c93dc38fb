// The interpreted language root and context: interprocess, process and local variable tables,
// the local stack, the abort flags and the value-cell pool.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "language/runtime/LanguageContexts.h"
#include "language/values/eval/LineInterpreter.h"

namespace mosa {
class VStream;
}
class VMethodInfo;
class VProjectMethodDesc;
class VZkTokens;

// A method's code as its calls run it: its lines, read and decoded once, and what their runs
// share. A call in progress keeps it alive when the method changes meanwhile.
struct PreparedMethod {
  PreparedMethod() = default;
  ~PreparedMethod();
  PreparedMethod(const PreparedMethod&) = delete;
  PreparedMethod& operator=(const PreparedMethod&) = delete;
  VZkTokens* tokens = nullptr;  // owned
  PreparedLines lines;
};

class VDBLanguageRoot_interpreted : public VDBLanguageRoot {
 public:
  VDBLanguageRoot_interpreted(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent, bool unicodeMode);
  ~VDBLanguageRoot_interpreted() override;

  VDBLanguageRoot* GetInterpretedRoot() override { return this; }
  VDBLanguageRoot_interpreted* AsInterpretedRoot() override { return this; }
  void SetRealComparisonPrecision(double precision) override { fPrecision = precision; }
  double GetRealComparisonPrecision() const override { return fPrecision; }
  VDBLanguageContext* NewContext(VDBBaseContext* base, VDBLanguageContext* parent) override;

  VZkVariables* GetInterprocessVariables() const { return fInterprocess; }

  // The prepared code of the database's method with that code id. Kept while the host's code
  // stamp of the database stays the same; without a stamp (0) made for the caller alone. Null
  // with the host's error when the method has no lines.
  std::shared_ptr<PreparedMethod> GetPreparedMethod(oldmosa::VZkDatabase* database, int32_t number, int16_t* error);
  // The method of that name (retained) with its descriptor (retained; may be null), kept while
  // the code stamp holds; null when none.
  VMethodInfo* FindMethodByName(const mosa::VString& name, VProjectMethodDesc** descriptor);
  // The same by the name a method-call item carries (length byte first).
  VMethodInfo* FindMethodByItemName(const uint8_t* name, VProjectMethodDesc** descriptor);
  int32_t CountPreparedMethods() const { return int32_t(fPrepared.size()); }

 private:
  struct NamedMethod {
    VMethodInfo* info = nullptr;
    VProjectMethodDesc* descriptor = nullptr;
  };
  // The host's code stamp now; what was kept goes when it moved.
  uint64_t CheckCodeStamp();
  void ForgetMethods();

  VZkVariables* fInterprocess;
  double fPrecision = 1e-6;
  uint64_t fCodeStamp = 0;
  std::unordered_map<int32_t, std::shared_ptr<PreparedMethod>> fPrepared;
  std::map<std::u16string, NamedMethod, std::less<>> fNamed;
  std::map<std::string, NamedMethod, std::less<>> fItemNamed;
};

// The root of a database that runs interpreted (its Unicode mode from the database).
VDBLanguageRoot* CreateInterpretedRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent);

class VDBLanguageContext_interpreted : public VDBLanguageContext {
 public:
  VDBLanguageContext_interpreted(VDBLanguageRoot_interpreted* root, VDBBaseContext* base, VDBLanguageContext* parent);
  ~VDBLanguageContext_interpreted() override;

  VDBLanguageRoot* GetRoot() const override { return fInterpretedRoot; }
  VDBLanguageContext* GetInterpretedContext() override { return this; }
  VDBLanguageContext_interpreted* AsInterpretedContext() override { return this; }

  int16_t DeclareVariable(uint8_t scope, const uint8_t* name, uint8_t kind, int32_t size) override;
  bool LookupVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* out, bool* declared,
                               bool* disabled, int32_t* counter) override;
  int16_t StoreVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* cell, int32_t mode,
                                 const bool* disabled, const int32_t* counter) override;
  int16_t AssignVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* cell) override;
  VariableEntry* FindVariableEntryInContext(uint8_t scope, const uint8_t* name, int32_t frameId) override;
  bool MakeVariableReference(uint8_t scope, const uint8_t* name, int32_t element, PointerRecord& out) override;
  bool ReadVariableReference(const PointerRecord& record, uint8_t* scope, uint8_t* name, int32_t capacity,
                             int32_t* element) override;
  void ClearFormVariables(int32_t formInstance) override;
  bool RegisterVariable(uint8_t scope, const uint8_t* name) override;
  bool IsSameVariableReference(const PointerRecord& a, const PointerRecord& b) override;
  uint16_t* GetVariableFlags(uint8_t scope, const uint8_t* name, int32_t frameId) override;
  void Abort(bool sticky) override;
  void ResetAbort() override;
  bool IsAborted() const override { return fAborted != 0; }
  // Fetches the method's lines, gives them a frame of local variables and runs them.
  int16_t ExecuteMethod(calcblock& block, VCodeDescriptor* descriptor) override;
  bool GetCurrentMethodNumber(int32_t* number) override;
  bool GetCurrentMethodNameAndLine(mosa::VString& name, bool withDatabase, int32_t* line) override;
  // The client side of request 66: the request layer's error (0: the result and the changed
  // variables came back).
  int16_t ExecuteMethodOnServer(int32_t methodNumber, int32_t parameterCount, ValueCell* parameters);
  // The server side of request 66: reads the request, runs the method and writes the reply;
  // answers the reply's error code.
  int16_t RunMethodForClient(mosa::VStream& request, mosa::VStream& reply);
  // Evaluates code as if in the method whose frame is given (the local stack cut above it);
  // 0 without evaluating when the frame is not on the stack.
  int16_t EvaluateInFrame(struct LineInterpreterFrame* frame, TokenizedCode code, ValueCell* result);
  bool IsCurrentCodeAvailable() override;
  // Through the installed evaluator; an error goes to the on-error method when it is on.
  int16_t RunCode(calcblock& block, TokenizedCode code, ValueCell* result) override;

  // The table of the scope: local (the frame with the id, the innermost for 0), process or
  // interprocess; null for another scope or a missing frame.
  VZkVariables* GetVariableTable(uint8_t scope, int32_t frameId);
  VZkVariables* GetLocalVariables(int32_t frameId) { return GetVariableTable(kScopeLocal, frameId); }
  int32_t GetCurrentFrameId() const { return fLocalStack != nullptr ? fLocalStack->GetTopFrameID() : 0; }
  oldmosa::AStack* GetLocalStack() const { return fLocalStack; }
  VZkVariables* GetProcessVariables() const { return fProcessVariables; }
  // Shares another context's process table (retained).
  void SetProcessVariables(VZkVariables* table);

  // The pool of value cells: at most 20 kept.
  ValueCell* NewValueCell();
  void RecycleValueCell(ValueCell* cell);
  int32_t GetPooledCellCount() const { return int32_t(fCellPool.size()); }

  // The pool of the calls' local variable tables and parameter cells: at most 64 of each kept.
  // A table comes back empty (its values released) when the call ends.
  VZkVariables* TakeLocals();
  void GiveBackLocals(VZkVariables* locals);
  // At least cells 0 to count + 1 for a parameter list, undefined; they come back undefined.
  std::vector<ValueCell>* TakeParameterCells(int32_t count);
  void GiveBackParameterCells(std::vector<ValueCell>* cells);
  struct PoolCounts {
    int32_t pooledLocals = 0;
    int32_t lentLocals = 0;
    int32_t pooledParameters = 0;
    int32_t lentParameters = 0;
  };
  PoolCounts GetCallPoolCounts() const {
    return {int32_t(fLocalsPool.size()), fLentLocals, int32_t(fParameterPool.size()), fLentParameters};
  }

 private:
  VDBLanguageRoot_interpreted* fInterpretedRoot;
  VZkVariables* fProcessVariables;
  oldmosa::AStack* fLocalStack;
  uint8_t fAborted = 0;
  uint8_t fAbortSticky = 0;
  std::vector<ValueCell*> fCellPool;
  std::vector<VZkVariables*> fLocalsPool;
  std::vector<std::vector<ValueCell>*> fParameterPool;
  int32_t fLentLocals = 0;
  int32_t fLentParameters = 0;
};
