// The pseudo-resources of a remote client: a container that keeps a local copy of the
// server's store (a database store in cache mode on the local cache file), answers reading
// operations from it, fetches data on first use, sends changes to the server first and applies
// the changes the server announces for other clients. Stamps order the changes: the copy's
// counter is the last change applied without a gap.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/ipc/VCriticalSection.h"
#include "resources/pseudo/CPseudoResContainer.h"

class CPseudoResDBZk;
struct VZkRemoteConnection;
class VZkRequest;

// Client request codes of the pseudo-resources.
enum : int16_t {
  kReqPseudoResFetch = 1,
  kReqPseudoResAdd = 2,
  kReqPseudoResWrite = 3,
  kReqPseudoResRemove = 5,
  kReqPseudoResRemoveType = 6,
  kReqPseudoResSync = 8,
  kReqPseudoResUniqueID = 9,
  kReqPseudoResSetName = 10,
  kReqPseudoResOpen = 11,
  kReqPseudoResReserveID = 12
};

// The oldest server version whose request 8 carries the copy's marker.
constexpr uint32_t kPseudoResMarkerVersion = 0xA0031300;

// The connection the remote containers send their requests on (null: none); the remote
// database installs it before opening its pseudo-resources.
void SetPseudoResRemoteConnection(VZkRemoteConnection* connection);
VZkRemoteConnection* GetPseudoResRemoteConnection();
// Request 11 on that connection: 0 and the server's store number and alternate store number,
// or the request's error.
int16_t RequestPseudoResOpen(int16_t* serverNumber, int16_t* alternateNumber);

// One change of the server's store announced to clients.
class VResourceAction : public mosa::VObject, public mosa::IRefCountable {
 public:
  enum : uint8_t { kDataChanged = 1, kNameChanged = 2, kAdded = 3, kRemoved = 4, kTypeRemoved = 5 };
  uint8_t kind = 0;
  uint32_t reserved = 0;  // set by the server, ignored by the client
  int16_t store = 0;
  uint32_t type = 0;
  int32_t id = 0;
  uint32_t stamp = 0;
  mosa::VTime time;
  mosa::VString name;
};
mosa::VError WriteResourceAction(const VResourceAction& action, mosa::VStream* stream);
mosa::VError ReadResourceAction(VResourceAction& action, mosa::VStream* stream);

class CPseudoResClientServer : public CPseudoResContainer {
 public:
  // The file is the local cache file (retained by the base).
  CPseudoResClientServer(mosa::VFile* file, const mosa::VUUID& database, CPseudoResManager* manager);
  ~CPseudoResClientServer() override;

  // Opens (or remakes) the local copy, synchronises it, pushes and maps the container: 0 or an error.
  int16_t InitRemoteContainer(int16_t serverNumber, int16_t alternateNumber);
  // Applies a change of the server's store to the copy (nothing without a copy).
  void ApplyResourceAction(const VResourceAction& action);
  // The container of the server's alternate store, made on first request; null when its
  // initialisation failed or without a local copy.
  CPseudoResContainer* GetAlternateContainer();

  CPseudoResDBZk* GetLocalCopy() const { return fLocalCopy; }
  int16_t GetServerNumber() const { return fServerNumber; }
  std::set<uint32_t> GetPendingStamps();
  // Notes a stamp the server gave to this client's own change (called under the lock).
  void NoteServerStamp(uint32_t stamp);

