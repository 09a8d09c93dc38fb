// Queries, sorts, column computations and array transfers of table contexts over the engine.
#include "database/queries/VDBTableContextQueries.h"

#include <memory>

#include "core/base/system/StructureServices.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VZkDatabase.h"
#include "database/engine/VDBLanguageExpression.h"
#include "database/queries/VQueryLines.h"
#include "database/sets/NamedSetOperations.h"
#include "language/runtime/Accessors.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ArrayValues.h"
#include "language/values/FrameworkValues.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkColumnComputation.h"
#include "platform/dbmg/core/DBZkQuery.h"

namespace {

template <class T>
using Ref = mosa::VRefPtr<T>;

IRemoteRecordAccess gLocalAccess;
IRemoteRecordAccess* gAccess = &gLocalAccess;


constexpr int32_t kLoaderRange = 200;
constexpr int16_t kNotFoundItem = 22;
constexpr int32_t kNotFoundCode = -10503;
constexpr int32_t kNoAccessCode = -9991;
constexpr int16_t kNoReadAccessItem = 66;
constexpr int16_t kNoWriteAccessItem = 67;

std::unique_ptr<dbmg::DBZkProgress> Progress(int32_t kind) {
  return std::unique_ptr<dbmg::DBZkProgress>(NewProgressIfAllowed(kind));
}

// Whether a parameter points to a variable (a value the server cannot read).
bool HasVariablePointerParameter(int32_t count, const ValueCell* cells) {
  for (int32_t i = 1; cells != nullptr && i <= count; ++i) {
    const ValueCell& c = cells[i];
    if (c.Kind() != kValuePointer || c.pointer.handle == nullptr) continue;
    if (reinterpret_cast<const PointerRecord*>(*c.pointer.handle)->PointerKind() != 0) return true;
  }
  return false;
}

bool HasSelection(VDBTableContext_dbzk_Table* t) { return t->GetSelection() != nullptr; }

// Whether the in-selection flag asks for a selection the table does not have.
bool NothingToSearch(VDBTableContext_dbzk_Table* t, const VQuerySettings& settings) {
  return settings.fInSelection != 0 && !HasSelection(t);
}

}  // namespace

bool IRemoteRecordAccess::IsRemote(VDBTableContext_dbzk_Table* table) { return table->IsRemoteDatabase(); }
bool IRemoteRecordAccess::QueryByFormulaOnServer(VDBTableContext_dbzk_Table* table) {
  return table->ShouldQueryByFormulaOnServer();
}

void SetRemoteRecordAccess(IRemoteRecordAccess* access) { gAccess = access != nullptr ? access : &gLocalAccess; }

// ---- Running queries and sending their results

bool VDBTableQueries::ExecuteQueryForContext(VDBTableContext_dbzk_Table* t, dbmg::CDBZkQuery* query,
                                             const VQuerySettings& settings, dbmg::CDBZkQueryResult** result) {
  if (result != nullptr) *result = nullptr;
  if (query == nullptr || t->GetEngineTable() == nullptr) return false;
  // An engine that is not called leaves a failure.
  mosa::VError err = mosa::VE_MOSA_UNKNOWN_ERROR;
  auto progress = Progress(7);
  Ref<dbmg::CDBZkQueryOptions> options(
      BuildQueryOptions(settings, t->GetEngineTable(), t->GetSelection(), t->IsReadOnly()));
  dbmg::CDBZkQueryResult* r = nullptr;
  if (options) r = t->GetEngineTable()->ExecuteQuery(query, t->GetEngineContext(), options.Get(), progress.get(), &err);
  if (result != nullptr)
    *result = r;
  else if (r != nullptr)
    r->Release();
  return err == mosa::VE_OK;
}

