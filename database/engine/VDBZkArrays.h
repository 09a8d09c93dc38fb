// Language arrays handed to the engine: arrays of values a query tests fields against (compact
// native elements, or sorted framework values) and the collection of array columns that
// selections are copied into and out of. Both array kinds travel in streams ('dscv', 'dsvv').
//
// The arrays of values are given as their value cells (owned by the caller); the columns of a
// transfer as array accessors.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "database/VDBTableContext.h"
#include "language/values/ValueCell.h"
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace dbmg {
class CDBZkField;
}
namespace oldmosa {
class VDBZkTableProxy;
}

constexpr mosa::OsType kCompactArraySignature = mosa::FourCC("dscv");
constexpr mosa::OsType kValueArraySignature = mosa::FourCC("dsvv");
constexpr mosa::OsType kArrayCollectionSignature = mosa::FourCC("caso");

// Whether an array of arrayKind can be tested compactly against a field of fieldKind.
bool CanUseCompactArray(uint8_t fieldKind, uint8_t arrayKind);

// Elements kept in native form, sorted; looked up by binary search.
class VDBZkDataSourceArray_cv : public mosa::VObject, public dbmg::DBZkArrayOfValues {
 public:
  // array: a language array cell (not kept); fieldKind: the engine kind of the queried field.
  VDBZkDataSourceArray_cv(const ValueCell& array, uint8_t fieldKind);
  VDBZkDataSourceArray_cv() = default;  // for the stream reader

  bool ContainsValue(const mosa::VValue* value, const dbmg::DBZkCompareOptions& options) override;
  bool ContainsRawValue(const void* raw, const dbmg::DBZkCompareOptions& options) override;
  const void* GetDataPointer() override { return fData; }
  int32_t GetCount() override { return fCount; }
  mosa::VError WriteToStream(mosa::VStream* stream) override;
  mosa::OsType GetSignature() override { return kCompactArraySignature; }
  bool CanUseIndexForAll(dbmg::CDBZkIntlManager* intl) override;

  uint8_t GetFieldKind() const { return fFieldKind; }
  uint8_t GetArrayKind() const { return fArrayKind; }
  // Text element i (0 to count) of a text array.
  const mosa::VString* GetText(int32_t i) const;
  // Reads the 'dscv' form; false (the object empty) on any failure.
  mosa::VError ReadFromStream(mosa::VStream* stream);

 private:
  void Clear();
  void PrepareData();
  uint8_t fFieldKind = 0;
  uint8_t fArrayKind = 0;
  int32_t fCount = 0;
  bool fTruePresent = false;
  bool fFalsePresent = false;
  std::vector<int16_t> fWords;
  std::vector<int32_t> fLongs;
  std::vector<int64_t> fLong8s;  // 64-bit integers, time stamps or durations (ms)
  std::vector<double> fReals;
  std::vector<mosa::VString> fTexts;  // elements 0..n, 1..n sorted
  const void* fData = nullptr;
};

// Framework values sorted ascending (diacritics considered).
class VDBZkDataSourceArray_vvalue : public mosa::VObject, public dbmg::DBZkArrayOfValues {
 public:
  VDBZkDataSourceArray_vvalue(const ValueCell& array, uint8_t fieldKind);
  VDBZkDataSourceArray_vvalue() = default;
  ~VDBZkDataSourceArray_vvalue() override;

  bool ContainsValue(const mosa::VValue* value, const dbmg::DBZkCompareOptions& options) override;
  bool ContainsRawValue(const void* raw, const dbmg::DBZkCompareOptions& options) override;
  const void* GetDataPointer() override { return nullptr; }
  int32_t GetCount() override { return int32_t(fValues.size()); }
  mosa::VError WriteToStream(mosa::VStream* stream) override;
  mosa::OsType GetSignature() override { return kValueArraySignature; }
  bool CanUseIndexForAll(dbmg::CDBZkIntlManager* intl) override;

  const mosa::VValueSingle* GetFirst() const { return fValues.empty() ? nullptr : fValues.front(); }
  const mosa::VValueSingle* GetLast() const { return fValues.empty() ? nullptr : fValues.back(); }
  // Lookup with an explicit comparison: whole value, or beginning of the value (texts).
  bool Find(const mosa::VValueSingle& value, bool diacritical, bool beginsWith) const;
  mosa::VError ReadFromStream(mosa::VStream* stream);

 private:
  void Clear();
  void Sort();
  std::vector<mosa::VValueSingle*> fValues;  // owned
};

// The columns of an array transfer: one array binding each (field 0: record numbers).
class VCollection_ArraySources : public mosa::VObject, public dbmg::DBZkCollectionManager {
 public:
  // Refers to the caller's list, which must outlive the collection.
  explicit VCollection_ArraySources(const VArrayBindingList& columns);
  ~VCollection_ArraySources() override;

  mosa::VError SetRowCount(int64_t count, bool retype) override;
  int64_t GetRowCount() override;
  int32_t GetColumnCount() override { return int32_t(fColumns.size()); }
  bool AcceptsRawData() override { return true; }
  dbmg::CDBZkField* GetColumnField(int32_t column) override;
  mosa::VError SetValue(int64_t row, int32_t column, const mosa::VValue& value) override;
  int64_t GetRawValueSize(int64_t row, int32_t column, dbmg::DBZkValueKind kind, bool* isNull,
                          mosa::VError* err) override;
  void* GetRawValue(int64_t row, int32_t column, void* dst, dbmg::DBZkValueKind kind, bool* isNull,
                    mosa::VError* err) override;
  mosa::VError SetRawValue(int64_t row, int32_t column, const void* raw, dbmg::DBZkValueKind kind,
                           bool* isNull) override;
  mosa::VError GetValue(int64_t row, int32_t column, mosa::VValue** out, bool* made) override;
  mosa::VError AppendValue(int32_t column, const mosa::VValue& value) override;
  mosa::OsType GetSignature() override { return kArrayCollectionSignature; }
  mosa::VError WriteToStream(mosa::VStream* stream) override;

 private:
  // The column's array when it holds one.
  VDataSource_array* Array(int32_t column) const;
  // The element as a framework value of the kind (null with the null flag when it has none).
  mosa::VValueSingle* ElementValue(int64_t row, int32_t column, dbmg::DBZkValueKind kind, bool* isNull,
                                   mosa::VError* err);
  const VArrayBindingList& fColumns;
  std::vector<dbmg::CDBZkField*> fFields;  // retained, null where no proxy
};

// The creators registered with the engine.
dbmg::DBZkArrayOfValues* ReadCompactArrayFromStream(mosa::VStream* stream, mosa::VError* err);
dbmg::DBZkArrayOfValues* ReadValueArrayFromStream(mosa::VStream* stream, mosa::VError* err);

// Registers the expression and array creators with the engine manager.
void RegisterEngineCreators();
