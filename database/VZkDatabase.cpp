// The database object: what every kind of database shares.
#include "database/VZkDatabase.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "database/PictureServices.h"
#include "database/VFormList.h"
#include "database/VMenuList.h"
#include "database/VMethodList.h"
#include "language/values/VZkTokens.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/app/VPreferences.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/ui/VAlert.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/localisation/VZkLocalizationManager.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace oldmosa {

const char* const kAlertDescriptionNoPrevious = "PRZk resource damaged and no previous version available!";
const char* const kAlertDescriptionBothDamaged = "Both PRZk resource and its previous version are damaged!";
const char* const kAlertDescriptionDamaged = "PRZk resource damaged!";
const char* const kAlertDescriptionUsePrevious = "Do you want to use its previous version?";
const char* const kAlertDescriptionDamagedInMemory =
    "PRZk resource has been damaged in memory! Please quit as soon as possible.";

namespace {

VZkDatabase* gCurrentDatabase = nullptr;

constexpr uint32_t kMethodCodeType = 0x43435A6B;  // 'CCZk'
constexpr uint32_t kMethodCommentType = 0x43434845;  // 'CCHE'

int16_t FirstWord(Handle h) {
  if (h == nullptr || GetHandleSize(h) < 2) return 0;
  int16_t w;
  std::memcpy(&w, *h, 2);
  return w;
}

int32_t Long(Handle h, int32_t offset) {
  if (h == nullptr || GetHandleSize(h) < offset + 4) return 0;
  int32_t v;
  std::memcpy(&v, *h + offset, 4);
  return v;
}

void SetLong(Handle h, int32_t offset, int32_t v) {
  if (h != nullptr && GetHandleSize(h) >= offset + 4) std::memcpy(*h + offset, &v, 4);
}

template <class T>
void Drop(T*& field) {
  T* p = field;
  field = nullptr;
  if (p != nullptr) p->Release();
}

std::u16string Key(const mosa::VString& s) { return std::u16string(s.View()); }

int32_t BagLong(const mosa::VValueBag* bag, const char* key, int32_t def) {
  int32_t v = def;
  if (bag == nullptr || !bag->GetLong(key, v)) v = def;
  return v;
}

bool SettingBool(mosa::VPreferences* settings, const char* name, bool def) {
  mosa::StBagKeyWithDefault<bool, mosa::VBoolean> key(name, "com.zk/database/misc", def);
  return settings->GetValue(key);
}

bool BagBool(const mosa::VValueBag* bag, const char* key, bool def) {
  bool v = def;
  if (bag == nullptr || !bag->GetBool(key, v)) v = def;
  return v;
}

}  // namespace

// ---- Life cycle

VZkDatabase::VZkDatabase(bool remote) : fRemote(remote ? 1 : 0) { fMenuList = new VMenuList(this); }

VZkDatabase::~VZkDatabase() {
  if (gCurrentDatabase == this) gCurrentDatabase = nullptr;
  ReleaseDatabasePictures(this);
  delete fFormList;
  fFormList = nullptr;
  delete fMethodList;
  fMethodList = nullptr;
  delete fMenuList;
  fMenuList = nullptr;
  ReleaseComponents();
  if (fSettingsRecord != nullptr) DisposeHandle(fSettingsRecord);
  fSettingsRecord = nullptr;
  Drop(fDatabaseSettings);
  Drop(fDatabasePreferences);
  Drop(fLocalization);
  Drop(fResourceChain);
  Drop(fExtraBag);
  fSignals.clear();
  ClearProxies();
}

void VZkDatabase::ClearProxies() {
  for (VDBZkTableProxy* p : fProxies) delete p;
  fProxies.clear();
  for (VDBZkTableProxy* p : fRemovedProxies) delete p;
  fRemovedProxies.clear();
}

VZkDatabase* VZkDatabase::GetCurrentDatabase() { return gCurrentDatabase; }
void VZkDatabase::SetCurrentDatabase(VZkDatabase* database) { gCurrentDatabase = database; }

// ---- Files

void VZkDatabase::GetStructureFileName(mosa::VString& out) {
  mosa::VFile* f = GetStructureFile();
  if (f == nullptr) out.Clear();
  else out = f->GetName();
}

