// Memory manager over the toolbox Memory Manager stand-in.
#include "core/base/memory/VMemoryMgr.h"

#include <cstring>

#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

VMemoryMgr* gMemoryMgr = nullptr;

VMemoryMgr* GetMemoryMgr() {
  if (gMemoryMgr != nullptr) return gMemoryMgr;
  static VMemoryMgr_Mac fallback;
  return &fallback;
}

VMemoryMgr::~VMemoryMgr() = default;

Handle VMemoryMgr::NewEmptyHandle() { return NewHandle(0, 0); }

int32_t VMemoryMgr::GetReservedInfo() { return 0; }

Handle VMemoryMgr::CopyHandle(Handle handle) { return DuplicateHandle(handle); }

void VMemoryMgr::ReleaseHandle(Handle handle) { DisposeHandle(handle); }

bool VMemoryMgr::IsValidHandle(Handle handle) { return handle != nullptr; }

void VMemoryMgr::FillBytes(void* address, int32_t count, uint8_t value) {
  if (address == nullptr || count <= 0) return;
  unsigned char* p = static_cast<unsigned char*>(address);
  while (count > 0 && (reinterpret_cast<uintptr_t>(p) & 3) != 0) {
    *p++ = value;
    --count;
  }
  uint32_t word = uint32_t(value) * 0x01010101u;
  for (int32_t n = count / 4; n > 0; --n) {
    std::memcpy(p, &word, 4);
    p += 4;
  }
  for (int32_t n = count & 3; n > 0; --n) *p++ = value;
}

Handle VMemoryMgr_Mac::NewHandleFromData(const void* source, int32_t size) {
  Handle h = ::NewHandle(size);
  if (h != nullptr && size > 0 && source != nullptr) std::memcpy(*h, source, size_t(size));
  return h;
}

Handle VMemoryMgr_Mac::DuplicateHandle(Handle handle) {
  Handle copy = handle;
  if (::HandToHand(&copy) != noErr) return nullptr;
  return copy;
}

Handle VMemoryMgr_Mac::NewHandle(int32_t size, int32_t) { return ::NewHandle(size); }

Handle VMemoryMgr_Mac::NewHandleClear(int32_t size, int32_t) { return ::NewHandleClear(size); }

void VMemoryMgr_Mac::DisposeHandle(Handle handle) { ::DisposeHandle(handle); }

char* VMemoryMgr_Mac::LockHandle(Handle handle) {
  if (handle == nullptr) return nullptr;
  ::HLock(handle);
  return *handle;
}

void VMemoryMgr_Mac::UnlockHandle(Handle handle) { ::HUnlock(handle); }

int32_t VMemoryMgr_Mac::GetHandleSize(Handle handle) { return int32_t(::GetHandleSize(handle)); }

bool VMemoryMgr_Mac::SetHandleSize(Handle handle, int32_t size) {
  if (handle == nullptr) return false;
  ::SetHandleSize(handle, size);
  return ::GetHandleSize(handle) == size;
}

bool VMemoryMgr_Mac::SetHandleSizeClear(Handle handle, int32_t size) {
  uint32_t oldSize = uint32_t(GetHandleSize(handle));
  if (!SetHandleSize(handle, size)) return false;
  if (uint32_t(size) > oldSize) FillBytes(*handle + oldSize, int32_t(uint32_t(size) - oldSize), 0);
  return true;
}

bool VMemoryMgr_Mac::IsHandleLocked(Handle handle) {
  if (handle == nullptr) return false;
  return (::HGetState(handle) & 0x80) != 0;
}

Handle VMemoryMgr_Mac::UnlockAndGetHandle(Handle handle) {
  ::HUnlock(handle);
  return handle;
}

void* VMemoryMgr_Mac::StripAddress(void* address) { return address; }

Ptr VMemoryMgr_Mac::NewPtrFromHandle(Handle handle) {
  int32_t size = GetHandleSize(handle);
  Ptr block = ::NewPtr(size);
  if (block != nullptr && size > 0) std::memcpy(block, *handle, size_t(size));
  return block;
}

Ptr VMemoryMgr_Mac::NewPtr(int32_t size) { return ::NewPtr(size); }

Ptr VMemoryMgr_Mac::NewPtrClear(int32_t size) { return ::NewPtrClear(size); }

void VMemoryMgr_Mac::DisposePtr(Ptr block) { ::DisposePtr(block); }

Size VMemoryMgr_Mac::FreeMem() { return ::FreeMem(); }

StHandleLocker::StHandleLocker(Handle handle) : fHandle(handle), fSavedState(0) {
  if (fHandle != nullptr) {
    fSavedState = ::HGetState(fHandle);
    ::HLock(fHandle);
  }
}

StHandleLocker::~StHandleLocker() {
  if (fHandle != nullptr) ::HSetState(fHandle, fSavedState);
}

}  // namespace oldmosa
