// The database object: one opened database (structure) inside the program, and its kinds
// (component, internal dialog database, object library). It owns the engine base, the
// pseudo-resources of the structure, the structure description, the table proxies, the project
// form list, the menu list, settings, localisation, components, named routines and the
// notification signals.
//
// Not built yet (their subsystems do not exist): style sheets, tips, filters, design locks,
// comments, pictures, constants, plug-ins and the method catalogue; the operations that need them
// answer as a database without them does. Users and groups are the application's security
// manager's (design/toolbox/security), not this object's.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

namespace dbmg {
class CDBZkBase;
}
namespace mosa {
class VPreferences;
}
class CPseudoResManager;
class CPseudoResContainer;
class VDBBaseContext;
class VDBLanguageContext;
class VDBLanguageRoot;
class VFormList;
class VFormInfo;
class VResourceChain;
class VZkLocalizationManager;
class VZkTokens;
struct CommandCallBlock;

namespace oldmosa {

class VMenuList;
class VMethodList;
class VVirtualStructure;

// The structure description: pseudo-resource 'PRZk' 0, signature 4444 in its first word.
constexpr uint32_t kStructureDescriptionType = 0x50525A6B;  // 'PRZk'
constexpr int16_t kStructureSignature = 4444;
constexpr int32_t kStructureDescriptionSize = 94;  // then 24 bytes per table
constexpr int32_t kStructureTableEntrySize = 24;
// Byte offsets in the description (native order in memory; the store swaps them).
constexpr int32_t kDescriptionTableCount = 2;    // int16
constexpr int32_t kDescriptionVersion = 4;       // int32
constexpr int32_t kDescriptionCompatibility = 8; // int32
constexpr int32_t kDescriptionFormList = 16;     // int32: the project form list's 'TFZk' id
constexpr int32_t kTableEntryFormList = 20;      // int32 in a table's entry

// Alerts of the description check.
extern const char* const kAlertDescriptionNoPrevious;    // "PRZk resource damaged and no previous..."
extern const char* const kAlertDescriptionBothDamaged;   // "Both PRZk resource and its previous..."
extern const char* const kAlertDescriptionDamaged;       // "PRZk resource damaged!"
extern const char* const kAlertDescriptionUsePrevious;   // "Do you want to use its previous version?"
extern const char* const kAlertDescriptionDamagedInMemory;

// Errors.
constexpr mosa::OsType kComponentLoaderSignature = mosa::FourCC("zkcm");
constexpr mosa::VError kErrorComponentNameInUse = mosa::MakeVError(kComponentLoaderSignature, 11);
constexpr mosa::VError kErrorComponentCompiledOnly = mosa::MakeVError(kComponentLoaderSignature, 10);
constexpr int32_t kErrorComponentNotOpened = 55026;

class VZkDatabase : public mosa::VObject, public mosa::IRefCountable {
 public:
  using NamedRoutine = void (*)(CommandCallBlock* block);
  using NotificationListener = std::function<void(VZkDatabase* database, mosa::VValueBag* bag)>;

  explicit VZkDatabase(bool remote);
  ~VZkDatabase() override;
  VZkDatabase(const VZkDatabase&) = delete;
  VZkDatabase& operator=(const VZkDatabase&) = delete;

