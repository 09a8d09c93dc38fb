// The application database object: construction, the local open, names, state and release;
// the current database and the services that answer it to the lower layers.
#include "app/database/VZkDatabase_application.h"
#include "app/services/PluginHostWiring.h"
#include "app/utilities/StructureDefinition.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "app/database/DatabaseLog.h"
#include "app/database/SecurityLogin.h"
#include "app/queries/ApplicationQueries.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/values/notices/ResourceNotices.h"
#include "app/database/ProcessContexts.h"
#include "app/startup/VZkCoreApplication.h"
#include "core/base/system/StructureServices.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/system/VirtualStructure.h"
#include "core/base/text-conversion/DisplayFormats.h"
#include "database/DatabaseServices.h"
#include "database/StructureUpdate.h"
#include "database/VFormList.h"
#include "database/engine/VBZkTriggerManager.h"
#include "database/engine/VDBZkArrays.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/RuntimeHost.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VIntlMgr.h"
#include "platform/mosa/ipc/VTask.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

VZkDatabase_application_impl* gCurrentApplicationDatabase = nullptr;
int32_t gCurrentUser = 0;

dbmg::CDBZkManager* Engine() {
  if (VZkCoreApplication* app = VZkCoreApplication::Get()) {
    if (dbmg::CDBZkManager* engine = app->GetEngine()) return engine;
  }
  static dbmg::CDBZkManager* own = dbmg::CDBZkManager::New();
  return own;
}