bool VDBTableQueries::ApplyQueryResultToDestination(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                                    const VQuerySettings& settings, dbmg::CDBZkQueryResult* result) {
  PointerRecord variable;
  mosa::VString name;
  uint8_t kind = settings.GetDestination(&variable, &name);
  dbmg::CDBZkTable* table = t->GetEngineTable();
  VDBLanguageContext* process = ProcessLanguageContextOf(t, language);
  dbmg::CDBZkSelection* selection = result != nullptr ? result->GetSelection() : nullptr;
  dbmg::CDBZkSet* set = result != nullptr ? result->GetSet() : nullptr;
  int32_t limit = settings.fRecordLimit;
  if (selection != nullptr && limit > 0 && limit < selection->Count()) {
    selection->Reduce(limit);
    set = nullptr;
  }
  switch (kind) {
    case kQueryToNamedSet: {
      Ref<dbmg::CDBZkSet> made;
      if (set == nullptr) {
        made = Ref<dbmg::CDBZkSet>(selection != nullptr ? selection->ToSet() : table != nullptr ? table->NewSet()
                                                                                                : nullptr);
        set = made.Get();
      }
      if (set != nullptr && process != nullptr) StoreNamedSet(process, name, t->GetTableNumber(), set, -1, -1);
      break;
    }
    case kQueryToSelection: {
      Ref<dbmg::CDBZkSelection> empty;
      if (selection == nullptr && table != nullptr) {
        empty = Ref<dbmg::CDBZkSelection>(table->NewSelection(3));
        selection = empty.Get();
      }
      t->SetSelection(selection);
      dbmg::CDBZkRecord* first = result != nullptr ? result->GetFirstRecord() : nullptr;
      if (selection != nullptr && selection->Count() > 0) {
        if (first != nullptr && first->GetRecordNumber() == selection->GetRecordNumberAt(1))
          t->LoadRecordAt(first, first->GetRecordNumber(), 1, 0);
        else
          t->GotoSelectedRecord(0, 0);
      } else {
        t->UnloadRecord(false);
      }
      break;
    }
    case kQueryToNamedSelection: {
      Ref<dbmg::CDBZkSelection> empty;
      if (selection == nullptr && table != nullptr) {
        empty = Ref<dbmg::CDBZkSelection>(table->NewSelection(3));
        selection = empty.Get();
      }
      if (selection != nullptr && process != nullptr)
        NameSelection(process, name, t->GetTableNumber(), selection, 0, false);
      break;
    }
    case kQueryToVariable: {
      int64_t count = result != nullptr ? result->GetCount() : 0;
      if (limit > 0 && count > limit) count = limit;
      if (language != nullptr) {
        VDataSource_variable target(language, variable, kSourceConvert);
        target.SetLong(int32_t(count));
      }
      break;
    }
    default:
      break;
  }
  if (settings.fLock) t->MakeLockedSet(process, result != nullptr ? result->GetLockedSet() : nullptr);
  return true;
}

bool VDBTableQueries::ApplyQueryResult(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                       const VQuerySettings& settings, dbmg::CDBZkSelection* selection,
                                       dbmg::CDBZkSet* locked) {
  dbmg::CDBZkTable* table = t->GetEngineTable();
  if (table == nullptr) return false;
  Ref<dbmg::CDBZkQueryResult> result(table->NewQueryResult(selection, nullptr, locked, nullptr));
  return ApplyQueryResultToDestination(t, language, settings, result.Get());
}

// ---- Queries

bool VDBTableQueries::QueryByCriteria(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                      const VQueryLines& lines, const VQuerySettings& settings) {
  if (NothingToSearch(t, settings)) return ApplyQueryResultToDestination(t, language, settings, nullptr);
  Ref<dbmg::CDBZkQuery> query(BuildQueryFromQueryLines(lines, t->GetEngineTable()));
  dbmg::CDBZkQueryResult* raw = nullptr;
  bool ok = query && ExecuteQueryForContext(t, query.Get(), settings, &raw);
  Ref<dbmg::CDBZkQueryResult> result(raw);
  bool applied = ApplyQueryResultToDestination(t, language, settings, ok ? result.Get() : nullptr);
  return ok && applied;
}

