// Stacks: growth by 10 elements, typed pushes and pops.
#include "core/base/containers/VStack.h"

#include <cstring>

#include "core/base/memory/VMemoryMgr.h"

namespace oldmosa {

VStack::VStack(int32_t elementSize) : fElementSize(elementSize) {}

VStack::~VStack() {
  if (fBuffer != nullptr) {
    VMemoryMgr* mgr = GetMemoryMgr();
    mgr->UnlockHandle(fBuffer);
    mgr->DisposeHandle(fBuffer);
  }
}

bool VStack::PushBytes(const void* element) {
  if (fCount + 1 > fCapacity) {
    if (fCapacity > INT32_MAX / fElementSize - 10) return false;
    VMemoryMgr* mgr = GetMemoryMgr();
    int32_t capacity = fCapacity + 10;
    int32_t size = capacity * fElementSize;
    bool grown;
    if (fBuffer == nullptr) {
      fBuffer = mgr->NewHandleClear(size, 0);
      grown = fBuffer != nullptr;
    } else {
      mgr->UnlockHandle(fBuffer);
      grown = mgr->SetHandleSizeClear(fBuffer, size);
    }
    if (fBuffer != nullptr) fData = mgr->LockHandle(fBuffer);
    if (!grown) return false;
    fCapacity = capacity;
  }
  std::memcpy(fData + size_t(fCount) * size_t(fElementSize), element, size_t(fElementSize));
  ++fCount;
  return true;
}

bool VStack::PopBytes(void* element) {
  if (fCount < 1) return false;
  --fCount;
  std::memcpy(element, fData + size_t(fCount) * size_t(fElementSize), size_t(fElementSize));
  return true;
}

VObjectStack::~VObjectStack() {
  for (int32_t i = 0; i < fCount; ++i) {
    VObject* object;
    std::memcpy(&object, fData + size_t(i) * sizeof(VObject*), sizeof(VObject*));
    delete object;
  }
  fCount = 0;
}

VObject* VObjectStack::Pop() {
  VObject* object = nullptr;
  return PopBytes(&object) ? object : nullptr;
}

uint8_t VByteStack::Pop() {
  uint8_t value = 0;
  return PopBytes(&value) ? value : 0;
}

int16_t VWordStack::Pop() {
  int16_t value = 0;
  return PopBytes(&value) ? value : 0;
}

int32_t VLongStack::Pop() {
  int32_t value = 0;
  return PopBytes(&value) ? value : 0;
}

double VRealStack::Pop() {
  double value = 0.0;
  return PopBytes(&value) ? value : 0.0;
}

}  // namespace oldmosa
