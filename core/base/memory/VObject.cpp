// Root object: allocator, default-assignment warning, handle and pointer persistence.
#include "core/base/memory/VObject.h"

#include <cstring>
#include <new>

#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VPtrStream.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

VObject::~VObject() = default;

void* VObject::operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }

void VObject::operator delete(void* block) noexcept { ::operator delete(block); }

VObject& VObject::operator=(const VObject&) {
  static const char kText[] =
      "Warning !!!\rUse of default = operator\rPlease fix this situation as soon as possible";
  static_assert(sizeof(kText) - 1 == 83);
  unsigned char message[1 + sizeof(kText)];
  message[0] = static_cast<unsigned char>(sizeof(kText) - 1);
  std::memcpy(message + 1, kText, sizeof(kText) - 1);
  DebugStr(message);
  return *this;
}

VError VObject::ReadFromStream(VStream*, uint32_t) { return kErrNotImplemented; }

VError VObject::WriteToStream(VStream*, uint32_t) { return kErrNotImplemented; }

VError VObject::ReadFromHandle(Handle handle, uint32_t tag) {
  Handle local = handle;
  VError result;
  {
    VHandleStream stream(&local);
    result = stream.OpenReading();
    if (result == 0) {
      VError readError = ReadFromStream(&stream, tag);
      VError closeError = stream.CloseReading();
      result = readError != 0 ? readError : closeError;
    }
  }
  // The stream made an empty handle of its own for a null one; nobody else holds it.
  if (handle == nullptr && local != nullptr) DisposeHandle(local);
  return result;
}

VError VObject::WriteToHandle(Handle& handle, uint32_t tag) {
  VHandleStream stream(&handle);
  VError result = stream.OpenWriting();
  if (result != 0) return result;
  VError writeError = WriteToStream(&stream, tag);
  VError closeError = stream.CloseWriting(true);
  return writeError != 0 ? writeError : closeError;
}

VError VObject::ReadFromPtr(const void* address, int32_t size, uint32_t tag) {
  VPtrStream stream(address, size);
  VError result = stream.OpenReading();
  if (result != 0) return result;
  VError readError = ReadFromStream(&stream, tag);
  VError closeError = stream.CloseReading();
  return readError != 0 ? readError : closeError;
}

int32_t VObject::GetObjectInfo(int32_t, int32_t* result) {
  if (result != nullptr) *result = 0;
  return 0;
}

void* VObjectCleared::operator new(size_t size) noexcept {
  void* block = VObject::operator new(size);
  if (block != nullptr) {
    uint32_t* words = static_cast<uint32_t*>(block);
    for (size_t i = 0; i < size / 4; ++i) words[i] = 0;
    if ((size & 2) != 0) {
      uint16_t zero = 0;
      std::memcpy(static_cast<char*>(block) + (size / 4) * 4, &zero, 2);
    }
  }
  return block;
}

IRefCountable::~IRefCountable() = default;

}  // namespace oldmosa
