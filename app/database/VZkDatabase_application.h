// The application database object: the one database the user works in, local on the storage
// engine or (later) as a client of a server. While it exists from the start of its open until
// its release it is the program's current database. It keeps the start-up parameters of the
// open, the table proxies with the project and table form lists, the 14 database method ids
// ('DBPR' 0), runs database methods and triggers, the recent tables of application mode and
// the status of the maintenance logs.
//
// The open chain runs the steps whose subsystems exist (structure and data file, description,
// settings, login of the designer, lists, database methods, language runtime, services) and
// asks the rest through the seams of DatabaseOpen.h. Not built yet: resource
// chain, localisation and picture managers, explorer, style sheets, tips, filters, menus,
// plug-ins and components, the journal of the engine, the server connection, the web and SQL
// services of the open database.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/folders/FolderLocator.h"
#include "app/database/DatabaseOpen.h"
#include "app/prefs/ZkSettingsWriter.h"
#include "app/startup/VDatabaseStartupParameters.h"
#include "platform/mosa/app/VPreferences.h"
#include "database/VZkDatabase.h"
#include "design/toolbox/security/ISecurityHost.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"

class VZkTokens;
struct ValueCell;
class VSecurityManager;
namespace oldmosa {
class VVirtualStructure;
class VZkControllerTask;
}  // namespace oldmosa

// Open states.
enum : int32_t { kDatabaseOpened = 0, kDatabaseConstructed = 1, kDatabaseOpening = 2 };
// Database methods are numbered 1 to 14; their ids are 'DBPR' 0.
constexpr uint32_t kDatabaseMethodListType = 0x44425052;  // 'DBPR'
constexpr int16_t kDatabaseMethodCount = 14;
constexpr uint32_t kMethodCodeResourceType = 0x43435A6B;  // 'CCZk'
// Recent tables of application mode, per user: 'MUTs' (count) and 'MUTt' (numbers).
constexpr uint32_t kRecentTablesCountType = 0x4D555473;   // 'MUTs'
constexpr uint32_t kRecentTablesListType = 0x4D555474;    // 'MUTt'
constexpr size_t kRecentTablesMax = 16;
// Description entries: trigger method id and owner.
constexpr int32_t kTableEntryOwner = 12;
constexpr int32_t kTableEntryTrigger = 16;
constexpr int32_t kDescriptionFormListsFormat = 87;
// Names given to rescued forms and triggers of tables missing from the catalogue.
constexpr const char* kOrphanPrefix = "___Orphan___";
constexpr const char* kOrphanTrigger = "___Orphan___Trigger";
// Maintenance log status codes.
enum : int32_t {
  kLogNone = 0,
  kLogNoTime = 1,
  kLogNoSuccess = 2,
  kLogSuccess = 3,
  kLogFailure = 4,
  kLogUnreadable = 5,
  kLogUserCanceled = 0x1000000
};

class VZkDatabase_application : public oldmosa::VZkDatabase {
 public:
  explicit VZkDatabase_application(bool remote) : VZkDatabase(remote) {}

