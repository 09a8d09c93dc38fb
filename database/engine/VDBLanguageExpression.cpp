// Language expressions for the engine: the process check, per-record evaluation, the relation
// scan, the stream form and its creator.
#include "database/engine/VDBLanguageExpression.h"

#include <set>
#include <vector>

#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VZkDatabase.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/FrameworkValues.h"
#include "language/values/LanguageErrors.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/text/TokenText.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VStream.h"
#include "core/base/system/StructureServices.h"

namespace {

constexpr mosa::OsType kComponentZkRT = mosa::FourCC("ZkRT");
std::atomic<int32_t> gScans{0};

// Commands whose effect on related records cannot be told from the code.
bool NeedsAllRelations(const TokenItem& item) {
  switch (item.Type()) {
    case kTokenCommand:
      return item.Number() == 63 || item.Number() == 1007;
    case kTokenMethodCall:
    case kTokenPluginCommand:
    case kTokenPointerOperator:
      return true;
    default:
      return false;
  }
}

// Tables reachable from table through relations of one direction (many-to-one when one).
std::set<int16_t> ReachableTables(dbmg::CDBZkBase* base, int16_t table, bool one) {
  std::set<int16_t> seen;
  if (base == nullptr) return seen;
  std::vector<int16_t> pending{table};
  while (!pending.empty()) {
    int16_t t = pending.back();
    pending.pop_back();
    mosa::VRefPtr<dbmg::CDBZkTable> et(base->RetainNthTable(t));
    if (!et) continue;
    auto relations = one ? et->GetManyToOneRelations() : et->GetOneToManyRelations();
    for (auto& r : relations) {
      mosa::VRefPtr<dbmg::CDBZkField> f(one ? r->RetainDestination() : r->RetainSource());
      if (!f || f->GetOwner() == nullptr) continue;
      int16_t other = int16_t(f->GetOwner()->GetTableNumber());
      if (other != table && seen.insert(other).second) pending.push_back(other);
    }
  }
  return seen;
}

}  // namespace

int16_t RunCodeForEngine(VDBLanguageContext* language, TokenizedCode code, oldmosa::VDBZkTableProxy* proxy,
                         int16_t table, ValueCell* result, int32_t count, ValueCell* cells) {
  // A run of its own: the errors pending in the caller and the language's error number of an
  // earlier run stay out of it.
  mosa::VErrorTaskContext* task = mosa::VErrorTaskContext::GetCurrent();
  mosa::VErrorContext* own = task->PushNewContext();
  int16_t savedError = LanguageErrorNumber;
  LanguageErrorNumber = 0;
  int16_t status = language->ExecuteCode(code, proxy, table, nullptr, 0, result, count, cells);
  LanguageErrorNumber = savedError;
  task->PopContext(own, true);
  return status;
}

VDBLanguageContext* LanguageContextOfEngineContext(dbmg::CDBZkBaseContext* ctx) {
  if (ctx == nullptr || ctx->GetOwnerBase() == nullptr) return nullptr;
  auto* language = static_cast<VDBLanguageContext*>(ctx->GetExtraData()->GetLanguageContext());
  if (language == nullptr) return nullptr;
  VDBBaseContext* base = language->GetBaseContext();
  if (base == nullptr || base->GetEngineContext() != ctx) return nullptr;
  return language;
}

void AttachLanguageContext(dbmg::CDBZkBaseContext* ctx, VDBLanguageContext* language) {
  if (ctx != nullptr) ctx->GetExtraData()->SetLanguageContext(language);
}

void DetachLanguageContext(dbmg::CDBZkBaseContext* ctx, VDBLanguageContext* language) {
  if (ctx != nullptr && language != nullptr && ctx->GetExtraData()->GetLanguageContext() == language)
    ctx->GetExtraData()->SetLanguageContext(nullptr);
}

// ---- VDBLanguageExpression

