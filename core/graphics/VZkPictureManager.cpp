// The database picture caches and the picture manager.
#include "core/graphics/VZkPictureManager.h"

#include <cstring>
#include <map>

#include "core/graphics/PictureConversions.h"
#include "core/graphics/VPictureLibrary.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

namespace {

IPictureDatabaseServices gDefaultPictureServices;
IPictureDatabaseServices* gPictureServices = &gDefaultPictureServices;

// A movable handle holding the bytes; null when they cannot be had.
Handle NewHandleOfBytes(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (h != nullptr && !bytes.empty()) {
    std::memcpy(*h, bytes.data(), bytes.size());
  }
  return h;
}

std::map<VZkDatabase*, VZkPictureManager*>& PictureManagers() {
  static std::map<VZkDatabase*, VZkPictureManager*> managers;
  return managers;
}

}  // namespace

IPictureDatabaseServices& GetPictureDatabaseServices() { return *gPictureServices; }

void SetPictureDatabaseServices(IPictureDatabaseServices* services) {
  gPictureServices = services != nullptr ? services : &gDefaultPictureServices;
}

mosa::VPicture DecodeStoredPicture(const std::vector<uint8_t>& bytes) {
  mosa::VPicture picture;
  picture.FromBytes(bytes.data(), int64_t(bytes.size()));
  return picture;
}

// ---- Resource caches

VZkPictureProxyCache_MacRes_Base::VZkPictureProxyCache_MacRes_Base(VZkDatabase* database, int32_t kind)
    : VPictureProxyCache_Numbered(kind), fDatabase(database) {}

IPictureResources* VZkPictureProxyCache_MacRes_Base::GetChain() const {
  return fDatabase != nullptr ? GetPictureDatabaseServices().GetResourceChain(fDatabase) : nullptr;
}

mosa::VPictureCacheBlock* VZkPictureProxyCache_MacRes_Base::RetainAndUpdateCacheBlock(int32_t number, bool) {
  mosa::VPictureCacheBlock* block = FindBlock(number);
  if (block != nullptr && block->GetParentTimeStamp() == GetStamp()) {
    block->Retain();
    return block;
  }
  mosa::VPicture picture;
  if (LoadPicture(number, picture) != mosa::VE_OK) {
    if (block != nullptr) {
      Clear(number);
    }
    return nullptr;
  }
  if (block != nullptr) {
    block->UpdatePicture(picture, GetStamp(), GetStamp());
  } else {
    block = AddBlock(number, picture, GetStamp());
  }
  block->Retain();
  return block;
}

mosa::VError VZkPictureProxyCache_MacRes_PICT::LoadPicture(int32_t number, mosa::VPicture& out) {
  out.Clear();
  IPictureResources* chain = GetChain();
  if (chain == nullptr) {
    return kErrorNoPicture;
  }
  std::vector<uint8_t> bytes;
  if (chain->GetResourceData(kResType_ZPCT, number, bytes)) {
    out = DecodeStoredPicture(bytes);
    return mosa::VE_OK;
  }
  if (!chain->GetResourceData(kResType_PICT, number, bytes)) {
    return kErrorNoPicture;
  }
  std::vector<uint8_t> mask;
  if (chain->GetResourceData(kResType_MASK, number, mask)) {
    Handle pict = NewHandleOfBytes(bytes);
    Handle maskHandle = NewHandleOfBytes(mask);
    mosa::VPicture* masked = (pict != nullptr && maskHandle != nullptr) ? NewPictureFromPICTAndMask(pict, maskHandle) : nullptr;
    if (masked != nullptr) {
      out = *masked;
      delete masked;
    }
    DisposeHandle(pict);
    DisposeHandle(maskHandle);
  } else {
    out.FromBytes(bytes.data(), int64_t(bytes.size()));
  }
  return mosa::VE_OK;
}