void VZkDatabase::GetDataFileName(mosa::VString& out, bool withoutExtension) {
  mosa::VFile* f = GetDataFile();
  if (f == nullptr) out.Clear();
  else out = withoutExtension ? f->GetPath().GetNameWithoutExtension() : f->GetName();
}

void VZkDatabase::FlushData(bool wait, bool, int32_t) {
  if (dbmg::CDBZkBase* base = GetEngineBase()) base->Flush(wait);
}

void VZkDatabase::FlushStructure(bool wait) {
  dbmg::CDBZkBase* base = GetEngineBase();
  if (base == nullptr) return;
  if (dbmg::CDBZkBase* structure = base->RetainStructureBase()) {
    structure->Flush(wait);
    structure->Release();
  }
}

// ---- Code and forms

CPseudoResContainer* VZkDatabase::GetMainContainer() {
  CPseudoResManager* manager = GetPseudoResManager();
  return manager != nullptr ? manager->GetBaseContainer() : nullptr;
}

VZkTokens* VZkDatabase::GetMethodTokens(int32_t id, int16_t* code) {
  if (code != nullptr) *code = 0;
  CPseudoResContainer* main = GetMainContainer();
  if (id == 0 || main == nullptr) return nullptr;
  mosa::VBlobWithPtr blob;
  bool swap = false;
  if (main->ReadResourceData(kMethodCodeType, id, 1, blob, &swap) != 0) {
    if (code != nullptr) *code = -5;
    return nullptr;
  }
  std::vector<uint8_t> data(size_t(blob.GetSize()));
  if (!data.empty()) blob.GetData(data.data(), blob.GetSize());
  if (swap && !SwapResourceIn(main, true, kMethodCodeType, int32_t(data.size()), data.data())) {
    if (code != nullptr) *code = -1;
    return nullptr;
  }
  int16_t result = 0;
  auto* tokens = new VZkTokens(data.data(), int32_t(data.size()), &result);
  if (code != nullptr) *code = result;
  return tokens;
}

int16_t VZkDatabase::LoadFormDefinition(VDBZkTableProxy*, int32_t id, int32_t userFormID, void** record) {
  if (record != nullptr) *record = nullptr;
  // User-form variants live in the user-forms store (not built yet).
  CPseudoResManager* manager = GetPseudoResManager();
  if (manager == nullptr || userFormID != 0 || record == nullptr) return -5;
  int16_t err = 0;
  Handle h = manager->GetResource(kFormType, id, &err);
  if (h == nullptr) return err != 0 ? err : -5;
  void* definition = nullptr;
  Size size = GetHandleSize(h);
  if (size >= 4 && size <= INT32_MAX) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    uint32_t tag = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    if (tag == 0x464F524D || tag == 0x4D524F46) {
      definition = BuildDefinitionFromStoredForm(bytes, int32_t(size), tag == 0x4D524F46);
    }
  }
  manager->ReleaseResource(h);
  *record = definition;
  return definition != nullptr ? 0 : -5;
}

VFormInfo* VZkDatabase::FindProjectFormByName(const mosa::VString& name) {
  VFormInfo* info = fFormList != nullptr ? fFormList->FindFormByName(name) : nullptr;
  return info;
}

VFormInfo* VZkDatabase::FindProjectFormByID(int32_t id) {
  return fFormList != nullptr ? fFormList->FindFormByID(id) : nullptr;
}

VFormInfo* VZkDatabase::FindFormByID(VDBZkTableProxy* table, int32_t id) {
  VFormList* list = table != nullptr ? GetTableFormList(table) : fFormList;
  return list != nullptr ? list->FindFormByID(id) : nullptr;
}

VFormInfo* VZkDatabase::FindFormByName(VDBZkTableProxy* table, const mosa::VString& name) {
  VFormList* list = table != nullptr ? GetTableFormList(table) : fFormList;
  return list != nullptr ? list->FindFormByName(name) : nullptr;
}

int32_t VZkDatabase::GetFormIDByName(VDBZkTableProxy* table, const mosa::VString& name) {
  VFormInfo* info = FindFormByName(table, name);
  if (info == nullptr) return 0;
  int32_t id = info->GetFormID();
  info->Release();
  return id;
}

