// Formula checks, quiet evaluation and field designations: the tests made on tokenised
// formulas before they are accepted (commands called, side effects, balance), the debugger's
// evaluation that leaves the process's error state and tracing alone, element indexes after a
// variable, and the stream form of a field designation.
#pragma once

#include <cstdint>

#include "language/values/TokenizedCode.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VDBZkTableProxy;
}
namespace mosa {
class VStream;
}

// True when an item of type 1 calls the command; noCommand (may be null) tells whether the
// code calls no command at all.
bool CodeCallsCommand(TokenizedCode code, int16_t command, bool* noCommand);
// True when every item up to the end may be evaluated without side effects.
bool IsSideEffectFreeFormula(TokenizedCode code);
// True and an empty message when the formula is well formed; false and the message (an
// entry of string list 872, 256-byte buffer) otherwise.
bool CheckFormulaBalance(TokenizedCode code, bool assignmentForbidden, uint8_t* message);

// After a variable item: true when the rest of the code is nothing, or one or two element
// indexes between items 24 and 25 (real literals; the first may be the variable itself, the
// array's current element, -2). Both indexes are -1 otherwise.
bool ParseVariableIndexes(TokenizedCode code, int16_t& position, int32_t* first, int32_t* second,
                          const TokenItem* variable);

// What the language runtime gives the quiet evaluation: the state saved and restored around
// it and the two ways of evaluating. The runtime installs its host; the default has no
// process and evaluates nothing (status 0).
class IQuietEvaluationHost {
 public:
  virtual ~IQuietEvaluationHost() = default;
  struct State {
    bool traceable = false;
    int32_t quietDepth = 0;
    mosa::VString errorMethod;  // of the outermost language context
    bool errorMethodEnabled = false;
    int32_t lastError = 0;  // the program-wide last language error
  };
  virtual void GetState(void* context, State& state) {}
  virtual void SetState(void* context, const State& state) {}
  // In the frame of a debugger stack entry: 0 and nothing evaluated when the context has no
  // interpreter or the frame is not found.
  virtual int16_t EvaluateInFrame(void* context, void* stackEntry, TokenizedCode code, ValueCell* result) {
    return 0;
  }
  // As code of the context, with the form context's table and the form context.
  virtual int16_t ExecuteCode(void* context, void* formContext, TokenizedCode code, ValueCell* result) { return 0; }
  // The context of a stack entry, or the current process's for none.
  virtual void* ContextOfStackEntry(void* stackEntry) { return nullptr; }
};
void SetQuietEvaluationHost(IQuietEvaluationHost* host);

// Evaluates without stopping in the debugger and without showing or keeping errors: the
// result cell (may be null) is made undefined first; the state is back afterwards.
int16_t EvaluateQuietly(void* context, void* stackEntry, void* formContext, TokenizedCode code, ValueCell* result);
int16_t EvaluateInFormQuietly(void* context, void* formContext, TokenizedCode code, ValueCell* result);
int16_t EvaluateInFrameQuietly(void* stackEntry, TokenizedCode code, ValueCell* result);

// The runtime's data sources (opaque here) and what the makers ask of it. The runtime
// installs its maker; the default makes none.
class VDataSource;
struct PointerRecord;
class IDataSourceMaker {
 public:
  virtual ~IDataSourceMaker() = default;
  // A variable source over a pointer record.
  virtual VDataSource* NewVariableSource(void* context, const PointerRecord& record, int32_t options) {
    return nullptr;
  }
  // A variable source by scope (0 local, 1 process, 2 interprocess), name and indexes.
  virtual VDataSource* NewVariableSource(void* context, uint8_t scope, const uint8_t* name, int32_t first,
                                         int32_t second, int32_t options) {
    return nullptr;
  }
  // The process's table context of a table (made when missing), retained; and its release.
  virtual void* GetTableContextRetained(void* context, int16_t table) { return nullptr; }
  virtual void ReleaseTableContext(void* tableContext) {}
  virtual VDataSource* NewFieldSource(void* tableContext, int16_t field, int32_t options) { return nullptr; }
  virtual VDataSource* NewExpressionSource(void* context, void* formContext, TokenizedCode code,
                                           int32_t evaluationOption, int32_t options) {
    return nullptr;
  }
};
void SetDataSourceMaker(IDataSourceMaker* maker);

// Options of the sources made from pointers.
constexpr int32_t kPointerSourceOptions = 4;
// A variable or field source over what the pointer designates; none without a context or for
// anything else.
VDataSource* NewDataSourceFromPointer(void* context, const PointerRecord& record);
// A field source for a formula that is one field, a variable source for a variable with at
// most two element indexes, an expression source otherwise; none without code.
VDataSource* NewDataSourceFromFormula(void* context, void* formContext, TokenizedCode code, int32_t evaluationOption,
                                      int32_t options);

// A field designation (table, field, subtable path) to the final table proxy and field
// number; false when a table or subtable is missing.
bool ResolveFieldReference(int16_t table, int16_t field, const int16_t* path, int32_t pathLength,
                           oldmosa::VDBZkTableProxy** proxy, int16_t* finalField);

// Stream form: i16 table (0: nothing follows), i16 field, i16 path length (0 to 5), the path.
// A longer path gives the framework error 1.
mosa::VError ReadFieldDesignation(mosa::VStream& stream, oldmosa::VDBZkTableProxy** proxy, int16_t* field);
mosa::VError WriteFieldDesignation(mosa::VStream& stream, const oldmosa::VDBZkTableProxy* proxy, int16_t field);
