// Language expressions the storage engine evaluates per record: the code runs in the process
// that owns the engine context, with the engine's record as the current record of its table.
#pragma once

#include <atomic>
#include <cstdint>

#include "language/values/LanguageParameterList.h"
#include "language/values/TokenizedCode.h"
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VDBBaseContext;
namespace oldmosa {
class VDBZkTableProxy;
}
class VDBLanguageContext;

class VDBLanguageExpression : public mosa::VObject, public dbmg::DBZkLanguageExpression {
 public:
  // Takes the code; refers to the caller's cells (count + 1 of them, cell 0 included), which must
  // outlive the expression.
  VDBLanguageExpression(const mosa::VString& database, TokenizedCode code, int32_t count, ValueCell* cells);
  // Takes the code; an empty parameter list of its own.
  VDBLanguageExpression(const mosa::VString& database, TokenizedCode code);

  // DBZkLanguageExpression
  int32_t Retain() override;
  int32_t Release() override;
  mosa::VValue* EvaluateToValue(dbmg::CDBZkBaseContext* ctx, int32_t, dbmg::CDBZkRecord* record, mosa::VError* err,
                                dbmg::RelatedRecordList* related) override;
  bool EvaluateToBoolean(dbmg::CDBZkBaseContext* ctx, int32_t, dbmg::CDBZkRecord* record, mosa::VError* err) override;
  void GetText(mosa::VString& out) override;
  mosa::VError WriteToStream(mosa::VStream* stream) override;
  void ResetTableRecord(dbmg::CDBZkBaseContext* ctx, int32_t, int16_t table, int32_t,
                        dbmg::RelatedRecordList* related) override;

  TokenizedCode GetCode() const { return fCode; }
  VLanguageParameterList& GetParameters() { return fParameters; }
  const mosa::VString& GetDatabaseName() const { return fDatabaseName; }
  bool OwnsParameters() const { return fOwnsParameters; }
  bool IsAnalysed() const { return fAnalysed; }
  bool NeedsOne() const { return fLoadOne; }
  bool NeedsMany() const { return fLoadMany; }
  // Relation scans made by all expressions (tests).
  static int32_t CountScans();

  // Evaluates into result (kind 5 when nothing ran).
  void Evaluate(dbmg::CDBZkBaseContext* ctx, dbmg::CDBZkRecord* record, mosa::VError* err,
                dbmg::RelatedRecordList* related, ValueCell& result);

 private:
  ~VDBLanguageExpression() override;
  void Analyse(VDBBaseContext* base, int16_t table);

  TokenizedCode fCode;
  VLanguageParameterList fParameters;
  mosa::VString fDatabaseName;
  bool fOwnsParameters;
  bool fAnalysed = false;
  bool fLoadOne = false;
  bool fLoadMany = false;
  std::atomic<int32_t> fRefCount{1};
};

// The language context of the process that owns the engine context, or null (no database, no
// language context, or a context of another process).
VDBLanguageContext* LanguageContextOfEngineContext(dbmg::CDBZkBaseContext* ctx);

// Runs code for the engine (a value computed once, a formula per record) in a run of its own.
int16_t RunCodeForEngine(VDBLanguageContext* language, TokenizedCode code, oldmosa::VDBZkTableProxy* proxy,
                         int16_t table, ValueCell* result, int32_t count, ValueCell* cells);

// Makes the engine context carry the language context (the process check's key).
void AttachLanguageContext(dbmg::CDBZkBaseContext* ctx, VDBLanguageContext* language);
// Forgets the language context when the engine context carries that one (a context that goes).
void DetachLanguageContext(dbmg::CDBZkBaseContext* ctx, VDBLanguageContext* language);

// The creator registered with the engine: database name, code and parameters from the stream;
// null on any failure (nothing half-made is returned).
dbmg::DBZkLanguageExpression* ReadLanguageExpressionFromStream(mosa::VStream* stream);