bool EndsWith(const std::u16string_view& s, const std::u16string_view& suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

// ---- Life cycle

VZkDatabase_application_impl::VZkDatabase_application_impl(VDatabaseStartupParameters* startupOwner,
                                                           bool justConverted, bool remote)
    : VZkDatabase_application(remote), fJustConverted(justConverted ? 1 : 0) {
  fStartup = startupOwner;
  if (fStartup != nullptr) fStartup->Retain();
  ComputeDatabaseName();
  fVirtual[0] = new oldmosa::VVirtualStructure();
  fVirtual[1] = new oldmosa::VVirtualStructure();
}

VZkDatabase_application_impl::~VZkDatabase_application_impl() {
  UninstallTriggerManager(this);
  if (gCurrentApplicationDatabase == this) UnloadDatabasePlugins();
  // The preferences first (their appliers go with them), then what the steps opened.
  if (fUserSettings != nullptr) fUserSettings->Release();
  if (fDatabaseSettings != nullptr) fDatabaseSettings->Release();
  if (fLocalPreferences != nullptr) fLocalPreferences->Release();
  fUserSettings = fDatabaseSettings = fLocalPreferences = nullptr;
  delete fUserSettingsDelegate;
  delete fSettingsDelegate;
  fUserSettingsDelegate = fSettingsDelegate = nullptr;
  if (gCurrentApplicationDatabase == this) gCurrentApplicationDatabase = nullptr;
  if (oldmosa::VZkDatabase::GetCurrentDatabase() == this) oldmosa::VZkDatabase::SetCurrentDatabase(nullptr);
  if (GetCurrentKnownFolderDatabase() == &fFolders) SetCurrentKnownFolderDatabase(nullptr);
  if (fTimerTask != nullptr) {
    if (oldmosa::GetTimerTask() == fTimerTask) oldmosa::SetTimerTask(nullptr);
    fTimerTask->Release();
    fTimerTask = nullptr;
  }
  // Lists and proxies before the engine base they stand on.
  SetFormList(nullptr);
  SetMethodList(nullptr);
  ClearProxies();
  if (fLanguageRoot != nullptr) fLanguageRoot->Release();
  fLanguageRoot = nullptr;
  fStructureDescription = nullptr;  // belongs to the container
  if (fSecurity != nullptr) fSecurity->Close();
  fSecurity.reset();
  if (fOwnContainer != nullptr) {
    CPseudoResManager* manager = ::GetPseudoResManager();
    if (manager != nullptr && manager->GetBaseContainer() == fOwnContainer) manager->SetBaseContainer(nullptr);
    fOwnContainer->Close(true);  // deletes it
    fOwnContainer = nullptr;
  }
  if (fStartup != nullptr) fStartup->Release();
  fStartup = nullptr;
  if (fEngineBase != nullptr) {
    fEngineBase->Flush(true);
    fEngineBase->CloseBase(true);
    fEngineBase->Release();
    fEngineBase = nullptr;
  }
  // The loggers after the engine.
  if (fLog != nullptr) {
    if (VDatabaseLog::GetProcessLog() == fLog) VDatabaseLog::SetProcessLog(nullptr);
    fLog->Release();
    fLog = nullptr;
  }
  if (fStructureFile != nullptr) fStructureFile->Release();
  if (fDataFile != nullptr) fDataFile->Release();
  fStructureFile = fDataFile = nullptr;
  delete fVirtual[0];
  delete fVirtual[1];
  fVirtual[0] = fVirtual[1] = nullptr;
  for (auto& [name, bag] : fLogCache) bag->Release();
  fLogCache.clear();
  fRecentTables.clear();
}

// ---- Names

void VZkDatabase_application_impl::ComputeDatabaseName() {
  fDatabaseName.Clear();
  if (fStartup == nullptr) return;
  if (IsRemoteDatabase()) {
    fDatabaseName = fStartup->GetServerDatabaseName();
    return;
  }
  mosa::VFile* structure = fStartup->GetStructureFile();
  if (structure == nullptr || !structure->Exists()) return;
  mosa::VFilePath folderPath = structure->GetPath();
  folderPath.ToParent();
  mosa::VString folder = folderPath.GetName();
  static const std::u16string_view kSuffix = u".zkbase";
  std::u16string_view f = folder.View();
  if (f.size() > kSuffix.size() && EndsWith(f, kSuffix)) {
    fDatabaseName = folder;
    fDatabaseName.Truncate(int32_t(f.size() - kSuffix.size()));
  } else {
    fDatabaseName = structure->GetName();
  }
}

void VZkDatabase_application_impl::GetName(mosa::VString& out, bool withoutExtension) {
  out = fDatabaseName;
  if (withoutExtension) StripStructureExtension(out);
}

void VZkDatabase_application_impl::GetStructureFileName(mosa::VString& out) {
  if (IsRemoteDatabase()) out = fRemoteStructureFileName;
  else VZkDatabase::GetStructureFileName(out);
}

void VZkDatabase_application_impl::GetDataFileName(mosa::VString& out, bool withoutExtension) {
  if (!IsRemoteDatabase()) {
    VZkDatabase::GetDataFileName(out, withoutExtension);
    return;
  }
  out = fRemoteDataFileName;
  if (withoutExtension && EndsWith(out.View(), u".ZkD")) out.Truncate(out.GetLength() - 4);
}

std::string VZkDatabase_application_impl::Folders::GetStructureFilePath() const {
  mosa::VFile* f = fOwner->GetStructureFile();
  return f != nullptr ? f->GetPath().GetPosixPath() : std::string();
}

std::string VZkDatabase_application_impl::Folders::GetDataFilePath() const {
  mosa::VFile* f = fOwner->GetDataFile();
  return f != nullptr ? f->GetPath().GetPosixPath() : std::string();
}

mosa::VString VZkDatabase_application_impl::Folders::GetName() const {
  mosa::VString name;
  fOwner->GetName(name, false);
  return name;
}

// ---- Queries

bool VZkDatabase_application_impl::IsUserInGroup(int32_t group, int32_t user) {
  if (group == 0) return true;
  return fSecurity != nullptr && fSecurity->IsMemberOfGroup(group, user);
}

bool VZkDatabase_application_impl::HasSecurityGroup(int32_t reference) {
  if (fSecurity == nullptr) return false;
  mosa::VRefPtr<VGroup> group(fSecurity->RetainGroup(reference));
  return bool(group);
}

int32_t VZkDatabase_application_impl::Security::GetSecurityPreference(ESecurityPreference which) const {
  mosa::VPreferences* p = fOwner->GetEffectivePreferences();
  namespace user = zkprefs::zk::interface;
  namespace sql = zkprefs::zk::sql::access;
  switch (which) {
    case ESecurityPreference::kDesignAccessGroup:
      return p != nullptr ? p->GetValue(user::developper::design_acces) : 0;
    case ESecurityPreference::kDefaultUser:
      return p != nullptr ? p->GetValue(user::user::default_user) : 0;
    case ESecurityPreference::kDataReadOnly:
      return p != nullptr ? p->GetValue(sql::data_read_only) : 0;
    case ESecurityPreference::kDataReadWrite:
      return p != nullptr ? p->GetValue(sql::data_read_write) : 0;
    case ESecurityPreference::kDataFull:
      return p != nullptr ? p->GetValue(sql::full) : 1;
  }
  return 0;
}

VDesignObjectLock* VZkDatabase_application_impl::Security::AcquireDesignLock(const char* name, int32_t, const void* owner,
                                                                             void*, const char* objectKey,
                                                                             const char* explainKey) {
  return AcquireDesignObjectLock(name, objectKey, explainKey, owner);
}

void VZkDatabase_application_impl::Security::RenumberMenuGroups(int32_t (*)(VSecurityManager&, int32_t),
                                                                VSecurityManager&) {
  // The menu list holds no menus yet (the menu bars are not built yet): nothing to renumber.
}

int16_t VZkDatabase_application_impl::Security::AskServerLogin(const mosa::VString& name,
                                                               const mosa::VString& password) {
  // The remote database does not keep its server connection yet (not built yet): no login.
  return SendLoginRequest(nullptr, name, password);
}

bool VZkDatabase_application_impl::HasDesignAccess() {
  return fOpenState == kDatabaseOpened && GetCompiledMode() == 0 && IsUserInGroup(0, gCurrentUser);
}

VDBLanguageContext* VZkDatabase_application_impl::NewLanguageContext(VDBBaseContext* base, VDBLanguageContext* parent) {
  if (fLanguageRoot == nullptr) return nullptr;
  mosa::VIntlMgr settings(1033);
  return ::NewLanguageContext(fLanguageRoot, base, parent, &settings);
}

VFormList* VZkDatabase_application_impl::GetTableFormList(oldmosa::VDBZkTableProxy* table) {
  if (table == nullptr) return nullptr;
  if (table->IsSubtableView()) {
    oldmosa::VDBZkTableProxy* parent = table->GetParentTableProxy(nullptr);
    while (parent != nullptr && parent->IsSubtableView()) parent = parent->GetParentTableProxy(nullptr);
    return parent != nullptr ? parent->GetFormList() : nullptr;
  }
  return table->GetFormList();
}

CPseudoResManager* VZkDatabase_application_impl::GetPseudoResManager() {
  return fOwnContainer != nullptr ? ::GetPseudoResManager() : nullptr;
}

void VZkDatabase_application_impl::GetOpenTime(mosa::VTime& out, mosa::VDuration* elapsed) {
  out = fOpenTime;
  if (elapsed == nullptr) return;
  if (fOpenTime.IsNull()) elapsed->Clear();
  else elapsed->FromNbMilliseconds(mosa::VTime::Now().GetStamp() - fOpenTime.GetStamp());
}

void VZkDatabase_application_impl::SetMenuBarValue(intptr_t key, int32_t value) {
  if (key != 0 && value > 1) fMenuBarMap[key] = value;
}

int32_t VZkDatabase_application_impl::FindMenuBarValue(intptr_t key) const {
  auto it = fMenuBarMap.find(key);
  return it != fMenuBarMap.end() ? it->second : 0;
}

// ---- Remote resource folders, the auxiliary connection, the signal

namespace {
IResourceFolderCheck* gResourceFolderCheck = nullptr;
}

void SetResourceFolderCheck(IResourceFolderCheck* check) { gResourceFolderCheck = check; }

bool VZkDatabase_application_impl::IsResourceFolderReady(int32_t kind) {
  auto ask = [&](int32_t k, bool contents) {
    return gResourceFolderCheck == nullptr || gResourceFolderCheck->IsResourceFolderUpToDate(this, k, contents);
  };
  int slot = kind == 21 ? 0 : kind == 23 ? 1 : kind == 31 ? 2 : kind == 33 ? 3 : -1;
  if (slot >= 0) {
    if (fResourceFolderAnswers[slot] == 0 && ask(kind - 1, kind == 21)) fResourceFolderAnswers[slot] = 1;
    return fResourceFolderAnswers[slot] != 0;
  }
  if (kind == 25) return ask(24, false);
  if (kind == 41) {
    std::unique_lock<std::mutex> lock(fResourceFolderLock, std::try_to_lock);
    return lock.owns_lock() && ask(40, true);
  }
  return true;
}

intptr_t VZkDatabase_application_impl::LockAuxiliaryConnection() {
  fAuxiliaryLock.lock();
  return fAuxiliaryConnection;
}

void VZkDatabase_application_impl::UnlockAuxiliaryConnection() { fAuxiliaryLock.unlock(); }

int32_t VZkDatabase_application_impl::GetMaxClientVersion() {
  if (!IsRemoteDatabase()) return int32_t(kZkVersionWord);
  return 0;  // the server's answer arrives with the client/server layer
}

void VZkDatabase_application_impl::FireDatabaseSignal(int32_t code, const mosa::VTime& time) {
  std::vector<DatabaseListener> listeners = fDatabaseListeners;
  for (const DatabaseListener& l : listeners) l(this, code, time);
}

void VZkDatabase_application_impl::SetSecurityManager(std::unique_ptr<VSecurityManager> security) {
  fSecurity = std::move(security);
}

void VZkDatabase_application_impl::SetCurrentUserNumber(int32_t user) { gCurrentUser = user; }
int32_t VZkDatabase_application_impl::GetCurrentUserNumber() { return gCurrentUser; }

// ---- The open

bool VZkDatabase_application_impl::MakeLanguageRoot() {
  if (fLanguageRoot != nullptr) return true;
  fLanguageRoot = CreateInterpretedRoot(this, nullptr);
  return fLanguageRoot != nullptr;
}

// ---- Creation and the current database

namespace {

// The structure provider of the program: the bridge's, with the open flag of the application
// database.
class ApplicationStructureProvider : public oldmosa::VZkStructureProvider {
 public:
  bool IsDatabaseOpen() override {
    VZkDatabase_application* database = GetCurrentApplicationDatabase();
    return database != nullptr && database->GetOpenState() == kDatabaseOpened;
  }
};

ApplicationStructureProvider gProvider;

// The display formats' view: the running process's language context; stored formats belong to
// the styles and formats of the toolbox, not built yet, so a database keeps none.
class ApplicationDisplayFormatServices : public oldmosa::IDisplayFormatServices {
 public:
  VDBLanguageContext* GetCurrentLanguageContext() override {
    return GetLanguageRuntimeHost().GetCurrentProcessContext();
  }
  bool HasStoredFormats() override { return false; }
  bool FindStoredFormat(const mosa::VString&, mosa::VString& pattern) override {
    pattern.Clear();
    return false;
  }
  void ResolveLocalizedReference(VDBLanguageContext*, mosa::VString&) override {}
};

ApplicationDisplayFormatServices gDisplayFormats;

void MakeCurrent(VZkDatabase_application_impl* database) {
  gCurrentApplicationDatabase = database;
  oldmosa::VZkDatabase::SetCurrentDatabase(database);
  SetCurrentKnownFolderDatabase(database != nullptr ? database->GetKnownFolderDatabase() : nullptr);
}

}  // namespace

namespace {

// What the users and groups need of the program: processes, resource notices, the current
// database's manager.
class ApplicationSecurityHost : public ISecurityHost {
 public:
  bool HasCurrentProcess() override { return GetCurrentProcessRecord() != nullptr; }
  void RegisterResourceListener(uint32_t type, void (*listener)(uint32_t, int32_t, int16_t)) override {
    ::RegisterResourceListener(type, listener);
  }
  VSecurityManager* GetCurrentSecurityManager() override {
    return gCurrentApplicationDatabase != nullptr ? gCurrentApplicationDatabase->GetSecurityManager() : nullptr;
  }
  mosa::IRefCountable* GetCurrentProcessToken() override {
    taskuser* r = GetCurrentProcessRecord();
    return r != nullptr ? r->inherited : nullptr;
  }
  bool SetCurrentProcessToken(mosa::IRefCountable* token) override {
    taskuser* r = GetCurrentProcessRecord();
    if (r == nullptr) return false;
    SetRecordToken(r, token);
    return true;
  }
  void SetOtherProcessesToken(mosa::IRefCountable* token, bool (*admit)(int32_t kind)) override {
    taskuser* current = GetCurrentProcessRecord();
    for (int32_t i = 1; i <= CountProcessRecords(); ++i) {
      auto* r = dynamic_cast<taskuser*>(GetProcessTableRecord(i));
      if (r != nullptr && r != current && !r->ended && admit(r->kind)) SetRecordToken(r, token);
    }
  }
  // A process hands slow work to a thread and lets the others run meanwhile.
  void RunWhileYielding(const std::function<void()>& work) override {
    if (GetCurrentProcessRecord() == nullptr) {
      work();
      return;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
    });
    while (!done) SchedulerYield();
    worker.join();
  }
  void DelayProcess(uint32_t ticks) override {
    if (GetCurrentProcessRecord() == nullptr) return;
    ::DelayProcess(GetCurrentProcessNumber(), int32_t(ticks));
    SchedulerYield();
  }

 private:
  static void SetRecordToken(taskuser* r, mosa::IRefCountable* token) {
    if (token != nullptr) token->Retain();
    if (r->inherited != nullptr) r->inherited->Release();
    r->inherited = token;
  }
};
ApplicationSecurityHost gSecurityHost;

}  // namespace

