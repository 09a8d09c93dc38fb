// Automatic relations of the table contexts over the engine: relation states, related records
// loaded through the engine, walks of the relation graph, the one record of a typed value.
#include "database/VDBTableContextRelations.h"

#include <algorithm>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkQuery.h"
#include "platform/dbmg/core/DBZkRelationOps.h"
#include "platform/mosa/core/VErrorBase.h"

namespace {

using RelationList = std::vector<mosa::VRefPtr<dbmg::CDBZkRelation>>;
using ContextList = std::vector<VDBTableContext*>;

class CancellingChooser : public ISelectRecordChooser {
 public:
  bool Choose(dbmg::CDBZkBaseContext*, dbmg::CDBZkSelection*, int16_t, int16_t, VFormContext*,
              int64_t* position) override {
    if (position != nullptr) *position = 0;
    return false;
  }
};
CancellingChooser gCancellingChooser;
ISelectRecordChooser* gChooser = &gCancellingChooser;

// A side's engine state: automatic, manual, else the relation's own setting.
bool RelSideIsAutomatic(uint8_t state, bool structureDefault) {
  if (state == dbmg::kRelationStateAutomatic) return true;
  if (state == dbmg::kRelationStateManual) return false;
  return structureDefault;
}

bool RelContains(const ContextList& list, const VDBTableContext* context) {
  return std::find(list.begin(), list.end(), context) != list.end();
}

dbmg::CDBZkRecord* RelCurrentEngineRecord(const VDBTableContext* context) {
  VDBRecord* current = context != nullptr ? context->GetCurrentRecord() : nullptr;
  return current != nullptr ? current->GetEngineRecord() : nullptr;
}

// The relation starting at the field of the context's table (retained), or none.
mosa::VRefPtr<dbmg::CDBZkRelation> RelFieldRelation(const VDBTableContext* context, int16_t field) {
  oldmosa::VDBZkTableProxy* proxy = context->GetTableProxy();
  return mosa::VRefPtr<dbmg::CDBZkRelation>(proxy != nullptr ? proxy->RetainFieldRelation(field) : nullptr);
}

// The context's many-to-one (or one-to-many) relations, subtable links left out; false on error.
bool RelTableRelations(VDBTableContext* context, bool manyToOne, RelationList& list) {
  list.clear();
  dbmg::CDBZkTable* table = context->GetEngineTable();
  if (table == nullptr) return true;
  mosa::VError err = manyToOne ? table->GetManyToOneRelations(list, 1, context->GetEngineContext())
                               : table->GetOneToManyRelations(list, 1, context->GetEngineContext());
  if (err != mosa::VE_OK) mosa::_ThrowError(err);
  return err == mosa::VE_OK;
}

// Loads the related records of the context's current record through the engine and hands them to
// their table contexts; nothing is applied when the engine reported an error.
bool RelRelateRecordsFrom(VDBTableContext* context, bool one, bool many, bool flag) {
  if (!one && !many) return true;
  VDBBaseContext* base = context->GetBaseContext();
  dbmg::CDBZkTable* table = context->GetEngineTable();
  if (base == nullptr || table == nullptr) return false;
  std::vector<uint8_t> flags;
  if (base->BuildTableFlags(flags) != mosa::VE_OK) return false;
  dbmg::CDBZkRecord* record = RelCurrentEngineRecord(context);
  if (record == nullptr) return true;
  dbmg::CDBZkBaseContext* ctx = context->GetEngineContext();
  std::vector<dbmg::DBZkRelatedRecord> list;
  mosa::VError err = mosa::VE_OK;
  if (!one) {
    err = table->RelateMany(record, ctx, flags, &list, nullptr, 0, true, !flag);
  } else if (many) {
    err = table->RelateOneAndMany(record, ctx, flags, &list);
  } else {
    err = table->RelateOne(record, ctx, flags, &list);
  }
  if (err == mosa::VE_OK) {
    VDBTableContext_dbzk_Table::ApplyRelatedRecordList(base, list);
  } else {
    mosa::_ThrowError(err);
  }
  dbmg::DBZkReleaseRelatedRecords(&list);
  return err == mosa::VE_OK;
}

void RelRelateManyOf(VDBTableContext* context, dbmg::CDBZkField* field, int32_t flag) {
  VDBBaseContext* base = context->GetBaseContext();
  dbmg::CDBZkTable* table = context->GetEngineTable();
  dbmg::CDBZkRecord* record = RelCurrentEngineRecord(context);
  if (base == nullptr || table == nullptr || record == nullptr) return;
  std::vector<uint8_t> flags;
  if (base->BuildTableFlags(flags) != mosa::VE_OK) return;
  std::vector<dbmg::DBZkRelatedRecord> list;
  mosa::VError err = table->RelateMany(record, context->GetEngineContext(), flags, &list, field, flag, false, true);
  if (err == mosa::VE_OK) {
    VDBTableContext_dbzk_Table::ApplyRelatedRecordList(base, list);
  } else {
    mosa::_ThrowError(err);
  }
  dbmg::DBZkReleaseRelatedRecords(&list);
}

// Depth-first through the relations of from; the contexts met go into out once.
void RelCollectRelated(VDBTableContext* from, VDBTableContext* start, bool oneSide, ContextList& out) {
  RelationList relations;
  if (!RelTableRelations(from, oneSide, relations)) return;
  for (const auto& relation : relations) {
    VDBTableContext* other =
        VDBTableContext_dbzk::GetRelatedTableContext(from->GetBaseContext(), relation.Get(), oneSide, nullptr);
    if (other == nullptr || other == from || other == start || RelContains(out, other) || other->IsRelationGuarded())
      continue;
    out.push_back(other);
    RelCollectRelated(other, start, oneSide, out);
  }
}

bool RelSaveRelatedOnesFrom(VDBTableContext* from, ContextList& visited) {
  RelationList relations;
  if (!RelTableRelations(from, true, relations)) return false;
  for (const auto& relation : relations) {
    VDBTableContext* one =
        VDBTableContext_dbzk::GetRelatedTableContext(from->GetBaseContext(), relation.Get(), true, nullptr);
    if (one == nullptr || one == from || RelContains(visited, one) || one->IsRelationGuarded()) continue;
    visited.push_back(one);
    auto* table = dynamic_cast<VDBTableContext_dbzk_Table*>(one);
    dbmg::CDBZkRecord* record = RelCurrentEngineRecord(one);
    if (table != nullptr && record != nullptr && !table->SaveEngineRecord(record)) return false;
    if (!RelSaveRelatedOnesFrom(one, visited)) return false;
  }
  return true;
}

bool RelFindRelatedOneForValue(VDBTableContext* many, dbmg::CDBZkRelation* relation, bool relateMany,
                               VDBTableContext* one, int16_t oneField, int32_t engineFlag, int16_t chooserField,
                               bool recurse, VFormContext* form, ContextList& visited);

bool RelRelateManyForAllOneFields(VDBTableContext* context, bool relateMany, VFormContext* form,
                                  ContextList& visited) {
  RelationList relations;
  if (!RelTableRelations(context, true, relations)) return true;
  for (const auto& relation : relations) {
    int16_t oneField = 0;
    VDBTableContext* one =
        VDBTableContext_dbzk::GetRelatedTableContext(context->GetBaseContext(), relation.Get(), true, &oneField);
    if (one == nullptr || one == context) continue;
    oldmosa::VDBZkTableProxy* chooserProxy = nullptr;
    int16_t chooserField = 0;
    oldmosa::GetRelationChoiceField(relation.Get(), &chooserProxy, &chooserField);
    if (!RelFindRelatedOneForValue(context, relation.Get(), relateMany, one, oneField, 0, chooserField, true, form,
                                   visited)) {
      return false;
    }
  }
  return true;
}

bool RelFindRelatedOneForValue(VDBTableContext* many, dbmg::CDBZkRelation* relation, bool relateMany,
                               VDBTableContext* one, int16_t oneField, int32_t engineFlag, int16_t chooserField,
                               bool recurse, VFormContext* form, ContextList& visited) {
  StRelationGuard guard(many);
  if (one != nullptr) {
    if (RelContains(visited, one)) return true;
    visited.push_back(one);
  }
  if (relation != nullptr && one != nullptr && one != many) {
    dbmg::CDBZkBaseContext* ctx = many->GetEngineContext();
    dbmg::CDBZkSelection* found = nullptr;
    mosa::VError err = relation->FindRelatedOne(RelCurrentEngineRecord(many), &found, ctx, engineFlag, 0);
    if (err != mosa::VE_OK) mosa::_ThrowError(err);
    mosa::VRefPtr<dbmg::CDBZkSelection> selection(found);
    if (err == mosa::VE_OK && selection) {
      int64_t count = selection->Count();
      if (count <= 0) return false;
      int64_t position = 1;
      if (count > 1) {
        bool chosen = RunSelectRecordDialog(ctx, selection.Get(), oneField, chooserField, form, &position);
        if (!chosen || position < 1) return chosen;
      }
      int32_t record = selection->GetRecordNumberAt(position);
      if (record != -1 && one->GotoRecord(record, 0)) {
        one->OneRecordSelect();
        if (recurse) RelRelateManyForAllOneFields(one, relateMany, form, visited);
      }
    }
  }
  if (relateMany && one != nullptr) RelRelateRecordsFrom(one, false, true, recurse);
  return true;
}

}  // namespace

