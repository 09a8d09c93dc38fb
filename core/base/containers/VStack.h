// Last-in first-out stacks of fixed-size elements in one growable, locked memory handle.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VStack : public VObject {
 public:
  explicit VStack(int32_t elementSize);
  // Unlocks and disposes of the buffer.
  ~VStack() override;
  VStack(const VStack&) = delete;
  VStack& operator=(const VStack&) = delete;

  bool IsEmpty() const { return fCount == 0; }
  // Forgets the elements; the buffer stays.
  void Clear() { fCount = 0; }
  int32_t GetCount() const { return fCount; }
  int32_t GetCapacity() const { return fCapacity; }

 protected:
  // Grows by 10 elements when full; false (nothing stored) when the buffer cannot grow.
  bool PushBytes(const void* element);
  // False when the stack is empty.
  bool PopBytes(void* element);

  Handle fBuffer = nullptr;
  char* fData = nullptr;
  int32_t fElementSize;
  int32_t fCount = 0;
  int32_t fCapacity = 0;
};

// Owns its objects: destroys those still on it when it goes.
class VObjectStack : public VStack {
 public:
  VObjectStack() : VStack(int32_t(sizeof(VObject*))) {}
  ~VObjectStack() override;
  void Push(VObject* object) { PushBytes(&object); }
  // Null when empty.
  VObject* Pop();
};

class VByteStack : public VStack {
 public:
  VByteStack() : VStack(1) {}
  void Push(uint8_t value) { PushBytes(&value); }
  uint8_t Pop();
};

class VWordStack : public VStack {
 public:
  VWordStack() : VStack(2) {}
  void Push(int16_t value) { PushBytes(&value); }
  int16_t Pop();
};

class VLongStack : public VStack {
 public:
  VLongStack() : VStack(4) {}
  void Push(int32_t value) { PushBytes(&value); }
  int32_t Pop();
};

class VRealStack : public VStack {
 public:
  VRealStack() : VStack(8) {}
  void Push(double value) { PushBytes(&value); }
  double Pop();
};

}  // namespace oldmosa
