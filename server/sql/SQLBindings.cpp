#include "server/sql/SQLBindings.h"

#include "language/runtime/Accessors.h"
#include "language/runtime/CommandCalls.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/FrameworkValues.h"
#include "language/values/ValueCell.h"
#include "language/values/ValueStorage.h"
#include "language/values/text/FormulaChecks.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VValue.h"
#include "server/sql/SQLSessions.h"

namespace server_sql {

namespace {

struct SQLSourceRef {
  VDataSource* source = nullptr;
  SQLSourceRef() = default;
  explicit SQLSourceRef(VDataSource* s) : source(s) {}
  SQLSourceRef(const SQLSourceRef&) = delete;
  SQLSourceRef& operator=(const SQLSourceRef&) = delete;
  ~SQLSourceRef() { Reset(nullptr); }
  void Reset(VDataSource* s) {
    if (source != nullptr) source->Release();
    source = s;
  }
};

enum class SQLItemRead { kOK, kMissing, kPointerToNothing, kFailed };

// The data source of a text item, a pointer followed to what it designates. cell: a view of the
// value.
SQLItemRead OpenSQLItem(const CommandCallBlock& call, SQLServerSession& session, size_t index,
                        const mosa::VString& text, SQLSourceRef& source, ValueCell& cell) {
  VDBLanguageContext* context = call.GetLanguageContext();
  TokenizedCode code = session.GetItemCode(index, text, context);
  if (code == nullptr) return SQLItemRead::kFailed;
  source.Reset(NewDataSourceFromFormula(context, nullptr, code, 1, kSourceConvert));
  if (source.source == nullptr) return SQLItemRead::kFailed;
  int32_t status = source.source->GetValue(cell);
  if (status == kSourceNoValue) return SQLItemRead::kMissing;
  if (status != kSourceOK) return SQLItemRead::kFailed;
  if (cell.Kind() == kValuePointer) {
    PointerRecord record;
    if (source.source->GetPointer(record) != kSourceOK) return SQLItemRead::kFailed;
    source.Reset(NewDataSourceFromPointer(context, record));
    if (source.source == nullptr) return SQLItemRead::kPointerToNothing;
    cell = ValueCell();
    status = source.source->GetValue(cell);
    if (status == kSourceNoValue) return SQLItemRead::kMissing;
    if (status != kSourceOK) return SQLItemRead::kFailed;
  }
  return SQLItemRead::kOK;
}

void AppendSQLItemMessage(mosa::VString* errorText, const char* before, const mosa::VString& item,
                          const char* after) {
  if (errorText == nullptr) return;
  errorText->AppendString(mosa::VString(before));
  errorText->AppendString(item);
  errorText->AppendString(mosa::VString(after));
}

int64_t CountArraySource(VDataSource* source) {
  VDataSource_array array(source);
  return array.HoldsArray() ? array.GetCount() : 0;
}

// Element k (from 1) of the array source as a new value, or null.
mosa::VValue* NewArrayElementValue(VDataSource* source, int64_t k) {
  VDataSource_array array(source);
  if (!array.HoldsArray() || k < 1 || k > array.GetCount()) return nullptr;
  ValueCell element;
  bool built = false;
  if (array.GetElementValue(int32_t(k), element, built) != kSourceOK) return nullptr;
  mosa::VValueSingle* value = nullptr;
  int16_t status = NewVValueFromValueCell(element, &value);
  if (built) ClearValueCell(element);
  if (status != 0) {
    delete value;
    return nullptr;
  }
  return value;
}

}  // namespace

mosa::VError ValidateSQLBindings(const CommandCallBlock& call, int32_t statementKind,
                                 const std::vector<mosa::VString>& items, SQLServerSession& session, int32_t table,
                                 mosa::VString* errorText, bool output) {
  (void)statementKind;
  bool columns = table != -1, scalars = false, arrays = false;
  int64_t rows = -1;
  size_t entry = 0;
  for (size_t j = 0; j < items.size(); ++j) {
    const mosa::VString& item = items[j];
    if (item.GetLength() == 0) {
      if (entry >= session.parameterEntries.size()) return SQLError(kErrSQLNoParameterEntry);
      const SQLParameterEntry& e = *session.parameterEntries[entry++];
      if (e.value != nullptr) {
        scalars = true;
      } else if (e.array != nullptr) {
        SQLSourceRef source(NewDataSourceFromPointer(call.GetLanguageContext(), *e.array));
        int64_t count = source.source != nullptr ? CountArraySource(source.source) : 0;
        if (rows == -1) rows = count;
        else if (count != rows && !output) return SQLError(kErrSQLBindMismatch);
        arrays = true;
      } else {
        if (table == -1) table = e.table;
        else if (e.table != table) return SQLError(kErrSQLBindMismatch);
        columns = true;
      }
      continue;
    }
    SQLSourceRef source;
    ValueCell cell;
    switch (OpenSQLItem(call, session, j, item, source, cell)) {
      case SQLItemRead::kOK: break;
      case SQLItemRead::kMissing:
        AppendSQLItemMessage(errorText, "Variable '", item, "' does not exist.");
        return SQLError(kErrSQLNoSuchVariable);
      case SQLItemRead::kPointerToNothing:
        AppendSQLItemMessage(errorText, "Pointer '", item, "' is not pointing to a variable.");
        return SQLError(kErrSQLPointerToNothing);
      case SQLItemRead::kFailed: return SQLError(kErrSQLValueUnreadable);
    }
    // Array list boxes of the current form are not built yet: a boolean array is an ordinary array.
    if (IsArrayValueKind(cell.Kind())) {
      int64_t count = CountArraySource(source.source);
      if (rows == -1) rows = count;
      else if (count != rows && !output) return SQLError(kErrSQLBindMismatch);
      arrays = true;
    } else {
      scalars = true;
    }
  }
  mosa::VError err = 0;
  if ((scalars && (arrays || columns)) || (arrays && columns)) err = SQLError(kErrSQLBindMismatch);
  session.arrayRowCount = rows;
  session.columnTable = table;
  return err;
}

mosa::VError ComputeSQLInputValues(const CommandCallBlock& call, const std::vector<mosa::VString>& items,
                                   SQLServerSession& session, SQLValueList& values, int64_t row, bool output) {
  (void)output;
  size_t entry = 0;
  for (size_t n = 0; n < items.size(); ++n) {
    const mosa::VString& item = items[n];
    mosa::VValue* value = nullptr;
    if (item.GetLength() == 0) {
      if (entry >= session.parameterEntries.size()) return SQLError(kErrSQLValueUnreadable);
      const SQLParameterEntry& e = *session.parameterEntries[entry++];
      if (e.value != nullptr) {
        value = e.value->Clone();
      } else if (e.array != nullptr) {
        SQLSourceRef source(NewDataSourceFromPointer(call.GetLanguageContext(), *e.array));
        value = source.source != nullptr ? NewArrayElementValue(source.source, row + 1) : nullptr;
      } else {
        value = new mosa::VLong8(e.field);
      }
    } else {
      SQLSourceRef source;
      ValueCell cell;
      if (OpenSQLItem(call, session, n, item, source, cell) != SQLItemRead::kOK) return SQLError(kErrSQLValueUnreadable);
      if (IsArrayValueKind(cell.Kind())) {
        value = NewArrayElementValue(source.source, row + 1);
      } else {
        mosa::VValueSingle* single = nullptr;
        if (source.source->CopyVValue(single) == kSourceOK) value = single;
        else delete single;
      }
    }
    if (value == nullptr) return SQLError(kErrSQLValueUnreadable);
    values.push_back(value);
  }
  return 0;
}

void DeleteValueList(SQLValueList& values) {
  for (mosa::VValue* v : values) delete v;
  values.clear();
}

}  // namespace server_sql
