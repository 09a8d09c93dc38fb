// The data file steps of the open chain: choosing, creating or opening the data file, its
// journal, and the reopen queued when the file needs repair or restore.
#include "app/database/VZkDatabase_application.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "app/startup/VZkCoreApplication.h"

#include <filesystem>

template <class T>
using Ref = mosa::VRefPtr<T>;

namespace {

bool IsEngineError(dbmg::VError err, int32_t n) {
  return mosa::ComponentFromVError(err) == dbmg::kCOMPONENT_DBMG && mosa::NumberFromVError(err) == n;
}

// Queues a reduced copy of the parameters to reopen a data file that a repair (5, in
// maintenance mode) or a restore (6) has changed; the copy is marked so that it queues no
// other reopen.
void QueueReopen(VDatabaseStartupParameters* startup, int16_t result) {
  if (startup == nullptr) return;
  VDatabaseStartupParameters* copy = startup->CloneForReopen();
  if (copy == nullptr) return;
  if (result == kDataFileRepair) {
    GetDatabaseOpenUI().AlertMessage("LaunchingInMSCMode", nullptr);
    copy->SetDataOpeningMode(kDataOpeningMaintenance);
  }
  copy->fReopenAfterRepair = true;
  SetDatabaseToOpenNext(copy);
  copy->Release();
}

}  // namespace

int16_t VZkDatabase_application_impl::OpenDataFileOnEngine(mosa::VFile* file, bool notSpecial, bool startupFlag) {
  int32_t flags = 0x12;
  if (!notSpecial) flags |= 0x08;
  if (startupFlag) flags |= 0x800;
  if (fStartup != nullptr && fStartup->GetDataOpeningMode() == 2) flags |= 0x20;
  fDataOpenFlags = flags;
  const std::string path = file->GetPath().GetPosixPath();
  IDataFileEngine& engine = GetDataFileEngine();
  dbmg::VError err;
  {
    mosa::StErrorContextInstaller collect(false);
    err = engine.OpenData(fEngineBase, path, true);
  }
  fDataOpenError = err;
  if (IsEngineError(err, 1146)) {
    GetDatabaseOpenUI().AlertLocalized(169, 1);
    return kDataFileAbandoned;
  }
  if (IsEngineError(err, 1173)) return kDataFileRepairNeeded;
  fDataWritable = err == mosa::VE_OK ? 1 : 0;
  if (err == mosa::VE_OK) return kDataFileOK;
  {
    mosa::StErrorContextInstaller quiet(false);
    err = engine.OpenData(fEngineBase, path, false);
  }
  if (err != mosa::VE_OK) {
    fDataOpenError = err;
    return kDataFileRepairNeeded;
  }
  mosa::VPreferences* p = GetEffectivePreferences();
  if (p != nullptr && p->GetValue(zkprefs::zk::database::data_storage::allow_data_read_only)) return kDataFileOK;
  GetDatabaseOpenUI().AlertLocalized(400, 18);
  return kDataFileAbandoned;
}

dbmg::VError VZkDatabase_application_impl::IntegrateJournal(mosa::VFile*, const std::string& journal) {
  // No backup settings exist yet: the user chooses in "BackupIntegrat" (1: integrate).
  mosa::VValueBag variables;
  variables.SetString("journal", mosa::VString(journal.c_str()));
  int32_t choice = GetDatabaseOpenUI().RunInternalDialog("BackupIntegrat", variables);
  if (choice != 1) return mosa::MakeVError(mosa::kCOMPONENT_MOSA, 1);
  IDataFileEngine& engine = GetDataFileEngine();
  dbmg::VError err = engine.IntegrateJournal(fEngineBase, journal);
  if (err == mosa::VE_OK) err = engine.OpenJournal(fEngineBase, journal);
  if (IsEngineError(err, 1179)) GetDatabaseOpenUI().AlertLocalized(171, 11);
  else if (err != mosa::VE_OK) GetDatabaseOpenUI().AlertMessage("ErrorDuringIntegration", nullptr);
  return err;
}

