// Handle stream: writes grow the handle by what is needed plus 1024 bytes.
#include "core/base/streams/VHandleStream.h"

#include <climits>
#include <cstring>

#include "core/base/memory/VMemoryMgr.h"

namespace oldmosa {

namespace {
constexpr int64_t kGrowthReserve = 1024;
}

VHandleStream::VHandleStream(Handle* handle) {
  VMemoryMgr* mgr = GetMemoryMgr();
  if (handle == nullptr) {
    fHandle = mgr->NewEmptyHandle();
    fOwnsHandle = true;
  } else {
    if (*handle == nullptr) *handle = mgr->NewEmptyHandle();
    fHandle = *handle;
  }
  fEnd = fCapacity = fHandle != nullptr ? mgr->GetHandleSize(fHandle) : 0;
}

VHandleStream::~VHandleStream() {
  if (fOpen && fHandle != nullptr) GetMemoryMgr()->UnlockHandle(fHandle);
  if (fOwnsHandle && fHandle != nullptr) GetMemoryMgr()->DisposeHandle(fHandle);
}

void VHandleStream::ClearFields() {
  fData = nullptr;
  fPos = fEnd = fCapacity = 0;
  fOpen = fWriting = false;
  fError = kErrNotOpen;
}

VError VHandleStream::OpenReading() {
  if (fOpen) return kErrAlreadyOpen;
  if (fHandle == nullptr) return kErrNothing;
  VMemoryMgr* mgr = GetMemoryMgr();
  fData = mgr->LockHandle(fHandle);
  if (fData == nullptr) {
    mgr->UnlockHandle(fHandle);
    return kErrNoHandleData;
  }
  fError = 0;
  fOpen = true;
  fWriting = false;
  fPos = 0;
  fEnd = fCapacity = mgr->GetHandleSize(fHandle);
  return 0;
}

VError VHandleStream::OpenWriting() {
  if (fOpen) return kErrAlreadyOpen;
  if (fHandle == nullptr) return kErrNothing;
  VMemoryMgr* mgr = GetMemoryMgr();
  if (mgr->IsHandleLocked(fHandle)) return kErrLocked;
  fEnd = fCapacity = mgr->GetHandleSize(fHandle);
  fData = nullptr;
  if (fCapacity > 0) {
    fData = mgr->LockHandle(fHandle);
    if (fData == nullptr) {
      mgr->UnlockHandle(fHandle);
      return kErrMemory;
    }
  }
  fPos = 0;
  fOpen = true;
  fWriting = true;
  fError = 0;
  return 0;
}

VError VHandleStream::CloseReading() {
  if (fOpen && fWriting) return kErrOpenForWriting;
  VError pending = fError;
  if (fOpen) {
    GetMemoryMgr()->UnlockHandle(fHandle);
    ClearFields();
  }
  return pending;
}

VError VHandleStream::CloseWriting(bool trim) {
  if (fOpen && !fWriting) return kErrOpenForReading;
  VError pending = fError;
  if (fOpen) {
    // The handle is unlocked whatever the error; a failed run is not trimmed.
    VMemoryMgr* mgr = GetMemoryMgr();
    mgr->UnlockHandle(fHandle);
    if (pending <= kErrEndOfData && trim) mgr->SetHandleSize(fHandle, fEnd);
  }
  ClearFields();
  return pending;
}

VError VHandleStream::DoPutData(const void* address, int32_t count) {
  if (fError != 0) return fError;
  if (!fOpen || !fWriting) return fOpen ? kErrOpenForReading : kErrNotOpen;
  if (count <= 0) return 0;
  if (fPos < 0) return kErrEndOfData;
  int64_t needed = int64_t(fPos) + count;
  if (fData == nullptr || fCapacity < needed) {
    VMemoryMgr* mgr = GetMemoryMgr();
    int64_t newSize = needed + kGrowthReserve;
    mgr->UnlockHandle(fHandle);
    fData = nullptr;
    bool resized = newSize <= INT32_MAX && mgr->SetHandleSize(fHandle, int32_t(newSize));
    if (resized) fCapacity = mgr->GetHandleSize(fHandle);
    fData = mgr->LockHandle(fHandle);
    if (!resized || fCapacity < needed || fData == nullptr) {
      fError = kErrNoRoom;
      return fError;
    }
  }
  if (address != nullptr) std::memcpy(fData + fPos, address, size_t(count));
  fPos += count;
  if (fPos > fEnd) fEnd = fPos;
  return 0;
}

VError VHandleStream::DoGetData(void* address, int32_t& count) {
  if (fError > 0 || !fOpen) {
    count = 0;
    return fOpen ? VError(fError) : VError(kErrNotOpen);
  }
  if (fWriting) {
    count = 0;
    return kErrOpenForWriting;
  }
  if (count < 0) count = 0;
  if (fPos < 0 || fEnd < fPos) {
    count = 0;
    return kErrEndOfData;
  }
  VError result = 0;
  if (fEnd - fPos < count) {
    count = fEnd - fPos;
    result = kErrEndOfData;
  }
  if (count > 0 && address != nullptr) std::memcpy(address, fData + fPos, size_t(count));
  fPos += count;
  return result;
}

int32_t VHandleStream::GetSize() { return fEnd; }

int32_t VHandleStream::GetPos() { return fOpen && fError <= kErrEndOfData ? fPos : -1; }

VError VHandleStream::SetSize(int32_t size) {
  if (fError != 0) return fError;
  if (!fWriting) return kErrOpenForReading;
  VMemoryMgr* mgr = GetMemoryMgr();
  mgr->UnlockHandle(fHandle);
  bool resized = mgr->SetHandleSize(fHandle, size);
  fCapacity = mgr->GetHandleSize(fHandle);
  fData = mgr->LockHandle(fHandle);
  if (!resized) fError = kErrNoRoom;
  return fError;
}

VError VHandleStream::SetPos(int32_t position) {
  if (fError <= kErrEndOfData) {
    fError = 0;
    fPos = position;
  }
  return fError;
}

VError VHandleStream::SetPosByOffset(int32_t offset) { return SetPos(ClampedOffset(fPos, offset)); }

int32_t VHandleStream::Find(const void* value, int width) {
  if (fError != 0 || !fOpen) return 0;
  return FindInBlock(fData, fPos, fEnd < fCapacity ? fEnd : fCapacity, value, width);
}

int32_t VHandleStream::FindByte(uint8_t value) { return Find(&value, 1); }
int32_t VHandleStream::FindWord(uint16_t value) { return Find(&value, 2); }
int32_t VHandleStream::FindLong(uint32_t value) { return Find(&value, 4); }

}  // namespace oldmosa