  // ---- Kinds
  virtual bool IsDialogDatabase() { return false; }
  virtual bool IsComponent() { return false; }
  virtual VZkDatabase* GetHostDatabase() { return nullptr; }
  virtual VZkDatabase* GetMainDatabase() { return nullptr; }
  virtual bool CanAccessDesign() { return false; }
  virtual VDBLanguageRoot* GetLanguageRoot() { return nullptr; }
  virtual VDBLanguageContext* NewLanguageContext(VDBBaseContext* base, VDBLanguageContext* parent) { return nullptr; }
  virtual VDBLanguageContext* GetCurrentLanguageContext() { return nullptr; }
  virtual VDBLanguageContext* GetProcessLanguageContext(int16_t process) { return nullptr; }
  virtual dbmg::CDBZkBase* GetEngineBase() { return nullptr; }
  virtual mosa::VFile* GetStructureFile() { return nullptr; }
  virtual mosa::VFile* GetDataFile() { return nullptr; }
  virtual void GetStructureFileName(mosa::VString& out);
  virtual void GetDataFileName(mosa::VString& out, bool withoutExtension);
  virtual void FlushData(bool wait, bool empty, int32_t origin);
  virtual void FlushStructure(bool wait);
  // The method's tokenised code (the caller releases it); code 0, -5 (no code) or -1 (bad bytes).
  virtual VZkTokens* GetMethodTokens(int32_t id, int16_t* code);
  // The definition records of a stored form ('FOZk' id; userFormID: a user-form variant); 0 or
  // an error (-5 when there is none or it cannot be built).
  virtual int16_t LoadFormDefinition(VDBZkTableProxy* table, int32_t id, int32_t userFormID, void** record);
  virtual VFormList* GetTableFormList(VDBZkTableProxy* table) { return nullptr; }
  virtual VFormInfo* FindProjectFormByName(const mosa::VString& name);
  virtual bool CanRunObject(uint32_t type, int32_t id, int32_t group, int32_t user) { return false; }
  virtual bool CheckObjectAccessB(uint32_t type, int32_t id, int32_t group, int32_t user) { return false; }
  virtual bool CanEditObject(uint32_t type, int32_t id, int32_t group, int32_t user) { return false; }
  virtual bool CheckObjectAccessD(uint32_t type, int32_t id, int32_t group, int32_t user) { return false; }
  // The security manager knows a group under that reference.
  virtual bool HasSecurityGroup(int32_t reference) { return false; }
  virtual void GetName(mosa::VString& out, bool withoutExtension) { out.FromCString("unknown"); }
  virtual void GetReferenceName(mosa::VString& out) = 0;
  virtual CPseudoResManager* GetPseudoResManager() { return nullptr; }
  virtual bool AreRadioButtonsGroupedByName() { return true; }
  virtual bool AreFieldsEnterableInDialogs() { return true; }
  virtual bool InitDatabaseSettings();
  virtual bool InitDatabasePreferences();
  virtual VFormInfo* FindProjectFormByID(int32_t id);
  // The application's database answers these through its language (their base: the proxy's
  // trigger flag, and no trigger run: -1).
  virtual bool HasTableTrigger(VDBZkTableProxy* table, uint8_t event);
  virtual int16_t RunTableTrigger(VDBLanguageContext* context, VDBZkTableProxy* table, uint8_t event,
                                  int32_t flags, int16_t* result);
  // Reloads the structure information when the engine's structure stamp differs from the one
  // last read, or when forced; answers whether it reloaded.
  virtual bool ReloadStructureIfChanged(bool force);
  // The language's virtual structure 0 or 1 (the application's database keeps them), null here.
  virtual VVirtualStructure* GetVirtualStructure(bool second) { return nullptr; }