int16_t VZkDatabase_application_impl::CheckJournal(mosa::VFile* dataFile) {
  IDataFileEngine& engine = GetDataFileEngine();
  std::string journal;
  dbmg::DBZkUUID uuid;
  mosa::StErrorContextInstaller context(false);
  if (engine.GetJournalInfo(fEngineBase, journal, uuid) != mosa::VE_OK || journal.empty()) return kDataFileOK;
  for (int attempt = 0; attempt < 16; ++attempt) {
    dbmg::VError err = engine.OpenJournal(fEngineBase, journal);
    if (err == mosa::VE_OK) return kDataFileOK;
    if (IsEngineError(err, 1178)) return IntegrateJournal(dataFile, journal) == mosa::VE_OK ? kDataFileOK : kDataFileRestore;
    if (IsEngineError(err, 1179)) GetDatabaseOpenUI().AlertLocalized(171, 11);
    mosa::VValueBag variables;
    variables.SetString("message", mosa::VString("LogFileNotFound"));
    int32_t choice = GetDatabaseOpenUI().RunInternalDialog("LogFileNotFound", variables);
    mosa::VString chosen;
    variables.GetString("path", chosen);
    if (choice == 1 && !chosen.IsEmpty()) {
      engine.ForgetJournal(fEngineBase);
      journal = mosa::VFilePath(chosen.ToUTF8()).GetPosixPath();
      engine.SetJournalPath(fEngineBase, journal);
      continue;
    }
    if (choice == 2 && !chosen.IsEmpty()) {
      engine.CreateJournal(fEngineBase, std::string());
      engine.CreateJournal(fEngineBase, chosen.ToUTF8());
      GetDatabaseOpenUI().AskOkCancelLocalized(3100, 131);  // the backup it asks for comes with the backup module
      return kDataFileOK;
    }
    if (choice == 3) return kDataFileOK;
    break;
  }
  GetDatabaseOpenUI().AlertMessage("WorkingWihtoutLogFile", nullptr);
  return kDataFileNoJournal;
}

int16_t VZkDatabase_application_impl::OpenDataFile(VDatabaseStartupParameters* startupOwner) {
  bool create = false;
  bool ask = false;
  int16_t last = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    mosa::VFile* file = ChooseDataFile(fStructureFile, startupOwner, ask, &create);
    if (file == nullptr) {
      // A data file named but not a file (a folder, a FIFO, a device) is not taken.
      mosa::VFile* named = startupOwner != nullptr ? startupOwner->GetDataFile() : nullptr;
      if (last == 0 && named != nullptr) {
        const std::string kind = DescribeUnopenableFile(named->GetPath().GetPosixPath());
        if (!kind.empty()) NoteOpenFailure("the data file " + named->GetPath().GetPosixPath() + " " + kind);
      }
      return last != 0 ? last : kDataFileCancelled;
    }
    int16_t result = kDataFileOK;
    bool restoreAsked = false;
    const std::string path = file->GetPath().GetPosixPath();
    if (create) {
      using zkprefs::zk::general::new_databases::automatic_backup_strategy;
      VZkCoreApplication* app = VZkCoreApplication::Get();
      mosa::VPreferences* userPreferences = app != nullptr ? app->GetPreferences() : nullptr;
      bool backupStrategy = userPreferences != nullptr ? userPreferences->GetValue(automatic_backup_strategy)
                                                       : automatic_backup_strategy.GetDefault();
      bool journal = IsJournalEnabled() ||
                     (startupOwner != nullptr && startupOwner->fCreateStructureFile && backupStrategy);
      journal = journal && (startupOwner == nullptr || startupOwner->CountLegacyDataFiles() == 0);
      if (journal) SetJournalEnabled(true);
      std::string journalPath;
      if (journal) {
        mosa::VFilePath j = file->GetPath();
        journalPath = j.GetPosixPath().substr(0, j.GetPosixPath().size() - j.GetExtension().ToUTF8().size()) + "journal";
      }
      dbmg::VError err;
      {
        mosa::StErrorContextInstaller quiet(false);
        err = GetDataFileEngine().CreateData(fEngineBase, path, 2, journalPath);
      }
      fDataWritable = err == mosa::VE_OK ? 1 : 0;
      result = err == mosa::VE_OK ? kDataFileOK : kDataFileRepairNeeded;
    } else if ((restoreAsked = AsksForRestore(startupOwner)) &&
               !GetDataFileEngine().RestoreOrRepairData(fEngineBase, path, kDataFileRestore)) {
      result = kDataFileRepair;  // no backup was restored
    } else {
      bool notSpecial = true;
      result = OpenDataFileOnEngine(file, notSpecial, false);
      if (result != 0 && result != kDataFileAbandoned) result = kDataFileRestore;
      if (result == 0) result = CheckJournal(file);
    }
    if (result < 2) {
      if (fDataFile != nullptr) fDataFile->Release();
      fDataFile = file;
      // Remember where the data file is, relative to the application's folder when inside it.
      mosa::VString stored = MakeStoredDataFilePath(GetApplicationFolderPath(), file->GetPath());
      mosa::VValueBag* props = RetainStructureExtraPropertiesCopy();
      mosa::VString previous;
      if (props == nullptr) props = new mosa::VValueBag();
      if (!props->GetString("data_file_path", previous) || !(previous == stored)) {
        props->SetString("data_file_path", stored);
        if (fStructureWritable != 0) SetStructureExtraProperties(props);
      }
      props->Release();
      return kDataFileOK;
    }
    file->Release();
    if (result == kDataFileAbandoned) return result;
    if (result == kDataFileRepair || result == kDataFileRestore) {
      // Reopened only when a repair or restore changed the file, and once per failure: the
      // same file opened again fails the same way.
      const bool again = startupOwner != nullptr && startupOwner->fReopenAfterRepair;
      if (!again && GetDataFileEngine().RestoreOrRepairData(fEngineBase, path, result)) {
        QueueReopen(startupOwner, result);
      } else {
        const std::string reason = restoreAsked                      ? std::string("no backup was restored")
                                   : fDataOpenError != mosa::VE_OK ? DescribeEngineError(fDataOpenError)
                                                                   : std::string("its journal does not integrate");
        const std::string kind = DescribeUnopenableFile(path);
        NoteOpenFailure("the data file " + path + " " + (kind.empty() ? std::string("does not open") : kind) + " (" +
                        reason + ")");
      }
      return result;
    }
    last = result;
    ask = true;
  }
  return last;
}