VDBLanguageExpression::VDBLanguageExpression(const mosa::VString& database, TokenizedCode code, int32_t count,
                                             ValueCell* cells)
    : fCode(code), fDatabaseName(database), fOwnsParameters(false) {
  if (cells != nullptr && count >= 0) fParameters.AttachCells(cells, count + 1);
}

VDBLanguageExpression::VDBLanguageExpression(const mosa::VString& database, TokenizedCode code)
    : fCode(code), fDatabaseName(database), fOwnsParameters(true) {}

VDBLanguageExpression::~VDBLanguageExpression() {
  if (fCode != nullptr) DisposeHandle(fCode);
  fCode = nullptr;
  // Borrowed cells stay the caller's.
  if (!fOwnsParameters) fParameters.DetachCells();
}

int32_t VDBLanguageExpression::Retain() { return ++fRefCount; }

int32_t VDBLanguageExpression::Release() {
  int32_t n = --fRefCount;
  if (n == 0) delete this;
  return n;
}

int32_t VDBLanguageExpression::CountScans() { return gScans.load(); }

void VDBLanguageExpression::Analyse(VDBBaseContext* base, int16_t table) {
  fAnalysed = true;
  ++gScans;
  oldmosa::VZkDatabase* database = base->GetDatabase();
  dbmg::CDBZkBase* engine = database != nullptr ? database->GetEngineBase() : nullptr;
  std::set<int16_t> oneTables = ReachableTables(engine, table, true);
  std::set<int16_t> manyTables = ReachableTables(engine, table, false);
  bool needOne = false, needMany = false;
  int16_t position = 0;
  for (;;) {
    TokenItem item;
    ReadTokenItem(fCode, item, position);
    if (item.Type() == kTokenEnd) break;
    if (NeedsAllRelations(item)) {
      needOne = needMany = true;
    } else if (item.Type() == kTokenField) {
      if (oneTables.count(item.Table()) != 0) needOne = true;
      if (manyTables.count(item.Table()) != 0) needMany = true;
    }
  }
  fLoadOne = needOne && !oneTables.empty();
  fLoadMany = needMany && !manyTables.empty();
}

void VDBLanguageExpression::Evaluate(dbmg::CDBZkBaseContext* ctx, dbmg::CDBZkRecord* record, mosa::VError* err,
                                     dbmg::RelatedRecordList* related, ValueCell& result) {
  ClearValueCell(result);
  result.SetKind(kValueUndefined);
  VDBLanguageContext* language = LanguageContextOfEngineContext(ctx);
  if (language == nullptr || record == nullptr) return;
  VDBBaseContext* base = language->GetBaseContext();
  int16_t tableNumber = int16_t(record->GetTableNumber());
  oldmosa::VZkDatabase* database = base->GetDatabase();
  oldmosa::VDBZkTableProxy* proxy = database != nullptr ? database->GetTableProxy(tableNumber) : nullptr;
  VDBTableContext* table = proxy != nullptr ? base->GetTableContext(proxy, true) : nullptr;
  if (table == nullptr) return;

  auto* wrapper = new VDBRecord_dbzk(table, record);
  table->PushCurrentRecord();
  table->SetCurrentRecordObject(wrapper);
  wrapper->Release();
  base->SetNoTableFlags(base->GetNoTableFlags() + 1);

  if (related != nullptr) {
    VDBTableContext_dbzk_Table::ApplyRelatedRecordList(base, *related);
  } else {
    if (!fAnalysed) Analyse(base, tableNumber);
    if (fLoadOne || fLoadMany) table->RelateRecords(fLoadOne, fLoadMany, true);
  }

  int32_t count = fParameters.GetCount() > 0 ? fParameters.GetCount() - 1 : 0;
  int16_t status = RunCodeForEngine(language, fCode, proxy, tableNumber, &result, count, fParameters.GetCell(0));
  base->SetNoTableFlags(base->GetNoTableFlags() - 1);

  if (status != 0) {
    auto* error = new mosa::VErrorBase(mosa::MakeVError(kComponentZkRT, status));
    PushLanguageError(error);
    if (err != nullptr) *err = error->GetError();
    error->Release();
  }
  table->PopCurrentRecord();
  language->ShowPendingDebugger();
}