  virtual bool IsServerBigEndian() = 0;
  virtual void AdjustNesting(bool increase) = 0;
  virtual bool IsNested() = 0;
  virtual void MarkClosing() = 0;
  virtual bool IsClosing() = 0;
  virtual bool HasDatabaseMethod(int16_t n) = 0;
  virtual int16_t ExecuteDatabaseMethod(VDBLanguageContext* context, int16_t n, int32_t a, int32_t b) = 0;
  virtual int32_t GetDatabaseMethodID(int16_t n) = 0;
  virtual int16_t FindDatabaseMethodNumber(int32_t id) = 0;
  virtual bool LoadDatabaseMethods() = 0;
  virtual int32_t CreateDatabaseMethod(int16_t n, VZkTokens* tokens, const void* user) = 0;
  virtual bool DeleteDatabaseMethod(int16_t n, int32_t* idOut) = 0;
  virtual int32_t GetTriggerMethodID(oldmosa::VDBZkTableProxy* table) = 0;
  virtual int32_t RetainTriggerMethod(oldmosa::VDBZkTableProxy* table, VZkTokens* tokens, const void* user) = 0;
  virtual bool SetTriggerMethodID(oldmosa::VDBZkTableProxy* table, int32_t id) = 0;
  virtual bool DeleteTriggerMethod(oldmosa::VDBZkTableProxy* table, const void* user, int32_t* idOut) = 0;
  virtual bool HasTrigger(oldmosa::VDBZkTableProxy* table, int16_t kind) = 0;
  virtual int16_t ExecuteTrigger(VDBLanguageContext* context, oldmosa::VDBZkTableProxy* table, int16_t kind,
                                 int32_t a, int32_t b) = 0;
  virtual VDatabaseStartupParameters* GetStartupParametersOwner() = 0;
  virtual int32_t GetOpenState() = 0;
  virtual void SetOpenState(int32_t state) = 0;
  virtual void SetDataToolsMode(bool on) = 0;
  virtual bool IsDataToolsMode() = 0;
  virtual int16_t CountTables() = 0;
  virtual void GetTableStamps(std::vector<int32_t>& out) = 0;
  virtual bool SetDatabaseMethodID(int16_t n, int32_t id) = 0;
  virtual void GetOpenTime(mosa::VTime& out, mosa::VDuration* elapsed) = 0;
  virtual oldmosa::VVirtualStructure* GetVirtualStructure(bool second) = 0;
  virtual void GetStoredText(mosa::VString& out) = 0;
  virtual void SetStoredText(const mosa::VString& text) = 0;
  virtual void SetRequestTimeOut(int32_t seconds) = 0;
  virtual int32_t GetMaintenanceLogStatus(int32_t kind, mosa::VTime& timeOut, int32_t& statusOut) = 0;
  virtual uint32_t GetCatalogueStamp() = 0;
  virtual std::vector<int32_t> CopyRecentTables() = 0;
  virtual int32_t GetRecentTable(int32_t n) = 0;
  virtual VZkDatabase_application* AsApplicationDatabase() = 0;
  // The users and groups of the structure (null: none loaded).
  virtual VSecurityManager* GetSecurityManager() { return nullptr; }
};

class VZkDatabase_application_impl : public VZkDatabase_application, public IZkSettingsDatabase {
 public:
  // ---- What the settings writer reads: the main database; its user settings, else its
  // structure settings while the writer holds the lock.
  bool IsMainDatabase() const override { return true; }
  mosa::VPreferences* GetStructureSettingsForWriting(VDesignObjectLock* lock) const override {
    return lock != nullptr ? fDatabaseSettings : nullptr;
  }
  VZkDatabase_application_impl(VDatabaseStartupParameters* startupOwner, bool justConverted, bool remote);
  ~VZkDatabase_application_impl() override;

  // ---- The open chain
  bool Open();
  bool OpenForDataTools(IDatabaseDataTools* tools = nullptr);
  bool OpenLocalStructure(IDatabaseDataTools* tools);
  bool OpenRemoteStructure();
  bool InitParam();
  bool InitLegacyPreferences();
  bool LogIn();
  bool ConfigureCache();
  void CheckPackageName();
  int16_t OpenDataFile(VDatabaseStartupParameters* startupOwner);
  int16_t OpenDataFileOnEngine(mosa::VFile* file, bool notSpecial, bool startupFlag);
  int16_t CheckJournal(mosa::VFile* dataFile);
  dbmg::VError IntegrateJournal(mosa::VFile* dataFile, const std::string& journal);
  bool FinishOpen();
  bool InitLanguageRuntime(bool compiledWanted);
  bool InitMenus() { return true; }  // menu bars come with the menus
  void StartServices(bool newDatabase);
  int32_t GetStructureOpenFlags() const { return fStructureOpenFlags; }
  int32_t GetDataOpenFlags() const { return fDataOpenFlags; }
  bool IsStructureWritable() const { return fStructureWritable != 0; }
  bool IsDataWritable() const { return fDataWritable != 0; }
  const std::vector<uint8_t>& GetLegacyPreferences() const { return fLegacyPreferences; }