  // ---- Accessors
  bool IsRemoteDatabase() const { return fRemote != 0; }
  bool IsDataFileOpen() const { return fDataFileOpen != 0; }
  void SetDataFileOpen(bool open) { fDataFileOpen = open ? 1 : 0; }
  bool IsConnectionLost() const { return fConnectionLost != 0; }
  void SetConnectionLost(bool lost) { fConnectionLost = lost ? 1 : 0; }
  uint8_t GetCompiledMode() const { return fCompiledMode; }
  void SetCompiledMode(uint8_t mode) { fCompiledMode = mode; }
  VZkLocalizationManager* GetLocalizationManager() const { return fLocalization; }
  void SetLocalizationManager(VZkLocalizationManager* manager);
  VResourceChain* GetResourceChain() const { return fResourceChain; }
  void SetResourceChain(VResourceChain* chain);
  VFormList* GetFormList() const { return fFormList; }
  void SetFormList(VFormList* list);
  VMenuList* GetMenuList() const { return fMenuList; }
  mosa::VPreferences* GetDatabaseSettings() const { return fDatabaseSettings; }
  mosa::VPreferences* GetDatabasePreferences() const { return fDatabasePreferences; }
  Handle GetStructureDescription() const { return fStructureDescription; }
  Handle GetSettingsRecord() const { return fSettingsRecord; }
  bool IsReloadAllowed() const { return fReloadAllowed != 0; }
  uint8_t GetUnicodeModeByte() const { return fUnicodeMode; }
  uint8_t GetNumericsByte() const { return fPeriodAndCommas; }
  bool IsRemote();
  // Item of the localisation manager's string list; false and cleared without manager or item.
  bool GetLocalizedString(int32_t listID, int32_t item, mosa::VString& out);
  int32_t GetLocalizationDialect();

  // ---- Components
  int32_t CountComponents() const { return int32_t(fComponents.size()); }
  VZkDatabase* GetComponentDatabase(int32_t n) const;
  VZkDatabase* FindComponentByName(const mosa::VString& name) const;
  // Loads the structure files of a folder as components.
  void LoadComponents(int32_t folderKind, const mosa::VFolder* folder);
  bool LoadComponentFile(int32_t folderKind, mosa::VFile* file);
  void ReleaseComponents();
  int32_t GetComponentFolderKind(int32_t n) const;

  // ---- Forms and methods
  VFormInfo* FindFormByID(VDBZkTableProxy* table, int32_t id);
  VFormInfo* FindFormByName(VDBZkTableProxy* table, const mosa::VString& name);
  int32_t GetFormIDByName(VDBZkTableProxy* table, const mosa::VString& name);
  VMethodList* GetMethodList() const { return fMethodList; }
  void SetMethodList(VMethodList* list);
  // Records of the method list (0 without list); the id of a method by name (-1 without list).
  int32_t CountMethods() const;
  int32_t FindMethodNumber(const mosa::VString& name);
  // The method list holds a method, else a component has shared methods.
  virtual bool HasMethods();
  // A method of the list is shared and not trashed.
  virtual bool HasSharedMethods();
  bool AnyComponentHasSharedMethods();
  bool DeleteMethodResources(int32_t id);

  // ---- Extra properties of the structure and of the data
  mosa::VValueBag* RetainStructureExtraProperties();
  void SetStructureExtraProperties(const mosa::VValueBag* bag);
  mosa::VValueBag* RetainDataExtraProperties();
  void SetDataExtraProperties(const mosa::VValueBag* bag);
  mosa::VValueBag* RetainStructureExtraPropertiesCopy();
  mosa::VValueBag* RetainDataExtraPropertiesCopy();
  bool IsSourceCodeAvailable();
  bool IsStructureOpener();
  bool IsCompiledCodeUpToDate();
  // 0 interpreted only, 1 compiled only, 2 both (out: the last opening mode); out may be null.
  int32_t GetCompiledCodeState(int32_t* out);
  bool IsJournalEnabled();
  void IncrementStructureStamp();
  void SetCompiledCodeStamps(int32_t stamp, bool intel, bool intel64);
  void SetLastOpeningMode(int32_t mode);
  void SetJournalEnabled(bool enabled);
  bool IsUnicodeModeSetting();
  bool AllowsNestedTransactions();

  // ---- Structure description
  void LoadStructureDescription();
  void CheckStructureDescription(Handle description);
  void SaveStructureDescription();

  // ---- Table proxies (one slot per table number; a deleted table leaves its slot empty)
  int16_t CountTableSlots() const { return int16_t(fProxies.size()); }
  VDBZkTableProxy* GetTableProxy(int16_t n) const;
  // The next existing table after n (0: the first), 0 at the end.
  int16_t GetNextTableNumber(int16_t n) const;
  // Builds a proxy for every engine table, then their subtable views (false when one fails).
  bool BuildTableProxies();
  uint32_t GetKnownStructureStamp() const { return fKnownStamp; }

