// What the evaluator and the operators ask of the language runtime about a language context:
// variables by scope, the real comparison precision, the text mode, pointer equality. The
// runtime installs its own; the defaults answer "no variable", precision 1e-06, classic text.
#pragma once

#include <cstdint>

#include "language/values/ValueCell.h"

class VDBLanguageContext;
struct TokenItem;
struct VariableEntry;
namespace oldmosa {
class VDBZkTableProxy;
}

class IEvaluatorHost {
 public:
  virtual ~IEvaluatorHost() = default;
  virtual double GetRealComparisonPrecision(VDBLanguageContext* context) { return 1e-6; }
  virtual bool IsUnicodeMode(VDBLanguageContext* context) { return false; }
  virtual bool IsCompiledDatabase(VDBLanguageContext* context) { return false; }
  // Whether two pointer handles designate the same thing (absent records equal empty ones).
  virtual bool ArePointerHandlesEqual(VDBLanguageContext* context, Handle a, Handle b);
  // The variable's cell as a view (nothing duplicated); false when there is none.
  virtual bool LookupVariable(VDBLanguageContext* context, uint8_t scope, const uint8_t* name, int32_t owner,
                              ValueCell* view, bool* declared) {
    return false;
  }
  // The variable's own entry (see VDBLanguageContext::FindVariableEntry); null: none.
  virtual VariableEntry* FindVariableEntry(VDBLanguageContext* context, uint8_t scope, const uint8_t* name,
                                           int32_t owner) {
    return nullptr;
  }
  // Stores a copy of the cell into the variable (null: only marks it changed): 0 or a status.
  virtual int16_t AssignVariable(VDBLanguageContext* context, uint8_t scope, const uint8_t* name, int32_t owner,
                                 ValueCell* cell) {
    return -1;
  }
  // The current value of the field a field item designates (table 0: the default table) as a
  // new cell the caller clears: 0, or the status of the read (-1 without table or context).
  virtual int16_t ReadField(VDBLanguageContext* context, const TokenItem& field,
                            oldmosa::VDBZkTableProxy* defaultTable, ValueCell& out) {
    return -1;
  }
  // Stores the value into the field of the current record: at a 0-based position (-1: the whole
  // field) or at a character (from 1; -1 none). 0, -2 wrong kind, -7 out of range, or another
  // failure. The value stays the caller's.
  virtual int16_t WriteField(VDBLanguageContext* context, const TokenItem& field,
                             oldmosa::VDBZkTableProxy* defaultTable, ValueCell& value, int32_t position,
                             int32_t characterIndex) {
    return -1;
  }
  // The owner id of a new variable pointer of the scope.
  virtual int32_t GetOwnerForScope(VDBLanguageContext* context, uint8_t scope) { return 0; }

  // ---- What the line interpreter asks
  // Stores the cell into the variable with the store mode (creating it): 0 or a status.
  virtual int16_t StoreVariable(VDBLanguageContext* context, uint8_t scope, const uint8_t* name, int32_t owner,
                                ValueCell* cell, int32_t mode) {
    return -1;
  }
  virtual bool IsAborted(VDBLanguageContext* context) { return false; }
  virtual bool IsOnErrorEnabled(VDBLanguageContext* context) { return false; }
  // The database's on-error service for the context (its enclosing context when it has one).
  virtual void RunOnErrorMethod(VDBLanguageContext* context, int16_t error) {}
  // Before each line: the scheduler takes the processor when the slice is over and makes its
  // per-statement check. true when other code may have run meanwhile (another process, a
  // pause): only then can the context have been aborted or a variable have gone.
  virtual bool YieldBeforeLine(VDBLanguageContext* context) { return false; }
  // Serves the pending debugger request of the process.
  virtual void ServeDebuggerRequest(VDBLanguageContext* context) {}
};

IEvaluatorHost& GetEvaluatorHost();
// Installs a host (not owned; null restores the default).
void SetEvaluatorHost(IEvaluatorHost* host);
