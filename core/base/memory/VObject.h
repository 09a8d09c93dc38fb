// Root of the older class library: one allocator, stream/handle/pointer persistence.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/streams/StreamErrors.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VStream;

// Every class of the library derives from VObject and keeps this virtual prefix.
class VObject {
 public:
  VObject() = default;
  VObject(const VObject&) = default;
  virtual ~VObject();

  // Class-level allocator: the global one, answering null instead of throwing.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  // Construction in place stays available to derived classes.
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

  // Copies nothing; signals the use of the default assignment through DebugStr.
  VObject& operator=(const VObject&);

  // The root reads and writes nothing: -2 (not implemented).
  virtual VError ReadFromStream(VStream* stream, uint32_t tag);
  virtual VError WriteToStream(VStream* stream, uint32_t tag);
  // Through a handle stream over the handle's bytes (a null handle reads from an empty one).
  virtual VError ReadFromHandle(Handle handle, uint32_t tag);
  // Through a handle stream; when `handle` is null a new handle is made and stored in it.
  // The handle ends at the last byte written or its former size, whichever is larger.
  virtual VError WriteToHandle(Handle& handle, uint32_t tag);
  // Through a pointer stream over the block; the block is never written.
  virtual VError ReadFromPtr(const void* address, int32_t size, uint32_t tag);
  // Stores 0 in the result and answers 0.
  virtual int32_t GetObjectInfo(int32_t selector, int32_t* result);
};

// Root of objects that must start zero-filled.
class VObjectCleared : public VObject {
 public:
  // Allocates through the root; clears the block in 32-bit words, then one 16-bit word
  // when bit 1 of the size is set (a trailing odd byte is left as allocated).
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept { VObject::operator delete(block); }
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}
};

// Reference count embedded by library classes; they decrement and delete themselves.
class IRefCountable {
 public:
  IRefCountable() = default;
  virtual ~IRefCountable();
  void Retain() { ++fRefCount; }
  int32_t GetRefCount() const { return fRefCount; }

 protected:
  int32_t fRefCount = 1;
};

}  // namespace oldmosa
