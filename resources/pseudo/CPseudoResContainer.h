// Pseudo-resources: typed, numbered data with a name, a stamp, a modification time and a few
// attributes, kept by containers (the structure database's store, resource files, the
// server's store seen from a client). This is the common container interface with the base
// behaviour of every operation, the record VResourceInfo, the functor and filter call-backs,
// the program-wide table of containers and the copy of a whole store.
//
// Handles handed out by a container stay the container's: callers give them back with
// ReleaseResource or take them over with DetachResource; they never dispose or resize them.
// Errors are 16-bit: 0 success, -1 failed or not offered, -5 no such resource, -6 empty data,
// -8 read-only, -9 no id, -108 memory, -128 cancelled (the manager adds -3 and -4).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"

namespace mosa {
class VFile;
class VStream;
}  // namespace mosa

class CPseudoResManager;
class CPseudoResContainer;

enum : int16_t {
  kPseudoResFailed = -1,
  kPseudoResNoOwner = -3,
  kPseudoResNoCurrent = -4,
  kPseudoResMissing = -5,
  kPseudoResEmpty = -6,
  kPseudoResReadOnly = -8,
  kPseudoResNoID = -9,
  kPseudoResMemory = -108,
  kPseudoResCancelled = -128,
};

// Container kinds.
constexpr uint32_t kPseudoResBaseKind = 0x42415335;       // 'BAS5'
constexpr uint32_t kPseudoResAlternateKind = 0x416C4442;  // 'AlDB'
constexpr uint32_t kPseudoResFileKind = 0x4E6F6E65;       // 'None'
constexpr uint32_t kPseudoResLocalKind = 0x4C4F4334;      // 'LOC4'
constexpr uint32_t kPseudoResAlternateStoreKind = 0x42415341;  // 'BASA', answered by the alternate store

// The descriptive part of a resource given to the adding and writing operations.
class VResourceInfo : public mosa::VObject {
 public:
  // Default: an empty name and a null time; with `now`, a null name (no name) and the time now.
  explicit VResourceInfo(bool now = false);
  VResourceInfo(const mosa::VString& name, const mosa::VTime& time);
  const mosa::VString& GetName() const { return fName; }
  const mosa::VTime& GetTime() const { return fTime; }
  mosa::VString& Name() { return fName; }
  mosa::VTime& Time() { return fTime; }

 private:
  mosa::VString fName;
  mosa::VTime fTime;
};
// The name value, then the time value, in the framework's value stream form.
mosa::VError WriteResourceInfo(mosa::VStream* stream, const VResourceInfo& info);
mosa::VError ReadResourceInfo(mosa::VStream* stream, VResourceInfo& info);

// Called once by ApplyToResource with a blob over the resource's data; answers 0 or an error.
class IPseudoResFunctor {
 public:
  virtual ~IPseudoResFunctor() = default;
  virtual mosa::VError Apply(CPseudoResContainer* container, uint32_t type, int32_t id, const mosa::VBlob& data) = 0;
};

// Decides, during CopyAllPseudoResources, whether a resource is copied (true); it may replace
// the data handle (the copy disposes the replacement), change the type and clear goOn.
class IResourceFilter {
 public:
  virtual ~IResourceFilter() = default;
  virtual bool Filter(uint32_t type, int32_t id, bool isProtected, Handle* data, uint32_t* newType, bool* goOn) = 0;
};

// Swaps resource data in place: direction true makes big-endian data native.
using PseudoResSwapProc = bool (*)(bool fileToNative, uint32_t type, int32_t length, void* data);

// Progress call-back of the verify operations: non-zero cancels.
using PseudoResProgress = int32_t (*)(int32_t current, int32_t total, void* userData);

class CPseudoResContainer : public mosa::VObject {
 public:
  // Retains the file (may be null), takes a slot in the container table, installs the default
  // swapper and registers with the manager (may be null).
  CPseudoResContainer(mosa::VFile* file, bool readOnly, CPseudoResManager* manager);
  ~CPseudoResContainer() override;
  CPseudoResContainer(const CPseudoResContainer&) = delete;
  CPseudoResContainer& operator=(const CPseudoResContainer&) = delete;

