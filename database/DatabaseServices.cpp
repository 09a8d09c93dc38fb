// The database bridge's services to the lower layers.
#include "database/DatabaseServices.h"

#include "core/base/streams/CHandleBuffer.h"
#include "core/base/tree/TreeStorage.h"
#include "core/base/tree/VTree.h"
#include "core/graphics/PictureDatabaseServices.h"
#include "database/CommandParameterServices.h"
#include "database/PictureServices.h"
#include "database/VZkDatabase.h"
#include "design/structure/MethodInfo.h"
#include "platform/mac/memory/MacMemory.h"
#include "resources/localisation/VZkLocalizationManager.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace oldmosa {

namespace {
constexpr uint32_t kMethodCodeCheckType = 0x43435A6B;  // 'CCZk'

// Method information reaches the databases through these answers.
class VZkMethodInfoHost : public IMethodInfoHost {
 public:
  VZkDatabase* GetCurrentDatabase() override { return VZkDatabase::GetCurrentDatabase(); }
  bool IsDialogDatabase(VZkDatabase* database) override { return database != nullptr && database->IsDialogDatabase(); }
  void GetDatabaseName(VZkDatabase* database, mosa::VString& out) override {
    if (database != nullptr) database->GetName(out, true);
    else out.Clear();
  }
  bool CanRun(VZkDatabase* database, int32_t id, int32_t group, int32_t user) override {
    return database != nullptr && database->CanRunObject(kMethodCodeCheckType, id, group, user);
  }
  bool CanEdit(VZkDatabase* database, int32_t id, int32_t group, int32_t user) override {
    return database != nullptr && database->CanEditObject(kMethodCodeCheckType, id, group, user);
  }
  bool HasGroup(VZkDatabase* database, int32_t reference) override {
    return database != nullptr && database->HasSecurityGroup(reference);
  }
  VZkTokens* GetMethodTokens(VZkDatabase* database, int32_t id) override {
    return database != nullptr ? database->GetMethodTokens(id, nullptr) : nullptr;
  }
};

bool LoadFieldTypeNames(std::vector<mosa::VString>& names) {
  VZkLocalizationManager* localization = GetApplicationLocalizationManager();
  return localization != nullptr && localization->GetOrderedStringsOfGroup(mosa::VString("FieldType"), names);
}

VZkStructureProvider gProvider;
VZkDatabaseServices gServices;
VZkMethodInfoHost gMethodInfoHost;
}  // namespace

// ---- Tables

VZkDatabase* VZkStructureProvider::GetCurrentDatabase() { return VZkDatabase::GetCurrentDatabase(); }

int16_t VZkStructureProvider::GetFirstTableNumber(VZkDatabase* database) {
  return database != nullptr ? database->GetNextTableNumber(0) : 0;
}

int16_t VZkStructureProvider::GetNextTableNumber(VZkDatabase* database, int16_t n) {
  return database != nullptr ? database->GetNextTableNumber(n) : 0;
}

VDBZkTableProxy* VZkStructureProvider::GetTableProxy(VZkDatabase* database, int16_t n) {
  return database != nullptr ? database->GetTableProxy(n) : nullptr;
}

int16_t VZkStructureProvider::CountTables(VZkDatabase* database) {
  return database != nullptr ? database->CountTableSlots() : 0;
}

dbmg::CDBZkBase* VZkStructureProvider::GetEngineBase(VZkDatabase* database) {
  return database != nullptr ? database->GetEngineBase() : nullptr;
}

VVirtualStructure* VZkStructureProvider::GetVirtualStructure(VZkDatabase* database, int16_t number) {
  return database != nullptr ? database->GetVirtualStructure(number != 0) : nullptr;
}

// ---- Names, strings, description

void VZkDatabaseServices::GetDatabaseName(VZkDatabase* database, mosa::VString& name) {
  if (database == nullptr) {
    name.FromCString("unknown");
    return;
  }
  database->GetName(name, true);
}

