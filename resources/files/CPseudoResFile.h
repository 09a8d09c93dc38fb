// The container of a resource file in the program's own layout: a 36-byte header, an
// allocation bitmap over 64-byte blocks (512-byte pages placed through a page table), a map
// of type blocks with 20-byte entries, and the entries, each behind an 8-byte header
// ('DF', type, id). Integers are in the writer's byte order; the signature tells which.
// The program only reads these files: changes live in memory and are never written back.
// Every count, offset and length of the file is checked against the file's size before
// anything is allocated or read: a damaged map fails the open with -2, a short read is -36.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "resources/pseudo/CPseudoResContainer.h"

enum : int16_t {
  kResFileIOError = -36,
  kResFileBadMap = -2,
  kResFileOldLayout = 4,
  kResFileNoOwner = -3,
  kResFileBadBlock = -7,
};

// Entry attributes.
enum : uint16_t {
  kResAttrLocked = 0x8000,
  kResAttrReleased = 0x4000,
  kResAttrChanged = 0x2000,
  kResAttrWasReleased = 0x1000,
  kResAttrProtected = 0x0800,
  kResAttrKeyVariant = 0x0400,
};

// One map entry in memory (native order); data is the loaded data, null when not loaded.
struct ResFileEntry {
  Handle data = nullptr;
  int32_t position = 0;
  int32_t length = 0;
  uint16_t attributes = 0;
  int16_t id = 0;
  uint32_t stamp = 0;
  // Added in memory with nothing written at its position: never read from the file.
  bool unwritten = false;
};

// Scrambles or unscrambles (its own inverse) the data of a protected entry in place; 1 to 3
// trailing bytes are left alone. Obfuscation only: nothing secret may rely on it.
void ScrambleResourceData(void* data, size_t size, uint32_t stamp, bool keyVariant);

class CPseudoResFile : public CPseudoResContainer {
 public:
  CPseudoResFile(mosa::VFile* file, bool readOnly, CPseudoResManager* manager);
  ~CPseudoResFile() override;

  int16_t OpenFile(bool push, bool) override;
  void Close(bool save) override;

  int16_t AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id, const VResourceInfo* info,
                          uint32_t* stamp, uint8_t flags) override;
  int16_t AddResource(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info, uint8_t flags) override;
  int16_t SetResourceName(uint32_t type, int32_t id, const mosa::VString& name) override;
  Handle GetResourceNameList(uint32_t type) override;
  int32_t GetNamedResourceID(uint32_t type, const mosa::VString& name) override;
  int16_t GetResourceName(uint32_t type, int32_t id, mosa::VString& name) override;
  std::vector<int32_t>* GetResourceIDs(uint32_t type) override;
  std::vector<uint32_t>* GetResourceTypes() override;
  int32_t GetResourceSize(uint32_t type, int32_t id) override;
  uint32_t GetIndType(int16_t index) override;
  Handle GetResource(uint32_t type, int32_t id, int16_t* error) override;
  Handle GetIndResource(uint32_t type, int32_t index) override;
  int16_t ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor) override;
  int16_t RemoveResource(uint32_t type, int32_t id) override;
  int16_t RemoveResourcesOfType(uint32_t type) override;
  bool IsResourceLocked(Handle h) override;
  int16_t CountTypes() override { return int16_t(fMap.size()); }
  Handle GetLoadedResource(uint32_t type, int32_t id) override;
  bool GetResInfo(Handle h, int32_t* id, uint32_t* type) override;
  bool LoadResource(Handle) override {
    fLastError = 0;
    return true;
  }
  Handle GetResourceList() override;
  int16_t WriteResource(Handle h) override;
  bool HasResource(uint32_t type, int32_t id) override { return FindEntry(type, id, nullptr, nullptr); }
  int32_t ReleaseMemory(int32_t request, int32_t level = 0) override;
  bool OwnsHandle(Handle h) override;
  bool IsResourceProtected(Handle h) override;
  int16_t GetIndResourceAttributes(uint32_t type, int32_t index, int32_t* id) override;
  int16_t GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp) override;
  bool GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time) override;
  int32_t CountResources(uint32_t type) override;
  int32_t CountAllResources() override;
  int16_t UniqueID(uint32_t type, int16_t* error) override;
  int32_t ReserveUniqueID(uint32_t type, int16_t* error) override { return UniqueID(type, error); }
  Handle FindDuplicateIDs(PseudoResProgress progress, void* userData) override;
  bool CheckMap(PseudoResProgress progress, void* userData) override;
  bool RemoveAllResources() override { return false; }
  uint32_t GetStampCounter() override { return 0; }
  uint32_t GetContainerKind() override { return kPseudoResLocalKind; }
  int32_t GetReservedValue() override { return -1; }
  bool HandleOperation(Handle h, int16_t mode) override;

  // The 1-based index of the type's block, 0 when absent.
  virtual int16_t GetTypeIndex(uint32_t type);
  // Searches the last block of the type, its entries from the last; 1-based indexes.
  bool FindEntry(uint32_t type, int32_t id, int16_t* typeIndex, int16_t* entryIndex);
  int16_t GetLastError() const { return fLastError; }
  uint32_t GetSignature() const { return fSignature; }
  int32_t GetAllocatedEnd() const { return fAllocatedEnd; }
  // The entry at 1-based indexes, or null.
  ResFileEntry* EntryAt(int16_t typeIndex, int16_t entryIndex);

 private:
  struct TypeBlock {
    uint32_t type = 0;
    std::vector<ResFileEntry> entries;
  };
  using Page = std::array<uint8_t, 512>;

  void DisposeAll();
  // Reads `size` bytes at `position` when they lie inside the file; false otherwise.
  bool ReadAt(int64_t position, void* out, size_t size);
  Handle Fetch(int16_t typeIndex, int16_t entryIndex, bool byIndex);
  bool FindHandle(Handle h, int16_t* typeIndex, int16_t* entryIndex);
  bool RemoveEntry(int16_t entryIndex, int16_t typeIndex);
  // Loads a bitmap page for the checks; null when its position is not inside the allocated
  // part or it cannot be read.
  std::unique_ptr<Page> ReadPage(size_t index);
  // In-memory allocation over the bitmap pages; nothing is written to the file.
  Page* GetBitmapPage(size_t index);
  int64_t FindFreeRun(size_t pageCount, int64_t blocks);
  int32_t AllocateSpace(int32_t size);
  void FreeSpace(int32_t position, int32_t size);
  void MarkBlocks(int64_t first, int64_t last, bool used);
  // The entry of (type, id), made when absent (its block appended when the type has none);
  // null with lastError set when the map cannot grow.
  ResFileEntry* FindOrMakeEntry(uint32_t type, int32_t id, bool* existed);

  int fDescriptor = -1;
  int64_t fFileSize = 0;
  int32_t fAllocatedEnd = 0;
  int32_t fMapPosition = 0;
  int32_t fTablePosition = 0;
  int32_t fMapSize = 0;
  int32_t fSwapMode = -1;
  bool fOpen = false;
  std::vector<int32_t> fPagePositions;
  std::vector<std::unique_ptr<Page>> fPages;
  std::vector<TypeBlock> fMap;
  uint32_t fSignature = 0x44445558;
  int16_t fLastError = 0;
};
