// Copies of fixed-size blocks in and out of pseudo-resources (typed, numbered data of the
// structure). The pseudo-resource manager lives in a higher layer and installs itself here.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"

class CPseudoResContainer;  // a container of the resources layer; opaque here

namespace oldmosa {

// What these routines need of the pseudo-resource manager, its containers and the current
// database; the resources layer implements it at start-up.
class IPseudoResourceHost {
 public:
  virtual ~IPseudoResourceHost();
  // The manager's first open container (new resources go there); null when there is none.
  virtual CPseudoResContainer* GetFirstOpenContainer() = 0;
  virtual Handle ManagerGetResource(ResType type, int16_t id, int16_t* error) = 0;
  virtual void ManagerReleaseResource(Handle handle) = 0;
  virtual CPseudoResContainer* FindHandleContainer(Handle handle) = 0;
  virtual Handle ContainerGetResource(CPseudoResContainer* container, ResType type, int16_t id, int16_t* error) = 0;
  // Adds the handle as (type, id); on success (0) the container owns it.
  virtual int16_t ContainerAddResource(CPseudoResContainer* container, Handle handle, ResType type, int16_t id,
                                       ConstStr255Param name, int16_t flags) = 0;
  virtual void ContainerReleaseResource(CPseudoResContainer* container, Handle handle) = 0;
  virtual int16_t ContainerDetachResource(CPseudoResContainer* container, Handle handle) = 0;
  // The current database is marked read-only.
  virtual bool IsCurrentDatabaseReadOnly() = 0;
  // A free id of the type in the container (error set, 0 answered, on failure).
  virtual int16_t ContainerUniqueID(CPseudoResContainer* container, ResType type, int16_t* error) {
    if (error != nullptr) *error = kNoContainerError;
    return 0;
  }
  // Stores a changed resource handle the container owns.
  virtual int16_t ContainerWriteResource(CPseudoResContainer* container, Handle handle) { return kNoContainerError; }
  virtual int16_t ContainerRemoveResource(CPseudoResContainer* container, ResType type, int16_t id) {
    return kNoContainerError;
  }

 protected:
  static constexpr int16_t kNoContainerError = -1;
};

void SetPseudoResourceHost(IPseudoResourceHost* host);
IPseudoResourceHost* GetPseudoResourceHost();

// Results: 0 success, -1 no manager / no open container / no container given, -2 no such
// resource, -3 the stored block is shorter than asked, or the memory error of a failed copy.
enum : int16_t { kPseudoResNoManager = -1, kPseudoResNotFound = -2, kPseudoResTooShort = -3 };

// *copy = a new handle holding the resource's bytes (null on any failure).
int16_t GetPseudoResourceCopy(ResType type, int16_t id, Handle* copy);
int16_t GetContainerResourceCopy(CPseudoResContainer* container, ResType type, int16_t id, Handle* copy);
// The first n bytes into the buffer (untouched on failure).
int16_t GetPseudoResourceData(ResType type, int16_t id, void* buffer, int32_t n);
int16_t CopyResourceBytes(CPseudoResContainer* container, ResType type, int16_t id, void* buffer, int32_t n);
// A length-prefixed string into a 256-byte buffer.
int16_t GetPseudoResourcePString(ResType type, int16_t id, unsigned char* buffer);
// 4 bytes in the machine's order, or `defaultValue` on any error.
int32_t GetPseudoResourceLong(ResType type, int16_t id, int32_t defaultValue);
// Adds n bytes as (type, id) to the first open container; -1 without one or when the
// current database is read-only; 0 (nothing stored) when the block cannot be allocated.
int16_t SetPseudoResourceData(ResType type, int16_t id, const void* source, int32_t n);
int16_t SetPseudoResourceLong(ResType type, int16_t id, int32_t value);
int16_t SetContainerResourceData(CPseudoResContainer* container, ResType type, int16_t id, const void* source,
                                 int32_t n);
// Detaches the handle from the container owning it (the caller then owns it) and records
// the container's result in LastToolboxError; 0 when no container owns it.
int16_t DetachPseudoResource(Handle handle);

}  // namespace oldmosa
