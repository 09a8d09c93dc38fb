// The per-process base context: a language process's view of the application's database, with
// one table context per table (created on first use), the process's engine context, the stack
// of running triggers and the read-only states exchanged between client and server.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/queries/ArraySelectionSettings.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VMemoryBuffer.h"
#include "platform/mosa/core/VObject.h"

namespace dbmg {
class CDBZkBaseContext;
class CDBZkSelection;
class CDBZkSet;
class CDBZkUser;
}  // namespace dbmg
namespace mosa {
class VStream;
}
namespace oldmosa {
class VZkDatabase;
class VDBZkTableProxy;
}  // namespace oldmosa
class VDBLanguageContext;
class VDBRecord;
class VDBTableContext;

// Database error item 118: a trigger left its table on another record.
constexpr int16_t kTriggerMovedRecordItem = 118;
constexpr int32_t kTriggerMovedRecordCode = -9938;

struct TriggerFrame {
  int32_t recordNumber = 0;
  uint8_t event = 0;
  int16_t tableNumber = 0;
};

class VDBBaseContext : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit VDBBaseContext(oldmosa::VZkDatabase* database);
  ~VDBBaseContext() override;
  VDBBaseContext(const VDBBaseContext&) = delete;
  VDBBaseContext& operator=(const VDBBaseContext&) = delete;

  virtual void ClearAllRecordCopies();
  virtual bool StartTransaction() = 0;
  virtual bool CancelTransaction() = 0;
  virtual bool ValidateTransaction() = 0;
  virtual int32_t GetTransactionLevel() = 0;
  virtual bool IsInTransaction() { return GetTransactionLevel() != 0; }
  virtual void SetAutomaticRelations(bool one, bool many);
  // Drops every table context.
  virtual void ReleaseDependencies();
  virtual dbmg::CDBZkBaseContext* GetEngineContext() = 0;
  virtual void SetEngineContext(dbmg::CDBZkBaseContext* context) = 0;
  virtual void Idle() {}
  virtual VDBTableContext* NewTableContext(oldmosa::VDBZkTableProxy* proxy) = 0;

  oldmosa::VZkDatabase* GetDatabase() const { return fDatabase; }

  // ---- Table contexts (held by the base context)
  VDBTableContext* GetTableContext(oldmosa::VDBZkTableProxy* proxy, bool create);
  VDBTableContext* GetTableContextByNumber(int16_t table, bool create);
  // Created when missing; retained for the caller.
  VDBTableContext* GetTableContextRetained(oldmosa::VDBZkTableProxy* proxy);
  int32_t CountTableContexts() const { return int32_t(fTableContexts.size()); }
  int32_t GetHighestTable() const { return fHighestTable; }
  void SetAllTablesReadOnly(bool on);
  // One byte per table: 1 normal, 0 read-only, 255 relations guarded; empty while table flags
  // are off. 'mosa' 100 when it cannot be sized.
  mosa::VError BuildTableFlags(std::vector<uint8_t>& out);
  void SetNoTableFlags(int32_t n) { fNoTableFlags = n; }
  int32_t GetNoTableFlags() const { return fNoTableFlags; }
  bool QueryByFormulaUsesJoins();
  void SetJoinsOverride(uint8_t value) { fJoinsOverride = value; }

  // ---- Relation guards of the automatic relations
  void GuardRelations(VDBTableContext* context, bool on);
  bool IsRelationGuarded(const VDBTableContext* context) const;

  // ---- Read-only set exchanged with the server
  void NoteReadOnlyChange() { ++fReadOnlyChanges; }
  void WriteReadOnlyTables(mosa::VStream* stream);
  bool WriteReadOnlyTablesIfChanged(mosa::VStream* stream);
  void ReadReadOnlyTables(mosa::VStream* stream);
  bool IsTableReadOnlyBit(int16_t table) const;

  // ---- Triggers
  void SetTriggersOff(int32_t n) { fTriggersOff = n; }
  int16_t CallTrigger(VDBLanguageContext* context, VDBRecord* record, uint8_t event);
  bool GetTriggerFrame(int32_t n, int16_t* table, uint8_t* event, int32_t* record) const;
  uint8_t GetCurrentTriggerEvent() const;

  // The language error of a database operation: pushed on the task's error context as 'ZkRT'
  // code with the item, the table and the record in its bag.
  static void RaiseDatabaseError(VDBLanguageContext* context, int16_t item, int32_t code, int16_t table,
                                 int32_t record);

  // ---- The process's pending array transfers
  VArrayToSelectionSettings& GetArrayToSelectionSettings() { return fArrayToSelection; }
  VSelectionToArraySettings& GetSelectionToArraySettings() { return fSelectionToArray; }

 protected:
  oldmosa::VZkDatabase* fDatabase;
  int32_t fTriggersOff = 0;
  std::unordered_map<oldmosa::VDBZkTableProxy*, VDBTableContext*> fTableContexts;
  std::vector<TriggerFrame> fTriggerStack;
  int32_t fReadOnlyChanges = 0;
  int32_t fReadOnlySent = 0;
  mosa::VMemoryBuffer fReadOnlySet;
  uint8_t fAutomaticOne = 0;
  uint8_t fAutomaticMany = 0;
  int32_t fHighestTable = 0;
  uint8_t fJoinsOverride = 0;
  int32_t fNoTableFlags = 0;
  std::map<const VDBTableContext*, int32_t> fRelationGuards;
  VArrayToSelectionSettings fArrayToSelection;
  VSelectionToArraySettings fSelectionToArray;
};

class VDBBaseContext_dbzk : public VDBBaseContext {
 public:
  // The engine context comes from the database's engine base for the user.
  VDBBaseContext_dbzk(oldmosa::VZkDatabase* database, dbmg::CDBZkUser* user);
  ~VDBBaseContext_dbzk() override;

  bool StartTransaction() override;
  bool CancelTransaction() override;
  bool ValidateTransaction() override;
  int32_t GetTransactionLevel() override;
  void SetAutomaticRelations(bool one, bool many) override;
  dbmg::CDBZkBaseContext* GetEngineContext() override { return fEngineContext; }
  void SetEngineContext(dbmg::CDBZkBaseContext* context) override;
  // After more than 60 ticks without engine use, tells the engine the context is idle (once).
  void Idle() override;
  VDBTableContext* NewTableContext(oldmosa::VDBZkTableProxy* proxy) override;
  void MarkEngineUse();

  // The clock of the idle check (ticks); tests install their own. Null restores TickCount.
  using TickSource = uint32_t (*)();
  static void SetTickSource(TickSource source);

 private:
  dbmg::CDBZkBaseContext* fEngineContext = nullptr;  // retained
  uint32_t fLastEngineUse = 0;
  uint8_t fUseMarked = 0;
};
