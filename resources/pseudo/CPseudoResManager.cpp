// The pseudo-resource manager: chain maintenance and the requests routed to containers.
#include "resources/pseudo/CPseudoResManager.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/base/text-conversion/PStringText.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "resources/files/CPseudoResFile.h"
#include "resources/pseudo/CPseudoResClientServer.h"
#include "resources/pseudo/CPseudoResDBZk.h"

namespace {

constexpr uint32_t kNoType = 0x21212121;  // '!!!!'
constexpr int32_t kNoID = -10000;

std::unique_ptr<CPseudoResManager> gManager;

}  // namespace

CPseudoResManager* GetPseudoResManager() { return gManager.get(); }

bool CreatePseudoResManager() {
  if (gManager == nullptr) gManager = std::make_unique<CPseudoResManager>();
  oldmosa::SetPseudoResourceHost(gManager.get());
  return true;
}

// ---- Chain and lists

bool CPseudoResManager::InChain(CPseudoResContainer* container) const {
  for (CPseudoResContainer* c = fTop; c != nullptr; c = c->GetNext())
    if (c == container) return true;
  return false;
}

void CPseudoResManager::PushContainer(CPseudoResContainer* container) {
  if (container == nullptr) return;
  Locker lock(fLock);
  container->SetNext(fTop);
  fTop = container;
  fCurrent = container;
}

void CPseudoResManager::UseContainer(CPseudoResContainer* container) {
  Locker lock(fLock);
  if (container == nullptr) {
    fCurrent = nullptr;
  } else if (InChain(container)) {
    fCurrent = container;
  }
}

void CPseudoResManager::SetBaseContainer(CPseudoResContainer* container) {
  Locker lock(fLock);
  fBase = container;
  if (container != nullptr) container->SetKind(kPseudoResBaseKind);
}

void CPseudoResManager::UnlinkContainer(CPseudoResContainer* container) {
  Locker lock(fLock);
  CPseudoResContainer* above = nullptr;
  for (CPseudoResContainer* c = fTop; c != nullptr; above = c, c = c->GetNext()) {
    if (c != container) continue;
    if (above == nullptr) {
      fTop = c->GetNext();
    } else {
      above->SetNext(c->GetNext());
    }
    if (fCurrent == c) fCurrent = c->GetNext() != nullptr ? c->GetNext() : above;
    c->SetNext(nullptr);
    break;
  }
  if (fBase == container) fBase = nullptr;
}

void CPseudoResManager::RegisterContainer(CPseudoResContainer* container) {
  Locker lock(fLock);
  fKnown.push_back(container);
}

void CPseudoResManager::UnregisterContainer(CPseudoResContainer* container) {
  Locker lock(fLock);
  fKnown.erase(std::remove(fKnown.begin(), fKnown.end(), container), fKnown.end());
  for (auto it = fRemote.begin(); it != fRemote.end();) it = it->second == container ? fRemote.erase(it) : ++it;
}

void CPseudoResManager::MapRemoteContainer(int16_t number, CPseudoResContainer* container) {
  Locker lock(fLock);
  fRemote[number] = container;
}

CPseudoResContainer* CPseudoResManager::FindRemoteContainer(int16_t number) {
  Locker lock(fLock);
  auto it = fRemote.find(number);
  return it == fRemote.end() ? nullptr : it->second;
}

void CPseudoResManager::UnmapRemoteContainer(CPseudoResContainer* container) {
  Locker lock(fLock);
  for (auto it = fRemote.begin(); it != fRemote.end();) it = it->second == container ? fRemote.erase(it) : ++it;
}

CPseudoResContainer* CPseudoResManager::GetCurrentContainer() {
  Locker lock(fLock);
  return fCurrent;
}

CPseudoResContainer* CPseudoResManager::GetTopContainer() {
  Locker lock(fLock);
  return fTop;
}

CPseudoResContainer* CPseudoResManager::GetBaseContainer() {
  Locker lock(fLock);
  return fBase;
}

// ---- Opening

CPseudoResContainer* CPseudoResManager::OpenDBZk(mosa::VFile* file, dbmg::CDBZkBase* dataBase, bool readOnly) {
  dbmg::CDBZkBase* structure = nullptr;
  if (dataBase != nullptr) {
    structure = dataBase->RetainStructureBase();
    if (structure == nullptr) return nullptr;
  }
  auto* store = new CPseudoResDBZk(file, readOnly, this, structure, false);
  if (structure != nullptr) structure->Release();  // the store keeps its own reference
  if (store->Open(true, true, true) != 0) {
    delete store;
    return nullptr;
  }
  return store;
}

