// Relation walks: related records of a record, selections related to a selection, triggers.
#include <deque>
#include <set>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/core/DBZkQuery.h"
#include "platform/dbmg/core/DBZkRelationOps.h"
#include "platform/dbmg/core/DBZkValues.h"

namespace dbmg {

namespace {

void Report(VError* err, VError e) {
  if (err) *err = e;
  if (e != VE_OK) PushDBZkError(e);
}

uint8_t FlagOf(const std::vector<uint8_t>& flags, int32_t table) {
  return table >= 1 && size_t(table) <= flags.size() ? flags[size_t(table - 1)] : kRelateLoadLocked;
}

// The record's value of a field as a cell of the field's kind.
VError KeyOf(CDBZkRecord* record, const DBZkFieldDef& f, DBZkCell* out) {
  *out = DBZkCell(DBZkValueKind(f.kind));
  VError e = VE_OK;
  mosa::VValue* v = record->GetFieldValue(f.number, false, &e);
  if (!v) return e;
  return ValueIntoCell(v, out);
}

VError FindRelated(DBZkBaseCore* c, int32_t table, int32_t field, const DBZkCell& key, std::vector<int32_t>* out) {
  out->clear();
  if (key.IsNull()) return VE_OK;
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = c->CheckData();
  if (e != VE_OK) return e;
  const DBZkTableDef* t = c->cat.Table(table);
  if (!t || !t->Field(field) || t->Field(field)->kind != key.GetValueKind()) return DBZkError(kErrBadArgument);
  std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
  return c->dataStore->FindEqual(c->dataNs, *t, {field}, {key}, out);
}

}  // namespace

void DBZkReleaseRelatedRecords(std::vector<DBZkRelatedRecord>* list) {
  for (auto& r : *list) {
    if (r.record) r.record->Release();
    if (r.selection) r.selection->Release();
  }
  list->clear();
}

DBZkTriggerManager* CDBZkBase::SetTriggerManager(DBZkTriggerManager* manager) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  DBZkTriggerManager* previous = fCore->triggers;
  fCore->triggers = manager;
  return previous;
}

VError CDBZkTable::RelateOne(CDBZkRecord* record, CDBZkBaseContext* ctx, const std::vector<uint8_t>& flags,
                             std::vector<DBZkRelatedRecord>* out) {
  if (!record || record->GetTable() != this || !ctx || !out) return DBZkError(kErrBadArgument);
  DBZkBaseCore* c = fBase->Core();
  // Breadth-first from the record through many-to-one relations; each table once.
  std::set<int32_t> visited{fNumber};
  std::deque<CDBZkRecord*> queue{record};
  while (!queue.empty()) {
    CDBZkRecord* from = queue.front();
    queue.pop_front();
    std::vector<DBZkRelationDef> rels;
    {
      std::lock_guard<std::recursive_mutex> g(c->mutex);
      for (const auto& r : c->cat.relations) if (r.sourceTable == from->GetTableNumber()) rels.push_back(r);
    }
    for (const auto& r : rels) {
      uint8_t flag = FlagOf(flags, r.destTable);
      if (flag == kRelateSkip || visited.count(r.destTable)) continue;
      visited.insert(r.destTable);
      DBZkCell key;
      {
        DBZkFieldDef f;
        {
          std::lock_guard<std::recursive_mutex> g(c->mutex);
          const DBZkTableDef* t = c->cat.Table(r.sourceTable);
          if (!t || !t->Field(r.sourceField)) return DBZkError(kErrBadArgument);
          f = *t->Field(r.sourceField);
        }
        VError e = KeyOf(from, f, &key);
        if (e != VE_OK) return e;
      }
      std::vector<int32_t> found;
      VError e = FindRelated(c, r.destTable, r.destField, key, &found);
      if (e != VE_OK) return e;
      DBZkRelatedRecord entry;
      entry.table = r.destTable;
      if (!found.empty()) {
        mosa::VRefPtr<CDBZkTable> dest(fBase->RetainNthTable(r.destTable));
        entry.record = dest->LoadRecord(found.front(), flag != kRelateReadOnly, ctx, &e);
        if (!entry.record && e != DBZkError(kErrRecordNotFound)) return e;
      }
      out->push_back(entry);
      if (entry.record) queue.push_back(entry.record);
    }
  }
  return VE_OK;
}