void InstallApplicationDatabaseServices() {
  SetSecurityHost(&gSecurityHost);
  oldmosa::InstallDatabaseServices();
  RegisterEngineCreators();
  oldmosa::SetStructureProvider(&gProvider);
  oldmosa::SetDisplayFormatServices(&gDisplayFormats);
  InstallApplicationRuntimeHost();
  InstallProcessContextServices();
  InstallStructureElementsCreator();
  InstallApplicationAnswers();
}

void UninstallApplicationDatabaseServices() {
  if (GetSecurityHost() == &gSecurityHost) SetSecurityHost(nullptr);
  if (oldmosa::GetDisplayFormatServices() == &gDisplayFormats) oldmosa::SetDisplayFormatServices(nullptr);
  oldmosa::UninstallDatabaseServices();
  SetLanguageRuntimeHost(nullptr);
  SetLanguageProcessServices(LanguageProcessServices());
  SetStructureElementsCreator(nullptr);
  RemoveApplicationAnswers();
}

VZkDatabase_application_impl* OpenApplicationDatabase(VDatabaseStartupParameters* startupOwner, bool justConverted) {
  if (startupOwner == nullptr) return nullptr;
  InstallApplicationDatabaseServices();
  auto* database = new VZkDatabase_application_impl(startupOwner, justConverted, startupOwner->IsRemote());
  database->SetOpenState(kDatabaseOpening);
  MakeCurrent(database);
  if (!database->Open()) {
    database->Release();  // the destructor closes what the steps opened
    MakeCurrent(nullptr);
    return nullptr;
  }
  database->SetOpenState(kDatabaseOpened);
  database->StartTimerTask();
  // Table triggers run when the engine saves or deletes records.
  InstallTriggerManager(database);
  return database;
}