CPseudoResContainer* CPseudoResManager::OpenResFile(mosa::VFile* file, int16_t* error) {
  auto* container = new (std::nothrow) CPseudoResFile(file, true, this);
  if (container == nullptr) {
    if (error != nullptr) *error = kPseudoResMemory;
    return nullptr;
  }
  const int16_t err = container->OpenFile(true, true);
  if (error != nullptr) *error = err;
  if (err != 0) {
    delete container;
    return nullptr;
  }
  return container;
}

int16_t CPseudoResManager::OpenRemote(mosa::VFile* cacheFile, const mosa::VUUID& database,
                                      CPseudoResContainer** container) {
  if (container != nullptr) *container = nullptr;
  int16_t number = 0, alternate = 0;
  int16_t err = RequestPseudoResOpen(&number, &alternate);
  if (err != 0 || number == 0) return err;
  auto* remote = new (std::nothrow) CPseudoResClientServer(cacheFile, database, this);
  if (remote == nullptr) return kPseudoResMemory;
  remote->SetKind(kPseudoResBaseKind);
  err = remote->InitRemoteContainer(number, alternate);
  if (err != 0) {
    delete remote;
    remote = nullptr;
  }
  if (container != nullptr) *container = remote;
  return err;
}

// ---- Requests by type and id

int16_t CPseudoResManager::AddResource(Handle handle, uint32_t type, int32_t id, uint8_t flags) {
  Locker lock(fLock);
  if (fCurrent == nullptr) return kPseudoResNoCurrent;
  return fCurrent->AddResource(handle, type, id, nullptr, flags);
}

Handle CPseudoResManager::GetResource(uint32_t type, int32_t id, int16_t* error) {
  int16_t local = 0;
  int16_t* err = error != nullptr ? error : &local;
  *err = kPseudoResMissing;
  Locker lock(fLock);
  for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->GetNext())
    if (Handle h = c->GetResource(type, id, err)) return h;
  return nullptr;
}

int16_t CPseudoResManager::GetNamedResourceID(uint32_t type, const mosa::VString& name) {
  Locker lock(fLock);
  for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->GetNext())
    if (int32_t id = c->GetNamedResourceID(type, name); id != 0) return int16_t(uint16_t(uint32_t(id)));
  return 0;
}

int16_t CPseudoResManager::GetResourceName(uint32_t type, int32_t id, mosa::VString& name) {
  name.Clear();
  Locker lock(fLock);
  for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->GetNext())
    if (int16_t err = c->GetResourceName(type, id, name); err != kPseudoResMissing) return err;
  return kPseudoResMissing;
}

int16_t CPseudoResManager::SetResourceName(uint32_t type, int32_t id, const mosa::VString& name) {
  Locker lock(fLock);
  for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->GetNext()) {
    int16_t err = 0;
    if (c->GetResource(type, id, &err) != nullptr) return c->SetResourceName(type, id, name);
  }
  return kPseudoResMissing;
}

int32_t CPseudoResManager::GetResourceSize(uint32_t type, int32_t id) {
  Locker lock(fLock);
  for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->GetNext())
    if (int32_t size = c->GetResourceSize(type, id); size >= 0) return size;
  return -1;
}

Handle CPseudoResManager::GetLoadedResource(uint32_t type, int32_t id) {
  Locker lock(fLock);
  for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->GetNext())
    if (c->HasResource(type, id)) return c->GetLoadedResource(type, id);
  return nullptr;
}

int16_t CPseudoResManager::ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor) {
  Locker lock(fLock);
  for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->GetNext())
    if (int16_t err = c->ApplyToResource(type, id, functor); err != kPseudoResMissing) return err;
  return kPseudoResMissing;
}

CPseudoResContainer* CPseudoResManager::FindResourceContainer(uint32_t type, int32_t id) {
  Locker lock(fLock);
  for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->GetNext())
    if (c->HasResource(type, id)) return c;
  return nullptr;
}

int16_t CPseudoResManager::GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp) {
  CPseudoResContainer* c = FindResourceContainer(type, id);
  if (c == nullptr) {
    if (stamp != nullptr) *stamp = 0;
    return kPseudoResNoOwner;
  }
  return c->GetResourceStamp(type, id, stamp);
}

bool CPseudoResManager::GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time) {
  CPseudoResContainer* c = FindResourceContainer(type, id);
  return c != nullptr && c->GetResourceModificationTime(type, id, time);
}

int16_t CPseudoResManager::RemoveResource(uint32_t type, int32_t id) {
  CPseudoResContainer* c = FindResourceContainer(type, id);
  return c == nullptr ? int16_t(kPseudoResMissing) : c->RemoveResource(type, id);
}

std::vector<int32_t>* CPseudoResManager::GetCurrentResourceIDs(uint32_t type) {
  Locker lock(fLock);
  return fCurrent != nullptr ? fCurrent->GetResourceIDs(type) : nullptr;
}