// ---- Services

uint8_t RelationStateFromLanguage(int32_t state) {
  if (state == 2) return dbmg::kRelationStateManual;
  if (state == 3) return dbmg::kRelationStateAutomatic;
  return dbmg::kRelationStateDefault;
}

int32_t RelationStateToLanguage(uint8_t state) {
  if (state == dbmg::kRelationStateAutomatic) return 3;
  if (state == dbmg::kRelationStateManual) return 2;
  return 1;
}

dbmg::CDBZkQueryOptions* NewRelationLoadOptions(dbmg::CDBZkTable* table, bool readOnly) {
  dbmg::CDBZkQueryOptions* options = table != nullptr ? table->GetOwner()->NewQueryOptions() : nullptr;
  if (options != nullptr) options->SetWritable(!readOnly);
  return options;
}

ISelectRecordChooser* SetSelectRecordChooser(ISelectRecordChooser* chooser) {
  ISelectRecordChooser* previous = gChooser == &gCancellingChooser ? nullptr : gChooser;
  gChooser = chooser != nullptr ? chooser : &gCancellingChooser;
  return previous;
}

bool RunSelectRecordDialog(dbmg::CDBZkBaseContext* context, dbmg::CDBZkSelection* selection, int16_t oneField,
                           int16_t chooserField, VFormContext* form, int64_t* position) {
  if (position != nullptr) *position = 0;
  if (selection == nullptr || position == nullptr) return false;
  return gChooser->Choose(context, selection, oneField, chooserField, form, position);
}