void VZkDatabase::SetMethodList(VMethodList* list) {
  if (list == fMethodList) return;
  delete fMethodList;
  fMethodList = list;
}

int32_t VZkDatabase::CountMethods() const { return fMethodList != nullptr ? fMethodList->Count() : 0; }

int32_t VZkDatabase::FindMethodNumber(const mosa::VString& name) {
  return fMethodList != nullptr ? fMethodList->GetMethodID(name) : -1;
}

bool VZkDatabase::HasMethods() { return CountMethods() > 0 || AnyComponentHasSharedMethods(); }

bool VZkDatabase::HasSharedMethods() { return fMethodList != nullptr && fMethodList->HasSharedMethods(); }

bool VZkDatabase::AnyComponentHasSharedMethods() {
  for (VZkDatabase* c : fComponents) {
    if (c->HasSharedMethods()) return true;
  }
  return false;
}

bool VZkDatabase::DeleteMethodResources(int32_t id) {
  if (id == 0) return true;
  CPseudoResManager* manager = GetPseudoResManager();
  if (manager == nullptr) return false;
  int16_t first = manager->RemoveResource(kMethodCodeType, id);
  manager->RemoveResource(kMethodCommentType, id);
  return first == 0 || first == -5;
}

// ---- Triggers and structure reload

bool VZkDatabase::HasTableTrigger(VDBZkTableProxy* table, uint8_t event) {
  return table != nullptr && table->HasTrigger(event);
}

int16_t VZkDatabase::RunTableTrigger(VDBLanguageContext*, VDBZkTableProxy*, uint8_t, int32_t, int16_t* result) {
  if (result != nullptr) *result = 0;
  return -1;
}

bool VZkDatabase::ReloadStructureIfChanged(bool force) {
  dbmg::CDBZkBase* base = GetEngineBase();
  if (base == nullptr) return false;
  uint32_t stamp = base->GetStructureStamp();
  if (stamp == fKnownStamp && !force) return false;
  int32_t count = base->CountTables();
  int32_t counter = 0;
  std::vector<VDBZkTableProxy*> added;
  for (int32_t n = 1; n <= count; ++n) {
    VDBZkTableProxy* proxy = GetTableProxy(int16_t(n));
    if (proxy != nullptr) {
      proxy->Synchronize(force, nullptr, &counter);
      continue;
    }
    if (size_t(n) <= fProxies.size()) continue;  // a deleted table keeps its empty slot
    mosa::VRefPtr<dbmg::CDBZkTable> table(base->RetainNthTable(n));
    fProxies.resize(size_t(n), nullptr);
    if (table) added.push_back(fProxies[size_t(n - 1)] = new VDBZkTableProxy(table.Get()));
  }
  // Subtable views of the tables added, once they all exist.
  for (VDBZkTableProxy* p : added) p->ResolveSubtables(this);
  fKnownStamp = stamp;
  return true;
}

// ---- Settings and localisation

bool VZkDatabase::InitDatabaseSettings() {
  mosa::CopyRefCountable(&fDatabaseSettings, static_cast<mosa::VPreferences*>(nullptr));
  fDatabaseSettings = mosa::VPreferences::Create();
  return fDatabaseSettings != nullptr;
}

bool VZkDatabase::InitDatabasePreferences() {
  Drop(fDatabasePreferences);
  fDatabasePreferences = mosa::VPreferences::Create();
  return fDatabasePreferences != nullptr;
}

void VZkDatabase::SetLocalizationManager(VZkLocalizationManager* manager) { mosa::CopyRefCountable(&fLocalization, manager); }
void VZkDatabase::SetResourceChain(VResourceChain* chain) { mosa::CopyRefCountable(&fResourceChain, chain); }

void VZkDatabase::SetFormList(VFormList* list) {
  if (list == fFormList) return;
  delete fFormList;
  fFormList = list;
}

bool VZkDatabase::IsRemote() {
  VZkDatabase* host = GetHostDatabase();
  return host != nullptr && host->IsRemoteDatabase();
}

bool VZkDatabase::GetLocalizedString(int32_t listID, int32_t item, mosa::VString& out) {
  out.Clear();
  if (fLocalization == nullptr) return false;
  if (!fLocalization->LocalizeSTRSharp(listID, item, out)) {
    out.Clear();
    return false;
  }
  return true;
}

