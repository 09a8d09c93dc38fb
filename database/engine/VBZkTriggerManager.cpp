// Trigger manager: the process check, the record wrapper and the error of a refusing trigger.
#include "database/engine/VBZkTriggerManager.h"

#include <atomic>

#include "core/base/system/StructureServices.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VZkDatabase.h"
#include "database/engine/VDBLanguageExpression.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/LanguageErrors.h"
#include "platform/dbmg/core/DBZkEngine.h"

namespace {
std::atomic<int32_t> gLive{0};
}

VBZkTriggerManager::VBZkTriggerManager(dbmg::CDBZkBase* base, oldmosa::VZkDatabase* database)
    : fBase(base), fDatabase(database) {
  ++gLive;
}

VBZkTriggerManager::~VBZkTriggerManager() { --gLive; }

int32_t VBZkTriggerManager::CountLive() { return gLive.load(); }

oldmosa::VZkDatabase* VBZkTriggerManager::Database() const {
  return fDatabase != nullptr ? fDatabase : oldmosa::VZkDatabase::GetCurrentDatabase();
}

bool VBZkTriggerManager::HasTrigger(int32_t event, int16_t table) {
  if (event < dbmg::kTriggerInsert || event > dbmg::kTriggerDelete) return false;
  oldmosa::VZkDatabase* database = Database();
  oldmosa::VDBZkTableProxy* proxy = database != nullptr ? database->GetTableProxy(table) : nullptr;
  return proxy != nullptr && proxy->HasTrigger(uint8_t(event));
}

mosa::VError VBZkTriggerManager::ExecuteTrigger(int32_t event, dbmg::CDBZkRecord* record,
                                                dbmg::CDBZkBaseContext* ctx) {
  VDBLanguageContext* language = LanguageContextOfEngineContext(ctx);
  if (language == nullptr || record == nullptr) return mosa::_ThrowError(mosa::VE_MOSA_INVALID_PARAMETER);
  uint8_t mapped = event >= dbmg::kTriggerInsert && event <= dbmg::kTriggerDelete ? uint8_t(event) : 0;
  VDBBaseContext* base = language->GetBaseContext();
  VDBTableContext* table = base->GetTableContextByNumber(int16_t(record->GetTableNumber()), true);
  if (table == nullptr) return mosa::_ThrowError(mosa::VE_MOSA_INVALID_PARAMETER);
  auto* wrapper = new VDBRecord_dbzk(table, record);
  int16_t result = base->CallTrigger(language, wrapper, mapped);
  wrapper->Release();
  if (result == 0) return mosa::VE_OK;
  mosa::VString none;
  auto* error = new VErrorZk_generic(result, none, none, none);
  mosa::VError code = PushLanguageError(error);
  error->Release();
  return code;
}

namespace {

void Replace(oldmosa::VZkDatabase* database, bool install) {
  dbmg::CDBZkBase* base = database != nullptr ? database->GetEngineBase() : nullptr;
  if (base == nullptr) return;
  VBZkTriggerManager* fresh = install ? new VBZkTriggerManager(base, database) : nullptr;
  dbmg::DBZkTriggerManager* previous = base->SetTriggerManager(fresh);
  delete dynamic_cast<VBZkTriggerManager*>(previous);
}

}  // namespace

void InstallTriggerManager(oldmosa::VZkDatabase* database) { Replace(database, true); }
void UninstallTriggerManager(oldmosa::VZkDatabase* database) { Replace(database, false); }
