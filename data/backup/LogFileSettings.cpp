// Log file settings over the database object's extra-property bags.
#include "data/backup/LogFileSettings.h"

#include "app/prefs/ZkPreferenceKeys.h"
#include "app/startup/VZkCoreApplication.h"
#include "database/VZkDatabase.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VValueBag.h"

namespace zkbackup {

namespace {

const char* const kJournalElement = "journal_file";

mosa::VValueBag* JournalElementOf(mosa::VValueBag* props) {
  return props != nullptr ? props->GetUniqueElement(kJournalElement) : nullptr;
}

// The engine's current log file, empty when it has none.
mosa::VString CurrentLogFile(VZkDatabase* database) {
  dbmg::CDBZkBase* base = database->GetEngineBase();
  if (base == nullptr || !base->IsJournalOpen()) return mosa::VString();
  return mosa::VString(base->GetJournalPath().c_str());
}

}  // namespace

bool GetLogSequenceNumber(VZkDatabase* database, int32_t* number) {
  if (number != nullptr) *number = 0;
  if (database == nullptr) return false;
  mosa::VRefPtr<mosa::VValueBag> props(database->RetainDataExtraProperties());
  mosa::VValueBag* journal = JournalElementOf(props.Get());
  int32_t n = 0;
  if (journal == nullptr || !journal->GetLong("sequence_number", n)) return false;
  if (number != nullptr) *number = n;
  return true;
}

bool GetNextLogFilePath(VZkDatabase* database, mosa::VString& path) {
  path.Clear();
  if (database == nullptr) return false;
  mosa::VRefPtr<mosa::VValueBag> props(database->RetainDataExtraProperties());
  mosa::VValueBag* journal = JournalElementOf(props.Get());
  return journal != nullptr && journal->GetString("next_filepath", path);
}

void ClearNextLogFilePath(VZkDatabase* database) {
  if (database == nullptr) return;
  mosa::VRefPtr<mosa::VValueBag> props(database->RetainDataExtraPropertiesCopy());
  mosa::VValueBag* journal = JournalElementOf(props.Get());
  if (journal == nullptr) return;
  journal->RemoveAttribute("next_filepath");
  database->SetDataExtraProperties(props.Get());
}

void SetNextLogFilePath(VZkDatabase* database, const mosa::VString& path) {
  if (database == nullptr) return;
  mosa::VRefPtr<mosa::VValueBag> props(database->RetainDataExtraPropertiesCopy());
  mosa::VValueBag* journal = JournalElementOf(props.Get());
  if (journal == nullptr) {
    mosa::VRefPtr<mosa::VValueBag> fresh(new mosa::VValueBag());
    props->AddElement(kJournalElement, fresh.Get());
    journal = fresh.Get();
  }
  journal->SetString("next_filepath", path);
  database->SetDataExtraProperties(props.Get());
}

void SelectNextLogFile(VZkDatabase* database, const mosa::VString& path) {
  if (database == nullptr) return;
  if (path.IsEmpty()) {
    ClearNextLogFilePath(database);
    return;
  }
  mosa::VString pending;
  const bool isPending = GetNextLogFilePath(database, pending);
  if (path.ToUTF8() != CurrentLogFile(database).ToUTF8() || isPending) SetNextLogFilePath(database, path);
}

void GetLogFilePath(VZkDatabase* database, mosa::VString& path) {
  path.Clear();
  if (database == nullptr) return;
  if (GetNextLogFilePath(database, path)) return;
  path = CurrentLogFile(database);
}

dbmg::VError DisableLogFile(VZkDatabase* database) {
  if (database == nullptr) return mosa::VE_OK;
  dbmg::CDBZkBase* base = database->GetEngineBase();
  dbmg::VError err = base != nullptr ? base->SetJournalFile(std::string()) : mosa::VE_OK;
  database->SetJournalEnabled(false);
  return err;
}

bool GetAutomaticBackupStrategy() {
  using zkprefs::zk::general::new_databases::automatic_backup_strategy;
  VZkCoreApplication* app = VZkCoreApplication::Get();
  mosa::VPreferences* prefs = app != nullptr ? app->GetPreferences() : nullptr;
  return prefs != nullptr ? prefs->GetValue(automatic_backup_strategy) : automatic_backup_strategy.GetDefault();
}

}  // namespace zkbackup