int32_t VZkDatabase::GetLocalizationDialect() {
  return fLocalization != nullptr ? int32_t(fLocalization->GetLocalizationLanguage()) : -2;
}

// ---- Extra properties

mosa::VValueBag* VZkDatabase::RetainStructureExtraProperties() {
  dbmg::CDBZkBase* base = GetEngineBase();
  return base != nullptr ? base->RetainExtraProperties() : nullptr;
}

void VZkDatabase::SetStructureExtraProperties(const mosa::VValueBag* bag) {
  dbmg::CDBZkBase* base = GetEngineBase();
  if (bag != nullptr && base != nullptr) base->SetExtraProperties(bag);
}

mosa::VValueBag* VZkDatabase::RetainDataExtraProperties() {
  dbmg::CDBZkBase* base = GetEngineBase();
  return base != nullptr ? base->RetainDataExtraProperties() : nullptr;
}

void VZkDatabase::SetDataExtraProperties(const mosa::VValueBag* bag) {
  dbmg::CDBZkBase* base = GetEngineBase();
  if (bag != nullptr && base != nullptr) base->SetDataExtraProperties(bag);
}

mosa::VValueBag* VZkDatabase::RetainStructureExtraPropertiesCopy() {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraProperties());
  return bag ? bag->Clone() : new mosa::VValueBag();
}

mosa::VValueBag* VZkDatabase::RetainDataExtraPropertiesCopy() {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainDataExtraProperties());
  return bag ? bag->Clone() : new mosa::VValueBag();
}

bool VZkDatabase::IsSourceCodeAvailable() {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraProperties());
  return BagBool(bag.Get(), "source_code_available", true);
}

bool VZkDatabase::IsStructureOpener() {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraProperties());
  return BagBool(bag.Get(), "structure_opener", false);
}

bool VZkDatabase::IsCompiledCodeUpToDate() {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraProperties());
  int32_t intel = BagLong(bag.Get(), "intel_code_stamp", 0);
  return intel != 0 && intel == BagLong(bag.Get(), "source_code_stamp", 0);
}

int32_t VZkDatabase::GetCompiledCodeState(int32_t* out) {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraProperties());
  int32_t state = 0;
  int32_t value = 0;
  if (!BagBool(bag.Get(), "source_code_available", true)) {
    state = 1;
    value = 1;
  } else {
    int32_t intel = BagLong(bag.Get(), "intel_code_stamp", 0);
    if (intel != 0 && intel == BagLong(bag.Get(), "source_code_stamp", 0)) {
      state = 2;
      value = BagLong(bag.Get(), "last_opening_mode", 0);
    }
  }
  if (out != nullptr) *out = value;
  return state;
}

bool VZkDatabase::IsJournalEnabled() {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraProperties());
  mosa::VValueBag* journal = bag ? bag->GetUniqueElement("journal_file") : nullptr;
  return BagBool(journal, "journal_file_enabled", false);
}

void VZkDatabase::IncrementStructureStamp() {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraPropertiesCopy());
  int32_t stamp = BagLong(bag.Get(), "source_code_stamp", 0);
  // Never 0 after an increment; the wrap is explicit.
  stamp = stamp == -1 ? 1 : int32_t(uint32_t(stamp) + 1u);
  bag->SetLong("source_code_stamp", stamp);
  SetStructureExtraProperties(bag.Get());
}

void VZkDatabase::SetCompiledCodeStamps(int32_t stamp, bool intel, bool intel64) {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraPropertiesCopy());
  if (intel) bag->SetLong("intel_code_stamp", stamp);
  if (intel64) bag->SetLong("intel64_code_stamp", stamp);
  SetStructureExtraProperties(bag.Get());
}

void VZkDatabase::SetLastOpeningMode(int32_t mode) {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraPropertiesCopy());
  if (BagLong(bag.Get(), "last_opening_mode", 0) == mode) return;
  bag->SetLong("last_opening_mode", mode);
  SetStructureExtraProperties(bag.Get());
}