  // ---- Named routines and notifications
  void SetNamedObject(const mosa::VString& name, NamedRoutine routine);
  NamedRoutine GetNamedObject(const mosa::VString& name) const;
  void RegisterNotificationKind(const mosa::VString& kind);
  // Connects a listener to the kind's signal; false when the kind is not registered.
  bool ConnectNotification(const mosa::VString& kind, NotificationListener listener);
  bool HasNotificationSignal(const mosa::VString& kind) const;
  void DispatchNotification(mosa::VValueBag* bag);

  static void StripStructureExtension(mosa::VString& name);

  // ---- The program's databases
  // The application's current database (set by the application shell), null when none.
  static VZkDatabase* GetCurrentDatabase();
  static void SetCurrentDatabase(VZkDatabase* database);

 protected:
  // Reads 'PRZk' 0 through the pseudo-resources and checks it; true when the description is
  // there with a structure version of 17 to 19.
  bool LoadCheckedDescription();
  // Grows the description to hold count table entries and stores the count; false when the
  // description records more tables, or cannot grow.
  bool FitDescriptionToTables(int16_t count);
  // The main container of the own pseudo-resource manager.
  CPseudoResContainer* GetMainContainer();
  void ClearProxies();

  Handle fStructureDescription = nullptr;
  Handle fSettingsRecord = nullptr;
  uint8_t fReloadAllowed = 0;
  uint8_t fDataFileOpen = 0;
  VMenuList* fMenuList = nullptr;
  mosa::VPreferences* fDatabaseSettings = nullptr;
  mosa::VPreferences* fDatabasePreferences = nullptr;
  uint8_t fPreventForeignDrops = 0;
  uint8_t fUnicodeMode = 1;
  uint8_t fPeriodAndCommas = 1;
  mosa::VValueBag* fExtraBag = nullptr;
  std::vector<VZkDatabase*> fComponents;
  std::vector<int32_t> fComponentKinds;
  VZkLocalizationManager* fLocalization = nullptr;
  uint8_t fCompiledMode = 0;
  uint8_t fRemote = 0;
  uint8_t fConnectionLost = 0;
  VFormList* fFormList = nullptr;
  VMethodList* fMethodList = nullptr;
  VResourceChain* fResourceChain = nullptr;
  std::map<std::u16string, NamedRoutine> fNamedObjects;
  std::map<std::u16string, std::vector<NotificationListener>> fSignals;
  std::vector<VDBZkTableProxy*> fProxies;  // slot n-1: table n; null for a deleted table
  std::vector<VDBZkTableProxy*> fRemovedProxies;
  uint32_t fKnownStamp = 0;
};

// ---- Component: a structure file of a components folder loaded by a host.
class VZkDatabase_component : public VZkDatabase {
 public:
  VZkDatabase_component(VZkDatabase* host, int32_t folderKind, mosa::VFile* file, int32_t number);
  ~VZkDatabase_component() override;
  bool Open();

  bool IsComponent() override { return true; }
  VZkDatabase* GetHostDatabase() override { return fHost; }
  VZkDatabase* GetMainDatabase() override { return fHost != nullptr ? fHost->GetMainDatabase() : nullptr; }
  bool CanAccessDesign() override { return fCompiledMode == 0; }
  VDBLanguageRoot* GetLanguageRoot() override { return fLanguageRoot; }
  dbmg::CDBZkBase* GetEngineBase() override { return fEngineBase; }
  mosa::VFile* GetStructureFile() override { return fFile; }
  bool CanRunObject(uint32_t, int32_t, int32_t, int32_t) override { return true; }
  bool HasMethods() override;
  void GetName(mosa::VString& out, bool withoutExtension) override;
  void GetReferenceName(mosa::VString& out) override { GetName(out, false); }
  CPseudoResManager* GetPseudoResManager() override { return fPseudoResources; }
  bool InitDatabaseSettings() override;
  int32_t GetFolderKind() const { return fFolderKind; }
  int32_t GetComponentNumber() const { return fNumber; }