VError CDBZkTable::RelateMany(CDBZkRecord* record, CDBZkBaseContext* ctx, const std::vector<uint8_t>& flags,
                              std::vector<DBZkRelatedRecord>* out) {
  return RelateMany(record, ctx, flags, out, nullptr, 0, false, true);
}

VError CDBZkTable::RelateMany(CDBZkRecord* record, CDBZkBaseContext* ctx, const std::vector<uint8_t>& flags,
                              std::vector<DBZkRelatedRecord>* out, CDBZkField* field, int32_t, bool, bool) {
  if (!record || record->GetTable() != this || !ctx || !out) return DBZkError(kErrBadArgument);
  if (field && field->GetOwner() != this) return DBZkError(kErrBadArgument);
  DBZkBaseCore* c = fBase->Core();
  std::vector<DBZkRelationDef> rels;
  DBZkTableDef me;
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    for (const auto& r : c->cat.relations) {
      if (r.destTable == fNumber && (!field || r.destField == field->GetFieldNumber())) rels.push_back(r);
    }
    me = *c->cat.Table(fNumber);
  }
  for (const auto& r : rels) {
    if (FlagOf(flags, r.sourceTable) == kRelateSkip) continue;
    const DBZkFieldDef* f = me.Field(r.destField);
    if (!f) return DBZkError(kErrBadArgument);
    DBZkCell key;
    VError e = KeyOf(record, *f, &key);
    if (e != VE_OK) return e;
    std::vector<int32_t> found;
    if ((e = FindRelated(c, r.sourceTable, r.sourceField, key, &found)) != VE_OK) return e;
    mosa::VRefPtr<CDBZkTable> src(fBase->RetainNthTable(r.sourceTable));
    DBZkRelatedRecord entry;
    entry.table = r.sourceTable;
    entry.selection = src->NewSelection(3);
    entry.selection->FromRecordNumbers(found);
    out->push_back(entry);
  }
  return VE_OK;
}

VError CDBZkTable::RelateOneAndMany(CDBZkRecord* record, CDBZkBaseContext* ctx, const std::vector<uint8_t>& flags,
                                    std::vector<DBZkRelatedRecord>* out) {
  VError e = RelateOne(record, ctx, flags, out);
  return e == VE_OK ? RelateMany(record, ctx, flags, out) : e;
}

namespace {

CDBZkSelection* RelateThrough(CDBZkBase* base, CDBZkSelection* sel, CDBZkTable* dest,
                              std::vector<DBZkPredicate> hops, CDBZkBaseContext* ctx, VError* err) {
  std::unordered_set<int32_t> set(sel->RecordNumbers().begin(), sel->RecordNumbers().end());
  DBZkPredicate p;
  p.kind = DBZkPredicate::kInSet;
  p.set = &set;
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    DBZkPredicate h = *it;
    h.children.push_back(std::move(p));
    p = std::move(h);
  }
  std::vector<int32_t> found;
  VError e = DBZkRunQuery(dest, p, ctx, nullptr, nullptr, DBZkQueryPath::kAuto, &found);
  if (e != VE_OK) return Report(err, e), nullptr;
  CDBZkSelection* out = dest->NewSelection(3);
  out->FromRecordNumbers(found);
  Report(err, VE_OK);
  return out;
}

}  // namespace

CDBZkSelection* CDBZkBase::RelateSelectionToTable(CDBZkSelection* sel, CDBZkTable* dest, CDBZkBaseContext* ctx,
                                                  VError* err) {
  if (!sel || !dest || sel->GetTable()->GetOwner() != this || dest->GetOwner() != this) {
    return Report(err, DBZkError(kErrBadArgument)), nullptr;
  }
  std::vector<DBZkPredicate> hops;
  VError e = DBZkRelationPath(this, dest->GetTableNumber(), sel->GetTable()->GetTableNumber(), &hops);
  if (e != VE_OK) return Report(err, e), nullptr;
  return RelateThrough(this, sel, dest, std::move(hops), ctx, err);
}

