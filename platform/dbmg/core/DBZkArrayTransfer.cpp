// Selections to and from the program's arrays.
#include <memory>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/dbmg/core/DBZkValues.h"

namespace dbmg {

namespace {
constexpr int64_t kChunk = 500;
}

VError CDBZkSelection::ToArrays(DBZkCollectionManager* coll, CDBZkBaseContext* ctx, int64_t first, int64_t last,
                                DBZkProgress* progress) {
  if (!coll || !ctx) return DBZkError(kErrBadArgument);
  if (last < 0 || last > Count()) last = Count();
  if (first < 1) first = 1;
  int64_t rows = last >= first ? last - first + 1 : 0;
  // The positions are copied: callbacks may change the selection.
  std::vector<int32_t> recnos(fRecords.begin() + std::ptrdiff_t(first - 1),
                              fRecords.begin() + std::ptrdiff_t(first - 1 + rows));
  int32_t columns = coll->GetColumnCount();
  for (int32_t c = 1; c <= columns; ++c) {
    CDBZkField* f = coll->GetColumnField(c);
    if (f && f->GetOwner() != fTable) return DBZkError(kErrBadArgument);
  }
  VError e = coll->SetRowCount(rows, false);
  if (e != VE_OK) return e;
  for (int64_t i = 0; i < rows; ++i) {
    if (progress && i % kChunk == 0 && !progress->Progress(i, rows)) {
      coll->SetRowCount(i, false);  // the rows copied so far
      return DBZkError(kErrCancelled);
    }
    mosa::VRefPtr<CDBZkRecord> r(fTable->LoadRecord(recnos[size_t(i)], false, ctx, &e));
    if (!r) return e;
    for (int32_t c = 1; c <= columns; ++c) {
      CDBZkField* f = coll->GetColumnField(c);
      if (f && f->GetFieldNumber() != 0) {
        mosa::VValue* v = r->GetFieldValue(f->GetFieldNumber(), false, &e);
        if (!v) return e;
        e = coll->SetValue(i + 1, c, *v);
      } else {
        std::unique_ptr<mosa::VValue> n(mosa::VValueInfo::NewValue(VK_LONG));
        static_cast<mosa::VValueSingle*>(n.get())->FromLong(recnos[size_t(i)]);
        e = coll->SetValue(i + 1, c, *n);
      }
      if (e != VE_OK) return e;
    }
  }
  if (progress) progress->Progress(rows, rows);
  return VE_OK;
}

VError CDBZkSelection::FromArrays(DBZkCollectionManager* coll, CDBZkBaseContext* ctx, int32_t, int32_t,
                                  CDBZkSet* locked, DBZkProgress* progress) {
  if (!coll || !ctx) return DBZkError(kErrBadArgument);
  int64_t rows = coll->GetRowCount();
  int32_t columns = coll->GetColumnCount();
  for (int32_t c = 1; c <= columns; ++c) {
    CDBZkField* f = coll->GetColumnField(c);
    if (f && f->GetOwner() != fTable) return DBZkError(kErrBadArgument);
  }
  VError result = VE_OK;
  for (int64_t row = 1; row <= rows; ++row) {
    if (progress && (row - 1) % kChunk == 0 && !progress->Progress(row - 1, rows)) return DBZkError(kErrCancelled);
    VError e = VE_OK;
    mosa::VRefPtr<CDBZkRecord> r;
    bool existing = row <= Count();
    if (existing) {
      r = mosa::VRefPtr<CDBZkRecord>(fTable->LoadRecord(fRecords[size_t(row - 1)], true, ctx, &e));
      if (r && r->IsReadOnly()) {
        if (locked) locked->Add(r->GetRecordNumber());
        continue;
      }
    } else {
      r = mosa::VRefPtr<CDBZkRecord>(fTable->NewRecord(ctx, &e));
    }
    if (!r) {
      if (result == VE_OK) result = e;
      continue;
    }
    for (int32_t c = 1; c <= columns && e == VE_OK; ++c) {
      CDBZkField* f = coll->GetColumnField(c);
      if (!f || f->GetFieldNumber() == 0) continue;  // record numbers are not written back
      mosa::VValue* in = nullptr;
      bool made = false;
      e = coll->GetValue(row, c, &in, &made);
      std::unique_ptr<mosa::VValue> owned(made ? in : nullptr);
      if (e != VE_OK || !in) break;
      mosa::VValue* v = r->GetFieldValue(f->GetFieldNumber(), true, &e);
      if (!v) break;
      DBZkCell cell{StoredFieldKind(f->GetValueKind())};
      if ((e = ValueIntoCell(in, &cell)) == VE_OK) CellIntoValue(cell, v);
    }
    if (e == VE_OK && !r->Save(&e)) {
      if (result == VE_OK) result = e;
      continue;
    }
    if (e != VE_OK) {
      if (result == VE_OK) result = e;
      continue;
    }
    if (!existing) {
      fRecords.push_back(r->GetRecordNumber());
      Touch();
    }
  }
  if (progress) progress->Progress(rows, rows);
  return result;
}

}  // namespace dbmg