bool VDBTableQueries::QueryWithArray(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, int16_t field,
                                     const ValueCell& array, const VQuerySettings& settings) {
  if (NothingToSearch(t, settings)) return ApplyQueryResultToDestination(t, language, settings, nullptr);
  oldmosa::VDBZkTableProxy* proxy = t->GetTableProxy();
  Ref<dbmg::CDBZkField> engineField(proxy != nullptr ? proxy->RetainField(field) : nullptr);
  if (!engineField || t->GetEngineTable() == nullptr) {
    ApplyQueryResultToDestination(t, language, settings, nullptr);
    return false;
  }
  uint8_t fieldKind = uint8_t(engineField->GetValueKind());
  Ref<dbmg::DBZkArrayOfValues> values;
  if (CanUseCompactArray(fieldKind, array.Kind()))
    values = Ref<dbmg::DBZkArrayOfValues>(new VDBZkDataSourceArray_cv(array, fieldKind));
  else
    values = Ref<dbmg::DBZkArrayOfValues>(new VDBZkDataSourceArray_vvalue(array, fieldKind));
  if (values->GetCount() < 1) return ApplyQueryResultToDestination(t, language, settings, nullptr);
  Ref<dbmg::CDBZkQuery> query(t->GetEngineTable()->NewQuery());
  dbmg::CDBZkQueryResult* raw = nullptr;
  bool ok = query && query->AddArrayCriterion(engineField.Get(), kComparatorEqual, values.Get(), 0) == mosa::VE_OK &&
            ExecuteQueryForContext(t, query.Get(), settings, &raw);
  Ref<dbmg::CDBZkQueryResult> result(raw);
  bool applied = ApplyQueryResultToDestination(t, language, settings, ok ? result.Get() : nullptr);
  return ok && applied;
}

bool VDBTableQueries::QueryByReference(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, int32_t,
                                       const VQuerySettings& settings) {
  if (NothingToSearch(t, settings)) return ApplyQueryResultToDestination(t, language, settings, nullptr);
  // The engine has no reference objects: the destination receives no result.
  Ref<dbmg::CDBZkQuery> query(t->GetEngineTable() != nullptr ? t->GetEngineTable()->NewQuery() : nullptr);
  bool ok = query && query->AddReferenceCriterion(nullptr) == mosa::VE_OK &&
            ExecuteQueryForContext(t, query.Get(), settings, nullptr);
  ApplyQueryResultToDestination(t, language, settings, nullptr);
  return ok;
}

bool VDBTableQueries::QueryByFieldIndex(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, int16_t field,
                                        int32_t flag, const VQuerySettings& settings) {
  oldmosa::VDBZkTableProxy* proxy = t->GetTableProxy();
  Ref<dbmg::CDBZkField> engineField(proxy != nullptr ? proxy->RetainField(field) : nullptr);
  Ref<dbmg::CDBZkIndex> index(engineField ? engineField->RetainIndex(1, t->GetEngineContext()) : nullptr);
  if (!index || NothingToSearch(t, settings)) return true;
  Ref<dbmg::CDBZkQueryOptions> options(
      BuildQueryOptions(settings, t->GetEngineTable(), t->GetSelection(), t->IsReadOnly()));
  mosa::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkQueryResult> result(index->QueryByKey(options.Get(), 0, flag, t->GetEngineContext(), &err));
  bool applied = ApplyQueryResultToDestination(t, language, settings, result.Get());
  return err == mosa::VE_OK && applied;
}

bool VDBTableQueries::FindInField(VDBTableContext_dbzk_Table* t, int16_t field, const mosa::VValueSingle& value,
                                  bool inSelection, int32_t* valueOut, int32_t* record) {
  if (valueOut != nullptr) *valueOut = 0;
  if (record != nullptr) *record = -1;
  oldmosa::VDBZkTableProxy* proxy = t->GetTableProxy();
  Ref<dbmg::CDBZkField> engineField(proxy != nullptr ? proxy->RetainField(field) : nullptr);
  dbmg::CDBZkTable* table = t->GetEngineTable();
  if ((inSelection && !HasSelection(t)) || !engineField || table == nullptr) return false;
  dbmg::CDBZkSelection* within = inSelection ? t->GetSelection() : nullptr;
  dbmg::CDBZkBaseContext* ctx = t->GetEngineContext();
  bool useIndex = true;
  if (value.GetValueKind() == mosa::VK_STRING) {
    mosa::VString text;
    value.GetString(text);
    char16_t wildcard = table->GetOwner()->GetIntlManager() != nullptr ? table->GetOwner()->GetIntlManager()->GetWildcard()
                                                                       : u'@';
    std::u16string_view v = text.View();
    size_t at = v.find(wildcard);
    useIndex = at == std::u16string_view::npos || at + 1 == v.size();
  }
  int32_t found = -1;
  bool answered = false;
  if (useIndex) {
    if (Ref<dbmg::CDBZkIndex> index{engineField->RetainIndex(0, ctx)}) {
      mosa::VError err = mosa::VE_OK;
      int32_t n = index->FindKey({&value}, &err, ctx, within);
      if (err == mosa::VE_OK) {
        found = n;
        answered = true;
      }
    }
  }
  if (!answered) {
    Ref<dbmg::CDBZkQuery> query(table->NewQuery());
    mosa::VError err = mosa::VE_OK;
    auto progress = Progress(7);
    if (query && query->AddFieldCriterion(engineField.Get(), kComparatorEqual, &value) == mosa::VE_OK) {
      Ref<dbmg::CDBZkSelection> selection(table->SelectByQuery(query.Get(), ctx, within, progress.get(), &err));
      if (selection && selection->Count() > 0) found = selection->GetRecordNumberAt(1);
    }
    if (found != -1 && valueOut != nullptr) {
      Ref<dbmg::CDBZkRecord> r(table->LoadRecord(found, false, ctx, &err));
      auto* v = r ? dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(field, false)) : nullptr;
      if (v != nullptr) *valueOut = v->GetLong();
    }
  }
  if (record != nullptr) *record = found;
  return found != -1;
}