void VZkDatabase::SetJournalEnabled(bool enabled) {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainStructureExtraPropertiesCopy());
  mosa::VRefPtr<mosa::VValueBag> journal(bag->RetainUniqueElement("journal_file"));
  if (!journal) journal = mosa::VRefPtr<mosa::VValueBag>(new mosa::VValueBag());
  journal->SetBool("journal_file_enabled", enabled);
  bag->ReplaceElement("journal_file", journal.Get());
  SetStructureExtraProperties(bag.Get());
}

bool VZkDatabase::IsUnicodeModeSetting() {
  if (fDatabaseSettings == nullptr) return true;
  return SettingBool(fDatabaseSettings, "unicode_mode", true);
}

bool VZkDatabase::AllowsNestedTransactions() {
  VZkDatabase* main = GetMainDatabase();
  VZkDatabase* chosen = main != nullptr ? main : this;
  if (chosen->fDatabaseSettings == nullptr) return false;
  return SettingBool(chosen->fDatabaseSettings, "allow_nested_transactions", true);
}

// ---- Structure description

void VZkDatabase::LoadStructureDescription() {
  if (fReloadAllowed == 0) return;
  CPseudoResContainer* main = GetMainContainer();
  if (main == nullptr) return;
  int16_t err = 0;
  fStructureDescription = main->GetResource(kStructureDescriptionType, 0, &err);
  CheckStructureDescription(fStructureDescription);
}

void VZkDatabase::CheckStructureDescription(Handle description) {
  if (description != nullptr && FirstWord(description) == kStructureSignature) return;
  CPseudoResManager* manager = GetPseudoResManager();
  CPseudoResContainer* container =
      manager != nullptr && description != nullptr ? manager->FindHandleContainerOf(description) : nullptr;
  if (container == nullptr || !container->HasResource(kStructureDescriptionType, 1)) {
    mosa::VAlert::Alert(mosa::VString(kAlertDescriptionNoPrevious));
    return;
  }
  int16_t err = 0;
  Handle previous = container->GetResource(kStructureDescriptionType, 1, &err);
  if (previous == nullptr) {
    mosa::VAlert::Alert(mosa::VString(kAlertDescriptionNoPrevious));
    return;
  }
  if (FirstWord(previous) != kStructureSignature) {
    mosa::VAlert::Alert(mosa::VString(kAlertDescriptionBothDamaged));
    return;
  }
  if (!mosa::VAlert::YesNoAlert(mosa::VString(kAlertDescriptionDamaged), mosa::VString(kAlertDescriptionUsePrevious))) {
    return;
  }
  Size size = GetHandleSize(previous);
  SetHandleSize(description, size);
  if (MemError() != 0 || GetHandleSize(description) != size) return;
  std::memcpy(*description, *previous, size_t(size));
  manager->WriteResource(description);
}

void VZkDatabase::SaveStructureDescription() {
  CPseudoResManager* manager = GetPseudoResManager();
  if (manager == nullptr || fStructureDescription == nullptr) return;
  if (FirstWord(fStructureDescription) != kStructureSignature) {
    mosa::VAlert::Alert(mosa::VString(kAlertDescriptionDamagedInMemory));
    return;
  }
  if (CPseudoResContainer* main = GetMainContainer()) {
    HLock(fStructureDescription);
    main->AddResourceData(*fStructureDescription, int32_t(GetHandleSize(fStructureDescription)),
                          kStructureDescriptionType, 1, nullptr, nullptr, 0);
    HUnlock(fStructureDescription);
  }
  manager->WriteResource(fStructureDescription);
}

bool VZkDatabase::LoadCheckedDescription() {
  uint8_t allowed = fReloadAllowed;
  fReloadAllowed = 1;
  LoadStructureDescription();
  fReloadAllowed = allowed;
  if (fStructureDescription == nullptr || GetHandleSize(fStructureDescription) < kDescriptionVersion + 4) return false;
  int32_t version = Long(fStructureDescription, kDescriptionVersion);
  return version >= 17 && version <= 19;
}