StRelationGuard::StRelationGuard(VDBTableContext* context) : fContext(context) {
  if (fContext != nullptr) fContext->BeginRelationGuard();
}

StRelationGuard::~StRelationGuard() {
  if (fContext != nullptr) fContext->EndRelationGuard();
}

// ---- The base class: no relations

VDBTableContext* VDBTableContext::GetRelatedOneContext(int16_t, int16_t* oneField) {
  if (oneField != nullptr) *oneField = 0;
  return nullptr;
}

// ---- Engine contexts

bool VDBTableContext_dbzk::IsRelationGuarded() const { return fBase != nullptr && fBase->IsRelationGuarded(this); }

bool VDBTableContext_dbzk::IsAutoOneByContext(dbmg::CDBZkRelation* relation) const {
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (relation == nullptr || ctx == nullptr) return false;
  return RelSideIsAutomatic(ctx->GetRelationOneState(relation), relation->IsAutoLoadOne(nullptr));
}

bool VDBTableContext_dbzk::IsAutoManyByContext(dbmg::CDBZkRelation* relation) const {
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (relation == nullptr || ctx == nullptr) return false;
  return RelSideIsAutomatic(ctx->GetRelationManyState(relation), relation->IsAutoLoadMany(nullptr));
}

bool VDBTableContext_dbzk::IsAutoOneRelation(int16_t field) {
  mosa::VRefPtr<dbmg::CDBZkRelation> relation(RelFieldRelation(this, field));
  if (!relation) return false;
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (ctx != nullptr && ctx->GetAutomaticRelations(1)) return true;
  return IsAutoOneByContext(relation.Get());
}

