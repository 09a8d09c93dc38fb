// The bridge between the engine's trigger calls and the process's base context, which runs the
// table's trigger code (VZkDatabase::RunTableTrigger, supplied by the application's database).
#pragma once

#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/mosa/core/VObject.h"

namespace dbmg {
class CDBZkBase;
}
namespace oldmosa {
class VZkDatabase;
}

class VBZkTriggerManager : public mosa::VObject, public dbmg::DBZkTriggerManager {
 public:
  VBZkTriggerManager(dbmg::CDBZkBase* base, oldmosa::VZkDatabase* database);
  ~VBZkTriggerManager() override;
  // Managers alive (tests).
  static int32_t CountLive();

  // 0 lets the operation proceed; a refusing trigger's number as 'ZkRT' N (also pushed).
  mosa::VError ExecuteTrigger(int32_t event, dbmg::CDBZkRecord* record, dbmg::CDBZkBaseContext* ctx) override;
  // The table's trigger flag for events 1 to 3 ("trigger_insert", "trigger_update",
  // "trigger_delete"); false for any other event or table.
  bool HasTrigger(int32_t event, int16_t table) override;

  dbmg::CDBZkBase* GetEngineBase() const { return fBase; }

 private:
  oldmosa::VZkDatabase* Database() const;
  dbmg::CDBZkBase* fBase;             // not retained
  oldmosa::VZkDatabase* fDatabase;    // the database it was installed for
};

// Installs a new manager on the database's engine base (nothing without one); a previous
// manager of this kind is deleted.
void InstallTriggerManager(oldmosa::VZkDatabase* database);
// Installs none; the previous manager of this kind is deleted.
void UninstallTriggerManager(oldmosa::VZkDatabase* database);