bool VDBTableQueries::QueryByFormula(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                     TokenizedCode code, int32_t count, ValueCell* cells,
                                     const VQuerySettings& settings) {
  if (NothingToSearch(t, settings)) return ApplyQueryResultToDestination(t, language, settings, nullptr);
  bool remote = gAccess->IsRemote(t);
  bool engineFirst = !remote || (gAccess->QueryByFormulaOnServer(t) && !HasVariablePointerParameter(count, cells));
  if (engineFirst) {
    Ref<dbmg::CDBZkQuery> query(BuildQueryFromFormula(language, code, count, cells, t->GetEngineTable()));
    if (query) {
      dbmg::CDBZkQueryResult* raw = nullptr;
      bool ok = ExecuteQueryForContext(t, query.Get(), settings, &raw);
      Ref<dbmg::CDBZkQueryResult> result(raw);
      bool applied = ApplyQueryResultToDestination(t, language, settings, ok ? result.Get() : nullptr);
      return ok && applied;
    }
  }
  return QueryByFormulaRecords(t, language, code, count, cells, settings);
}

bool VDBTableQueries::QueryByFormulaRecords(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                            TokenizedCode code, int32_t count, ValueCell* cells,
                                            const VQuerySettings& settings) {
  dbmg::CDBZkTable* table = t->GetEngineTable();
  dbmg::CDBZkBaseContext* ctx = t->GetEngineContext();
  if (table == nullptr || language == nullptr) return false;
  Ref<dbmg::CDBZkSelection> records;
  mosa::VError err = mosa::VE_OK;
  if (settings.fInSelection)
    records = Ref<dbmg::CDBZkSelection>::Retained(t->GetSelection());
  else
    records = Ref<dbmg::CDBZkSelection>(table->SelectAllRecords(ctx, &err));
  if (!records) return ApplyQueryResultToDestination(t, language, settings, nullptr);

  t->PushCurrentRecord();
  Ref<dbmg::CDBZkSet> found(table->NewSet());
  Ref<dbmg::CDBZkSet> locked(settings.fLock ? table->NewSet() : nullptr);
  bool lock = settings.fLock != 0;
  uint32_t stamp = records->GetStamp();
  int64_t n = records->Count();
  auto progress = Progress(8);
  bool remote = gAccess->IsRemote(t) && !lock;
  std::vector<uint8_t> tableFlags;
  if (remote) t->GetBaseContext()->BuildTableFlags(tableFlags);
  // The access's loader of the current range, handed back when the range is done.
  auto endLoader = [](dbmg::CDBZkRecordLoader* l) { gAccess->EndRecordLoader(l); };
  std::unique_ptr<dbmg::CDBZkRecordLoader, decltype(endLoader)> loader(nullptr, endLoader);
  int64_t loaderEnd = -1;
  oldmosa::VDBZkTableProxy* proxy = t->GetTableProxy();
  int16_t tableNumber = t->GetTableNumber();
  int64_t foundCount = 0;
  int32_t limit = settings.fRecordLimit;
  bool ok = true;
  for (int64_t j = 0; j < n && ok && (limit <= 0 || foundCount < limit); ++j) {
    if (progress && !progress->Progress(j, n)) {
      ok = false;
      break;
    }
    if (remote && !loader) {
      // Ranges: record 0 alone, then up to the next multiple of 200 minus 1.
      loaderEnd = j == 0 ? 0 : std::min<int64_t>((j / kLoaderRange + 1) * kLoaderRange - 1, n - 1);
      loader.reset(gAccess->NewRecordLoader(t, records.Get(), j, loaderEnd, true, tableFlags));
      if (!loader) remote = false;  // records one by one from here
    }
    int32_t recno = records->GetRecordNumberAt(j + 1);
    Ref<dbmg::CDBZkRecord> record;
    int64_t position = t->GetPosition();
    if (loader) {
      // The table context places the record and its related records; the walk keeps its position.
      if (j <= INT32_MAX && t->LoadFromRecordLoader(loader.get(), int32_t(j)) == mosa::VE_OK)
        record = Ref<dbmg::CDBZkRecord>::Retained(t->GetCurrentRecord()->GetEngineRecord());
    } else {
      record = Ref<dbmg::CDBZkRecord>(table->LoadRecord(recno, lock, ctx, &err));
    }
    if (!record) {
      VDBBaseContext::RaiseDatabaseError(language, kNotFoundItem, kNotFoundCode, tableNumber, recno);
      ok = false;
      break;
    }
    if (lock && record->IsReadOnly() && locked) locked->Add(recno);
    t->SetCurrentRecord(position, record.Get());
    t->RelateRecords(true, true, true);
    ValueCell result;
    int16_t status = RunCodeForEngine(language, code, proxy, tableNumber, &result, count, cells);
    if (status != 0) {
      ok = false;
    } else if (result.Kind() == kValueBoolean && result.boolean.value != 0) {
      found->Add(recno);
      ++foundCount;
    }
    ClearValueCell(result);
    if (records->GetStamp() != stamp) ok = false;
    if (loader && loaderEnd == j) loader.reset();
  }
  loader.reset();
  Ref<dbmg::CDBZkSelection> selection;
  if (ok && foundCount > 0) selection = Ref<dbmg::CDBZkSelection>(found->ToSelection());
  t->UnloadRecord(false);
  t->RelateRecords(true, true, true);
  t->PopCurrentRecord();
  Ref<dbmg::CDBZkQueryResult> result(table->NewQueryResult(selection.Get(), nullptr, locked.Get(), nullptr));
  bool applied = ApplyQueryResultToDestination(t, language, settings, result.Get());
  return ok && applied;
}