VZkDatabase_application_impl* OpenApplicationDatabaseForMaintenance(VDatabaseStartupParameters* startupOwner,
                                                                    bool dataTools) {
  if (startupOwner == nullptr) return nullptr;
  InstallApplicationDatabaseServices();
  auto* database = new VZkDatabase_application_impl(startupOwner, false, false);
  database->SetOpenState(kDatabaseOpening);
  database->SetDataToolsMode(dataTools);
  MakeCurrent(database);
  if (!database->OpenForDataTools(nullptr)) {
    MakeCurrent(nullptr);
    database->Release();
    return nullptr;
  }
  database->SetOpenState(kDatabaseOpened);
  return database;
}

VZkDatabase_application* GetCurrentApplicationDatabase() {
  oldmosa::VZkDatabase* current = oldmosa::VZkDatabase::GetCurrentDatabase();
  return current == gCurrentApplicationDatabase && current != nullptr ? gCurrentApplicationDatabase : nullptr;
}

void VZkDatabase_application_impl::StartTimerTask() {
  if (fTimerTask != nullptr || oldmosa::GetTimerTask() != nullptr) return;
  mosa::VTask* task = mosa::VTask::GetCurrent();
  if (task == nullptr) return;
  fTimerTask = new oldmosa::VZkControllerTask(task);
  oldmosa::SetTimerTask(fTimerTask);
}