bool VZkDatabase::FitDescriptionToTables(int16_t count) {
  Handle d = fStructureDescription;
  if (d == nullptr || GetHandleSize(d) < kDescriptionTableCount + 2) return false;
  int16_t recorded;
  std::memcpy(&recorded, *d + kDescriptionTableCount, 2);
  if (recorded > count) return false;
  Size needed = kStructureDescriptionSize + Size(kStructureTableEntrySize) * count;
  if (GetHandleSize(d) < needed) {
    Size old = GetHandleSize(d);
    SetHandleSize(d, needed);
    if (MemError() != 0 || GetHandleSize(d) != needed) return false;
    std::memset(*d + old, 0, size_t(needed - old));
  }
  std::memcpy(*d + kDescriptionTableCount, &count, 2);
  return true;
}

// ---- Table proxies

VDBZkTableProxy* VZkDatabase::GetTableProxy(int16_t n) const {
  return n >= 1 && size_t(n) <= fProxies.size() ? fProxies[size_t(n - 1)] : nullptr;
}

int16_t VZkDatabase::GetNextTableNumber(int16_t n) const {
  for (size_t i = size_t(std::max<int16_t>(n, 0)); i < fProxies.size(); ++i) {
    if (fProxies[i] != nullptr) return int16_t(i + 1);
  }
  return 0;
}

bool VZkDatabase::BuildTableProxies() {
  dbmg::CDBZkBase* base = GetEngineBase();
  if (base == nullptr) return false;
  ClearProxies();
  fKnownStamp = base->GetStructureStamp();
  int32_t count = base->CountTables();
  fProxies.assign(size_t(std::max(count, 0)), nullptr);
  for (int32_t n = 1; n <= count; ++n) {
    mosa::VRefPtr<dbmg::CDBZkTable> table(base->RetainNthTable(n));
    if (table) fProxies[size_t(n - 1)] = new VDBZkTableProxy(table.Get());
  }
  // Subtable views once every proxy exists (through the installed structure provider).
  for (VDBZkTableProxy* p : fProxies) {
    if (p != nullptr && !p->ResolveSubtables(this)) return false;
  }
  return true;
}

// ---- Components

VZkDatabase* VZkDatabase::GetComponentDatabase(int32_t n) const {
  return n >= 1 && size_t(n) <= fComponents.size() ? fComponents[size_t(n - 1)] : nullptr;
}

int32_t VZkDatabase::GetComponentFolderKind(int32_t n) const {
  return n >= 1 && size_t(n) <= fComponentKinds.size() ? fComponentKinds[size_t(n - 1)] : 0;
}

VZkDatabase* VZkDatabase::FindComponentByName(const mosa::VString& name) const {
  for (VZkDatabase* c : fComponents) {
    mosa::VString n;
    c->GetName(n, false);
    if (n.EqualToString(name, false)) return c;
  }
  return nullptr;
}

void VZkDatabase::LoadComponents(int32_t folderKind, const mosa::VFolder* folder) {
  if (folder == nullptr) return;
  for (const mosa::VFilePath& p : folder->GetFilePaths()) {
    mosa::VString ext = p.GetExtension();
    if (!ext.EqualToString(mosa::VString("ZkB"), false) && !ext.EqualToString(mosa::VString("ZkC"), false)) continue;
    mosa::VRefPtr<mosa::VFile> file(new mosa::VFile(p));
    LoadComponentFile(folderKind, file.Get());
  }
  const char* preferred = fCompiledMode != 0 ? "ZkC" : "ZkB";
  const char* other = fCompiledMode != 0 ? "ZkB" : "ZkC";
  for (const mosa::VFilePath& sub : folder->GetSubFolderPaths()) {
    if (!sub.GetExtension().EqualToString(mosa::VString("zkbase"), false)) continue;
    mosa::VFolder inner(sub);
    std::vector<mosa::VFilePath> files = inner.GetFilePaths();
    const mosa::VFilePath* chosen = nullptr;
    for (const char* want : {preferred, other}) {
      for (const mosa::VFilePath& f : files) {
        if (f.GetExtension().EqualToString(mosa::VString(want), false)) {
          chosen = &f;
          break;
        }
      }
      if (chosen != nullptr) break;
    }
    if (chosen == nullptr) continue;
    mosa::VRefPtr<mosa::VFile> file(new mosa::VFile(*chosen));
    LoadComponentFile(folderKind, file.Get());
  }
}

