// What the picture manager, library and proxies ask of a database: the structure's
// pseudo-resources, the classic resource chain, the resources folder beside the structure,
// notifications and identifiers.
#include "database/PictureServices.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <memory>

#include "core/graphics/VPictureLibrary.h"
#include "core/graphics/VZkPictureManager.h"
#include "database/VZkDatabase.h"
#include "platform/mac/memory/MacMemory.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace oldmosa {

namespace {

void CopyPictureHandleBytes(Handle h, std::vector<uint8_t>& out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
  out.assign(bytes, bytes + GetHandleSize(h));
}

// The base container of a pseudo-resource manager.
class VPseudoResPictureStore : public IPictureResources {
 public:
  explicit VPseudoResPictureStore(CPseudoResContainer* container) : fContainer(container) {}
  bool GetResourceData(uint32_t type, int32_t id, std::vector<uint8_t>& out) override {
    int16_t error = 0;
    Handle h = fContainer->GetResource(type, id, &error);
    if (h == nullptr) {
      return false;
    }
    CopyPictureHandleBytes(h, out);
    fContainer->ReleaseResource(h);
    return true;
  }
  bool HasResource(uint32_t type, int32_t id) override { return fContainer->HasResource(type, id); }
  bool GetResourceStamp(uint32_t type, int32_t id, uint32_t& stamp) override {
    return fContainer->GetResourceStamp(type, id, &stamp) == 0;
  }
  bool GetResourceName(uint32_t type, int32_t id, mosa::VString& name) override {
    return fContainer->HasResource(type, id) && fContainer->GetResourceName(type, id, name) == 0;
  }
  int16_t WriteResourceData(uint32_t type, int32_t id, const std::vector<uint8_t>& data) override {
    uint32_t stamp = 0;
    if (fContainer->HasResource(type, id)) {
      return fContainer->WriteResourceData(type, id, data.data(), int32_t(data.size()), &stamp);
    }
    VResourceInfo info(true);
    return fContainer->AddResourceData(data.data(), int32_t(data.size()), type, id, &info, &stamp, 0);
  }
  int16_t RemoveResource(uint32_t type, int32_t id) override { return fContainer->RemoveResource(type, id); }
  int16_t UniqueID(uint32_t type, int16_t* id) override {
    int16_t error = 0;
    *id = fContainer->UniqueID(type, &error);
    return error;
  }
  CPseudoResContainer* fContainer;
};

// The classic resource chain (read only here).
class VChainPictureStore : public IPictureResources {
 public:
  explicit VChainPictureStore(VResourceChain* chain) : fChain(chain) {}
  bool GetResourceData(uint32_t type, int32_t id, std::vector<uint8_t>& out) override {
    Handle h = fChain->GetResource(type, id);
    if (h == nullptr) {
      return false;
    }
    CopyPictureHandleBytes(h, out);
    fChain->ReleaseResource(h);
    return true;
  }
  bool HasResource(uint32_t type, int32_t id) override {
    std::vector<uint8_t> ignored;
    return GetResourceData(type, id, ignored);
  }
  bool GetResourceStamp(uint32_t, int32_t, uint32_t&) override { return false; }
  bool GetResourceName(uint32_t type, int32_t id, mosa::VString& name) override {
    Handle h = fChain->GetResource(type, id);
    if (h == nullptr) {
      return false;
    }
    int16_t number = 0;
    ResType kind = 0;
    uint8_t text[256] = {};
    bool ok = fChain->GetResInfo(h, &number, &kind, text) == 0;
    fChain->ReleaseResource(h);
    if (ok) {
      name.FromBlock(text + 1, text[0], mosa::VTC_MacOSAnsi);
    }
    return ok;
  }
  int16_t WriteResourceData(uint32_t, int32_t, const std::vector<uint8_t>&) override { return -8; }
  int16_t RemoveResource(uint32_t, int32_t) override { return -8; }
  int16_t UniqueID(uint32_t, int16_t*) override { return -1; }
  VResourceChain* fChain;
};

class VZkPictureDatabaseServices : public IPictureDatabaseServices {
 public:
  IPictureResources* GetPseudoResources(VZkDatabase* database) override {
    CPseudoResManager* manager = database->GetPseudoResManager();
    CPseudoResContainer* container = manager != nullptr ? manager->GetBaseContainer() : nullptr;
    if (container == nullptr) {
      return nullptr;
    }
    auto& store = fPseudo[database];
    if (store == nullptr || store->fContainer != container) {
      store = std::make_unique<VPseudoResPictureStore>(container);
    }
    return store.get();
  }
  IPictureResources* GetResourceChain(VZkDatabase* database) override {
    VResourceChain* chain = database->GetResourceChain();
    if (chain == nullptr) {
      return nullptr;
    }
    auto& store = fChains[database];
    if (store == nullptr || store->fChain != chain) {
      store = std::make_unique<VChainPictureStore>(chain);
    }
    return store.get();
  }
  bool GetResourcesFolder(VZkDatabase* database, std::string& path) override {
    mosa::VFile* file = database->GetStructureFile();
    if (file == nullptr) {
      return false;
    }
    std::string structure = file->GetPath().GetPosixPath();
    size_t slash = structure.rfind('/');
    if (slash == std::string::npos) {
      return false;
    }
    path = structure.substr(0, slash) + "/Resources";
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  void RegisterNotificationKind(VZkDatabase* database, const mosa::VString& kind) override {
    database->RegisterNotificationKind(kind);
  }
  void DispatchNotification(VZkDatabase* database, mosa::VValueBag* bag) override { database->DispatchNotification(bag); }
  void GetDatabaseID(VZkDatabase* database, mosa::VString& id) override {
    if (database->IsDialogDatabase()) {
      id.FromCString("/dialZk");
    } else if (database->IsComponent()) {
      database->GetName(id, true);
    } else {
      id.Clear();
    }
  }
  void Forget(VZkDatabase* database) {
    fPseudo.erase(database);
    fChains.erase(database);
  }

 private:
  std::map<VZkDatabase*, std::unique_ptr<VPseudoResPictureStore>> fPseudo;
  std::map<VZkDatabase*, std::unique_ptr<VChainPictureStore>> fChains;
};

VZkPictureDatabaseServices gPictureServices;

}  // namespace

void InstallPictureServices() { SetPictureDatabaseServices(&gPictureServices); }

void WashDatabasePictures(VZkDatabase* host) {
  std::vector<VZkDatabase*> databases;
  if (host != nullptr) {
    databases.push_back(host);
    for (int32_t i = 1; i <= host->CountComponents(); ++i) {
      databases.push_back(host->GetComponentDatabase(i));
    }
  }
  databases.push_back(GetDialogDatabase());
  for (VZkDatabase* database : databases) {
    if (database != nullptr) {
      GetPictureManager(database)->AutoWash(true);
    }
  }
}

void RefreshRemotePictureLibrary(VZkDatabase* host) {
  if (host == nullptr || !host->IsRemoteDatabase()) {
    return;
  }
  VPictureLibrary* library = GetPictureManager(host)->GetPictureLibrary();
  if (library != nullptr) {
    library->Refresh();
  }
}

void ReleaseDatabasePictures(VZkDatabase* database) {
  DeletePictureManager(database);
  gPictureServices.Forget(database);
}

}  // namespace oldmosa