  // ---- Settings and preferences
  bool InitPreferences();
  bool InitLocalPreferences();
  void ApplyPreferences();
  // The allow/deny table in the connection layer's form: "+" or "-" and the address, an empty
  // string for a skipped element; handed to the installed address filter.
  static std::vector<std::string> MakeAllowDenyTable(mosa::VPreferences* preferences, bool* hasEntries);
  void ApplyAllowDenyTable(mosa::VPreferences* preferences);
  bool GetPublicationName(mosa::VString& name);
  mosa::VPreferences* GetDatabaseSettings() const { return fDatabaseSettings; }
  mosa::VPreferences* GetUserSettings() const override { return fUserSettings; }
  mosa::VPreferences* GetEffectivePreferences() const { return fUserSettings != nullptr ? fUserSettings : fDatabaseSettings; }
  mosa::VPreferences* GetLocalPreferences() const { return fLocalPreferences; }
  int32_t CountPreferencesApplied() const { return fPreferencesApplied; }
  bool IsAutoRegisterClients() const { return fAutoRegisterClients != 0; }
  // The database's log file (made at open when the "Logs" folder is given), or null.
  class VDatabaseLog* GetLog() const { return fLog; }
  void OpenLog();
  // Pseudo-resource notices: 'DBSt' 0 with kind 1 or 3 rereads the current database's settings.
  static void OnDatabaseSettingsChanged(uint32_t type, int32_t id, int32_t kind);
  // Installs a timer task on the current task when none is installed (removed at release).
  void StartTimerTask();
  // Open steps.
  bool InitTableProxies();
  bool InitMethodList();
  bool InitFormLists();

  // ---- Operations of the database object
  VZkDatabase* GetHostDatabase() override { return this; }
  VZkDatabase* GetMainDatabase() override { return this; }
  bool CanAccessDesign() override { return HasDesignAccess(); }
  bool HasDesignAccess();
  VDBLanguageRoot* GetLanguageRoot() override { return fLanguageRoot; }
  VDBLanguageContext* NewLanguageContext(VDBBaseContext* base, VDBLanguageContext* parent) override;
  dbmg::CDBZkBase* GetEngineBase() override { return fEngineBase; }
  mosa::VFile* GetStructureFile() override { return fStructureFile; }
  mosa::VFile* GetDataFile() override { return fDataFile; }
  void GetStructureFileName(mosa::VString& out) override;
  void GetDataFileName(mosa::VString& out, bool withoutExtension) override;
  VFormList* GetTableFormList(oldmosa::VDBZkTableProxy* table) override;
  bool CanRunObject(uint32_t, int32_t, int32_t group, int32_t user) override { return IsUserInGroup(group, user); }
  bool CheckObjectAccessB(uint32_t, int32_t, int32_t group, int32_t user) override { return IsUserInGroup(group, user); }
  bool CanEditObject(uint32_t, int32_t, int32_t group, int32_t user) override { return IsUserInGroup(group, user); }
  bool CheckObjectAccessD(uint32_t, int32_t, int32_t group, int32_t user) override { return IsUserInGroup(group, user); }
  bool HasSecurityGroup(int32_t reference) override;
  // The database name; withoutExtension removes a final ".ZkB" or ".ZkC".
  void GetName(mosa::VString& out, bool withoutExtension) override;
  void GetDatabaseName(mosa::VString& out, bool withoutExtension) { GetName(out, withoutExtension); }
  void GetComponentName(mosa::VString& out) { out.Clear(); }
  // The host database is designated by an empty reference.
  void GetReferenceName(mosa::VString& out) override { out.Clear(); }
  CPseudoResManager* GetPseudoResManager() override;
  // The database slot asks "grouped by name"; its callers (radio button grouping) get the
  // negation of the "independent" flag that this object keeps.
  bool AreRadioButtonsGroupedByName() override { return fRadioButtonsIndependent == 0; }
  bool AreRadioButtonsIndependent() const { return fRadioButtonsIndependent != 0; }
  bool AreFieldsEnterableInDialogs() override { return fFieldsEnterableInDialogs != 0; }
  bool HasTableTrigger(oldmosa::VDBZkTableProxy* table, uint8_t event) override { return HasTrigger(table, event); }
  int16_t RunTableTrigger(VDBLanguageContext* context, oldmosa::VDBZkTableProxy* table, uint8_t event, int32_t flags,
                          int16_t* result) override;