  // --- The interface, with the base behaviour.
  virtual int16_t OpenFile(bool, bool) { return kPseudoResFailed; }
  virtual int16_t AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id,
                                  const VResourceInfo* info, uint32_t* stamp, uint8_t flags);
  virtual int16_t AddResource(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info, uint8_t flags);
  virtual int32_t GetNamedResourceID(uint32_t, const mosa::VString&) { return 0; }
  virtual int16_t GetResourceName(uint32_t, int32_t, mosa::VString&) { return 0; }
  virtual int16_t SetResourceName(uint32_t, int32_t, const mosa::VString&) { return 0; }
  virtual Handle GetResourceNameList(uint32_t) { return nullptr; }
  virtual std::vector<int32_t>* GetResourceIDs(uint32_t) { return nullptr; }
  virtual int16_t FillResourceIDs(uint32_t, std::vector<int32_t>&) { return kPseudoResFailed; }
  virtual int16_t GetChangedResourceIDs(uint32_t, uint32_t, std::vector<int32_t>&) { return kPseudoResFailed; }
  virtual std::vector<uint32_t>* GetResourceTypes() { return nullptr; }
  virtual int32_t GetResourceSize(uint32_t, int32_t) { return -1; }
  virtual uint32_t GetIndType(int16_t) { return 0; }
  virtual Handle GetResource(uint32_t, int32_t, int16_t*) { return nullptr; }
  virtual int16_t ReadResourceData(uint32_t, int32_t, uint32_t, mosa::VBlob&, bool*) { return kPseudoResFailed; }
  virtual Handle GetIndResource(uint32_t, int32_t) { return nullptr; }
  virtual int16_t ApplyToResource(uint32_t, int32_t, IPseudoResFunctor*) { return 0; }
  virtual int16_t RemoveResource(uint32_t, int32_t) { return kPseudoResMissing; }
  virtual int16_t RemoveResourcesOfType(uint32_t) { return kPseudoResFailed; }
  virtual bool IsResourceLocked(Handle) { return false; }
  virtual int16_t CountTypes() { return 0; }
  virtual Handle GetLoadedResource(uint32_t, int32_t) { return nullptr; }
  virtual bool GetResInfo(Handle, int32_t*, uint32_t*) { return false; }
  virtual bool LoadResource(Handle) { return false; }
  virtual Handle GetResourceList() { return nullptr; }
  virtual int16_t WriteResource(Handle) { return kPseudoResFailed; }
  virtual int16_t WriteResourceData(uint32_t, int32_t, const void*, int32_t, uint32_t*) { return kPseudoResFailed; }
  virtual bool HasResource(uint32_t, int32_t) { return false; }
  virtual int32_t ReleaseMemory(int32_t, int32_t = 0) { return 0; }
  // Closes the alternate container (saving), then deletes this container.
  virtual void Close(bool save);
  virtual bool OwnsHandle(Handle) { return false; }
  virtual bool IsResourceProtected(Handle) { return false; }
  virtual bool LockResource(Handle h) { return HandleOperation(h, 1); }
  virtual bool UnlockResource(Handle h) { return HandleOperation(h, 2); }
  virtual bool ReleaseResource(Handle h) { return HandleOperation(h, 3); }
  virtual bool KeepResource(Handle h) { return HandleOperation(h, 4); }
  virtual int16_t SetResourcePurgeable(uint32_t, int32_t, bool) { return kPseudoResFailed; }
  virtual bool DetachResource(Handle h) { return HandleOperation(h, 5); }
  virtual int16_t GetIndResourceAttributes(uint32_t, int32_t, int32_t*) { return 0; }
  virtual int16_t GetResourceStamp(uint32_t, int32_t, uint32_t* stamp);
  virtual bool GetResourceModificationTime(uint32_t, int32_t, mosa::VTime&) { return false; }
  virtual int32_t CountResources(uint32_t) { return 0; }
  virtual int32_t CountAllResources() { return 0; }
  virtual int16_t UniqueID(uint32_t, int16_t*) { return 0; }
  virtual int32_t ReserveUniqueID(uint32_t, int16_t*) { return 0; }
  virtual Handle FindDuplicateIDs(PseudoResProgress, void*) { return nullptr; }
  virtual bool CheckMap(PseudoResProgress, void*) { return false; }
  virtual bool RemoveAllResources() { return false; }
  virtual uint32_t GetStampCounter() { return 0; }
  virtual uint32_t GetContainerKind() { return kPseudoResLocalKind; }
  virtual int32_t GetReservedValue() { return -1; }
  virtual bool HandleOperation(Handle, int16_t) { return false; }

  // --- Fields.
  mosa::VFile* GetFile() const { return fFile; }
  CPseudoResManager* GetManager() const { return fManager; }
  uint32_t GetKind() const { return fKind; }
  void SetKind(uint32_t kind) { fKind = kind; }
  CPseudoResContainer* GetAlternate() const { return fAlternate; }
  void SetAlternate(CPseudoResContainer* alternate) { fAlternate = alternate; }
  CPseudoResContainer* GetNext() const { return fNext; }
  void SetNext(CPseudoResContainer* next) { fNext = next; }
  bool IsReadOnly() const { return fReadOnly != 0; }
  bool IsNativeOrder() const { return fNativeOrder != 0; }
  void SetNativeOrder(bool native) { fNativeOrder = native ? 1 : 0; }
  int16_t GetIndex() const { return fIndex; }
  PseudoResSwapProc GetSwapProc() const { return fSwapProc; }
  void SetSwapProc(PseudoResSwapProc proc) { fSwapProc = proc; }

 protected:
  mosa::VFile* fFile = nullptr;
  CPseudoResManager* fManager = nullptr;
  uint32_t fKind = 0;
  CPseudoResContainer* fAlternate = nullptr;
  CPseudoResContainer* fNext = nullptr;
  uint8_t fReadOnly = 0;
  uint8_t fNativeOrder = 0;
  uint8_t fThirdFlag = 0;
  uint8_t fFourthFlag = 0;
  int16_t fIndex = 0;
  PseudoResSwapProc fSwapProc = nullptr;
};

