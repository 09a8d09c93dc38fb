// The database store of pseudo-resources: records of the table "Resources" of a structure
// base of the storage engine (type, id, data, little_endian, stamp, options, name,
// attributes, modification_time), with a handle cache, a stamp counter and two bookkeeping
// records: the open history (type 1, id 1: the 64-bit time stamps of the last 20 writable
// opens) and the deletion log (type 0, id 0: 12-byte entries type, id, stamp; field 5 the
// oldest covered stamp). The counter is saved at close in the structure's extra property
// "resman_stamp", which a writable open removes, so that its absence tells an unclean close.
// Data is stored in memory order: little-endian for every type but 'PICT' and 'MEPI'; data
// whose stored order disagrees is swapped by the container's swap procedure when read.
// Every operation runs under the store's task-owned lock, engine calls included.
// Without a structure base the store opens its file through the engine itself. Its alternate
// store lies next to the structure file with the extension "ZkA". In cache mode (the local
// copy of a remote store) a failed save answers -1; the pending errors are handled by the
// installed handler once the store's lock is released.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "platform/mosa/ipc/VCriticalSection.h"
#include "resources/pseudo/CPseudoResContainer.h"

namespace mosa {
class VFolder;
}  // namespace mosa
namespace dbmg {
class CDBZkIndex;
class CDBZkBase;
class CDBZkBaseContext;
class CDBZkRecord;
class CDBZkSelection;
class CDBZkTable;
}  // namespace dbmg

// Change notices of the store (kinds 1 written, 2 renamed, 3 added, 4 removed, 5 type
// removed); the language layer installs its notice dispatcher at start-up.
using ResourceChangeNotifier = void (*)(uint32_t type, int32_t id, int16_t kind);
enum : int16_t {
  kResourceWrittenNotice = 1,
  kResourceRenamedNotice = 2,
  kResourceAddedNotice = 3,
  kResourceRemovedNotice = 4,
  kResourceTypeRemovedNotice = 5,
};
void SetResourceChangeNotifier(ResourceChangeNotifier notifier);
// Sends a change notice through the installed dispatcher (nothing without one).
void SendResourceChangeNotice(uint32_t type, int32_t id, int16_t kind);

// Handles the pending errors after a failed save of a store in cache mode; called with no
// store lock held. The language layer installs it at start-up; without one nothing is done.
using PseudoResSaveErrorHandler = void (*)();
void SetPseudoResSaveErrorHandler(PseudoResSaveErrorHandler handler);

class VResman_Handlers;

class CPseudoResDBZk : public CPseudoResContainer {
 public:
  struct LogEntry {
    int32_t type, id, stamp;
  };
  static constexpr size_t kHistoryMax = 20;
  static constexpr size_t kLogMax = 2000;

  // The structure base is retained; cacheMode: the local copy of a remote store.
  CPseudoResDBZk(mosa::VFile* file, bool readOnly, CPseudoResManager* manager, dbmg::CDBZkBase* structure,
                 bool cacheMode);
  ~CPseudoResDBZk() override;

  // 0, or -1 when the file cannot be opened, without the table "Resources" or a context.
  // Without a structure base the store opens its file through the engine (read-only when the
  // store is) and keeps that data base.
  virtual int16_t Open(bool push, bool createIndexes, bool openFlag);
  // The alternate store next to the structure file (extension "ZkA"), made on first request;
  // opened when its file exists (a damaged one is reported and answered as null), else left
  // closed until its first write. Null when the store has no file.
  CPseudoResContainer* GetAlternateContainer(uint32_t kind, uint32_t signature);
  int32_t UniqueIDForTwoTypes(uint32_t typeA, uint32_t typeB, int16_t* error);
  virtual int16_t WriteResourceRecord(const void* data, int32_t length, Handle handle, uint32_t type, int32_t id,
                                      const VResourceInfo* info, uint32_t* stamp, uint8_t flags);