  bool IsServerBigEndian() override { return fServerSmallEndian == 0; }
  void AdjustNesting(bool increase) override { fNesting += increase ? 1 : -1; }
  bool IsNested() override { return fNesting > 0; }
  void MarkClosing() override { fClosing = 1; }
  bool IsClosing() override { return fClosing != 0; }

  // ---- Database methods and triggers
  bool HasDatabaseMethod(int16_t n) override { return GetDatabaseMethodID(n) != 0; }
  int16_t ExecuteDatabaseMethod(VDBLanguageContext* context, int16_t n, int32_t a, int32_t b) override;
  // The database method with cells[0] as $0 and cells[1..count] as $1..; -1 when it has none.
  int16_t ExecuteDatabaseMethodWithCells(VDBLanguageContext* context, int16_t n, int32_t count, ValueCell* cells);
  int32_t GetDatabaseMethodID(int16_t n) override;
  int16_t FindDatabaseMethodNumber(int32_t id) override;
  bool LoadDatabaseMethods() override;
  int32_t CreateDatabaseMethod(int16_t n, VZkTokens* tokens, const void* user) override;
  bool DeleteDatabaseMethod(int16_t n, int32_t* idOut) override;
  int32_t GetTriggerMethodID(oldmosa::VDBZkTableProxy* table) override;
  int32_t RetainTriggerMethod(oldmosa::VDBZkTableProxy* table, VZkTokens* tokens, const void* user) override;
  bool SetTriggerMethodID(oldmosa::VDBZkTableProxy* table, int32_t id) override;
  bool DeleteTriggerMethod(oldmosa::VDBZkTableProxy* table, const void* user, int32_t* idOut) override;
  bool HasTrigger(oldmosa::VDBZkTableProxy* table, int16_t kind) override;
  int16_t ExecuteTrigger(VDBLanguageContext* context, oldmosa::VDBZkTableProxy* table, int16_t kind, int32_t a,
                         int32_t b) override;
  bool SetDatabaseMethodID(int16_t n, int32_t id) override;
  const std::vector<int32_t>& GetDatabaseMethodIDs() const { return fDatabaseMethods; }
  // Stores tokens as new method code ('CCZk' under a fresh id): the id, 0 on failure.
  int32_t StoreMethodCode(VZkTokens* tokens);

  // ---- State
  VDatabaseStartupParameters* GetStartupParametersOwner() override { return fStartup; }
  int32_t GetOpenState() override { return fOpenState; }
  void SetOpenState(int32_t state) override { fOpenState = state; }
  void SetDataToolsMode(bool on) override { fDataToolsMode = on ? 1 : 0; }
  bool IsDataToolsMode() override { return fDataToolsMode != 0; }
  bool IsJustConverted() const { return fJustConverted != 0; }
  void GetOpenTime(mosa::VTime& out, mosa::VDuration* elapsed) override;
  oldmosa::VVirtualStructure* GetVirtualStructure(bool second) override { return second ? fVirtual[1] : fVirtual[0]; }
  void GetStoredText(mosa::VString& out) override { out = fStoredText; }
  void SetStoredText(const mosa::VString& text) override { fStoredText = text; }
  void SetRequestTimeOut(int32_t seconds) override { fRequestTimeOut = seconds < 60 ? 60 : seconds; }
  int32_t GetRequestTimeOut() const { return fRequestTimeOut; }
  const mosa::VUUID& GetContextUUID() const { return fContextUUID; }
  const mosa::VUUID& GetServerUserUUID() const { return fServerUserUUID; }