// The program-wide container table: 1-based numbers, slots reused.
int16_t RegisterPseudoResContainerIndex(CPseudoResContainer* container);
void UnregisterPseudoResContainerIndex(CPseudoResContainer* container, int16_t index);
// Null for 0, negative numbers, numbers beyond the table and empty slots.
CPseudoResContainer* GetPseudoResContainerByIndex(int16_t index);

// The container's swap procedure on the data (direction true: made native) when doIt is set,
// answering its result; true without doing anything otherwise.
bool SwapResourceIn(CPseudoResContainer* container, bool doIt, uint32_t type, int32_t length, void* data);
// The same with direction false: native data put into big-endian order.
bool SwapResourceOut(CPseudoResContainer* container, bool doIt, uint32_t type, int32_t length, void* data);

// A time as the toolbox's seconds since 1904-01-01 00:00 UTC, and back. Times before 1904
// give 0, times after 2040-02-06 06:28:15 UTC give 0xFFFFFFFF (never wrap); a null time gives 0.
void TimeToResourceSeconds(const mosa::VTime& time, uint32_t* seconds);
void ResourceSecondsToTime(uint32_t seconds, mosa::VTime& time);
// The seconds of the info's time, or of now without an info.
uint32_t ResourceInfoSeconds(const VResourceInfo* info);

// Empties the destination and copies every resource of the source into it, through the
// filter when one is given. A resource whose handle cannot be had shows "Pseudo resource
// ('TYPE',n) damaged." and ends the copy with false.
bool CopyAllPseudoResources(CPseudoResContainer* destination, CPseudoResContainer* source, IResourceFilter* filter);