void VZkDatabase_application_impl::CheckPackageName() {
  if (IsRemoteDatabase() || fStructureFile == nullptr || !fStructureFile->Exists() || fEngineBase == nullptr) return;
  mosa::VFilePath folderPath = fStructureFile->GetPath();
  folderPath.ToParent();
  const std::string folderName = folderPath.GetName().ToUTF8();
  size_t dot = folderName.find('.', 1);
  if (dot == std::string::npos) return;
  const mosa::VString packageName(folderName.substr(0, dot).c_str());
  const mosa::VString fileName = fStructureFile->GetName();
  const mosa::VString baseName = fStructureFile->GetPath().GetNameWithoutExtension();
  dbmg::CDBZkManager* engine = nullptr;
  mosa::VValueBag* info = nullptr;
  {
    mosa::StErrorContextInstaller quiet(false);
    engine = dbmg::CDBZkManager::New();
    uint64_t version = 0;
    dbmg::DBZkUUID identity;
    engine->ReadFileInfo(fStructureFile->GetPath().GetPosixPath(), &info, &version, &identity);
    engine->Release();
  }
  if (info == nullptr) return;
  mosa::VString storedPackage, storedFile, storedData;
  if (!info->GetString("package_name", storedPackage) || !info->GetString("structure_file_name", storedFile)) {
    info->Release();
    return;
  }
  if (storedPackage == packageName && storedFile == fileName) {
    info->Release();
    return;
  }
  int structures = 0;
  mosa::VString firstData;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folderPath.GetPosixPath(), ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".ZkB") ++structures;
    if (ext == ".ZkD" && firstData.IsEmpty()) firstData = mosa::VString((":" + entry.path().filename().string()).c_str());
  }
  if (!(packageName == baseName) && structures > 1) {
    mosa::VValueBag placeholders;
    placeholders.SetString("zkbFile", fStructureFile->GetName());
    GetDatabaseOpenUI().AlertMessage("Warning. Package name and file name don't match.", &placeholders);
  }
  Ref<mosa::VValueBag> copy(new mosa::VValueBag(*info));
  info->Release();
  if (copy->GetString("data_file_path", storedData) && !storedData.IsEmpty()) {
    Ref<mosa::VFile> data(ResolveStoredDataFilePath(folderPath, storedData));
    if (data && !data->Exists()) {
      mosa::VFilePath parent = data->GetPath();
      parent.ToParent();
      if (parent == folderPath && !firstData.IsEmpty()) copy->SetString("data_file_path", firstData);
    }
  }
  copy->SetString("package_name", packageName);
  copy->SetString("structure_file_name", fileName);
  if (dbmg::CDBZkBaseContext* context = fEngineBase->NewContext(nullptr)) {
    context->WriteFileInfo(copy.Get());
    context->Release();
  }
}