bool VDBTableQueries::RelateOneSelection(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                         int16_t otherTable, const VQuerySettings& settings) {
  VDBTableContext* other = t->GetBaseContext()->GetTableContextByNumber(otherTable, true);
  dbmg::CDBZkSelection* otherSelection = other != nullptr ? other->GetSelection() : nullptr;
  dbmg::CDBZkBase* base = t->GetEngineTable() != nullptr ? t->GetEngineTable()->GetOwner() : nullptr;
  if (otherSelection == nullptr || base == nullptr) return ApplyQueryResultToDestination(t, language, settings, nullptr);
  mosa::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkSelection> related(
      base->RelateSelectionToTable(otherSelection, t->GetEngineTable(), t->GetEngineContext(), &err));
  bool applied = ApplyQueryResult(t, language, settings, related.Get(), nullptr);
  return err == mosa::VE_OK && applied;
}

bool VDBTableQueries::RelateManySelection(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                          int16_t field, oldmosa::VDBZkTableProxy* otherProxy,
                                          const VQuerySettings& settings) {
  dbmg::CDBZkTable* table = t->GetEngineTable();
  Ref<dbmg::CDBZkField> engineField(table != nullptr ? table->RetainField(field) : nullptr);
  if (!engineField) {
    ApplyQueryResultToDestination(t, language, settings, nullptr);
    return false;
  }
  VDBTableContext* other = otherProxy != nullptr ? t->GetBaseContext()->GetTableContext(otherProxy, true) : nullptr;
  dbmg::CDBZkSelection* otherSelection = other != nullptr ? other->GetSelection() : nullptr;
  if (otherSelection == nullptr) return ApplyQueryResultToDestination(t, language, settings, nullptr);
  // The engine follows the relation from the selection's end: the field the relation joins there.
  Ref<dbmg::CDBZkField> otherEnd;
  for (auto& r : table->GetManyToOneRelations()) {
    Ref<dbmg::CDBZkField> source(r->RetainSource());
    if (source && source->GetFieldNumber() == field) otherEnd = Ref<dbmg::CDBZkField>(r->RetainDestination());
  }
  for (auto& r : table->GetOneToManyRelations()) {
    Ref<dbmg::CDBZkField> dest(r->RetainDestination());
    if (!otherEnd && dest && dest->GetFieldNumber() == field) otherEnd = Ref<dbmg::CDBZkField>(r->RetainSource());
  }
  mosa::VError err = dbmg::DBZkError(dbmg::kErrNotSupported);
  Ref<dbmg::CDBZkSelection> related;
  if (otherEnd)
    related = Ref<dbmg::CDBZkSelection>(
        table->GetOwner()->RelateSelectionByField(otherSelection, otherEnd.Get(), t->GetEngineContext(), &err));
  bool applied = ApplyQueryResult(t, language, settings, related.Get(), nullptr);
  return err == mosa::VE_OK && applied;
}