  // --- What the remote container uses to keep its local copy in step (no stamp is given,
  // nothing is logged or announced).
  // Writes a record: data mode 0 the block, 1 a null data field, other modes leave the data.
  int16_t PutRecord(uint32_t type, int32_t id, int32_t dataMode, const void* data, int32_t length,
                    const VResourceInfo* info, int32_t stamp);
  int16_t PutRecordWithoutData(uint32_t type, int32_t id, const VResourceInfo* info, int32_t stamp);
  int16_t PutRecordData(const void* data, int32_t length, uint32_t type, int32_t id, const VResourceInfo* info,
                        int32_t stamp);
  int16_t PutRecordHandle(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info, int32_t stamp);
  int16_t StoreRecordData(const void* data, int32_t length, uint32_t type, int32_t id, int32_t stamp,
                          const mosa::VTime& time, const mosa::VString& name);
  int16_t ClearRecordData(uint32_t type, int32_t id, const mosa::VTime& time, int32_t stamp);
  int16_t SetNameAndStamp(uint32_t type, int32_t id, const mosa::VString& name, int32_t stamp);
  int16_t DropRecord(uint32_t type, int32_t id, bool dispose);
  int16_t DropTypeRecords(uint32_t type, bool dispose);
  // "resman_marker" of the structure's extra properties (0 when absent).
  void SetMarker(uint64_t marker);
  uint64_t GetMarker();
  void SetStampCounter(uint32_t stamp);
  // A record as stored (no swapping): its data (hasData false for a null data field), order
  // flag, stamp, name and time; 0, or -5 when absent.
  int16_t ReadStoredRecord(uint32_t type, int32_t id, std::vector<uint8_t>& data, bool& hasData, bool& littleEndian,
                           uint32_t& stamp, VResourceInfo& info);
  // Swaps stored data whose order flag disagrees with its type's; false when none was needed.
  bool SwapStoredData(uint32_t type, void* data, int32_t length, bool littleEndian);
  // Creates the store's file anew (a new data base holding "Resources") and opens it; the
  // counter starts at 0. False when it cannot be made.
  bool CreateStoreFile(uint32_t kind, uint32_t signature, bool createIndexes, bool openFlag);