CDBZkSelection* CDBZkBase::RelateSelectionByField(CDBZkSelection* sel, CDBZkField* field, CDBZkBaseContext* ctx,
                                                  VError* err) {
  if (!sel || !field || field->GetOwner() != sel->GetTable()) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  int32_t tn = sel->GetTable()->GetTableNumber(), fn = field->GetFieldNumber();
  DBZkPredicate hop;
  int32_t destTable = 0;
  {
    std::lock_guard<std::recursive_mutex> g(fCore->mutex);
    for (const auto& r : fCore->cat.relations) {
      if (r.sourceTable == tn && r.sourceField == fn) {
        destTable = r.destTable;
        hop.outerField = r.destField;
      } else if (r.destTable == tn && r.destField == fn) {
        destTable = r.sourceTable;
        hop.outerField = r.sourceField;
      } else {
        continue;
      }
      break;
    }
  }
  if (!destTable) return Report(err, DBZkError(kErrNotSupported)), nullptr;
  hop.kind = DBZkPredicate::kExists;
  hop.table = tn;
  hop.relatedField = fn;
  mosa::VRefPtr<CDBZkTable> dest(RetainNthTable(destTable));
  return RelateThrough(this, sel, dest.Get(), {hop}, ctx, err);
}

// Relation states and relation look-ups

namespace {

const DBZkRelationDef* RelationDefOf(DBZkBaseCore* c, int32_t n) {
  for (const auto& r : c->cat.relations) if (r.number == n) return &r;
  return nullptr;
}

bool IsSubtableLink(DBZkBaseCore* c, const DBZkRelationDef& r) {
  const DBZkTableDef* t = c->cat.Table(r.sourceTable);
  const DBZkFieldDef* f = t ? t->Field(r.sourceField) : nullptr;
  return f && f->kind == VK_SUBTABLE_KEY;
}

bool IsRelationState(uint8_t state) {
  return state == kRelationStateAutomatic || state == kRelationStateManual || state == kRelationStateDefault;
}

uint8_t StateIn(const std::map<int32_t, uint8_t>& states, const CDBZkRelation* relation) {
  if (!relation) return kRelationStateDefault;
  auto it = states.find(relation->GetRelationNumber());
  return it == states.end() ? kRelationStateDefault : it->second;
}

// Relations of table whose source (manyToOne) or destination end is at it, in catalogue order.
VError RelationsOfTable(CDBZkBase* base, int32_t table, bool manyToOne, int32_t withoutSubtables,
                        std::vector<mosa::VRefPtr<CDBZkRelation>>& list) {
  list.clear();
  DBZkBaseCore* c = base->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  for (const auto& r : c->cat.relations) {
    if ((manyToOne ? r.sourceTable : r.destTable) != table) continue;
    if (withoutSubtables && IsSubtableLink(c, r)) continue;
    auto it = c->relations.find(r.number);
    if (it != c->relations.end()) list.push_back(mosa::VRefPtr<CDBZkRelation>::Retained(it->second));
  }
  return VE_OK;
}

// The one table's record numbers whose destination field matches the key (the source field's kind).
VError FindOneRecords(CDBZkBase* base, const DBZkRelationDef& r, const DBZkCell& key, int32_t flag,
                      CDBZkBaseContext* ctx, std::vector<int32_t>* out) {
  out->clear();
  if (key.IsNull()) return VE_OK;
  DBZkBaseCore* c = base->Core();
  if (flag == 0) return FindRelated(c, r.destTable, r.destField, key, out);
  mosa::VRefPtr<CDBZkTable> dest(base->RetainNthTable(r.destTable));
  if (!dest) return DBZkError(kErrBadArgument);
  DBZkPredicate p;
  p.kind = DBZkPredicate::kCompare;
  p.field = r.destField;
  p.comparator = kCompEqual;
  p.value = key;
  return DBZkRunQuery(dest.Get(), p, ctx, nullptr, nullptr, DBZkQueryPath::kAuto, out);
}

// The key of the relation for the many record: value when given, else its source field's value.
VError RelationKey(DBZkBaseCore* c, const DBZkRelationDef& r, CDBZkRecord* many, const mosa::VValue* value,
                   DBZkCell* key) {
  DBZkFieldDef f;
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    const DBZkTableDef* t = c->cat.Table(r.destTable);
    if (!t || !t->Field(r.destField)) return DBZkError(kErrBadArgument);
    f = *t->Field(r.destField);
  }
  if (value) {
    *key = DBZkCell(DBZkValueKind(f.kind));
    return ValueIntoCell(value, key);
  }
  if (!many || many->GetTableNumber() != r.sourceTable) return DBZkError(kErrBadArgument);
  DBZkFieldDef sf;
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    sf = *c->cat.Table(r.sourceTable)->Field(r.sourceField);
  }
  VError e = KeyOf(many, sf, key);
  if (e != VE_OK || key->IsNull() || sf.kind == f.kind) return e;
  // A source of another kind is compared as the destination's kind.
  mosa::VValue* v = many->GetFieldValue(r.sourceField, false, &e);
  if (!v) return e;
  *key = DBZkCell(DBZkValueKind(f.kind));
  return ValueIntoCell(v, key);
}

