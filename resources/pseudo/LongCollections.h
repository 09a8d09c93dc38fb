// Collections of 32-bit numbers that the storage engine fills: the database store of
// pseudo-resources asks the engine for the types of the store and the ids of a type into them.
// Rows are numbered from 1. Operations these collections do not take part in answer the
// engine's "not supported" or the framework's codes, as below.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/mosa/core/VObject.h"

namespace dbmg {
class CDBZkTable;
}

// Around a vector that the caller owns; made on the caller's stack (releasing it to zero
// does not delete it). Failures: ('mosa', 1).
class SimpleLongCollection : public dbmg::DBZkCollectionManager {
 public:
  explicit SimpleLongCollection(std::vector<int32_t>* values) : fValues(values) {}

  mosa::VError SetRowCount(int64_t count, bool clear) override;
  int64_t GetRowCount() override;
  int32_t GetColumnCount() override { return 0; }
  bool AcceptsRawData() override { return false; }
  dbmg::CDBZkField* GetColumnField(int32_t) override { return nullptr; }
  mosa::VError SetValue(int64_t row, int32_t column, const mosa::VValue& value) override;
  int64_t GetRawValueSize(int64_t, int32_t, dbmg::DBZkValueKind, bool*, mosa::VError*) override { return 0; }
  void* GetRawValue(int64_t, int32_t, void*, dbmg::DBZkValueKind, bool*, mosa::VError*) override { return nullptr; }
  mosa::VError SetRawValue(int64_t, int32_t, const void*, dbmg::DBZkValueKind, bool*) override;
  mosa::VError GetValue(int64_t, int32_t, mosa::VValue** out, bool* made) override;
  mosa::VError AppendValue(int32_t column, const mosa::VValue& value) override;
  mosa::OsType GetSignature() override { return 0; }
  mosa::VError WriteToStream(mosa::VStream*) override;

 protected:
  void DoOnRefCountZero() const override {}

 private:
  std::vector<int32_t>* fValues;
};

// One column: a field of a table of the engine; keeps its own vector. Failures: ('mosa', 100).
class VCollection_sLONG : public mosa::VObject, public dbmg::DBZkCollectionManager {
 public:
  // The column is field `fieldNumber` of the table (none when the table has no such field).
  VCollection_sLONG(dbmg::CDBZkTable* table, int32_t fieldNumber);
  ~VCollection_sLONG() override;
  VCollection_sLONG(const VCollection_sLONG&) = delete;
  VCollection_sLONG& operator=(const VCollection_sLONG&) = delete;

  const std::vector<int32_t>& GetValues() const { return fValues; }

  mosa::VError SetRowCount(int64_t count, bool clear) override;
  int64_t GetRowCount() override { return int64_t(fValues.size()); }
  int32_t GetColumnCount() override { return 1; }
  bool AcceptsRawData() override { return false; }
  dbmg::CDBZkField* GetColumnField(int32_t) override { return fColumn; }
  // Rows outside 1 to the count change nothing.
  mosa::VError SetValue(int64_t row, int32_t column, const mosa::VValue& value) override;
  int64_t GetRawValueSize(int64_t, int32_t, dbmg::DBZkValueKind, bool*, mosa::VError*) override { return 0; }
  void* GetRawValue(int64_t, int32_t, void*, dbmg::DBZkValueKind, bool*, mosa::VError*) override { return nullptr; }
  mosa::VError SetRawValue(int64_t, int32_t, const void*, dbmg::DBZkValueKind, bool*) override;
  mosa::VError GetValue(int64_t, int32_t, mosa::VValue** out, bool* made) override;
  mosa::VError AppendValue(int32_t column, const mosa::VValue& value) override;
  mosa::OsType GetSignature() override { return 0; }
  mosa::VError WriteToStream(mosa::VStream*) override;

 private:
  dbmg::CDBZkField* fColumn = nullptr;
  std::vector<int32_t> fValues;
};
