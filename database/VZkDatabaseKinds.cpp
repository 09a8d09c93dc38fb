// Component, internal dialog and object-library databases.
#include <cstring>

#include "database/VFormList.h"
#include "database/VMenuList.h"
#include "database/VMethodList.h"
#include "database/VZkDatabase.h"
#include "language/values/VZkTokens.h"
#include "language/runtime/CommandServices.h"
#include "language/runtime/InterpretedContext.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/app/VPreferences.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace oldmosa {

namespace {

constexpr uint32_t kMethodCodeType = 0x43435A6B;  // 'CCZk'
constexpr uint32_t kFormTag = 0x464F524D;         // 'FORM'
constexpr uint32_t kFormTagSwapped = 0x4D524F46;

VZkDatabase_dialzk* gDialogDatabase = nullptr;

int32_t Long(Handle h, int32_t offset) {
  if (h == nullptr || GetHandleSize(h) < offset + 4) return 0;
  int32_t v;
  std::memcpy(&v, *h + offset, 4);
  return v;
}

void SetLong(Handle h, int32_t offset, int32_t v) {
  if (h != nullptr && GetHandleSize(h) >= offset + 4) std::memcpy(*h + offset, &v, 4);
}

bool IsFormDescription(Handle h) {
  if (h == nullptr || GetHandleSize(h) < 4) return false;
  uint32_t tag = uint32_t(uint8_t((*h)[0])) << 24 | uint32_t(uint8_t((*h)[1])) << 16 |
                 uint32_t(uint8_t((*h)[2])) << 8 | uint32_t(uint8_t((*h)[3]));
  return tag == kFormTag || tag == kFormTagSwapped;
}

// Opens the structure's pseudo-resources into manager, as its base container.
CPseudoResContainer* OpenStructureResources(CPseudoResManager* manager, mosa::VFile* file, dbmg::CDBZkBase* base,
                                            bool readOnly) {
  CPseudoResContainer* container = manager->OpenDBZk(file, base, readOnly);
  if (container != nullptr) manager->SetBaseContainer(container);
  return container;
}

void CloseStructureResources(CPseudoResManager*& manager) {
  if (manager == nullptr) return;
  if (CPseudoResContainer* base = manager->GetBaseContainer()) {
    manager->SetBaseContainer(nullptr);
    base->Close(true);  // deletes it
  }
  delete manager;
  manager = nullptr;
}

}  // namespace

// ---- Component

VZkDatabase_component::VZkDatabase_component(VZkDatabase* host, int32_t folderKind, mosa::VFile* file, int32_t number)
    : VZkDatabase(false), fHost(host), fFolderKind(folderKind), fFile(file), fNumber(number) {
  if (fFile != nullptr) fFile->Retain();
}

VZkDatabase_component::~VZkDatabase_component() {
  if (fLanguageRoot != nullptr) fLanguageRoot->Release();
  fStructureDescription = nullptr;  // the container's cache holds it
  SetMethodList(nullptr);
  SetFormList(nullptr);
  CloseStructureResources(fPseudoResources);
  if (fFile != nullptr) fFile->Release();
  if (fEngineBase != nullptr) {
    fEngineBase->CloseBase(true);
    fEngineBase->Release();
  }
}

void VZkDatabase_component::GetName(mosa::VString& out, bool) {
  if (fFile == nullptr) out.Clear();
  else out = fFile->GetPath().GetNameWithoutExtension();
}

bool VZkDatabase_component::HasMethods() {
  if (VZkDatabase::HasMethods()) return true;
  return fHost != nullptr && (fHost->HasSharedMethods() || fHost->AnyComponentHasSharedMethods());
}

bool VZkDatabase_component::InitDatabaseSettings() {
  // The structure settings ('DBSt' 0) are read by the application shell's settings layer; a
  // component starts from empty settings.
  if (fDatabaseSettings == nullptr) fDatabaseSettings = mosa::VPreferences::Create();
  if (fDatabaseSettings == nullptr) return false;
  fUnicodeMode = IsUnicodeModeSetting() ? 1 : 0;
  return true;
}

