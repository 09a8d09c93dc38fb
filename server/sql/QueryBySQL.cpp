#include "server/sql/QueryBySQL.h"

#include <memory>

#include "data/progress/VProgressIndicator.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VZkDatabase.h"
#include "database/queries/VDBTableContextQueries.h"
#include "database/queries/VQueryLines.h"
#include "language/runtime/CommandCalls.h"
#include "language/runtime/CommandDesignations.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/LanguageErrors.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkSQLServer.h"
#include "platform/dbmg/core/DBZkSQLText.h"
#include "platform/mosa/ipc/VTask.h"
#include "platform/mosa/sql/VSQLZkConnector.h"
#include "server/sql/SQLSessions.h"

namespace server_sql {

namespace {

template <class T>
using Ref = mosa::VRefPtr<T>;

constexpr int32_t kQueryBySQLCommand = 942;
constexpr int32_t kErrSQLNotAvailable = 1007;
constexpr int32_t kErrSQLNoTableReference = 1419;
constexpr int32_t kErrSQLNoTableContext = 1420;
constexpr int32_t kErrSQLNoEngineTable = 1101;
constexpr int32_t kErrSQLInputTable = 1421;
constexpr int32_t kErrSQLStatementCount = 1422;
constexpr int32_t kErrSQLOutputs = 1423;
constexpr int32_t kErrSQLNotASelection = 1428;
constexpr int32_t kSQLProgressKind = 7;
constexpr int32_t kSQLProgressOption = 32;

SQLRowYieldHook gYieldHook = nullptr;

// The engine's progress calls reach the operation's indicator.
class SQLIndicatorProgress final : public dbmg::DBZkProgress {
 public:
  explicit SQLIndicatorProgress(const char* title) : fIndicator(NewOperationProgress(kSQLProgressKind, kSQLProgressOption)) {
    if (fIndicator != nullptr) fIndicator->SetTitle(mosa::VString(title));
  }
  ~SQLIndicatorProgress() override {
    if (fIndicator != nullptr) fIndicator->Release();
  }
  bool Progress(int64_t done, int64_t) override { return fIndicator == nullptr || fIndicator->Progress(done); }

 private:
  VProgressIndicator* fIndicator;
};

void RaiseQueryError(const CommandCallBlock& call, mosa::VError code, const mosa::VString& text) {
  mosa::OsType component = mosa::ComponentFromVError(code);
  ThrowSQLError(call.block, mosa::NumberFromVError(code), component != 0 ? component : kSQLComponent, text, nullptr, 0,
                0, false);
  call.SetOKVariable(false);
}
void RaiseQueryError(const CommandCallBlock& call, int32_t number, const char* text) {
  RaiseQueryError(call, SQLError(number), mosa::VString(text));
}

std::vector<mosa::VString> ToItemTexts(const std::vector<std::u16string>& items) {
  std::vector<mosa::VString> out;
  out.reserve(items.size());
  for (const std::u16string& s : items) out.emplace_back(std::u16string_view(s));
  return out;
}

std::u16string_view TrimSQLCondition(std::u16string_view v) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; };
  while (!v.empty() && blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && blank(v.back())) v.remove_suffix(1);
  return v;
}

// The query's component session and block session, ended on every way out.
struct SQLQuerySessionGuard {
  dbmg::CDBZkSQLServer* component;
  int64_t id = -1;
  ~SQLQuerySessionGuard() {
    if (id != -1) component->CloseSession(id);
    if (auto* s = static_cast<BeginEndSQLSession*>(GetSQLTaskSlot(SQLTaskSlot::kQuerySession))) {
      delete s;
      SetSQLTaskSlot(SQLTaskSlot::kQuerySession, nullptr);
    }
  }
};

}  // namespace

void SetSQLRowYieldHook(SQLRowYieldHook hook) { gYieldHook = hook; }

