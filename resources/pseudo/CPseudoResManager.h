// The pseudo-resource manager: the chain of open containers, searched like a classic resource
// chain (by type and id from the current container down; by handle over every container it
// knows), the base container of its database, and the remote containers by server number.
// One critical section (task-owned) guards the chain and the lists; requests by type and id
// call the containers while holding it (lock order: manager, then container), requests that
// go through FindResourceContainer or FindHandleContainer call them after releasing it.
// It owns no container: whoever opens one closes it.
// The server's store is reached through the client side installed with
// SetPseudoResRemoteSide (request 11 and the remote container it builds).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/base/memory/PseudoResourceBlocks.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/ipc/VCriticalSection.h"
#include "resources/pseudo/CPseudoResContainer.h"

namespace dbmg {
class CDBZkBase;
}
namespace mosa {
class VUUID;
}

class CPseudoResManager;


class CPseudoResManager : public mosa::VObject, public oldmosa::IPseudoResourceHost {
 public:
  CPseudoResManager() = default;
  ~CPseudoResManager() override = default;
  CPseudoResManager(const CPseudoResManager&) = delete;
  CPseudoResManager& operator=(const CPseudoResManager&) = delete;

  // --- Chain and lists
  void PushContainer(CPseudoResContainer* container);
  // Makes a chained container current; null makes current null; others change nothing.
  void UseContainer(CPseudoResContainer* container);
  void SetBaseContainer(CPseudoResContainer* container);
  void UnlinkContainer(CPseudoResContainer* container);
  void RegisterContainer(CPseudoResContainer* container);
  void UnregisterContainer(CPseudoResContainer* container);
  void MapRemoteContainer(int16_t number, CPseudoResContainer* container);
  CPseudoResContainer* FindRemoteContainer(int16_t number);
  void UnmapRemoteContainer(CPseudoResContainer* container);
  CPseudoResContainer* GetCurrentContainer();
  CPseudoResContainer* GetTopContainer();
  CPseudoResContainer* GetBaseContainer();

  // --- Opening
  // The store of the data base's structure, opened and pushed; null (the store deleted) when it
  // cannot be opened. Without a data base the store opens the structure file itself.
  CPseudoResContainer* OpenDBZk(mosa::VFile* file, dbmg::CDBZkBase* dataBase, bool readOnly);
  // A resource file of the program's own layout, opened read-only and pushed; null on failure
  // with the error in `error` (-108 when the container cannot be made, else the open's).
  CPseudoResContainer* OpenResFile(mosa::VFile* file, int16_t* error);
  // The server's store on a remote client, with its local copy in the cache file: the error of
  // request 11 or of the container's initialisation, else 0. The container (kind 'BAS5') goes to
  // `container`; none when the server has no store (number 0) or on an error. -1 without a
  // connection (SetPseudoResRemoteConnection).
  int16_t OpenRemote(mosa::VFile* cacheFile, const mosa::VUUID& database, CPseudoResContainer** container);

  // --- Requests by type and id
  int16_t AddResource(Handle handle, uint32_t type, int32_t id, uint8_t flags);
  Handle GetResource(uint32_t type, int32_t id, int16_t* error);
  int16_t GetNamedResourceID(uint32_t type, const mosa::VString& name);
  int16_t GetResourceName(uint32_t type, int32_t id, mosa::VString& name);
  int16_t SetResourceName(uint32_t type, int32_t id, const mosa::VString& name);
  int32_t GetResourceSize(uint32_t type, int32_t id);
  Handle GetLoadedResource(uint32_t type, int32_t id);
  int16_t ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor);
  int16_t GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp);
  bool GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time);
  int16_t RemoveResource(uint32_t type, int32_t id);
  std::vector<int32_t>* GetCurrentResourceIDs(uint32_t type);
  int32_t CountCurrentResources(uint32_t type);
  CPseudoResContainer* FindResourceContainer(uint32_t type, int32_t id);

  // --- Requests by handle
  CPseudoResContainer* FindHandleContainerOf(Handle handle);
  int16_t WriteResource(Handle handle);
  bool ReleaseResource(Handle handle);
  bool DetachResource(Handle handle);
  bool KeepResource(Handle handle);
  bool UnlockResource(Handle handle);
  bool LockResource(Handle handle);
  bool LoadResource(Handle handle);
  // Without an owner: id -10000, type '!!!!', false.
  bool GetResInfo(Handle handle, int32_t* id, uint32_t* type);

  // --- What the class library's block routines call (installed with SetPseudoResourceHost).
  CPseudoResContainer* GetFirstOpenContainer() override;
  Handle ManagerGetResource(ResType type, int16_t id, int16_t* error) override;
  void ManagerReleaseResource(Handle handle) override;
  CPseudoResContainer* FindHandleContainer(Handle handle) override;
  Handle ContainerGetResource(CPseudoResContainer* container, ResType type, int16_t id, int16_t* error) override;
  int16_t ContainerAddResource(CPseudoResContainer* container, Handle handle, ResType type, int16_t id,
                               ConstStr255Param name, int16_t flags) override;
  void ContainerReleaseResource(CPseudoResContainer* container, Handle handle) override;
  int16_t ContainerDetachResource(CPseudoResContainer* container, Handle handle) override;
  int16_t ContainerUniqueID(CPseudoResContainer* container, ResType type, int16_t* error) override;
  int16_t ContainerWriteResource(CPseudoResContainer* container, Handle handle) override;
  int16_t ContainerRemoveResource(CPseudoResContainer* container, ResType type, int16_t id) override;
  // The base container of the database was opened read-only.
  bool IsCurrentDatabaseReadOnly() override;

 private:
  // Holds the manager's section for a scope.
  using Locker = mosa::StLocker;
  bool InChain(CPseudoResContainer* container) const;

  mosa::VCriticalSection fLock;
  CPseudoResContainer* fCurrent = nullptr;
  CPseudoResContainer* fTop = nullptr;
  CPseudoResContainer* fBase = nullptr;
  std::vector<CPseudoResContainer*> fKnown;
  std::map<int16_t, CPseudoResContainer*> fRemote;
};

// The program-wide manager (start-up makes it); null before.
CPseudoResManager* GetPseudoResManager();
// Builds the program-wide manager and installs it for the class library's block routines.
bool CreatePseudoResManager();