  // --- The interface.
  int16_t OpenFile(bool, bool) override { return kPseudoResFailed; }
  int16_t AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id, const VResourceInfo* info,
                          uint32_t* stamp, uint8_t flags) override;
  int16_t AddResource(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info, uint8_t flags) override;
  int32_t GetNamedResourceID(uint32_t type, const mosa::VString& name) override;
  int16_t GetResourceName(uint32_t type, int32_t id, mosa::VString& name) override;
  int16_t SetResourceName(uint32_t type, int32_t id, const mosa::VString& name) override;
  Handle GetResourceNameList(uint32_t type) override;
  std::vector<int32_t>* GetResourceIDs(uint32_t type) override;
  int16_t FillResourceIDs(uint32_t type, std::vector<int32_t>& ids) override;
  int16_t GetChangedResourceIDs(uint32_t type, uint32_t stamp, std::vector<int32_t>& ids) override;
  std::vector<uint32_t>* GetResourceTypes() override;
  int32_t GetResourceSize(uint32_t type, int32_t id) override;
  uint32_t GetIndType(int16_t index) override;
  Handle GetResource(uint32_t type, int32_t id, int16_t* error) override;
  int16_t ReadResourceData(uint32_t type, int32_t id, uint32_t flags, mosa::VBlob& blob, bool* needsSwap) override;
  Handle GetIndResource(uint32_t type, int32_t index) override;
  int16_t ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor) override;
  int16_t RemoveResource(uint32_t type, int32_t id) override;
  int16_t RemoveResourcesOfType(uint32_t type) override;
  bool IsResourceLocked(Handle handle) override;
  int16_t CountTypes() override;
  Handle GetLoadedResource(uint32_t type, int32_t id) override;
  bool GetResInfo(Handle handle, int32_t* id, uint32_t* type) override;
  bool LoadResource(Handle handle) override;
  Handle GetResourceList() override;
  int16_t WriteResource(Handle handle) override;
  int16_t WriteResourceData(uint32_t type, int32_t id, const void* data, int32_t length, uint32_t* stamp) override;
  bool HasResource(uint32_t type, int32_t id) override;
  int32_t ReleaseMemory(int32_t bytes, int32_t level = 0) override;
  void Close(bool save) override;
  bool OwnsHandle(Handle handle) override;
  bool IsResourceProtected(Handle handle) override;
  int16_t SetResourcePurgeable(uint32_t type, int32_t id, bool purgeable) override;
  int16_t GetIndResourceAttributes(uint32_t type, int32_t index, int32_t* id) override;
  int16_t GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp) override;
  bool GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time) override;
  int32_t CountResources(uint32_t type) override;
  int16_t UniqueID(uint32_t type, int16_t* error) override;
  int32_t ReserveUniqueID(uint32_t type, int16_t* error) override;
  Handle FindDuplicateIDs(PseudoResProgress, void*) override { return nullptr; }
  bool CheckMap(PseudoResProgress, void*) override { return true; }
  bool RemoveAllResources() override { return false; }
  uint32_t GetStampCounter() override;
  bool HandleOperation(Handle handle, int16_t mode) override;

 private:
  // A new request on the connection (null when there is none or it is busy).
  VZkRequest* NewRequest(int16_t code);
  int16_t OpenLocalCopy();
  int16_t ResetLocalCopy();
  int16_t SyncWithServer();
  int16_t FetchResource(uint32_t type, int32_t id);
  // Request 2 or 3 with the data (swapped into big-endian order when the stream swaps).
  int16_t SendData(VZkRequest* request, const void* data, int32_t length, uint32_t type, bool swap);
  // Sends the request and reads the stamp that opens its reply.
  int16_t SendForStamp(VZkRequest* request, uint32_t* stamp);
  // Under the lock: the change on the copy, then the stamp noted when the copy took it.
  int16_t ApplyOwnChange(uint32_t stamp, const std::function<int16_t(CPseudoResDBZk*)>& change);
  // Request 9 or 12: the id answered, 0 when the request failed.
  int32_t AskID(int16_t code, uint32_t type, int16_t* error);
  int16_t SendAdd(const void* data, int32_t length, uint32_t type, int32_t id, const VResourceInfo* info,
                  uint8_t flags, uint32_t* stamp);

  CPseudoResDBZk* fLocalCopy = nullptr;
  int16_t fServerNumber = 0;
  int16_t fAlternateNumber = 0;
  mosa::VUUID fDatabaseId;
  std::set<uint32_t> fPendingStamps;
  mosa::VCriticalSection fLock;
  VZkRemoteConnection* fConnection = nullptr;
};

// Finds the remote container of the action's store through the manager (the program's one when
// none is given) and applies the action; nothing without a manager or such a container.
void DispatchResourceAction(const VResourceAction& action, CPseudoResManager* manager = nullptr);