bool VZkDatabase_component::Open() {
  if (fFile == nullptr) return false;
  {
    mosa::StErrorContextInstaller errors(true);
    mosa::VRefPtr<dbmg::CDBZkManager> manager(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    fEngineBase = manager->OpenBase(fFile->GetPath().GetPosixPath(), dbmg::kOpenComponent, &err, false);
    if (errors.GetLastError() == mosa::VE_MOSA_ACCESS_DENIED) errors.Flush();
  }
  if (fEngineBase == nullptr) return false;
  fReloadAllowed = 0;
  fPseudoResources = new CPseudoResManager();
  if (OpenStructureResources(fPseudoResources, fFile, fEngineBase, true) == nullptr) return false;
  mosa::VRefPtr<VResourceChain> chain(new VResourceChain());
  SetResourceChain(chain.Get());
  if (!LoadCheckedDescription()) return false;
  if (fHost != nullptr && fHost->GetSettingsRecord() != nullptr) {
    fSettingsRecord = fHost->GetSettingsRecord();
    if (HandToHand(&fSettingsRecord) != 0) fSettingsRecord = nullptr;
  }
  if (!InitDatabaseSettings() || !InitDatabasePreferences()) return false;
  // Language root: compiled code runs through the interpreter here, so every state gets an
  // interpreted root; the compiled mode is noted as the host asks.
  int32_t state = GetCompiledCodeState(nullptr);
  bool hostCompiled = fHost != nullptr && fHost->GetCompiledMode() != 0;
  if (hostCompiled && state == 0) {
    mosa::_ThrowError(kErrorComponentCompiledOnly);
    return false;
  }
  if (hostCompiled || state == 1) SetCompiledMode(1);
  VMethodList* methods = OpenMethodList(this, 0);
  if (methods == nullptr) return false;
  SetMethodList(methods);
  fLanguageRoot = CreateInterpretedRoot(this, fHost != nullptr ? fHost->GetLanguageRoot() : nullptr);
  if (fLanguageRoot == nullptr) return false;
  if (int32_t id = Long(fStructureDescription, kDescriptionFormList)) {
    VFormList* forms = VFormList::Open(this, nullptr, id);
    if (forms == nullptr) return false;
    SetFormList(forms);
  }
  fMenuList->Load(true);
  return true;
}

VZkDatabase_component* NewComponentDatabase(VZkDatabase* host, int32_t folderKind, mosa::VFile* file,
                                            int32_t number) {
  auto* db = new VZkDatabase_component(host, folderKind, file, number);
  if (!db->Open()) {
    db->Release();
    return nullptr;
  }
  return db;
}

// ---- Internal dialog database

VZkDatabase_dialzk::VZkDatabase_dialzk(VResourceChain* chain, VZkLocalizationManager* localization, bool ownDialogs)
    : VZkDatabase(false), fOwnDialogs(ownDialogs) {
  SetResourceChain(chain);
  SetLocalizationManager(localization);
}

VZkDatabase_dialzk::~VZkDatabase_dialzk() {
  if (gDialogDatabase == this) SetDialogDatabase(nullptr);
  if (fLanguageRoot != nullptr) fLanguageRoot->Release();
  if (fStructureDescription != nullptr) DisposeHandle(fStructureDescription);
  fStructureDescription = nullptr;
  for (auto& [id, tokens] : fTokens) tokens->Release();
  fTokens.clear();
}

bool VZkDatabase_dialzk::InitDatabaseSettings() {
  if (fDatabaseSettings != nullptr) fDatabaseSettings->Release();
  fDatabaseSettings = mosa::VPreferences::Create();
  fPreventForeignDrops = 0;
  fUnicodeMode = 1;
  fPeriodAndCommas = 1;
  return fDatabaseSettings != nullptr;
}

bool VZkDatabase_dialzk::Open() {
  Handle list = BuildFormListFromResources(fResourceChain);
  if (list == nullptr) return false;
  SetFormList(new VFormList(list));
  SetMethodList(LoadMethodListFromResources(this, 0));
  fStructureDescription = NewHandleClear(kStructureDescriptionSize);
  if (fStructureDescription == nullptr) return false;
  int16_t signature = kStructureSignature;
  std::memcpy(*fStructureDescription, &signature, 2);
  if (!InitDatabaseSettings() || !InitDatabasePreferences()) return false;
  fSettingsRecord = NewHandleClear(92);
  if (fSettingsRecord == nullptr) return false;
  fLanguageRoot = CreateInterpretedRoot(this, nullptr);
  return fLanguageRoot != nullptr;
}

VZkTokens* VZkDatabase_dialzk::GetMethodTokens(int32_t id, int16_t* code) {
  auto it = fTokens.find(id);
  if (it != fTokens.end()) {
    it->second->Retain();
    if (code != nullptr) *code = 0;
    return it->second;
  }
  if (code != nullptr) *code = -5;
  if (id == 0 || id < -32767 || id > 32767 || fResourceChain == nullptr) return nullptr;
  Handle h = fResourceChain->GetResource(kMethodCodeType, id);
  if (h == nullptr) return nullptr;
  HLock(h);
  int16_t result = 0;
  auto* tokens = new VZkTokens(*h, int32_t(GetHandleSize(h)), &result);
  HUnlock(h);
  fResourceChain->ReleaseResource(h);
  fTokens[id] = tokens;
  tokens->Retain();
  if (code != nullptr) *code = 0;
  return tokens;
}

int16_t VZkDatabase_dialzk::LoadFormDefinition(VDBZkTableProxy*, int32_t id, int32_t, void** record) {
  if (record != nullptr) *record = nullptr;
  if (id == 0 || id < -32767 || id > 32767 || fResourceChain == nullptr) return -5;
  Handle h = fResourceChain->GetResource(kFormType, id);
  bool form = IsFormDescription(h);
  if (h != nullptr) fResourceChain->ReleaseResource(h);
  // A valid description still gives no record: the form editor builds it (not there yet).
  (void)form;
  return -5;
}

CPseudoResManager* VZkDatabase_dialzk::GetPseudoResManager() {
  VZkDatabase* current = GetCurrentDatabase();
  if (this == gDialogDatabase && current != nullptr && current != this) return current->GetPseudoResManager();
  return nullptr;
}

Handle BuildFormListFromResources(VResourceChain* chain) {
  int32_t count = chain != nullptr ? chain->CountResources(kFormType) : 0;
  Handle list = NewHandleClear(kFormListHeaderSize + Size(kFormListEntrySize) * count);
  if (list == nullptr) return nullptr;
  if (count == 0) return list;
  SetResLoad(false);
  int32_t entries = 0;
  for (int32_t i = 1; i <= count; ++i) {
    Handle h = chain->GetIndResource(kFormType, int16_t(i));
    if (h == nullptr) continue;
    int16_t id = 0;
    ResType type = 0;
    uint8_t name[256] = {0};
    chain->GetResInfo(h, &id, &type, name);
    if (name[0] == 0) continue;
    uint8_t* entry = reinterpret_cast<uint8_t*>(*list) + kFormListHeaderSize + Size(kFormListEntrySize) * entries;
    uint8_t length = name[0] > 31 ? 31 : name[0];
    entry[0] = length;
    std::memcpy(entry + 1, name + 1, length);
    int32_t formID = id;
    std::memcpy(entry + kFormEntryID, &formID, 4);
    Handle code = chain->GetResource(kMethodCodeType, id);
    int32_t methodID = code != nullptr ? formID : 0;
    std::memcpy(entry + kFormEntryMethod, &methodID, 4);
    ++entries;
  }
  SetResLoad(true);
  SetHandleSize(list, kFormListHeaderSize + Size(kFormListEntrySize) * entries);
  std::memcpy(*list, &entries, 4);
  return list;
}

VZkDatabase_dialzk* GetDialogDatabase() { return gDialogDatabase; }
void SetDialogDatabase(VZkDatabase_dialzk* database) {
  gDialogDatabase = database;
  SetProgramDialogDatabase(database);
}

VZkDatabase_dialzk* NewDialogDatabase(VResourceChain* chain, VZkLocalizationManager* localization) {
  auto* db = new VZkDatabase_dialzk(chain, localization, true);
  if (!db->Open()) {
    db->Release();
    return nullptr;
  }
  return db;
}

// ---- Object library

VZkDatabase_Library::VZkDatabase_Library(mosa::VFile* file) : VZkDatabase(false), fFile(file) {
  if (fFile != nullptr) fFile->Retain();
}

VZkDatabase_Library::~VZkDatabase_Library() {
  if (fFile != nullptr) fFile->Release();
  fStructureDescription = nullptr;  // the container's cache holds it
  SetFormList(nullptr);
  ClearProxies();  // they hold form lists of the container
  CloseStructureResources(fPseudoResources);
  if (fEngineBase != nullptr) {
    fEngineBase->CloseBase(false);
    fEngineBase->Release();
  }
}

void VZkDatabase_Library::GetLibraryName(mosa::VString& out) {
  if (fFile == nullptr) out.Clear();
  else out = fFile->GetPath().GetNameWithoutExtension();
}

bool VZkDatabase_Library::InitDatabaseSettings() {
  if (fDatabaseSettings == nullptr) fDatabaseSettings = mosa::VPreferences::Create();
  fUnicodeMode = 1;
  return fDatabaseSettings != nullptr;
}

VFormList* VZkDatabase_Library::GetTableFormList(VDBZkTableProxy* table) {
  if (table == nullptr) return nullptr;
  VDBZkTableProxy* parent = table->GetParentTableProxy(nullptr);
  if (parent != nullptr) return parent->GetFormList();
  return table->GetFormList();
}

bool VZkDatabase_Library::Open(bool readOnly) {
  if (fFile == nullptr) return false;
  mosa::VRefPtr<dbmg::CDBZkManager> manager(dbmg::CDBZkManager::New());
  bool writable = false;
  if (!readOnly) {
    mosa::StErrorContextInstaller errors(false);
    dbmg::VError err = mosa::VE_OK;
    fEngineBase = manager->OpenBase(fFile->GetPath().GetPosixPath(), 0, &err, true);
    writable = fEngineBase != nullptr;
  }
  if (fEngineBase == nullptr) {
    dbmg::VError err = mosa::VE_OK;
    fEngineBase = manager->OpenBase(fFile->GetPath().GetPosixPath(), dbmg::kOpenReadOnly, &err, false);
  }
  if (fEngineBase == nullptr) return false;
  fReloadAllowed = writable ? 1 : 0;
  fPseudoResources = new CPseudoResManager();
  if (OpenStructureResources(fPseudoResources, fFile, fEngineBase, !writable) == nullptr) return false;
  mosa::VRefPtr<VResourceChain> chain(new VResourceChain());
  SetResourceChain(chain.Get());
  if (!LoadCheckedDescription()) return false;
  if (!InitDatabaseSettings()) return false;
  if (VZkDatabase* current = GetCurrentDatabase(); current != nullptr && current->GetSettingsRecord() != nullptr) {
    fSettingsRecord = current->GetSettingsRecord();
    if (HandToHand(&fSettingsRecord) != 0) fSettingsRecord = nullptr;
  }
  if (!BuildLibraryTableProxies()) return false;
  return BuildFormLists();
}

bool VZkDatabase_Library::BuildLibraryTableProxies() {
  if (!BuildTableProxies()) return false;
  if (!FitDescriptionToTables(CountTableSlots())) return false;
  SaveStructureDescription();
  return true;
}

bool VZkDatabase_Library::BuildFormLists() {
  bool changed = false;
  if (int32_t id = Long(fStructureDescription, kDescriptionFormList)) {
    VFormList* forms = VFormList::Open(this, nullptr, id);
    if (forms == nullptr) return false;
    SetFormList(forms);
  } else {
    VFormList* forms = VFormList::Create(this, nullptr);
    if (forms == nullptr) return false;
    SetLong(fStructureDescription, kDescriptionFormList, forms->GetResourceID());
    SetFormList(forms);
    changed = true;
  }
  bool ok = true;
  for (int16_t t = 1; ok && t <= CountTableSlots(); ++t) {
    VDBZkTableProxy* proxy = GetTableProxy(t);
    if (proxy == nullptr) continue;
    int32_t offset = kStructureDescriptionSize + kStructureTableEntrySize * (t - 1) + kTableEntryFormList;
    int32_t id = Long(fStructureDescription, offset);
    VFormList* list = id != 0 ? VFormList::Open(this, proxy, id) : VFormList::Create(this, proxy);
    if (list == nullptr) {
      ok = false;
      break;
    }
    if (id == 0) {
      SetLong(fStructureDescription, offset, list->GetResourceID());
      changed = true;
    }
    proxy->SetFormList(list);
  }
  if (changed) SaveStructureDescription();
  return ok;
}

VZkDatabase_Library* OpenLibraryDatabase(mosa::VFile* file, bool readOnly) {
  auto* db = new VZkDatabase_Library(file);
  if (!db->Open(readOnly)) {
    db->Release();
    return nullptr;
  }
  return db;
}

}  // namespace oldmosa