// ---- Sorts and computations

bool VDBTableQueries::SortSelection(VDBTableContext_dbzk_Table* t, const VSortLines& lines) {
  dbmg::CDBZkSelection* selection = t->GetSelection();
  if (selection == nullptr) return true;
  bool plain = true;
  Ref<dbmg::CDBZkSortCriteria> criteria(BuildSortCriteria(lines, t->GetTableProxy(), &plain));
  if (!criteria) return false;
  auto progress = Progress(12);
  return criteria->SortSelection(selection, t->GetEngineContext(), progress.get()) == mosa::VE_OK;
}

bool VDBTableQueries::ComputeColumn(VDBTableContext_dbzk_Table* t, int16_t field, int32_t kind,
                                    dbmg::CDBZkSelection* selection, ValueCell& result) {
  if (selection == nullptr) return t->VDBTableContext::ComputeColumn(field, kind, nullptr, result);
  int32_t engineKind = 0;
  switch (kind) {
    case 1: engineKind = dbmg::kComputeSum; break;
    case 2: engineKind = dbmg::kComputeAverage; break;
    case 3: engineKind = dbmg::kComputeMax; break;
    case 4: engineKind = dbmg::kComputeMin; break;
    case 5: engineKind = dbmg::kComputeSumOfSquares; break;
    case 8: engineKind = dbmg::kComputeCount; break;
    default:
      ClearValueCell(result);
      result = ValueCell();
      return false;
  }
  dbmg::CDBZkTable* table = t->GetEngineTable();
  Ref<dbmg::CDBZkField> engineField(table != nullptr ? table->RetainField(field) : nullptr);
  if (!engineField) return false;
  Ref<dbmg::CDBZkColumnComputation> computation(new dbmg::CDBZkColumnComputation());
  if (computation->SetField(engineField.Get(), engineKind) != mosa::VE_OK) return false;
  auto progress = Progress(25);
  if (computation->Compute(selection, t->GetEngineContext(), progress.get(), nullptr) != mosa::VE_OK) return false;
  auto* value = dynamic_cast<const mosa::VValueSingle*>(computation->GetResult(0));
  if (value == nullptr) return false;
  ClearValueCell(result);
  result = ValueCell();
  return ValueCellFromVValue(*value, result) == 0;
}

// ---- Array transfers

bool VDBTableQueries::FieldValuesToArray(VDBTableContext_dbzk_Table* t, int16_t field, VDataSource_array& array) {
  dbmg::CDBZkSelection* selection = t->GetSelection();
  if (selection == nullptr) return true;
  VArrayBindingList bindings{VArrayBinding{&array, t->GetTableProxy(), field}};
  Ref<VCollection_ArraySources> collection(new VCollection_ArraySources(bindings));
  auto progress = Progress(20);
  return selection->ToArrays(collection.Get(), t->GetEngineContext(), 1, -1, progress.get()) == mosa::VE_OK;
}

bool VDBTableQueries::SelectionToArrays(VDBTableContext_dbzk_Table* t, const VArrayBindingList& bindings,
                                        int64_t first, int64_t last) {
  if (!MayAccessTable(t->GetTableNumber(), TableAccess::kRead)) {
    VDBBaseContext::RaiseDatabaseError(nullptr, kNoReadAccessItem, kNoAccessCode, t->GetTableNumber(), -1);
    return false;
  }
  dbmg::CDBZkSelection* selection = t->GetSelection();
  if (selection == nullptr) {
    for (const VArrayBinding& b : bindings) {
      if (b.array == nullptr || !b.array->HoldsArray()) continue;
      int32_t n = b.array->GetCount();
      if (n > 0) b.array->DeleteElements(1, n);
    }
    return true;
  }
  Ref<VCollection_ArraySources> collection(new VCollection_ArraySources(bindings));
  auto progress = Progress(25);
  return selection->ToArrays(collection.Get(), t->GetEngineContext(), first, last, progress.get()) == mosa::VE_OK;
}