int32_t CPseudoResManager::CountCurrentResources(uint32_t type) {
  Locker lock(fLock);
  return fCurrent != nullptr ? fCurrent->CountResources(type) : 0;
}

// ---- Requests by handle

CPseudoResContainer* CPseudoResManager::FindHandleContainerOf(Handle handle) {
  if (handle == nullptr) return nullptr;
  Locker lock(fLock);
  for (CPseudoResContainer* c : fKnown)
    if (c->OwnsHandle(handle)) return c;
  return nullptr;
}

int16_t CPseudoResManager::WriteResource(Handle handle) {
  CPseudoResContainer* c = FindHandleContainerOf(handle);
  return c == nullptr ? int16_t(kPseudoResNoOwner) : c->WriteResource(handle);
}

bool CPseudoResManager::ReleaseResource(Handle handle) {
  CPseudoResContainer* c = FindHandleContainerOf(handle);
  return c != nullptr && c->HandleOperation(handle, 3);
}

bool CPseudoResManager::DetachResource(Handle handle) {
  CPseudoResContainer* c = FindHandleContainerOf(handle);
  return c != nullptr && c->HandleOperation(handle, 5);
}

bool CPseudoResManager::KeepResource(Handle handle) {
  CPseudoResContainer* c = FindHandleContainerOf(handle);
  return c != nullptr && c->HandleOperation(handle, 4);
}

bool CPseudoResManager::UnlockResource(Handle handle) {
  CPseudoResContainer* c = FindHandleContainerOf(handle);
  return c != nullptr && c->HandleOperation(handle, 2);
}

bool CPseudoResManager::LockResource(Handle handle) {
  CPseudoResContainer* c = FindHandleContainerOf(handle);
  return c != nullptr && c->HandleOperation(handle, 1);
}

bool CPseudoResManager::LoadResource(Handle handle) {
  CPseudoResContainer* c = FindHandleContainerOf(handle);
  return c != nullptr && c->LoadResource(handle);
}

bool CPseudoResManager::GetResInfo(Handle handle, int32_t* id, uint32_t* type) {
  CPseudoResContainer* c = FindHandleContainerOf(handle);
  if (c == nullptr) {
    if (id != nullptr) *id = kNoID;
    if (type != nullptr) *type = kNoType;
    return false;
  }
  return c->GetResInfo(handle, id, type);
}

// ---- The class library's host interface

CPseudoResContainer* CPseudoResManager::GetFirstOpenContainer() { return GetCurrentContainer(); }

Handle CPseudoResManager::ManagerGetResource(ResType type, int16_t id, int16_t* error) {
  return GetResource(type, id, error);
}

void CPseudoResManager::ManagerReleaseResource(Handle handle) { ReleaseResource(handle); }

CPseudoResContainer* CPseudoResManager::FindHandleContainer(Handle handle) { return FindHandleContainerOf(handle); }

Handle CPseudoResManager::ContainerGetResource(CPseudoResContainer* container, ResType type, int16_t id,
                                               int16_t* error) {
  return container != nullptr ? container->GetResource(type, id, error) : nullptr;
}

int16_t CPseudoResManager::ContainerAddResource(CPseudoResContainer* container, Handle handle, ResType type,
                                                int16_t id, ConstStr255Param name, int16_t flags) {
  if (container == nullptr) return kPseudoResNoOwner;
  VResourceInfo info(true);
  if (name != nullptr) info.Name() = oldmosa::PStringToVString(name);
  return container->AddResource(handle, type, id, &info, uint8_t(flags));
}

int16_t CPseudoResManager::ContainerUniqueID(CPseudoResContainer* container, ResType type, int16_t* error) {
  if (container == nullptr) {
    if (error != nullptr) *error = kPseudoResNoOwner;
    return 0;
  }
  return container->UniqueID(type, error);
}

int16_t CPseudoResManager::ContainerWriteResource(CPseudoResContainer* container, Handle handle) {
  return container != nullptr ? container->WriteResource(handle) : int16_t(kPseudoResNoOwner);
}

int16_t CPseudoResManager::ContainerRemoveResource(CPseudoResContainer* container, ResType type, int16_t id) {
  return container != nullptr ? container->RemoveResource(type, id) : int16_t(kPseudoResNoOwner);
}

void CPseudoResManager::ContainerReleaseResource(CPseudoResContainer* container, Handle handle) {
  if (container != nullptr) container->ReleaseResource(handle);
}

int16_t CPseudoResManager::ContainerDetachResource(CPseudoResContainer* container, Handle handle) {
  if (container == nullptr) return kPseudoResNoOwner;
  return container->DetachResource(handle) ? int16_t(0) : int16_t(kPseudoResMissing);
}

bool CPseudoResManager::IsCurrentDatabaseReadOnly() {
  CPseudoResContainer* base = GetBaseContainer();
  return base != nullptr && base->IsReadOnly();
}