bool VDBTableContext_dbzk::IsAutoManyRelation(int16_t field) {
  mosa::VRefPtr<dbmg::CDBZkRelation> relation(RelFieldRelation(this, field));
  if (!relation) return false;
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (ctx != nullptr && ctx->GetAutomaticRelations(0)) return true;
  return IsAutoManyByContext(relation.Get());
}

int32_t VDBTableContext_dbzk::GetOneRelationState(int16_t field) {
  mosa::VRefPtr<dbmg::CDBZkRelation> relation(RelFieldRelation(this, field));
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (!relation || ctx == nullptr) return 0;
  return RelationStateToLanguage(ctx->GetRelationOneState(relation.Get()));
}

int32_t VDBTableContext_dbzk::GetManyRelationState(int16_t field) {
  mosa::VRefPtr<dbmg::CDBZkRelation> relation(RelFieldRelation(this, field));
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (!relation || ctx == nullptr) return 0;
  return RelationStateToLanguage(ctx->GetRelationManyState(relation.Get()));
}

bool VDBTableContext_dbzk::SetRelationStates(int16_t field, int32_t one, int32_t many) {
  mosa::VRefPtr<dbmg::CDBZkRelation> relation(RelFieldRelation(this, field));
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (relation && ctx != nullptr) {
    if (one != 0) ctx->SetRelationOneState(relation.Get(), RelationStateFromLanguage(one));
    if (many != 0) ctx->SetRelationManyState(relation.Get(), RelationStateFromLanguage(many));
  }
  return true;
}

void VDBTableContext_dbzk::SetAllRelationStates(int32_t one, int32_t many) {
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (fTable == nullptr || ctx == nullptr) return;
  RelationList relations;
  if (one != 0 && fTable->GetManyToOneRelations(relations, 0, ctx) == mosa::VE_OK) {
    for (const auto& relation : relations) {
      if (ctx->SetRelationOneState(relation.Get(), RelationStateFromLanguage(one)) != mosa::VE_OK) break;
    }
  }
  if (many != 0 && fTable->GetOneToManyRelations(relations, 0, ctx) == mosa::VE_OK) {
    for (const auto& relation : relations) {
      if (ctx->SetRelationManyState(relation.Get(), RelationStateFromLanguage(many)) != mosa::VE_OK) break;
    }
  }
}

bool VDBTableContext_dbzk::HasAutoManyRelation(int16_t field) {
  if (fTable == nullptr) return false;
  mosa::VRefPtr<dbmg::CDBZkField> engineField(fTable->RetainField(field));
  if (!engineField) return false;
  RelationList relations;
  if (engineField->GetRelations(relations, 0, nullptr) != mosa::VE_OK || relations.empty()) return false;
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (ctx != nullptr && ctx->GetAutomaticRelations(0)) return true;
  return std::any_of(relations.begin(), relations.end(),
                     [this](const mosa::VRefPtr<dbmg::CDBZkRelation>& r) { return IsAutoManyByContext(r.Get()); });
}

VDBTableContext* VDBTableContext_dbzk::GetRelatedTableContext(VDBBaseContext* base, dbmg::CDBZkRelation* relation,
                                                              bool destination, int16_t* field) {
  if (field != nullptr) *field = 0;
  if (base == nullptr || relation == nullptr) return nullptr;
  mosa::VRefPtr<dbmg::CDBZkField> end(destination ? relation->RetainDestination() : relation->RetainSource());
  if (!end || end->GetOwner() == nullptr) return nullptr;
  int32_t table = end->GetOwner()->GetTableNumber();
  if (table < 1 || table > INT16_MAX) return nullptr;
  if (field != nullptr) *field = int16_t(end->GetFieldNumber());
  return base->GetTableContextByNumber(int16_t(table), true);
}

VDBTableContext* VDBTableContext_dbzk::GetRelatedOneContext(int16_t field, int16_t* oneField) {
  mosa::VRefPtr<dbmg::CDBZkRelation> relation(RelFieldRelation(this, field));
  return GetRelatedTableContext(fBase, relation.Get(), true, oneField);
}

void VDBTableContext_dbzk::CollectOneTables(std::vector<VDBTableContext*>& out) {
  out.clear();
  RelCollectRelated(this, this, true, out);
}