// The relation's definition and the one records of the many record (value, when given, instead of
// its source field's value).
VError OneRecordsOf(CDBZkBase* base, int32_t number, CDBZkRecord* many, const mosa::VValue* value, int32_t flag,
                    CDBZkBaseContext* ctx, DBZkRelationDef* r, std::vector<int32_t>* found) {
  DBZkBaseCore* c = base->Core();
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    const DBZkRelationDef* d = RelationDefOf(c, number);
    if (!d) return DBZkError(kErrBadArgument);
    *r = *d;
  }
  DBZkCell key;
  VError e = RelationKey(c, *r, many, value, &key);
  return e == VE_OK ? FindOneRecords(base, *r, key, flag, ctx, found) : e;
}

}  // namespace

uint8_t CDBZkBaseContext::GetRelationOneState(const CDBZkRelation* relation) const {
  return StateIn(fOneStates, relation);
}

uint8_t CDBZkBaseContext::GetRelationManyState(const CDBZkRelation* relation) const {
  return StateIn(fManyStates, relation);
}

VError CDBZkBaseContext::SetRelationOneState(const CDBZkRelation* relation, uint8_t state) {
  if (!relation || !IsRelationState(state)) return DBZkError(kErrBadArgument);
  fOneStates[relation->GetRelationNumber()] = state;
  return VE_OK;
}

VError CDBZkBaseContext::SetRelationManyState(const CDBZkRelation* relation, uint8_t state) {
  if (!relation || !IsRelationState(state)) return DBZkError(kErrBadArgument);
  fManyStates[relation->GetRelationNumber()] = state;
  return VE_OK;
}

bool CDBZkRelation::IsAutoLoadOne(CDBZkBaseContext*) const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkRelationDef* r = RelationDefOf(fBase->Core(), fNumber);
  return r && (r->flags & kRelationAutoLoadOne) != 0;
}

bool CDBZkRelation::IsAutoLoadMany(CDBZkBaseContext*) const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkRelationDef* r = RelationDefOf(fBase->Core(), fNumber);
  return r && (r->flags & kRelationAutoLoadMany) != 0;
}

VError CDBZkRelation::SetAutoLoad(bool one, bool many) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (!c->CatalogueWritable()) return DBZkError(kErrFileNotWritable);
  for (auto& r : c->cat.relations) {
    if (r.number != fNumber) continue;
    uint32_t old = r.flags;
    r.flags = (old & ~(kRelationAutoLoadOne | kRelationAutoLoadMany)) | (one ? kRelationAutoLoadOne : 0) |
              (many ? kRelationAutoLoadMany : 0);
    VError e = c->SaveCatalogue(0);
    if (e != VE_OK) r.flags = old;
    return e;
  }
  return DBZkError(kErrBadArgument);
}

