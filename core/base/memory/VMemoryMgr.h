// The library's memory manager (handles and pointer blocks) and the handle locker.
#pragma once

#include <cstdint>

#include "core/base/streams/StreamErrors.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

// Every relocatable block of the library goes through one instance of this class.
class VMemoryMgr {
 public:
  VMemoryMgr() = default;
  virtual ~VMemoryMgr();

  // Virtual operations in the library's slot order.
  virtual Handle NewEmptyHandle();
  virtual Handle NewHandleFromData(const void* source, int32_t size) = 0;
  virtual Handle DuplicateHandle(Handle handle) = 0;
  virtual Handle NewHandle(int32_t size, int32_t sizeHint) = 0;
  virtual int32_t GetReservedInfo();
  virtual Handle NewHandleClear(int32_t size, int32_t sizeHint) = 0;
  virtual void DisposeHandle(Handle handle) = 0;
  virtual char* LockHandle(Handle handle) = 0;
  virtual void UnlockHandle(Handle handle) = 0;
  virtual int32_t GetHandleSize(Handle handle) = 0;
  virtual bool SetHandleSize(Handle handle, int32_t size) = 0;
  virtual bool SetHandleSizeClear(Handle handle, int32_t size) = 0;
  virtual bool IsHandleLocked(Handle handle) = 0;
  virtual Handle UnlockAndGetHandle(Handle handle) = 0;
  virtual void* StripAddress(void* address) = 0;
  virtual Ptr NewPtrFromHandle(Handle handle) = 0;
  virtual Ptr NewPtr(int32_t size) = 0;
  virtual Ptr NewPtrClear(int32_t size) = 0;
  virtual void DisposePtr(Ptr block) = 0;
  virtual Size FreeMem() = 0;
  virtual Handle CopyHandle(Handle handle);
  virtual void ReleaseHandle(Handle handle);
  virtual bool IsValidHandle(Handle handle);

  // Last error value; 0 after construction and never set in this program.
  VError GetLastError() const { return fLastError; }
  // Stores `value` in `count` bytes from `address`: bytes up to 4-byte alignment, then
  // 32-bit words, then the last 0 to 3 bytes.
  static void FillBytes(void* address, int32_t count, uint8_t value);

 protected:
  VError fLastError = 0;
};

// The memory manager on the toolbox's Memory Manager.
class VMemoryMgr_Mac : public VMemoryMgr {
 public:
  Handle NewHandleFromData(const void* source, int32_t size) override;
  Handle DuplicateHandle(Handle handle) override;
  Handle NewHandle(int32_t size, int32_t sizeHint) override;
  Handle NewHandleClear(int32_t size, int32_t sizeHint) override;
  void DisposeHandle(Handle handle) override;
  char* LockHandle(Handle handle) override;
  void UnlockHandle(Handle handle) override;
  int32_t GetHandleSize(Handle handle) override;
  bool SetHandleSize(Handle handle, int32_t size) override;
  // As SetHandleSize; when the handle grew, the added bytes are set to 0.
  bool SetHandleSizeClear(Handle handle, int32_t size) override;
  bool IsHandleLocked(Handle handle) override;
  Handle UnlockAndGetHandle(Handle handle) override;
  void* StripAddress(void* address) override;
  Ptr NewPtrFromHandle(Handle handle) override;
  Ptr NewPtr(int32_t size) override;
  Ptr NewPtrClear(int32_t size) override;
  void DisposePtr(Ptr block) override;
  Size FreeMem() override;
};

// Library-wide pointer: set by library start-up, null before and after.
extern VMemoryMgr* gMemoryMgr;

// The memory manager to use: gMemoryMgr, or a built-in VMemoryMgr_Mac while start-up
// has not made one (so that streams and buffers work in any order of start-up).
VMemoryMgr* GetMemoryMgr();

// Keeps a handle locked for the locker's lifetime, then restores its former state
// (a handle that was locked before stays locked).
class StHandleLocker {
 public:
  explicit StHandleLocker(Handle handle);
  virtual ~StHandleLocker();
  StHandleLocker(const StHandleLocker&) = delete;
  StHandleLocker& operator=(const StHandleLocker&) = delete;

 private:
  Handle fHandle;
  SInt8 fSavedState;
};

}  // namespace oldmosa
