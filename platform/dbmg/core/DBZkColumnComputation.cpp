// Column computations and sorts by fields and expressions.
#include "platform/dbmg/core/DBZkColumnComputation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/core/DBZkQuery.h"
#include "platform/dbmg/core/DBZkValues.h"

namespace dbmg {

namespace {
constexpr size_t kChunk = 500;

bool IsIntegerKind(int k) {
  return k == VK_BOOLEAN || k == VK_BYTE || k == VK_WORD || k == VK_LONG || k == VK_LONG8 || k == VK_TIME ||
         k == VK_DURATION;
}

// Values of one field for the selection's records, in selection order (null cells for missing rows).
VError ReadKeys(CDBZkSelection* sel, CDBZkBaseContext* ctx, int32_t field, std::vector<DBZkCell>* out,
                mosa::VRefPtr<CDBZkIntlManager>* intl) {
  DBZkBaseCore* c = sel->GetTable()->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = c->CheckData();
  if (e != VE_OK) return e;
  if (!ctx || ctx->GetOwnerBase() != sel->GetTable()->GetOwner()) return DBZkError(kErrBadArgument);
  if (intl) *intl = mosa::VRefPtr<CDBZkIntlManager>::Retained(c->intl);
  const DBZkTableDef* t = c->cat.Table(sel->GetTable()->GetTableNumber());
  const DBZkFieldDef* f = t ? t->Field(field) : nullptr;
  if (!f) return DBZkError(kErrBadArgument);
  std::vector<std::pair<int32_t, DBZkCell>> column;
  {
    std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
    if ((e = c->dataStore->ReadColumn(c->dataNs, *t, field, &column)) != VE_OK) return e;
  }
  std::unordered_map<int32_t, size_t> at;
  const auto& recnos = sel->RecordNumbers();
  for (size_t i = 0; i < recnos.size(); ++i) at.emplace(recnos[i], i);
  out->assign(recnos.size(), DBZkCell(DBZkValueKind(f->kind)));
  for (auto& rv : column) {
    auto it = at.find(rv.first);
    if (it != at.end()) (*out)[it->second] = std::move(rv.second);
  }
  return VE_OK;
}

mosa::VValue* NumberValue(bool integer, double real, int64_t whole) {
  mosa::VValue* v = mosa::VValueInfo::NewValue(integer ? VK_LONG8 : VK_REAL);
  if (integer) static_cast<mosa::VValueSingle*>(v)->FromLong8(whole);
  else static_cast<mosa::VValueSingle*>(v)->FromReal(real);
  return v;
}

}  // namespace

CDBZkColumnComputation::~CDBZkColumnComputation() {
  for (auto& c : fColumns) c.field->Release();
}

VError CDBZkColumnComputation::SetField(CDBZkField* field, int32_t computation) {
  if (!field || computation < kComputeSum || computation > kComputeCount) return DBZkError(kErrBadArgument);
  int k = field->GetValueKind();
  bool numeric = IsIntegerKind(k) || k == VK_REAL;
  if (!numeric && computation != kComputeMin && computation != kComputeMax && computation != kComputeCount) {
    return DBZkError(kErrBadArgument);
  }
  field->Retain();
  fColumns.push_back({field, computation, nullptr});
  return VE_OK;
}

VError CDBZkColumnComputation::Compute(CDBZkSelection* sel, CDBZkBaseContext* ctx, DBZkProgress* progress,
                                       CDBZkRecord*) {
  if (!sel) return DBZkError(kErrBadArgument);
  for (auto& col : fColumns) col.result.reset();
  if (progress && !progress->Progress(0, sel->Count())) return DBZkError(kErrCancelled);
  for (auto& col : fColumns) {
    if (col.field->GetOwner() != sel->GetTable()) return DBZkError(kErrBadArgument);
    std::vector<DBZkCell> cells;
    mosa::VRefPtr<CDBZkIntlManager> intl;
    VError e = ReadKeys(sel, ctx, col.field->GetFieldNumber(), &cells, &intl);
    if (e != VE_OK) return e;
    int k = col.field->GetValueKind();
    bool integer = IsIntegerKind(k);
    int64_t count = 0, wholeSum = 0;
    double sum = 0, squares = 0;
    const DBZkCell* best = nullptr;
    for (const auto& cell : cells) {
      if (cell.IsNull()) continue;
      ++count;
      double x = integer ? double(cell.GetLong8()) : cell.GetReal();
      if (integer) wholeSum += cell.GetLong8();
      sum += x;
      squares += x * x;
      if (col.computation == kComputeMin || col.computation == kComputeMax) {
        int r = best ? DBZkCompareCells(cell, *best, intl.Get()) : 0;
        if (!best || (col.computation == kComputeMin ? r < 0 : r > 0)) best = &cell;
      }
    }
    switch (col.computation) {
      case kComputeSum: col.result.reset(NumberValue(integer, sum, wholeSum)); break;
      case kComputeAverage:
        col.result.reset(NumberValue(false, count ? sum / double(count) : 0, 0));
        if (!count) col.result->SetNull(true);
        break;
      case kComputeSumOfSquares: col.result.reset(NumberValue(false, squares, 0)); break;
      case kComputeCount: col.result.reset(NumberValue(true, 0, count)); break;
      default: {
        col.result.reset(NewValueForKind(DBZkValueKind(k)));
        if (!col.result) return DBZkError(kErrNotSupported);
        if (best) CellIntoValue(*best, col.result.get());
        else col.result->SetNull(true);
      }
    }
  }
  if (progress) progress->Progress(sel->Count(), sel->Count());
  return VE_OK;
}

const mosa::VValue* CDBZkColumnComputation::GetResult(int32_t n) const {
  return n >= 0 && size_t(n) < fColumns.size() ? fColumns[size_t(n)].result.get() : nullptr;
}

CDBZkSortCriteria* CDBZkTable::NewSortCriteria() { return new CDBZkSortCriteria(); }

CDBZkSortCriteria::~CDBZkSortCriteria() {
  for (auto& k : fKeys) {
    if (k.field) k.field->Release();
    if (k.expr) k.expr->Release();
  }
}

VError CDBZkSortCriteria::AddSortField(CDBZkField* field, bool ascending) {
  if (!field) return DBZkError(kErrBadArgument);
  field->Retain();
  fKeys.push_back({field, nullptr, ascending});
  return VE_OK;
}

VError CDBZkSortCriteria::AddSortExpression(DBZkLanguageExpression* expr, bool ascending) {
  if (!expr) return DBZkError(kErrBadArgument);
  expr->Retain();
  fKeys.push_back({nullptr, expr, ascending});
  return VE_OK;
}

VError CDBZkSortCriteria::SortSelection(CDBZkSelection* sel, CDBZkBaseContext* ctx, DBZkProgress* progress) const {
  if (!sel || !ctx) return DBZkError(kErrBadArgument);
  std::vector<int32_t> recnos = sel->RecordNumbers();
  if (fKeys.empty() || recnos.size() < 2) return VE_OK;
  std::vector<std::vector<DBZkCell>> keys(fKeys.size());
  mosa::VRefPtr<CDBZkIntlManager> intl;
  for (size_t k = 0; k < fKeys.size(); ++k) {
    if (fKeys[k].field) {
      if (fKeys[k].field->GetOwner() != sel->GetTable()) return DBZkError(kErrBadArgument);
      VError e = ReadKeys(sel, ctx, fKeys[k].field->GetFieldNumber(), &keys[k], &intl);
      if (e != VE_OK) return e;
      continue;
    }
    if (!intl) {
      DBZkBaseCore* c = sel->GetTable()->GetOwner()->Core();
      std::lock_guard<std::recursive_mutex> g(c->mutex);
      intl = mosa::VRefPtr<CDBZkIntlManager>::Retained(c->intl);
    }
    keys[k].reserve(recnos.size());
    for (size_t i = 0; i < recnos.size(); ++i) {
      if (progress && i % kChunk == 0 && !progress->Progress(int64_t(i), int64_t(recnos.size()))) {
        return DBZkError(kErrCancelled);
      }
      VError e = VE_OK;
      mosa::VRefPtr<CDBZkRecord> r(sel->GetTable()->LoadRecord(recnos[i], false, ctx, &e));
      DBZkCell cell;
      if (r) {
        std::unique_ptr<mosa::VValue> v(fKeys[k].expr->EvaluateToValue(ctx, 0, r.Get(), &e, nullptr));
        if (e != VE_OK) return e;
        if (v && !v->IsNull()) {
          DBZkCell typed{v->GetValueKind() == VK_STRING ? VK_STRING : v->GetValueKind()};
          if (ValueIntoCell(v.get(), &typed) == VE_OK) cell = std::move(typed);
        }
      } else if (e != DBZkError(kErrRecordNotFound)) {
        return e;
      }
      keys[k].push_back(std::move(cell));
    }
  }
  std::vector<size_t> order(recnos.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    for (size_t k = 0; k < keys.size(); ++k) {
      int r = DBZkCompareCells(keys[k][x], keys[k][y], intl.Get());
      if (r != 0) return fKeys[k].ascending ? r < 0 : r > 0;
    }
    return false;
  });
  std::vector<int32_t> sorted(recnos.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = recnos[order[i]];
  return sel->FromRecordNumbers(sorted);
}

}  // namespace dbmg