mosa::VError ExecuteSQLStatementRows(const CommandCallBlock& call, dbmg::CDBZkSQLServer* component, int64_t session,
                                     int32_t statement, SQLServerSession* binding,
                                     const std::vector<mosa::VString>& items, int32_t inputTable, int64_t* rowCount,
                                     int64_t* columnCount, SQLValueList& values, mosa::VString* errorText,
                                     void* listBoxValues, int32_t flag) {
  DeleteValueList(values);
  VDBLanguageContext* language = call.GetLanguageContext();
  VDBBaseContext* base = language != nullptr ? language->GetBaseContext() : nullptr;
  int64_t rows = 1;
  Ref<dbmg::CDBZkSelection> records;
  SQLServerSession empty(nullptr);
  SQLServerSession& record = binding != nullptr ? *binding : empty;
  if (binding != nullptr && binding->HasArrayRows()) {
    rows = binding->arrayRowCount < 0 ? 0 : binding->arrayRowCount;
  } else if (binding != nullptr && binding->HasColumnTable()) {
    oldmosa::VZkDatabase* db = base != nullptr ? base->GetDatabase() : nullptr;
    dbmg::CDBZkBase* engine = db != nullptr ? db->GetEngineBase() : nullptr;
    Ref<dbmg::CDBZkTable> table(engine != nullptr ? engine->RetainNthTable(binding->columnTable) : nullptr);
    if (!table) return SQLError(kErrSQLInvalidState);
    mosa::VError err = 0;
    records = Ref<dbmg::CDBZkSelection>(table->SelectAllRecords(base->GetEngineContext(), &err));
    rows = records ? records->Count() : 0;
  }
  *rowCount = 0;
  *columnCount = 0;
  // The application's own database runs without a name prefix.
  const std::u16string prefix;
  for (int64_t r = 0; r < rows; ++r) {
    DeleteValueList(values);
    mosa::VError err = ComputeSQLInputValues(call, items, record, values, r, false);
    if (err != 0) {
      DeleteValueList(values);
      return err;
    }
    int32_t recordNumber = -1;
    if (records) {
      if (r + 1 > records->Count()) {
        DeleteValueList(values);
        return SQLError(kErrSQLInvalidState);
      }
      recordNumber = records->GetRecordNumberAt(r + 1);
    }
    std::vector<const mosa::VValue*> bound(values.begin(), values.end());
    uint8_t outByte = 0;
    uint8_t caseByte = component->IsCaseSensitive() ? 1 : 0;
    int32_t columns = 0;
    dbmg::CDBZkBase* outBase = nullptr;
    dbmg::CDBZkBaseContext* outContext = nullptr;
    std::u16string text;
    {
      SQLIndicatorProgress progress("SQL Statement");
      err = component->ExecuteStatement(session, statement, prefix, bound, rowCount, &columns, inputTable,
                                        recordNumber, &outByte, caseByte, &text, listBoxValues, flag, &progress,
                                        &outBase, &outContext);
    }
    *columnCount = columns;
    if (err != 0) {
      if (errorText != nullptr) *errorText = mosa::VString(std::u16string_view(text));
      DeleteValueList(values);
      return err;
    }
    // Switching the process's SQL database is not built yet: the local base stays current.
    if (r % 10 == 0) {
      mosa::VTaskMgr::Get()->Yield();
      if (gYieldHook != nullptr) gYieldHook(r);
    }
  }
  return 0;
}