bool VZkDatabase::LoadComponentFile(int32_t folderKind, mosa::VFile* file) {
  if (file == nullptr) return false;
  mosa::VString name = file->GetPath().GetNameWithoutExtension();
  auto same = [](mosa::VFile* a, mosa::VFile* b) {
    return a != nullptr && b != nullptr && a->GetPath().GetPosixPath() == b->GetPath().GetPosixPath();
  };
  bool loaded = same(GetStructureFile(), file);
  for (VZkDatabase* c : fComponents) loaded = loaded || same(c->GetStructureFile(), file);
  for (size_t i = 0; i < fComponents.size(); ++i) {
    mosa::VString n;
    fComponents[i]->GetName(n, false);
    if (!n.EqualToString(name, false)) continue;
    if (fComponentKinds[i] == folderKind) {
      mosa::VRefPtr<mosa::VErrorBase> error(new mosa::VErrorBase(kErrorComponentNameInUse));
      mosa::VRefPtr<mosa::VValueBag> bag(new mosa::VValueBag());
      bag->SetString("db_name", name);
      error->SetBag(bag.Get());
      mosa::_PushRetainedError(error.Get());
    }
    return false;
  }
  if (loaded) return true;
  VZkDatabase_component* component = NewComponentDatabase(this, folderKind, file, CountComponents() + 1);
  if (component == nullptr) {
    mosa::VRefPtr<mosa::VErrorBase> error(
        new mosa::VErrorBase(mosa::MakeVError(mosa::FourCC("ZkRT"), kErrorComponentNotOpened)));
    mosa::VRefPtr<mosa::VValueBag> bag(new mosa::VValueBag());
    bag->SetString("component_name", mosa::VString(file->GetPath().GetPosixPath().c_str()));
    error->SetBag(bag.Get());
    mosa::_PushRetainedError(error.Get());
    return false;
  }
  fComponents.push_back(component);  // the creation's reference
  fComponentKinds.push_back(folderKind);
  return true;
}

void VZkDatabase::ReleaseComponents() {
  std::vector<VZkDatabase*> components;
  components.swap(fComponents);
  fComponentKinds.clear();
  for (VZkDatabase* c : components) c->Release();
}

// ---- Named routines and notifications

void VZkDatabase::SetNamedObject(const mosa::VString& name, NamedRoutine routine) {
  if (routine == nullptr) fNamedObjects.erase(Key(name));
  else fNamedObjects[Key(name)] = routine;
}

VZkDatabase::NamedRoutine VZkDatabase::GetNamedObject(const mosa::VString& name) const {
  auto it = fNamedObjects.find(Key(name));
  return it != fNamedObjects.end() ? it->second : nullptr;
}

void VZkDatabase::RegisterNotificationKind(const mosa::VString& kind) { fSignals.try_emplace(Key(kind)); }

bool VZkDatabase::ConnectNotification(const mosa::VString& kind, NotificationListener listener) {
  auto it = fSignals.find(Key(kind));
  if (it == fSignals.end() || !listener) return false;
  it->second.push_back(std::move(listener));
  return true;
}

bool VZkDatabase::HasNotificationSignal(const mosa::VString& kind) const { return fSignals.count(Key(kind)) != 0; }

void VZkDatabase::DispatchNotification(mosa::VValueBag* bag) {
  if (bag == nullptr) return;
  mosa::VString kind;
  if (!bag->GetString("kind", kind)) return;
  auto it = fSignals.find(Key(kind));
  if (it == fSignals.end()) return;
  std::vector<NotificationListener> listeners = it->second;
  for (const NotificationListener& l : listeners) {
    mosa::VRefPtr<mosa::VValueBag> delivered = mosa::VRefPtr<mosa::VValueBag>::Retained(bag);
    l(this, delivered.Get());
  }
}

void VZkDatabase::StripStructureExtension(mosa::VString& name) {
  for (const char* ext : {".ZkB", ".ZkC"}) {
    mosa::VString suffix(ext);
    int32_t n = name.GetLength(), s = suffix.GetLength();
    if (n >= s && name.View().substr(size_t(n - s)) == suffix.View()) {
      name.Truncate(n - s);
      return;
    }
  }
}

}  // namespace oldmosa
