// Subtable values over the linked records of a subtable.
#include "platform/dbmg/core/DBZkSubtable.h"

#include <algorithm>

#include "platform/dbmg/core/DBZkBaseCore.h"

namespace dbmg {

namespace {
void Report(VError* err, VError e) {
  if (err) *err = e;
  if (e != VE_OK) PushDBZkError(e);
}
}  // namespace

CDBZkSubtableValue* CDBZkSubtableValue::New(CDBZkRecord* parent, int32_t field, CDBZkBaseContext* ctx, VError* err) {
  if (!parent || !ctx || parent->IsNew()) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  CDBZkBase* base = parent->GetTable()->GetOwner();
  DBZkBaseCore* c = base->Core();
  int32_t subTable = 0, linkField = 0;
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    const DBZkTableDef* pt = c->cat.Table(parent->GetTableNumber());
    const DBZkFieldDef* pf = pt ? pt->Field(field) : nullptr;
    if (!pf || pf->kind != VK_SUBTABLE) return Report(err, DBZkError(kErrBadArgument)), nullptr;
    for (const auto& r : c->cat.relations) {
      if (r.destTable != parent->GetTableNumber() || r.destField != field) continue;
      const DBZkTableDef* st = c->cat.Table(r.sourceTable);
      const DBZkFieldDef* sf = st ? st->Field(r.sourceField) : nullptr;
      if (sf && sf->kind == VK_SUBTABLE_KEY) {
        subTable = r.sourceTable;
        linkField = r.sourceField;
        break;
      }
    }
  }
  if (!subTable) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  auto* v = new CDBZkSubtableValue();
  v->fSub = base->RetainNthTable(subTable);
  v->fSelection = v->fSub->NewSelection(3);
  v->fParentRecno = parent->GetRecordNumber();
  v->fLinkField = linkField;
  VError e = v->SelectAll(ctx);
  if (e != VE_OK) {
    v->Release();
    return Report(err, e), nullptr;
  }
  Report(err, VE_OK);
  return v;
}

CDBZkSubtableValue::~CDBZkSubtableValue() {
  if (fSelection) fSelection->Release();
  if (fSub) fSub->Release();
}

VError CDBZkSubtableValue::Linked(CDBZkBaseContext* ctx, std::vector<int32_t>* out) {
  DBZkBaseCore* c = fSub->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = c->CheckData();
  if (e != VE_OK) return e;
  if (!ctx || ctx->GetOwnerBase() != fSub->GetOwner()) return DBZkError(kErrBadArgument);
  DBZkCell key(VK_SUBTABLE_KEY);
  key.SetLong8(fParentRecno);
  std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
  return c->dataStore->FindEqual(c->dataNs, *c->cat.Table(fSub->GetTableNumber()), {fLinkField}, {key}, out);
}

int64_t CDBZkSubtableValue::Count(CDBZkBaseContext* ctx, bool selectedOnly, VError* err) {
  if (selectedOnly) return Report(err, VE_OK), fSelection->Count();
  std::vector<int32_t> all;
  VError e = Linked(ctx, &all);
  Report(err, e);
  return e == VE_OK ? int64_t(all.size()) : 0;
}

VError CDBZkSubtableValue::SelectAll(CDBZkBaseContext* ctx) {
  std::vector<int32_t> all;
  VError e = Linked(ctx, &all);
  return e == VE_OK ? fSelection->FromRecordNumbers(all) : e;
}

VError CDBZkSubtableValue::SetSubSelection(const std::vector<int32_t>& recnos, CDBZkBaseContext* ctx) {
  std::vector<int32_t> all;
  VError e = Linked(ctx, &all);
  if (e != VE_OK) return e;
  for (int32_t r : recnos) {
    if (!std::binary_search(all.begin(), all.end(), r)) return DBZkError(kErrBadArgument);
  }
  return fSelection->FromRecordNumbers(recnos);
}

CDBZkRecord* CDBZkSubtableValue::GetSubRecord(int64_t pos, bool lock, CDBZkBaseContext* ctx, VError* err) {
  return fSelection->LoadRecordAt(pos, lock, ctx, err);
}

CDBZkRecord* CDBZkSubtableValue::AddSubRecord(CDBZkBaseContext* ctx, VError* err) {
  VError e = VE_OK;
  CDBZkRecord* r = fSub->NewRecord(ctx, &e);
  if (!r) return Report(err, e), nullptr;
  mosa::VValue* link = r->GetFieldValue(fLinkField, true, &e);
  if (link) static_cast<mosa::VValueSingle*>(link)->FromLong8(fParentRecno);
  if (!link || !r->Save(&e)) {
    r->Release();
    return Report(err, e), nullptr;
  }
  fSelection->AddRecord(r->GetRecordNumber(), true, ctx);
  Report(err, VE_OK);
  return r;
}

VError CDBZkSubtableValue::DeleteSubRecord(int64_t pos, CDBZkBaseContext* ctx) {
  int32_t r = fSelection->GetRecordNumberAt(pos);
  if (r < 0) return DBZkError(kErrBadArgument);
  VError e = fSub->DeleteRecord(r, ctx);
  if (e == VE_OK || e == DBZkError(kErrRecordNotFound)) fSelection->RemoveAt(pos);
  return e;
}

VError CDBZkSubtableValue::Sort(const std::vector<std::pair<int32_t, bool>>& fieldsAscending, CDBZkBaseContext* ctx) {
  return fSelection->Sort(fieldsAscending, ctx, nullptr);
}

}  // namespace dbmg