  // ---- Tables
  int16_t CountTables() override { return CountTableSlots(); }
  void GetTableStamps(std::vector<int32_t>& out) override;
  uint32_t GetCatalogueStamp() override { return fCatalogueStamp; }
  // Rereads the catalogue when its stamp moved (or when forced); changed tells whether it moved.
  void SynchronizeTables(bool force, bool* changed);
  // The form of that id among the project forms, then each table's forms (retained), or null.
  VFormInfo* FindFormInfo(int32_t formID);
  const std::vector<int32_t>& GetOrphanFormLists() const { return fOrphanFormLists; }
  const std::vector<int32_t>& GetOrphanTriggers() const { return fOrphanTriggers; }

  // ---- Recent tables
  void PushRecentTable(int32_t n);
  void RemoveRecentTable(int32_t n);
  void SaveRecentTables();
  // Reads the current user's list back ('MUTs', 'MUTt').
  void LoadRecentTables();
  std::vector<int32_t> CopyRecentTables() override { return {fRecentTables.begin(), fRecentTables.end()}; }
  // Entry n from 1 (0 gives the first too), 0 beyond the end.
  int32_t GetRecentTable(int32_t n) override;

  // ---- Menu-bar map of the main process loop
  void SetMenuBarValue(intptr_t key, int32_t value);
  int32_t FindMenuBarValue(intptr_t key) const;
  void EraseMenuBarValue(intptr_t key) { fMenuBarMap.erase(key); }
  int32_t CountMenuBarValues() const { return int32_t(fMenuBarMap.size()); }

  // ---- Remote resource folders and the auxiliary connection
  // Kinds 21, 23, 31, 33 ask for kind - 1 until an answer is true, then answer true; 25 asks
  // for 24 each time; 41 asks for 40 only when the resource-folder lock is free; others: true.
  bool IsResourceFolderReady(int32_t kind);
  // Enters the auxiliary-connection lock and answers the connection (0 without server).
  intptr_t LockAuxiliaryConnection();
  void UnlockAuxiliaryConnection();
  // Local: the program's version; remote: the server's "max_client_version" (0 when absent).
  int32_t GetMaxClientVersion();

  // ---- The database signal (code and time to the connected listeners)
  using DatabaseListener = std::function<void(VZkDatabase_application*, int32_t, const mosa::VTime&)>;
  void ConnectDatabaseSignal(DatabaseListener listener) { fDatabaseListeners.push_back(std::move(listener)); }
  void FireDatabaseSignal(int32_t code, const mosa::VTime& time);

  // ---- Maintenance logs
  int32_t GetMaintenanceLogStatus(int32_t kind, mosa::VTime& timeOut, int32_t& statusOut) override;
  // How many times a log was parsed (for the cache's tests).
  int32_t CountLogParses() const { return fLogParses; }

  VZkDatabase_application* AsApplicationDatabase() override { return this; }

  VSecurityManager* GetSecurityManager() override { return fSecurity.get(); }
  // Takes the manager (null: none).
  void SetSecurityManager(std::unique_ptr<VSecurityManager> security);

  // The user number used for per-user resources (0 without a logged-in user).
  static void SetCurrentUserNumber(int32_t user);
  static int32_t GetCurrentUserNumber();

  // The folders view of the database (structure and data paths, name).
  const IKnownFolderDatabase* GetKnownFolderDatabase() const { return &fFolders; }