mosa::VError VZkPictureProxyCache_MacRes_cicn::LoadPicture(int32_t number, mosa::VPicture& out) {
  out.Clear();
  IPictureResources* chain = GetChain();
  if (chain == nullptr) {
    return kErrorNoPicture;
  }
  std::vector<uint8_t> bytes;
  if (chain->GetResourceData(kResType_zpct, number, bytes)) {
    out = DecodeStoredPicture(bytes);
    return mosa::VE_OK;
  }
  if (!chain->GetResourceData(kResType_cicn, number, bytes)) {
    return kErrorNoPicture;
  }
  Handle resource = NewHandleOfBytes(bytes);
  Handle icon = resource != nullptr ? ExpandColorIconResource(resource) : nullptr;
  if (icon != nullptr) {
    mosa::VPicture* picture = NewPictureFromColorIcon(icon);
    if (picture != nullptr) {
      out = *picture;
      delete picture;
    }
    DisposeColorIconRecord(icon);
  }
  DisposeHandle(resource);
  return mosa::VE_OK;
}

// ---- Library caches

VZkPictureProxyCache_PictLib::VZkPictureProxyCache_PictLib(VZkDatabase* database, uint32_t type, uint32_t stamp)
    : VPictureProxyCache_Numbered(5, stamp), fDatabase(database), fType(type) {}

mosa::VPictureCacheBlock* VZkPictureProxyCache_PictLib::RetainAndUpdateCacheBlock(int32_t number, bool update) {
  mosa::VPictureCacheBlock* block = FindBlock(number);
  if (block != nullptr && block->GetParentTimeStamp() == GetStamp()) {
    block->Retain();
    return block;
  }
  if (!update) {
    if (block != nullptr) {
      block->Retain();
    }
    return block;
  }
  IPictureResources* store = fDatabase != nullptr ? GetPictureDatabaseServices().GetPseudoResources(fDatabase) : nullptr;
  uint32_t stamp = 0;
  if (store == nullptr || !store->GetResourceStamp(fType, number, stamp)) {
    if (block != nullptr) {
      Clear(number);
    }
    return nullptr;
  }
  if (block != nullptr && block->GetPictureStamp() == stamp) {
    block->UpdateParentTimeStamp(GetStamp());
  } else {
    std::vector<uint8_t> bytes;
    if (!store->GetResourceData(fType, number, bytes)) {
      if (block != nullptr) {
        Clear(number);
      }
      return nullptr;
    }
    if (block != nullptr) {
      block->UpdatePicture(DecodeStoredPicture(bytes), stamp, GetStamp());
    } else {
      block = AddBlock(number, DecodeStoredPicture(bytes), stamp);
    }
  }
  block->Retain();
  return block;
}

// ---- VZkPictureManager

VZkPictureManager::VZkPictureManager(VZkDatabase* database, const std::string* resourcesFolder)
    : fDatabase(database), fNextWash(mosa::GetPictureCacheTime() + mosa::kPictureCacheWashDelay) {
  if (database == nullptr) {
    return;
  }
  IPictureDatabaseServices& services = GetPictureDatabaseServices();
  if (services.GetPseudoResources(database) != nullptr) {
    fLibrary = new VPictureLibrary(database);
  }
  fPICTCache = new VZkPictureProxyCache_MacRes_PICT(database);
  fCICNCache = new VZkPictureProxyCache_MacRes_cicn(database);
  if (resourcesFolder != nullptr) {
    mosa::VString dialect;
    mosa::VString alternate;
    services.GetDialects(database, dialect, alternate);
    fFileCache = new mosa::VPictureProxyCache_LocalizedFolder(*resourcesFolder, dialect, alternate);
  }
}

VZkPictureManager::VZkPictureManager(VZkDatabase* database, VZkPictureManager* other)
    : fDatabase(other->fDatabase), fNextWash(mosa::GetPictureCacheTime() + mosa::kPictureCacheWashDelay) {
  if (database != nullptr && GetPictureDatabaseServices().GetPseudoResources(database) != nullptr) {
    fLibrary = new VPictureLibrary(database);
  }
  fPICTCache = other->fPICTCache;
  fCICNCache = other->fCICNCache;
  fFileCache = other->fFileCache;
  for (mosa::IRefCountable* cache : {static_cast<mosa::IRefCountable*>(fPICTCache),
                                     static_cast<mosa::IRefCountable*>(fCICNCache),
                                     static_cast<mosa::IRefCountable*>(fFileCache)}) {
    if (cache != nullptr) {
      cache->Retain();
    }
  }
}