void QueryBySQL(CommandCallBlock& call, int32_t) {
  call.SetOKVariable(true);
  dbmg::CDBZkSQLServer* component = GetSQLServerComponent();
  if (component == nullptr) return RaiseQueryError(call, kErrSQLNotAvailable, "SQL Server is not available.");
  int16_t tableNumber = 0;
  int32_t next = GetOptionalTableParameter(call, tableNumber, true);
  if (tableNumber <= 0) return RaiseQueryError(call, kErrSQLNoTableReference, "Failed to get table reference.");
  mosa::VString condition;
  call.GetTextParameter(next, condition);
  VDBLanguageContext* language = call.GetLanguageContext();
  VDBBaseContext* base = language != nullptr ? language->GetBaseContext() : nullptr;
  auto* tableContext = base != nullptr ? dynamic_cast<VDBTableContext_dbzk_Table*>(
                                             base->GetTableContextByNumber(tableNumber, true))
                                       : nullptr;
  if (tableContext == nullptr) return RaiseQueryError(call, kErrSQLNoTableContext, "Failed to get table context.");
  // Compiled binding tables come with compiled code, which is not built yet.
  dbmg::CDBZkTable* engineTable = tableContext->GetEngineTable();
  if (engineTable == nullptr) return RaiseQueryError(call, kErrSQLNoEngineTable, "Failed to get DBZk table.");
  dbmg::CDBZkBase* engineBase = engineTable->GetOwner();
  // The name is bracketed with any "]" doubled; the condition's references become bound values.
  std::u16string statement = u"SELECT * FROM " + dbmg::BracketSQLName(engineTable->GetName()) + u" ";
  std::u16string_view trimmed = TrimSQLCondition(condition.View());
  if (!trimmed.empty()) statement += u"WHERE " + std::u16string(trimmed);

  if (auto* stale = static_cast<BeginEndSQLSession*>(GetSQLTaskSlot(SQLTaskSlot::kQuerySession))) {
    delete stale;
    SetSQLTaskSlot(SQLTaskSlot::kQuerySession, nullptr);
  }
  SQLQuerySessionGuard guard{component};
  int64_t id = -1;
  mosa::VError err = component->CreateSession(&id, engineBase, base->GetEngineContext(), true, 0, u"", u"", 0, 0, 0,
                                              dbmg::kSQLSessionQuery);
  if (err != 0) return RaiseQueryError(call, err, mosa::VString("Failed to create SQL session"));
  guard.id = id;
  SetSQLTaskSlot(SQLTaskSlot::kQuerySession,
                 new BeginEndSQLSession(int32_t(uint32_t(uint64_t(id))), int32_t(uint64_t(id) >> 32)));

  std::vector<std::u16string> inputs, outputs;
  inputs.reserve(100);
  outputs.reserve(100);
  int32_t inputTable = -1, count = 0, outputTable = -1, kind = dbmg::kSQLKindOther, errorStart = 0, errorEnd = 0;
  std::u16string parseText;
  err = component->ParseStatements(id, statement, &inputs, &inputTable, &count, &parseText, &outputs, &outputTable, 0,
                                   &kind, &errorStart, &errorEnd);
  if (err == 0) {
    if (inputTable != -1) err = SQLError(kErrSQLInputTable);
    else if (count != 1) err = SQLError(kErrSQLStatementCount);
    else if (!outputs.empty() || outputTable != -1) err = SQLError(kErrSQLOutputs);
  }
  if (err != 0) {
    return RaiseQueryError(call, err, parseText.empty() ? mosa::VString("Parsing failed.")
                                                        : mosa::VString(std::u16string_view(parseText)));
  }
  std::vector<mosa::VString> items = ToItemTexts(inputs);
  SQLServerSession binding(nullptr);
  if (!items.empty()) {
    err = ValidateSQLBindings(call, kind, items, binding, -1, nullptr, false);
    if (err != 0) return RaiseQueryError(call, err, mosa::VString("Input parameter validation failed."));
    if (binding.HasArrayRows() || binding.HasColumnTable())
      return RaiseQueryError(call, kErrSQLBindMismatch, "Columns and arrays as parameters are not allowed.");
  }

  Ref<dbmg::CDBZkSelection> selection;
  oldmosa::VZkDatabase* db = base->GetDatabase();
  if (db != nullptr && db->IsRemoteDatabase()) {
    mosa::VSQLZkConnection* connection = OpenLocalSQLConnection(call, &err);
    if (err != 0 || connection == nullptr)
      return RaiseQueryError(call, err, mosa::VString("Failed to connect to the remote server."));
    SQLValueList values;
    err = ComputeSQLInputValues(call, items, binding, values, 0, false);
    if (err != 0) {
      DeleteValueList(values);
      return RaiseQueryError(call, err, mosa::VString("Failed to prepare query parameters."));
    }
    std::vector<const mosa::VValue*> bound(values.begin(), values.end());
    mosa::VSQLZkResult* result = nullptr;
    {
      SQLIndicatorProgress progress("Query By SQL");
      int32_t caseOption = 2;  // the process holds no case byte of its own yet
      result = connection->ExecuteStatement(mosa::VString(std::u16string_view(statement)), 1, 0, caseOption, &err,
                                            bound.empty() ? nullptr : &bound, &progress);
    }
    DeleteValueList(values);
    Ref<mosa::VSQLZkResult> held(result);
    if (err != 0) return RaiseQueryError(call, err, mosa::VString("Failed to execute statement."));
    if (mosa::VSQLZkResultSet* set = held ? held->GetResultSet(0) : nullptr) {
      if (mosa::VStream* stream = set->GetDataStream()) {
        mosa::VError ignored = 0;
        selection = Ref<dbmg::CDBZkSelection>(engineBase->ReadSelectionFromStream(stream, base->GetEngineContext(), engineTable, &ignored));
      }
      set->ReleaseDataStream();
      set->Close();
    }
  } else {
    SQLValueList values;
    int64_t rows = 0, columns = 0;
    mosa::VString text;
    err = ExecuteSQLStatementRows(call, component, id, 0, &binding, items, -1, &rows, &columns, values, &text,
                                  nullptr, 1);
    DeleteValueList(values);
    if (err != 0)
      return RaiseQueryError(call, err, text.GetLength() > 0 ? text : mosa::VString("Failed to execute statement."));
    mosa::VError ignored = 0;
    selection = Ref<dbmg::CDBZkSelection>(component->GetResultSelection(id, 0, &ignored));
  }
  if (!selection) return RaiseQueryError(call, kErrSQLNotASelection, "Result is not a selection.");
  VQuerySettings settings;  // the process's query destination and limit are not kept yet
  VDBTableQueries::ApplyQueryResult(tableContext, language, settings, selection.Get(), nullptr);
}

void InstallSQLCommands(dbmg::CDBZkSQLServer* component) {
  SetSQLServerComponent(component);
  InstallCommandImplementation(kQueryBySQLCommand, &QueryBySQL);
}

}  // namespace server_sql