 private:
  class Folders : public IKnownFolderDatabase {
   public:
    explicit Folders(VZkDatabase_application_impl* owner) : fOwner(owner) {}
    std::string GetStructureFilePath() const override;
    std::string GetDataFilePath() const override;
    mosa::VString GetName() const override;
    bool IsHostRemote() const override { return fOwner->IsRemoteDatabase(); }

   private:
    VZkDatabase_application_impl* fOwner;
  };
  // What the users and groups read of the database.
  class Security : public ISecurityDatabase {
   public:
    explicit Security(VZkDatabase_application_impl* owner) : fOwner(owner) {}
    bool IsRemote() const override { return fOwner->IsRemoteDatabase(); }
    bool HasPreferences() const override { return fOwner->GetEffectivePreferences() != nullptr; }
    int32_t GetSecurityPreference(ESecurityPreference which) const override;
    VDesignObjectLock* AcquireDesignLock(const char* name, int32_t mode, const void* owner, void* window,
                                         const char* objectKey, const char* explainKey) override;
    void RenumberMenuGroups(int32_t (*renumber)(VSecurityManager&, int32_t), VSecurityManager& manager) override;
    // Request 20 on the server connection; the remote database keeps no connection yet: -1.
    int16_t AskServerLogin(const mosa::VString& name, const mosa::VString& password) override;

   private:
    VZkDatabase_application_impl* fOwner;
  };

  bool IsUserInGroup(int32_t group, int32_t user);
  void ComputeDatabaseName();
  bool SaveDatabaseMethods();
  // Description entry access (false/0 outside the description).
  int16_t DescriptionTableCount() const;
  int32_t EntryLong(int16_t table, int32_t offset) const;
  bool SetEntryLong(int16_t table, int32_t offset, int32_t value);
  void RescueOrphans();
  bool MakeLanguageRoot();
  void ReportOpenError();
  int16_t RunCode(VDBLanguageContext* context, class VCodeDescriptor* descriptor, oldmosa::VDBZkTableProxy* table,
                  int16_t tableNumber, int32_t a, int32_t b, int32_t* resultValue);

  mosa::VString fDatabaseName;
  VDBLanguageRoot* fLanguageRoot = nullptr;
  dbmg::CDBZkBase* fEngineBase = nullptr;
  uint32_t fCatalogueStamp = 0;
  mosa::VUUID fContextUUID;
  mosa::VUUID fServerUserUUID;
  VDatabaseStartupParameters* fStartup = nullptr;
  uint8_t fJustConverted = 0;
  uint8_t fServerSmallEndian = 1;
  oldmosa::VVirtualStructure* fVirtual[2] = {nullptr, nullptr};
  std::vector<int32_t> fDatabaseMethods;
  mosa::VFile* fStructureFile = nullptr;
  mosa::VFile* fDataFile = nullptr;
  mosa::VString fRemoteStructureFileName;
  mosa::VString fRemoteDataFileName;
  mosa::VTime fOpenTime;
  std::map<intptr_t, int32_t> fMenuBarMap;
  int32_t fNesting = 0;
  uint8_t fDataToolsMode = 0;
  int32_t fOpenState = kDatabaseConstructed;
  uint8_t fClosing = 0;
  std::list<int32_t> fRecentTables;
  std::mutex fAuxiliaryLock;
  intptr_t fAuxiliaryConnection = 0;
  std::mutex fResourceFolderLock;
  uint8_t fResourceFolderAnswers[4] = {0, 0, 0, 0};  // kinds 21, 23, 31, 33
  std::vector<DatabaseListener> fDatabaseListeners;
  std::map<std::u16string, mosa::VValueBag*> fLogCache;
  mosa::VString fStoredText;
  int32_t fRequestTimeOut = 120;
  std::vector<int32_t> fOrphanFormLists;
  std::vector<int32_t> fOrphanTriggers;
  uint8_t fRadioButtonsIndependent = 1;
  uint8_t fFieldsEnterableInDialogs = 1;
  CPseudoResContainer* fOwnContainer = nullptr;  // the structure's main container we opened
  oldmosa::VZkControllerTask* fTimerTask = nullptr;
  int32_t fLogParses = 0;
  Folders fFolders{this};
  Security fSecurityDatabase{this};
  int32_t fStructureOpenFlags = 0;
  int32_t fDataOpenFlags = 0;
  uint8_t fStructureWritable = 0;
  uint8_t fDataWritable = 0;
  dbmg::VError fDataOpenError = mosa::VE_OK;  // the engine's answer to the last failed data open
  uint8_t fAutoRegisterClients = 0;
  uint8_t fPeriodAndCommas = 1;
  uint8_t fPreventForeignDrop = 0;
  std::vector<uint8_t> fLegacyPreferences;
  mosa::VPreferences* fDatabaseSettings = nullptr;
  mosa::VPreferences* fUserSettings = nullptr;
  mosa::VPreferences* fLocalPreferences = nullptr;
  mosa::IPreferencesDelegate* fSettingsDelegate = nullptr;
  mosa::IPreferencesDelegate* fUserSettingsDelegate = nullptr;
  int32_t fPreferencesApplied = 0;
  int64_t fAppliedStamp = -1;
  class VDatabaseLog* fLog = nullptr;
  std::unique_ptr<VSecurityManager> fSecurity;
};