void VZkDatabaseServices::GetDatabaseLocalizedString(VZkDatabase* database, int32_t group, int32_t id,
                                                     mosa::VString& out) {
  out.Clear();
  if (database != nullptr) database->GetLocalizedString(group, id, out);
}

void VZkDatabaseServices::LoadStructureDescription(VZkDatabase* database) {
  if (database != nullptr) database->LoadStructureDescription();
}

bool VZkDatabaseServices::LocalizeReference(VZkDatabase* database, const mosa::VString& reference,
                                            mosa::VString& out) {
  VZkLocalizationManager* localization = database != nullptr ? database->GetLocalizationManager() : nullptr;
  if (localization == nullptr) return false;
  return localization->LocalizeStringWithKey(reference, out);
}

// ---- Choice lists

VTree* VZkDatabaseServices::LoadChoiceList(VZkDatabase* database, int32_t id) {
  CPseudoResManager* manager = database != nullptr ? database->GetPseudoResManager() : nullptr;
  if (manager == nullptr || id == 0 || id == -1) return nullptr;
  int16_t err = 0;
  Handle h = manager->GetResource(kChoiceListType, id, &err);
  if (h == nullptr) return nullptr;
  CHandleBuffer reader;
  reader.InitRead(true, h, 0);
  int32_t version = ReadTreeHeader(reader);
  if (version == 1) return ReadTreeBag(reader, database);
  if (version != 0) return nullptr;
  CHandleBuffer legacy;
  legacy.InitRead(true, h, 0);
  int32_t tag = 0;
  if (legacy.BufferReadLong(tag) != 0 || (uint32_t(tag) != kLegacyListTag && uint32_t(tag) != kLegacyListTagSwapped)) {
    return nullptr;
  }
  return ReadLegacyList(legacy, database);
}

int32_t VZkDatabaseServices::FindChoiceListByName(VZkDatabase* database, const mosa::VString& name) {
  CPseudoResManager* manager = database != nullptr ? database->GetPseudoResManager() : nullptr;
  return manager != nullptr ? manager->GetNamedResourceID(kChoiceListType, name) : 0;
}

int32_t VZkDatabaseServices::StoreChoiceList(VZkDatabase* database, VTree* tree, const mosa::VString& name,
                                             int32_t) {
  CPseudoResManager* manager = database != nullptr ? database->GetPseudoResManager() : nullptr;
  CPseudoResContainer* store = manager != nullptr ? manager->GetBaseContainer() : nullptr;
  if (store == nullptr || tree == nullptr || name.IsEmpty()) return -1;
  Handle h = nullptr;
  int16_t err = SaveTreeToHandle(tree, h);
  if (err != 0 || h == nullptr) return err != 0 ? err : -1;
  int32_t id = manager->GetNamedResourceID(kChoiceListType, name);
  if (id == 0) {
    int16_t e = 0;
    id = store->UniqueID(kChoiceListType, &e);
    if (e != 0 || id == 0) {
      DisposeHandle(h);
      return e != 0 ? e : -1;
    }
  }
  HLock(h);
  err = store->AddResourceData(*h, int32_t(GetHandleSize(h)), kChoiceListType, id, nullptr, nullptr, 0);
  HUnlock(h);
  DisposeHandle(h);
  if (err != 0) return err;
  return store->SetResourceName(kChoiceListType, id, name);
}

void InstallDatabaseServices() {
  SetStructureProvider(&gProvider);
  SetDatabaseServices(&gServices);
  InstallPictureServices();
  SetMethodInfoHost(&gMethodInfoHost);
  SetFieldTypeNamesLoader(LoadFieldTypeNames);
  InstallCommandParameterServices();
}

void UninstallDatabaseServices() {
  SetStructureProvider(nullptr);
  SetDatabaseServices(nullptr);
  SetPictureDatabaseServices(nullptr);
  SetMethodInfoHost(nullptr);
  SetFieldTypeNamesLoader(nullptr);
  UninstallCommandParameterServices();
}

}  // namespace oldmosa
