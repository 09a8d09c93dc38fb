// Column computations over a selection and sort criteria with fields and expressions.
#pragma once

#include <memory>
#include <vector>

#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/dbmg/core/DBZkEngine.h"

namespace dbmg {

enum DBZkComputation : int32_t {
  kComputeSum = 1,
  kComputeAverage = 2,
  kComputeMin = 3,
  kComputeMax = 4,
  kComputeSumOfSquares = 5,
  kComputeCount = 6,
};

// Results over the non-null values of a field in a selection's records.
class CDBZkColumnComputation : public mosa::IRefCountable {
public:
  CDBZkColumnComputation() = default;
  ~CDBZkColumnComputation() override;
  // Adds a column to compute; results are numbered from 0 in this order.
  VError SetField(CDBZkField* field, int32_t computation);
  // record: not used (kept for the callers' argument list).
  VError Compute(CDBZkSelection* sel, CDBZkBaseContext* ctx, DBZkProgress* progress, CDBZkRecord* record);
  // Owned by the computation; null before Compute. Sum and count of nothing are 0, the others null.
  // Sums of integer fields and counts are 64-bit integers, averages and sums of squares reals,
  // minimum and maximum values of the field's kind.
  const mosa::VValue* GetResult(int32_t n) const;

private:
  struct Column {
    CDBZkField* field;  // retained
    int32_t computation;
    std::unique_ptr<mosa::VValue> result;
  };
  std::vector<Column> fColumns;
};

// Sort keys: fields of the selection's table and expressions computed per record. Sorts are stable;
// text follows the base's collation; nulls come first ascending.
class CDBZkSortCriteria : public mosa::IRefCountable {
public:
  ~CDBZkSortCriteria() override;
  VError AddSortField(CDBZkField* field, bool ascending);
  VError AddSortExpression(DBZkLanguageExpression* expr, bool ascending);
  int32_t Count() const { return int32_t(fKeys.size()); }
  // Keys are gathered first (expressions called with nothing open), then the selection is sorted.
  // Cancelled: 1093, the selection unchanged.
  VError SortSelection(CDBZkSelection* sel, CDBZkBaseContext* ctx, DBZkProgress* progress) const;

private:
  struct Key {
    CDBZkField* field = nullptr;               // retained
    DBZkLanguageExpression* expr = nullptr;    // retained
    bool ascending = true;
  };
  std::vector<Key> fKeys;
};

}  // namespace dbmg