// The connection layer's address filter (installed by it): the strings of the allow/deny table,
// an empty one for a skipped element; an empty list clears the filter.
class IAddressFilter {
 public:
  virtual ~IAddressFilter() = default;
  virtual void SetAllowDenyTable(const std::vector<std::string>& entries, bool hasEntries) = 0;
};
void SetAddressFilter(IAddressFilter* filter);

// What a remote client asks of the resource-folder check (installed by the client layer): whether
// the local copy of a resource folder of that kind is up to date, with or without a check of
// the local folder's contents. The default answers true.
class IResourceFolderCheck {
 public:
  virtual ~IResourceFolderCheck() = default;
  virtual bool IsResourceFolderUpToDate(VZkDatabase_application* database, int32_t kind, bool checkContents) = 0;
};
void SetResourceFolderCheck(IResourceFolderCheck* check);

// ---- Method code and the database method list in a structure's container (the database object
// uses them; so does whoever writes a structure before it is opened)
class CPseudoResContainer;
// Stores tokens as new method code ('CCZk' under a fresh id): the id, 0 on failure.
int32_t StoreMethodCodeIn(CPseudoResContainer* container, VZkTokens* tokens);
// Writes the code ids of database methods 1, 2... as 'DBPR' 0.
bool WriteDatabaseMethodIDs(CPseudoResContainer* container, const std::vector<int32_t>& ids);

// ---- Creation and the current database
// Makes the object (remote when the parameters name a server database), makes it the current
// database and runs its open; the object (the caller releases it), or null with the current
// database cleared when the open fails.
VZkDatabase_application_impl* OpenApplicationDatabase(VDatabaseStartupParameters* startupOwner, bool justConverted);
VZkDatabase_application_impl* OpenApplicationDatabaseForMaintenance(VDatabaseStartupParameters* startupOwner,
                                                                    bool dataTools);
// The current database as the application's database object, null when none is open.
VZkDatabase_application* GetCurrentApplicationDatabase();

// Installs the application's answers to the lower layers (structure provider with the open
// flag, toolbox host defaults, language runtime host). Done by OpenApplicationDatabase.
void InstallApplicationDatabaseServices();
// Restores the defaults of what the install put in place.
void UninstallApplicationDatabaseServices();
// The language runtime's host over the application database: method code by id, contexts,
// database methods by number.
void InstallApplicationRuntimeHost();