bool VDBLanguageExpression::EvaluateToBoolean(dbmg::CDBZkBaseContext* ctx, int32_t, dbmg::CDBZkRecord* record,
                                              mosa::VError* err) {
  mosa::VError local = mosa::VE_OK;
  if (err == nullptr) err = &local;
  *err = mosa::VE_OK;
  ValueCell cell;
  Evaluate(ctx, record, err, nullptr, cell);
  bool answer = *err == mosa::VE_OK && cell.Kind() == kValueBoolean && cell.boolean.value != 0;
  ClearValueCell(cell);
  return answer;
}

mosa::VValue* VDBLanguageExpression::EvaluateToValue(dbmg::CDBZkBaseContext* ctx, int32_t, dbmg::CDBZkRecord* record,
                                                     mosa::VError* err, dbmg::RelatedRecordList* related) {
  mosa::VError local = mosa::VE_OK;
  if (err == nullptr) err = &local;
  *err = mosa::VE_OK;
  ValueCell cell;
  Evaluate(ctx, record, err, related, cell);
  mosa::VValueSingle* value = nullptr;
  if (*err == mosa::VE_OK && NewVValueFromValueCell(cell, &value) != 0 && value != nullptr) {
    delete value;
    value = nullptr;
  }
  ClearValueCell(cell);
  if (value == nullptr && *err == mosa::VE_OK) *err = mosa::VE_MOSA_MEMORY_FULL;
  return value;
}

void VDBLanguageExpression::ResetTableRecord(dbmg::CDBZkBaseContext* ctx, int32_t, int16_t tableNumber, int32_t,
                                             dbmg::RelatedRecordList* related) {
  VDBLanguageContext* language = LanguageContextOfEngineContext(ctx);
  if (language == nullptr) return;
  VDBBaseContext* base = language->GetBaseContext();
  VDBTableContext* table = base->GetTableContextByNumber(tableNumber, true);
  if (table == nullptr) return;
  table->MakeNullRecordCurrent();
  if (related != nullptr) VDBTableContext_dbzk_Table::ApplyRelatedRecordList(base, *related);
}

void VDBLanguageExpression::GetText(mosa::VString& out) { TokensToText(fCode, nullptr, out, true); }

mosa::VError VDBLanguageExpression::WriteToStream(mosa::VStream* stream) {
  if (stream == nullptr) return mosa::VE_MOSA_INVALID_PARAMETER;
  if (TokenizedCodeUsed(fCode) == -1) return dbmg::DBZkError(dbmg::kErrNotSupported);
  mosa::VError e = fDatabaseName.WriteToStream(stream);
  if (e == mosa::VE_OK) e = WriteTokenizedCode(*stream, fCode);
  if (e == mosa::VE_OK) e = fParameters.WriteToStream(stream);
  return e != mosa::VE_OK ? e : stream->GetLastError();
}

dbmg::DBZkLanguageExpression* ReadLanguageExpressionFromStream(mosa::VStream* stream) {
  if (stream == nullptr || stream->GetLastError() != mosa::VE_OK) return nullptr;
  mosa::VString name;
  if (name.ReadFromStream(stream) != mosa::VE_OK) return nullptr;
  Handle code = nullptr;
  if (ReadTokenizedCode(*stream, &code) != mosa::VE_OK || code == nullptr) {
    if (code != nullptr) DisposeHandle(code);
    return nullptr;
  }
  VLanguageParameterList parameters;
  if (parameters.ReadFromStream(stream) != mosa::VE_OK) {
    DisposeHandle(code);
    return nullptr;
  }
  auto* expression = new VDBLanguageExpression(name, code);
  expression->GetParameters().Swap(parameters);
  return expression;
}