VZkPictureManager::~VZkPictureManager() {
  AutoWash(true);
  mosa::ReleaseRefCountable(&fLibrary);
  mosa::ReleaseRefCountable(&fPICTCache);
  mosa::ReleaseRefCountable(&fCICNCache);
  mosa::ReleaseRefCountable(&fFileCache);
}

void VZkPictureManager::GetPICTPicture(int32_t number, mosa::VPicture& out, mosa::VString* outName) {
  if (fPICTCache != nullptr) {
    fPICTCache->GetPicture(number, out);
  }
  if (outName != nullptr) {
    outName->Clear();
    IPictureResources* chain = fDatabase != nullptr ? GetPictureDatabaseServices().GetResourceChain(fDatabase) : nullptr;
    if (chain == nullptr || !chain->GetResourceName(kResType_PICT, number, *outName)) {
      outName->Clear();
    }
  }
}

void VZkPictureManager::GetCICNPicture(int32_t number, mosa::VPicture& out) {
  if (fCICNCache != nullptr) {
    fCICNCache->GetPicture(number, out);
  }
}

mosa::VError VZkPictureManager::GetFilePicture(const mosa::VString& name, mosa::VPicture& out) {
  if (fFileCache == nullptr) {
    out.Clear();
    return mosa::VPictureProxyCache::kErrorNoPicture;
  }
  return fFileCache->GetPicture(name, out);
}

void VZkPictureManager::GetPictureName(int32_t number, int32_t& outNumber, mosa::VString& outName) {
  if (number < 0) {
    IPictureResources* chain = fDatabase != nullptr ? GetPictureDatabaseServices().GetResourceChain(fDatabase) : nullptr;
    int64_t resource = -int64_t(number);
    if (chain != nullptr && resource <= INT32_MAX && chain->GetResourceName(kResType_PICT, int32_t(resource), outName)) {
      outNumber = int32_t(resource);
      return;
    }
  } else if (fLibrary != nullptr && fLibrary->HasEntry(number)) {
    fLibrary->GetEntryName(number, outName);
    outNumber = number;
    return;
  }
  outNumber = 0;
  outName.Clear();
}

void VZkPictureManager::SetDirty() {
  if (fPICTCache != nullptr) {
    fPICTCache->SetDirty();
  }
  if (fCICNCache != nullptr) {
    fCICNCache->SetDirty();
  }
}

void VZkPictureManager::SetResourceDirty(uint32_t type, int32_t) {
  if (type == kResType_PICT && fPICTCache != nullptr) {
    fPICTCache->SetDirty();
  } else if (type == kResType_cicn && fCICNCache != nullptr) {
    fCICNCache->SetDirty();
  }
}

void VZkPictureManager::AutoWash(bool force) {
  uint64_t now = mosa::GetPictureCacheTime();
  if (now <= fNextWash && !force) {
    return;
  }
  if (fLibrary != nullptr) {
    fLibrary->AutoWash(force);
  }
  if (fPICTCache != nullptr) {
    fPICTCache->AutoWash(force);
  }
  if (fCICNCache != nullptr) {
    fCICNCache->AutoWash(force);
  }
  if (fFileCache != nullptr) {
    fFileCache->AutoWash(force);
  }
  fNextWash = now + mosa::kPictureCacheWashDelay;
}

void VZkPictureManager::SetAlternateDialect(const mosa::VString& dialect) {
  if (fFileCache != nullptr) {
    fFileCache->SetAlternateDialect(dialect);
  }
}

VZkPictureManager* GetPictureManager(VZkDatabase* database) {
  if (database == nullptr) {
    return nullptr;
  }
  auto& managers = PictureManagers();
  auto found = managers.find(database);
  if (found != managers.end()) {
    return found->second;
  }
  std::string folder;
  bool hasFolder = GetPictureDatabaseServices().GetResourcesFolder(database, folder);
  auto* manager = new VZkPictureManager(database, hasFolder ? &folder : nullptr);
  managers[database] = manager;
  return manager;
}

void DeletePictureManager(VZkDatabase* database) {
  auto& managers = PictureManagers();
  auto found = managers.find(database);
  if (found != managers.end()) {
    VZkPictureManager* manager = found->second;
    managers.erase(found);
    manager->Release();
  }
}

}  // namespace oldmosa