bool VDBTableQueries::ArraysToSelection(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                        const VArrayBindingList& bindings, int32_t a, int32_t b) {
  if (bindings.empty() || bindings.front().array == nullptr) return true;
  dbmg::CDBZkTable* table = t->GetEngineTable();
  if (table == nullptr) return false;
  int32_t n = bindings.front().array->HoldsArray() ? bindings.front().array->GetCount() : 0;
  int64_t m = t->GetSelection() != nullptr ? t->GetSelection()->Count() : 0;
  bool allowed = true;
  if (m >= 1 && n >= 1 && !MayAccessTable(t->GetTableNumber(), TableAccess::kModify)) allowed = false;
  if (n > m && !MayAccessTable(t->GetTableNumber(), TableAccess::kAdd)) allowed = false;
  if (!allowed) {
    VDBBaseContext::RaiseDatabaseError(nullptr, kNoWriteAccessItem, kNoAccessCode, t->GetTableNumber(), -1);
    return false;
  }
  if (t->GetSelection() == nullptr) {
    Ref<dbmg::CDBZkSelection> fresh(table->NewSelection(3));
    t->SetSelection(fresh.Get());
  }
  Ref<VCollection_ArraySources> collection(new VCollection_ArraySources(bindings));
  Ref<dbmg::CDBZkSet> locked(table->NewSet());
  auto progress = Progress(25);
  mosa::VError err =
      t->GetSelection()->FromArrays(collection.Get(), t->GetEngineContext(), a, b, locked.Get(), progress.get());
  t->MakeLockedSet(language, locked.Get());
  return err == mosa::VE_OK;
}

// ---- The table context's interface

bool VDBTableContext_dbzk_Table::QueryByFormula(VDBLanguageContext* language, const void* code, int32_t count,
                                                void* parameters, void* settings) {
  VQuerySettings defaults;
  const VQuerySettings& s = settings != nullptr ? *static_cast<const VQuerySettings*>(settings) : defaults;
  return VDBTableQueries::QueryByFormula(this, language, static_cast<TokenizedCode>(const_cast<void*>(code)), count,
                                         static_cast<ValueCell*>(parameters), s);
}

bool VDBTableContext_dbzk_Table::FindInField(int16_t field, const ValueCell& value, bool inSelection,
                                             ValueCell* valueOut, int32_t* record) {
  mosa::VValueSingle* made = nullptr;
  if (NewVValueFromValueCell(value, &made) != 0 || made == nullptr) {
    delete made;
    if (record != nullptr) *record = -1;
    return false;
  }
  std::unique_ptr<mosa::VValueSingle> v(made);
  int32_t out = 0;
  bool found = VDBTableQueries::FindInField(this, field, *v, inSelection, valueOut != nullptr ? &out : nullptr, record);
  if (valueOut != nullptr) {
    ClearValueCell(*valueOut);
    InitValueCell(kValueLong, 0, *valueOut);
    valueOut->longint.value = out;
  }
  return found;
}

bool VDBTableContext_dbzk_Table::SortSelection(const VSortLines& lines) {
  return VDBTableQueries::SortSelection(this, lines);
}

bool VDBTableContext_dbzk_Table::SelectionToArrays(const VArrayBindingList& arrays, int32_t first, int32_t last) {
  // The engine counts positions from 1.
  return VDBTableQueries::SelectionToArrays(this, arrays, int64_t(first) + 1, last < 0 ? -1 : int64_t(last) + 1);
}

void VDBTableContext_dbzk_Table::ArraysToSelection(VDBLanguageContext* language, const VArrayBindingList& arrays,
                                                   int32_t a, int32_t b) {
  VDBTableQueries::ArraysToSelection(this, language, arrays, a, b);
}

bool VDBTableContext_dbzk_Table::ComputeColumn(int16_t field, int32_t kind, dbmg::CDBZkSelection* selection,
                                               ValueCell& result) {
  return VDBTableQueries::ComputeColumn(this, field, kind, selection, result);
}
