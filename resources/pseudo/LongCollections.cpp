// Collections of 32-bit numbers for the storage engine.
#include "resources/pseudo/LongCollections.h"

#include <new>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkTypes.h"
#include "platform/mosa/core/VValue.h"

namespace {

int32_t LongOf(const mosa::VValue& value) {
  const auto* single = dynamic_cast<const mosa::VValueSingle*>(&value);
  return single != nullptr ? single->GetLong() : 0;
}

// Resizes, new elements 0; false (vector unchanged) when it cannot grow.
bool Resize(std::vector<int32_t>& v, int64_t count) {
  if (count < 0 || uint64_t(count) > v.max_size()) return false;
  try {
    v.resize(size_t(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// ---- SimpleLongCollection

mosa::VError SimpleLongCollection::SetRowCount(int64_t count, bool) {
  if (fValues == nullptr || !Resize(*fValues, count)) return mosa::VE_MOSA_UNKNOWN_ERROR;
  return mosa::VE_OK;
}

int64_t SimpleLongCollection::GetRowCount() { return fValues != nullptr ? int64_t(fValues->size()) : 0; }

mosa::VError SimpleLongCollection::SetValue(int64_t row, int32_t, const mosa::VValue& value) {
  if (fValues == nullptr || row < 1 || row > int64_t(fValues->size())) return mosa::VE_MOSA_UNKNOWN_ERROR;
  (*fValues)[size_t(row - 1)] = LongOf(value);
  return mosa::VE_OK;
}

mosa::VError SimpleLongCollection::SetRawValue(int64_t, int32_t, const void*, dbmg::DBZkValueKind, bool*) {
  return mosa::VE_MOSA_UNIMPLEMENTED;
}

mosa::VError SimpleLongCollection::GetValue(int64_t, int32_t, mosa::VValue** out, bool* made) {
  if (out != nullptr) *out = nullptr;
  if (made != nullptr) *made = false;
  return mosa::VE_OK;
}

mosa::VError SimpleLongCollection::AppendValue(int32_t column, const mosa::VValue& value) {
  mosa::VError err = SetRowCount(GetRowCount() + 1, false);
  if (err != mosa::VE_OK) return err;
  return SetValue(GetRowCount(), column, value);
}

mosa::VError SimpleLongCollection::WriteToStream(mosa::VStream*) { return dbmg::DBZkError(dbmg::kErrNotSupported); }

// ---- VCollection_sLONG

VCollection_sLONG::VCollection_sLONG(dbmg::CDBZkTable* table, int32_t fieldNumber) {
  if (table != nullptr) fColumn = table->RetainField(fieldNumber);
}

VCollection_sLONG::~VCollection_sLONG() {
  if (fColumn != nullptr) fColumn->Release();
}

mosa::VError VCollection_sLONG::SetRowCount(int64_t count, bool clear) {
  std::vector<int32_t> next;
  if (!clear) next = fValues;
  if (!Resize(next, count)) return mosa::VE_MOSA_MEMORY_FULL;
  fValues.swap(next);
  return mosa::VE_OK;
}

mosa::VError VCollection_sLONG::SetValue(int64_t row, int32_t, const mosa::VValue& value) {
  if (row >= 1 && row <= int64_t(fValues.size())) fValues[size_t(row - 1)] = LongOf(value);
  return mosa::VE_OK;
}

mosa::VError VCollection_sLONG::SetRawValue(int64_t, int32_t, const void*, dbmg::DBZkValueKind, bool*) {
  return mosa::VE_MOSA_UNIMPLEMENTED;
}

mosa::VError VCollection_sLONG::GetValue(int64_t, int32_t, mosa::VValue** out, bool* made) {
  if (out != nullptr) *out = nullptr;
  if (made != nullptr) *made = false;
  return mosa::VE_MOSA_MEMORY_FULL;
}

mosa::VError VCollection_sLONG::AppendValue(int32_t, const mosa::VValue&) { return mosa::VE_MOSA_MEMORY_FULL; }

mosa::VError VCollection_sLONG::WriteToStream(mosa::VStream*) { return dbmg::DBZkError(dbmg::kErrNotSupported); }