VError CDBZkRelation::FindRelatedOne(CDBZkRecord* many, CDBZkSelection** selection, CDBZkBaseContext* ctx,
                                     int32_t flag, int32_t) {
  if (!selection || !ctx) return DBZkError(kErrBadArgument);
  *selection = nullptr;
  DBZkRelationDef r;
  std::vector<int32_t> found;
  VError e = OneRecordsOf(fBase, fNumber, many, nullptr, flag, ctx, &r, &found);
  if (e != VE_OK) return e;
  mosa::VRefPtr<CDBZkTable> dest(fBase->RetainNthTable(r.destTable));
  if (!dest) return DBZkError(kErrBadArgument);
  CDBZkSelection* out = dest->NewSelection(3);
  if ((e = out->FromRecordNumbers(found)) != VE_OK) {
    out->Release();
    return e;
  }
  *selection = out;
  return VE_OK;
}

VError CDBZkRelation::LoadOneSelection(CDBZkRecord* many, CDBZkQueryOptions* options, CDBZkQueryResult** result,
                                       CDBZkBaseContext* ctx, const mosa::VValue* value, int32_t) {
  if (!result || !ctx) return DBZkError(kErrBadArgument);
  *result = nullptr;
  DBZkRelationDef r;
  std::vector<int32_t> found;
  VError e = OneRecordsOf(fBase, fNumber, many, value, 0, ctx, &r, &found);
  if (e != VE_OK) return e;
  if (options && options->GetSourceSelection()) {
    const auto& within = options->GetSourceSelection()->RecordNumbers();
    std::unordered_set<int32_t> keep(within.begin(), within.end());
    std::erase_if(found, [&](int32_t n) { return !keep.count(n); });
  }
  if (options && options->GetRecordLimit() >= 0 && int64_t(found.size()) > options->GetRecordLimit())
    found.resize(size_t(options->GetRecordLimit()));
  mosa::VRefPtr<CDBZkTable> dest(fBase->RetainNthTable(r.destTable));
  if (!dest) return DBZkError(kErrBadArgument);
  mosa::VRefPtr<CDBZkSelection> selection(dest->NewSelection(3));
  if ((e = selection->FromRecordNumbers(found)) != VE_OK) return e;
  mosa::VRefPtr<CDBZkRecord> first;
  if (!found.empty()) {
    first = mosa::VRefPtr<CDBZkRecord>(dest->LoadRecord(found.front(), options && options->IsWritable(), ctx, &e));
    if (!first) return e;
  }
  *result = dest->NewQueryResult(selection.Get(), nullptr, nullptr, first.Get());
  return VE_OK;
}

VError CDBZkField::GetRelations(std::vector<mosa::VRefPtr<CDBZkRelation>>& list, int32_t which,
                                CDBZkBaseContext*) const {
  list.clear();
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  const int32_t table = fTable->GetTableNumber();
  for (const auto& r : c->cat.relations) {
    bool at = which ? (r.sourceTable == table && r.sourceField == fNumber)
                    : (r.destTable == table && r.destField == fNumber);
    if (!at) continue;
    auto it = c->relations.find(r.number);
    if (it != c->relations.end()) list.push_back(mosa::VRefPtr<CDBZkRelation>::Retained(it->second));
  }
  return VE_OK;
}

VError CDBZkTable::GetManyToOneRelations(std::vector<mosa::VRefPtr<CDBZkRelation>>& list, int32_t withoutSubtables,
                                         CDBZkBaseContext*) const {
  return RelationsOfTable(fBase, fNumber, true, withoutSubtables, list);
}

VError CDBZkTable::GetOneToManyRelations(std::vector<mosa::VRefPtr<CDBZkRelation>>& list, int32_t withoutSubtables,
                                         CDBZkBaseContext*) const {
  return RelationsOfTable(fBase, fNumber, false, withoutSubtables, list);
}

}  // namespace dbmg
