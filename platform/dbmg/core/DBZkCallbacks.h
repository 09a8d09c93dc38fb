// Interfaces the program implements and the engine calls back: language expressions, arrays of
// values, collections of arrays and triggers.
//
// The engine never keeps a backend statement or transaction open while one of these runs: the
// program's code may call the engine again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dbmg/core/DBZkTypes.h"
#include "platform/mosa/core/VValue.h"

namespace mosa { class VStream; class VString; }

namespace dbmg {

class CDBZkBaseContext;
class CDBZkField;
class CDBZkIntlManager;
class CDBZkRecord;
class CDBZkSelection;

// One entry of a related-record list: a table, its current record (or null) and its selection (or null).
struct DBZkRelatedRecord {
  int32_t table = 0;
  CDBZkRecord* record = nullptr;        // retained by the list's owner
  CDBZkSelection* selection = nullptr;  // retained by the list's owner
};
using RelatedRecordList = std::vector<DBZkRelatedRecord>;

// Gives the records of a walk one by one (a list form reading ahead, a server's answer...).
class CDBZkRecordLoader {
public:
  // The record at the 0-based index (retained for the caller, or null) with the related records
  // that came along (the caller releases them).
  virtual VError Load(int32_t index, CDBZkRecord** record, RelatedRecordList* related) = 0;

protected:
  virtual ~CDBZkRecordLoader() = default;
};

// Comparison options of array lookups.
struct DBZkCompareOptions {
  bool diacritical = false;
  double epsilon = 0.0;  // tolerance of real comparisons
};

// A language expression computed per record. Plain interface with its own reference count.
class DBZkLanguageExpression {
public:
  virtual int32_t Retain() = 0;
  virtual int32_t Release() = 0;
  // A new value owned by the caller, or null with the error set.
  virtual mosa::VValue* EvaluateToValue(CDBZkBaseContext* ctx, int32_t unused, CDBZkRecord* record, VError* err,
                                        RelatedRecordList* related) = 0;
  virtual bool EvaluateToBoolean(CDBZkBaseContext* ctx, int32_t unused, CDBZkRecord* record, VError* err) = 0;
  virtual void GetText(mosa::VString& out) = 0;
  virtual VError WriteToStream(mosa::VStream* stream) = 0;
  virtual void ResetTableRecord(CDBZkBaseContext* ctx, int32_t unused, int16_t table, int32_t unused2,
                                RelatedRecordList* related) = 0;

protected:
  virtual ~DBZkLanguageExpression() = default;
};

// The elements of a language array a query tests a field against.
class DBZkArrayOfValues : public mosa::IRefCountable {
public:
  virtual bool ContainsValue(const mosa::VValue* value, const DBZkCompareOptions& options) = 0;
  virtual bool ContainsRawValue(const void* raw, const DBZkCompareOptions& options) = 0;
  virtual const void* GetDataPointer() = 0;
  virtual int32_t GetCount() = 0;
  virtual VError WriteToStream(mosa::VStream* stream) = 0;
  virtual mosa::OsType GetSignature() = 0;
  virtual int32_t Unnamed1() { return 0; }
  virtual int32_t Unnamed2() { return 0; }
  // Only decides whether an index may be used; results are the same either way.
  virtual bool CanUseIndexForAll(CDBZkIntlManager* intl) = 0;
};

// Columns of language arrays that selections are copied into and out of; rows and columns from 1.
class DBZkCollectionManager : public mosa::IRefCountable {
public:
  virtual VError SetRowCount(int64_t count, bool retype) = 0;
  virtual int64_t GetRowCount() = 0;
  virtual int32_t GetColumnCount() = 0;
  virtual bool AcceptsRawData() = 0;
  // The column's field (not retained); null for a column of record numbers.
  virtual CDBZkField* GetColumnField(int32_t column) = 0;
  virtual VError SetValue(int64_t row, int32_t column, const mosa::VValue& value) = 0;
  virtual int64_t GetRawValueSize(int64_t row, int32_t column, DBZkValueKind kind, bool* isNull, VError* err) = 0;
  virtual void* GetRawValue(int64_t row, int32_t column, void* dst, DBZkValueKind kind, bool* isNull, VError* err) = 0;
  virtual VError SetRawValue(int64_t row, int32_t column, const void* raw, DBZkValueKind kind, bool* isNull) = 0;
  // A new value (owned by the caller) of the element; *made tells whether one was made.
  virtual VError GetValue(int64_t row, int32_t column, mosa::VValue** out, bool* made) = 0;
  virtual VError AppendValue(int32_t column, const mosa::VValue& value) = 0;
  virtual mosa::OsType GetSignature() = 0;
  virtual VError WriteToStream(mosa::VStream* stream) = 0;
};

// Trigger events.
constexpr int32_t kTriggerInsert = 1;
constexpr int32_t kTriggerUpdate = 2;
constexpr int32_t kTriggerDelete = 3;

// Runs the program's triggers; a non-zero error refuses the operation.
class DBZkTriggerManager {
public:
  virtual VError ExecuteTrigger(int32_t event, CDBZkRecord* record, CDBZkBaseContext* ctx) = 0;
  virtual bool HasTrigger(int32_t event, int16_t table) = 0;

protected:
  ~DBZkTriggerManager() = default;
};

}  // namespace dbmg
