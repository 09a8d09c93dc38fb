// Table contexts: a process's view of one table (its current record, read-only state, record
// stack), and the null table context of a table that has no engine table.
//
// Stand-in: only what the base context relies on is built here (current record and its stamp,
// the record stack, the read-only state, subtable contexts); selections, queries, sorts,
// relations and the remote kind come with the table contexts over the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VObject.h"

namespace dbmg {
class CDBZkRecord;
class CDBZkTable;
}  // namespace dbmg
namespace oldmosa {
class VDBZkTableProxy;
}
class VDBBaseContext;
class VDBTableContext;

// The current record of a table context (stand-in: the engine record and its table context).
class VDBRecord : public mosa::VObject, public mosa::IRefCountable {
 public:
  // record is retained.
  VDBRecord(VDBTableContext* context, dbmg::CDBZkRecord* record);
  ~VDBRecord() override;
  VDBTableContext* GetTableContext() const { return fContext; }
  dbmg::CDBZkRecord* GetEngineRecord() const { return fRecord; }
  // -1 without engine record.
  int32_t GetRecordNumber() const;

 private:
  VDBTableContext* fContext;
  dbmg::CDBZkRecord* fRecord;
};

class VDBTableContext : public mosa::VObject, public mosa::IRefCountable {
 public:
  VDBTableContext(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy);
  ~VDBTableContext() override;
  VDBTableContext(const VDBTableContext&) = delete;
  VDBTableContext& operator=(const VDBTableContext&) = delete;

  VDBBaseContext* GetBaseContext() const { return fBase; }
  oldmosa::VDBZkTableProxy* GetTableProxy() const { return fProxy; }
  // The proxy's table number (the root table's for a subtable context).
  int16_t GetTableNumber() const;
  virtual bool IsSubtableContext() const { return false; }
  virtual bool IsNullContext() const { return false; }

  bool IsReadOnly() const { return fReadOnly; }
  // Tells the base context when the state changes.
  void SetReadOnly(bool readOnly);
  // The base context's relation guard of this table is set.
  bool IsRelationGuarded() const;

  // A context for the subtable proxy held by field of this table; null when it cannot be made.
  virtual VDBTableContext* NewSubTableContext(oldmosa::VDBZkTableProxy* proxy, int16_t field);
  virtual void ClearRecordCopies() { fCopies.clear(); }
  // Drops the records held (the base context releases the context afterwards).
  virtual void ReleaseDependencies();

  // Current record (not retained for the caller), its stamp (rises with every change of the
  // current record) and the record stack.
  VDBRecord* GetCurrentRecord() const { return fCurrent; }
  uint32_t GetRecordStamp() const { return fRecordStamp; }
  void SetCurrentRecordObject(VDBRecord* record);
  void PushCurrentRecord();
  void PopCurrentRecord();
  int32_t CountStackedRecords() const { return int32_t(fStack.size()); }

 protected:
  VDBBaseContext* fBase;
  oldmosa::VDBZkTableProxy* fProxy;
  bool fReadOnly = false;
  VDBRecord* fCurrent = nullptr;  // retained
  uint32_t fRecordStamp = 0;
  std::vector<VDBRecord*> fStack;  // retained
  std::vector<VDBRecord*> fCopies;
};

// The context of a table whose engine table is missing: every record operation finds nothing.
class VDBTableContext_void : public VDBTableContext {
 public:
  using VDBTableContext::VDBTableContext;
  bool IsNullContext() const override { return true; }
  VDBTableContext* NewSubTableContext(oldmosa::VDBZkTableProxy*, int16_t) override { return nullptr; }
};

// A table of a local engine base.
class VDBTableContext_dbzk_Table_local : public VDBTableContext {
 public:
  VDBTableContext_dbzk_Table_local(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy);
  ~VDBTableContext_dbzk_Table_local() override;
  dbmg::CDBZkTable* GetEngineTable() const { return fTable; }

 private:
  dbmg::CDBZkTable* fTable;  // retained
};

// A subtable of a table context.
class VDBTableContext_dbzk_SubTable : public VDBTableContext {
 public:
  VDBTableContext_dbzk_SubTable(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy, VDBTableContext* parent,
                                int16_t field)
      : VDBTableContext(base, proxy), fParent(parent), fField(field) {}
  bool IsSubtableContext() const override { return true; }
  VDBTableContext* GetParentContext() const { return fParent; }
  int16_t GetSubtableField() const { return fField; }

 private:
  VDBTableContext* fParent;
  int16_t fField;
};