  // --- The interface.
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
  int16_t RemoveResourcesOfType(uint32_t type) override;
  int16_t WriteResourceData(uint32_t type, int32_t id, const void* data, int32_t length, uint32_t* stamp) override;
  int16_t SetResourcePurgeable(uint32_t type, int32_t id, bool purgeable) override;
  std::vector<uint32_t>* GetResourceTypes() override;
  int32_t GetResourceSize(uint32_t type, int32_t id) override;
  uint32_t GetIndType(int16_t index) override;
  Handle GetResource(uint32_t type, int32_t id, int16_t* error) override;
  int16_t ReadResourceData(uint32_t type, int32_t id, uint32_t flags, mosa::VBlob& blob, bool* needsSwap) override;
  Handle GetIndResource(uint32_t type, int32_t index) override;
  int16_t ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor) override;
  int16_t RemoveResource(uint32_t type, int32_t id) override;
  int16_t CountTypes() override;
  Handle GetLoadedResource(uint32_t type, int32_t id) override;
  bool GetResInfo(Handle handle, int32_t* id, uint32_t* type) override;
  bool LoadResource(Handle handle) override;
  Handle GetResourceList() override;
  int16_t WriteResource(Handle handle) override;
  bool HasResource(uint32_t type, int32_t id) override;
  int32_t ReleaseMemory(int32_t bytes, int32_t level = 0) override;
  void Close(bool save) override;
  bool OwnsHandle(Handle handle) override;
  int16_t GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp) override;
  bool GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time) override;
  int32_t CountResources(uint32_t type) override;
  int32_t CountAllResources() override;
  int16_t UniqueID(uint32_t type, int16_t* error) override;
  int32_t ReserveUniqueID(uint32_t type, int16_t* error) override;
  Handle FindDuplicateIDs(PseudoResProgress, void*) override { return nullptr; }
  bool CheckMap(PseudoResProgress, void*) override { return true; }
  bool RemoveAllResources() override;
  uint32_t GetStampCounter() override { return uint32_t(fStampCounter); }
  bool HandleOperation(Handle handle, int16_t mode) override;

  // --- Bookkeeping as loaded or kept (tests, verify).
  std::vector<int64_t> GetOpenHistory();
  std::vector<LogEntry> GetDeletionLog();
  int32_t GetOldestCovered();
  bool IsOpen() const { return fContext != nullptr; }
  bool IsCacheMode() const { return fCacheMode; }

 protected:
  // Opens (or, with create, creates) the data base on the store's file and takes its structure.
  int16_t OpenOwnBase(bool create, bool openFlag);
  // Table, indexes and context of the structure base; false without the table or a context.
  bool AttachTable(bool createIndexes);

 private:
  friend bool ExportPseudoResources(CPseudoResDBZk* store, const mosa::VFolder& folder);
  friend bool ImportPseudoResources(CPseudoResDBZk* store, const mosa::VFile& xmlFile);
  friend class VResman_Handlers;

  struct CResEntry {
    Handle handle = nullptr;
    bool released = false;
    bool locked = false;
    bool valid = false;
  };
  using Key = std::pair<int32_t, int32_t>;  // type, id as signed values

  class Locker;
  // Record number of (type, id), or -1.
  int32_t FindRecord(uint32_t type, int32_t id);
  dbmg::CDBZkRecord* LoadRecord(uint32_t type, int32_t id, bool forWriting);
  dbmg::CDBZkSelection* SelectType(uint32_t type, bool sortById);
  // The ids of the selection appended to the vector through the engine's collection.
  int16_t AppendIDs(dbmg::CDBZkSelection* selection, std::vector<int32_t>& ids);
  int16_t ReadIntoCache(uint32_t type, int32_t id, dbmg::CDBZkRecord* record);
  int16_t PutRecordLocked(uint32_t type, int32_t id, int32_t dataMode, const void* data, int32_t length,
                          const VResourceInfo* info, int32_t stamp);
  // The record's save; in cache mode a failure is remembered for the error handling.
  bool SaveRecord(dbmg::CDBZkRecord* record);
  // A record the engine refused to change or save: -1, remembered in cache mode as a failed save.
  int16_t WriteRefused();
  void MarkNotValid(uint32_t type, int32_t id);
  void DropCached(uint32_t type, int32_t id, bool dispose);
  void UpdateCachedCopy(uint32_t type, int32_t id, const void* data, int32_t length);
  void TakeHandle(uint32_t type, int32_t id, Handle handle);
  void LogRemoval(int32_t type, int32_t id, int32_t stamp);
  void LoadDeletionLog(bool counterFound);
  void AppendOpenHistory(bool writable);
  void SaveBookkeeping(bool save);
  void Notify(uint32_t type, int32_t id, int16_t kind);
  void DropLists();
  // After records were put straight into the table: lists and cached copies are stale, the
  // counter goes up to the highest stamp met, the bookkeeping is read again.
  void AfterImport(int32_t highestStamp);

  dbmg::CDBZkBase* fStructure = nullptr;
  dbmg::CDBZkBase* fOwnBase = nullptr;  // the data base the store opened on its file
  dbmg::CDBZkTable* fTable = nullptr;
  dbmg::CDBZkIndex* fKeyIndex = nullptr;  // "TYPE and ID", for direct key lookups
  dbmg::CDBZkBaseContext* fContext = nullptr;
  bool fCacheMode = false;
  mosa::VCriticalSection fLock;
  std::map<Key, CResEntry> fCache;
  int32_t fStampCounter = 0;
  std::vector<uint32_t>* fTypeList = nullptr;
  std::vector<int32_t>* fIDList = nullptr;
  uint32_t fIDListType = 0;
  std::deque<LogEntry> fDeletionLog;
  int32_t fOldestCovered = 0;
  std::vector<int64_t> fOpenHistory;
  std::map<uint32_t, std::set<int32_t>> fReservedIDs;
  int32_t fLockDepth = 0;    // the task's nesting of the store's lock
  bool fSaveFailed = false;  // a save failed in cache mode: handled once the lock is free
};

