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
  if (!record || record->GetTable() != this || !ctx || !out) return DBZkError(kErrBadArgument);
  DBZkBaseCore* c = fBase->Core();
  std::vector<DBZkRelationDef> rels;
  DBZkTableDef me;
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    for (const auto& r : c->cat.relations) if (r.destTable == fNumber) rels.push_back(r);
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

}  // namespace dbmg