 private:
  VZkDatabase* fHost;
  int32_t fFolderKind;
  mosa::VFile* fFile;
  CPseudoResManager* fPseudoResources = nullptr;
  VDBLanguageRoot* fLanguageRoot = nullptr;
  dbmg::CDBZkBase* fEngineBase = nullptr;
  int32_t fNumber;
};

VZkDatabase_component* NewComponentDatabase(VZkDatabase* host, int32_t folderKind, mosa::VFile* file,
                                            int32_t number);

// ---- The internal dialog database: forms and methods of classic resource files.
class VZkDatabase_dialzk : public VZkDatabase {
 public:
  VZkDatabase_dialzk(VResourceChain* chain, VZkLocalizationManager* localization, bool ownDialogs);
  ~VZkDatabase_dialzk() override;
  bool Open();

  bool IsDialogDatabase() override { return true; }
  VZkDatabase* GetHostDatabase() override { return this; }
  VZkDatabase* GetMainDatabase() override { return GetCurrentDatabase(); }
  VDBLanguageRoot* GetLanguageRoot() override { return fLanguageRoot; }
  VZkTokens* GetMethodTokens(int32_t id, int16_t* code) override;
  int16_t LoadFormDefinition(VDBZkTableProxy* table, int32_t id, int32_t secondID, void** record) override;
  bool CanRunObject(uint32_t, int32_t, int32_t, int32_t) override { return true; }
  void GetName(mosa::VString& out, bool) override { out.FromCString("dialzk"); }
  void GetReferenceName(mosa::VString& out) override { out.FromCString("/dialzk"); }
  CPseudoResManager* GetPseudoResManager() override;
  bool InitDatabaseSettings() override;

 private:
  bool fOwnDialogs;
  VDBLanguageRoot* fLanguageRoot = nullptr;
  std::map<int32_t, VZkTokens*> fTokens;
};

// The program's own dialog database (null before start-up made it).
VZkDatabase_dialzk* GetDialogDatabase();
void SetDialogDatabase(VZkDatabase_dialzk* database);
VZkDatabase_dialzk* NewDialogDatabase(VResourceChain* chain, VZkLocalizationManager* localization);

// A form list handle (12-byte header, 282-byte entries) of the named 'FOZk' resources of the
// chain; null when it cannot be allocated.
Handle BuildFormListFromResources(VResourceChain* chain);

// ---- A database opened from an object-library file.
class VZkDatabase_Library : public VZkDatabase {
 public:
  explicit VZkDatabase_Library(mosa::VFile* file);
  ~VZkDatabase_Library() override;
  bool Open(bool readOnly);

  dbmg::CDBZkBase* GetEngineBase() override { return fEngineBase; }
  mosa::VFile* GetStructureFile() override { return fFile; }
  VFormList* GetTableFormList(VDBZkTableProxy* table) override;
  bool CanRunObject(uint32_t, int32_t, int32_t, int32_t) override { return true; }
  void GetReferenceName(mosa::VString& out) override { GetLibraryName(out); }
  CPseudoResManager* GetPseudoResManager() override { return fPseudoResources; }
  bool InitDatabaseSettings() override;
  virtual void GetLibraryName(mosa::VString& out);
  // Proxies of the library's tables, their room in the description, their form lists.
  bool BuildLibraryTableProxies();
  bool BuildFormLists();

 private:
  mosa::VFile* fFile;
  CPseudoResManager* fPseudoResources = nullptr;
  dbmg::CDBZkBase* fEngineBase = nullptr;
};

VZkDatabase_Library* OpenLibraryDatabase(mosa::VFile* file, bool readOnly);

}  // namespace oldmosa