// The alternate store of a database: the container kind 'BASA', opened on demand. Reading
// operations of a store that is not open answer without touching the store; writing ones open
// it first (creating its file when it cannot be opened) and answer -1 when it still is not open.
class CPseudoCustResDbZk : public CPseudoResDBZk {
 public:
  // The kind argument is not used.
  CPseudoCustResDbZk(mosa::VFile* file, bool readOnly, uint32_t kind, uint32_t signature, CPseudoResManager* manager);

  // The store's Open; when that fails and the store is writable, its file is made anew.
  int16_t Open(bool push, bool createIndexes, bool openFlag) override;
  // Opens the store when it has no context; whether it is open after.
  bool OpenIfNeeded();
  uint32_t GetSignature() const { return fSignature; }

  uint32_t GetContainerKind() override { return kPseudoResAlternateStoreKind; }

  // --- Gated reading operations.
  int16_t GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp) override;
  int16_t GetResourceName(uint32_t type, int32_t id, mosa::VString& name) override;
  int16_t SetResourceName(uint32_t type, int32_t id, const mosa::VString& name) override;
  int16_t FillResourceIDs(uint32_t type, std::vector<int32_t>& ids) override;
  int16_t ReadResourceData(uint32_t type, int32_t id, uint32_t flags, mosa::VBlob& blob, bool* needsSwap) override;
  int16_t ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor) override;
  int16_t RemoveResource(uint32_t type, int32_t id) override;
  uint32_t GetIndType(int16_t index) override;
  Handle GetResource(uint32_t type, int32_t id, int16_t* error) override;
  int16_t UniqueID(uint32_t type, int16_t* error) override;
  int32_t ReserveUniqueID(uint32_t type, int16_t* error) override;
  int16_t GetIndResourceAttributes(uint32_t type, int32_t index, int32_t* id) override;
  int32_t GetNamedResourceID(uint32_t type, const mosa::VString& name) override;
  Handle GetResourceNameList(uint32_t type) override;
  std::vector<int32_t>* GetResourceIDs(uint32_t type) override;
  std::vector<uint32_t>* GetResourceTypes() override;
  int32_t GetResourceSize(uint32_t type, int32_t id) override;
  Handle GetIndResource(uint32_t type, int32_t index) override;
  int16_t CountTypes() override;
  Handle GetLoadedResource(uint32_t type, int32_t id) override;
  bool GetResInfo(Handle handle, int32_t* id, uint32_t* type) override;
  bool LoadResource(Handle handle) override;
  Handle GetResourceList() override;
  bool HasResource(uint32_t type, int32_t id) override;
  bool GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time) override;
  int32_t CountResources(uint32_t type) override;
  int32_t CountAllResources() override;

  // --- Writing operations open the store first.
  int16_t AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id, const VResourceInfo* info,
                          uint32_t* stamp, uint8_t flags) override;
  int16_t AddResource(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info, uint8_t flags) override;
  int16_t WriteResource(Handle handle) override;
  int16_t WriteResourceData(uint32_t type, int32_t id, const void* data, int32_t length, uint32_t* stamp) override;
  int16_t WriteResourceRecord(const void* data, int32_t length, Handle handle, uint32_t type, int32_t id,
                              const VResourceInfo* info, uint32_t* stamp, uint8_t flags) override;

 private:
  uint32_t fSignature = 0;
};