void VDBTableContext_dbzk::CollectManyTables(std::vector<VDBTableContext*>& out) {
  out.clear();
  RelCollectRelated(this, this, false, out);
}

// ---- Top-level tables

bool VDBTableContext_dbzk_Table::RelateRecords(bool one, bool many, bool flag) {
  return RelRelateRecordsFrom(this, one, many, flag);
}

void VDBTableContext_dbzk_Table::RelateAllMany() { RelRelateManyOf(this, nullptr, 0); }

void VDBTableContext_dbzk_Table::RelateManyOfField(int16_t field, int32_t flag) {
  mosa::VRefPtr<dbmg::CDBZkField> engineField(fTable != nullptr ? fTable->RetainField(field) : nullptr);
  RelRelateManyOf(this, engineField.Get(), flag);
}

void VDBTableContext_dbzk_Table::RelateOneOfField(int16_t field, const mosa::VValue* value) {
  mosa::VRefPtr<dbmg::CDBZkRelation> relation(RelFieldRelation(this, field));
  if (!relation) return;
  auto* one = dynamic_cast<VDBTableContext_dbzk_Table*>(GetRelatedTableContext(fBase, relation.Get(), true, nullptr));
  if (one == nullptr || one == this) return;
  mosa::VRefPtr<dbmg::CDBZkQueryResult> result;
  if (dbmg::CDBZkRecord* record = RelCurrentEngineRecord(this)) {
    mosa::VRefPtr<dbmg::CDBZkQueryOptions> options(NewRelationLoadOptions(one->GetEngineTable(), one->IsReadOnly()));
    dbmg::CDBZkQueryResult* found = nullptr;
    mosa::VError err = relation->LoadOneSelection(record, options.Get(), &found, GetEngineContext(), value, 1);
    result = mosa::VRefPtr<dbmg::CDBZkQueryResult>(found);
    if (err != mosa::VE_OK) mosa::_ThrowError(err);
  }
  if (result && result->GetSelection() != nullptr) {
    one->SetSelection(result->GetSelection());
  } else {
    one->EmptySelection();
  }
  dbmg::CDBZkRecord* first = result ? result->GetFirstRecord() : nullptr;
  if (first != nullptr) {
    one->SetCurrentRecord(1, first);
  } else {
    one->UnloadRecord(false);
  }
}

bool VDBTableContext_dbzk_Table::RelateOneByValue(bool relateMany, int16_t field, int32_t engineFlag,
                                                  int16_t chooserField, bool recurse, VFormContext* form) {
  ContextList visited{this};
  bool answer = true;
  if (mosa::VRefPtr<dbmg::CDBZkRelation> relation = RelFieldRelation(this, field)) {
    int16_t oneField = 0;
    VDBTableContext* one = GetRelatedTableContext(fBase, relation.Get(), true, &oneField);
    answer = RelFindRelatedOneForValue(this, relation.Get(), relateMany, one, oneField, engineFlag, chooserField,
                                       recurse, form, visited);
    if (answer) {
      mosa::VValueSingle* stored = nullptr;
      mosa::VValueSingle* typed = nullptr;
      VDBRecord* oneRecord = one != nullptr ? one->GetCurrentRecord() : nullptr;
      if (oneRecord != nullptr && oneRecord->GetEngineRecord() != nullptr && fCurrent->GetEngineRecord() != nullptr &&
          oneRecord->GetFieldVValue(oneField, false, &stored, nullptr) == kRecordOK &&
          fCurrent->GetFieldVValue(field, false, &typed, nullptr) == kRecordOK && stored != nullptr &&
          typed != nullptr) {
        fCurrent->SetFieldVValue(field, stored, 0);
        fCurrent->TouchField(field);
      } else {
        answer = false;
      }
    }
  }
  if (relateMany) RelRelateRecordsFrom(this, false, true, false);
  return answer;
}

void VDBTableContext_dbzk_Table::BeginRelationGuard() {
  if (fBase != nullptr) fBase->GuardRelations(this, true);
}

void VDBTableContext_dbzk_Table::EndRelationGuard() {
  if (fBase != nullptr) fBase->GuardRelations(this, false);
}

bool VDBTableContext_dbzk_Table::SaveRelatedOneRecords() {
  ContextList visited{this};
  return RelSaveRelatedOnesFrom(this, visited);
}
