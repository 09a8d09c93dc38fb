// Handle-based arrays of the older code: fixed-size elements in one relocatable handle,
// grown in steps, optionally sorted, compared through one overridable operation.
// Indexes count from 0.
#pragma once

#include <cstdint>

#include "platform/mosa/core/IStreamable.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"

namespace oldmosa {

class VArray : public mosa::VObject {
 public:
  VArray(int16_t elementSize, int16_t growStep, bool sorted);
  // Disposes of the storage; the elements are never interpreted.
  ~VArray() override;
  VArray(const VArray&) = delete;
  VArray& operator=(const VArray&) = delete;

  // Virtual operations in the order of the older code's table.
  // Makes this array a byte copy of the source's elements.
  virtual bool CopyFrom(VArray& source);
  // Index of the new element (its sorted place in a sorted array), -1 on failure.
  virtual int32_t Add(const void* element);
  // Index of the first of n new elements (zero-filled when `clear`), -1 when no room.
  virtual int32_t AddElements(int32_t n, bool clear);
  // Negative indexes insert at 0; indexes at or past the end append.
  virtual bool InsertAt(const void* element, int32_t index);
  // Copies the element out; an index outside the array copies nothing.
  virtual void GetAt(int32_t index, void* out);
  virtual void RemoveAt(int32_t index);
  // The range is cut at the end of the array.
  virtual void RemoveRange(int32_t index, int32_t n);
  virtual void RemoveLast();
  // Unlocks whatever the depth and shrinks the storage to nothing.
  virtual void RemoveAll();
  // Index of an element that compares equal, -1 when none.
  virtual int32_t Find(const void* element);
  // Room for n more elements (plus the grow step when `withStep`); a failure changes nothing.
  virtual void Reserve(int32_t n, bool withStep);
  virtual int32_t GetCount() const;
  // Nested locking of the storage while a caller holds the address of its data.
  virtual void Lock();
  virtual void Unlock();
  virtual void Sort(bool ascending);
  virtual int32_t GetStorageSize() const;
  // 1 when a > b, -1 when a < b, 0 when equal; the base orders the addresses themselves.
  virtual int32_t Compare(const void* a, const void* b) const;
  // Index of the new last element (the old count), -1 on failure.
  virtual int32_t Append(const void* element);
  // In-place quicksort of the half-open range [first, end).
  virtual void SortAscending(int32_t first, int32_t end);
  virtual void SortDescending(int32_t first, int32_t end);

  // Address of element 0, null without storage; valid while the array is locked.
  void* GetData() const;
  int32_t GetCapacity() const { return fCapacity; }
  int16_t GetElementSize() const { return fElementSize; }
  int16_t GetLockCount() const { return fLockCount; }
  bool IsSorted() const { return (fFlags & kSorted) != 0; }

 protected:
  static constexpr uint16_t kSorted = 1;

  char* ElementAddress(int32_t index) const { return *fStorage + int64_t(index) * fElementSize; }
  // Room for one more element, growing by the grow step when full.
  bool GrowForOne();
  // Resizes the storage to `capacity` elements; false (nothing changed) on failure.
  bool ResizeTo(int64_t capacity);
  // (found, position): the position of an equal element, else the insertion point.
  bool BinarySearch(const void* element, int32_t& position);
  void Exchange(int32_t i, int32_t j);

  int32_t fCount = 0;
  int32_t fCapacity = 0;
  Handle fStorage;
  int16_t fGrowStep;
  int16_t fElementSize;
  int16_t fLockCount = 0;
  uint16_t fFlags;
};

// Signed 16-bit numbers.
class VWordArray : public VArray {
 public:
  explicit VWordArray(bool sorted = false) : VArray(2, 1, sorted) {}
  int32_t Compare(const void* a, const void* b) const override;
};

// Owned framework objects, added with Append; removing an element destroys its object.
class VObjectArray : public VArray {
 public:
  VObjectArray() : VArray(int16_t(sizeof(mosa::VObject*)), 1, false) {}
  ~VObjectArray() override;
  // Always -1: elements are added with Append.
  int32_t Add(const void* element) override;
  void RemoveAt(int32_t index) override;
  void RemoveRange(int32_t index, int32_t n) override;
  void RemoveLast() override;
  void RemoveAll() override;
};

// Behaves as VObjectArray in every operation.
class VNewObjectArray : public VObjectArray {};

// Field descriptions of the quick report engine: pointers, plus one 32-bit field.
class AFieldDescArray : public VArray {
 public:
  AFieldDescArray() : VArray(int16_t(sizeof(void*)), 1, false) {}
  int32_t fReserved = 0;
};

// A queued call to a process: the call-back receives (key, argument, short argument).
struct IPResMessage {
  void (*fCallBack)(int32_t key, int32_t argument, int16_t shortArgument);
  int32_t fKey;
  int32_t fArgument;
  int16_t fShortArgument;
};

class IPResMessageArray : public VArray {
 public:
  IPResMessageArray() : VArray(int16_t(sizeof(IPResMessage)), 4, false) {}
};

// A listener registered for a key, with the number of its process.
struct VResListener {
  int32_t fKey;
  void (*fCallBack)(int32_t key, int32_t argument, int16_t shortArgument);
  int16_t fProcess;
};

class VResListenerArray : public VArray {
 public:
  VResListenerArray() : VArray(int16_t(sizeof(VResListener)), 4, false) {}
};

// Object pointers with a stream form: the negated version, the count, then each object
// (after its kind when storesKinds is set), all integers 32-bit in the stream's order.
class VObjectPtrArray : public VArray, public mosa::IStreamable {
 public:
  VObjectPtrArray(int16_t growStep, bool sorted);
  // Destroys the objects, last to first, when it owns them.
  ~VObjectPtrArray() override;

  void SetOwnsObjects(bool owns) { fOwnsObjects = owns ? 1 : 0; }
  bool OwnsObjects() const { return fOwnsObjects != 0; }
  void SetStoresKinds(bool stores) { fStoresKinds = stores ? 1 : 0; }
  bool StoresKinds() const { return fStoresKinds != 0; }

  void RemoveAt(int32_t index) override;
  void RemoveRange(int32_t index, int32_t n) override;
  void RemoveAll() override;

  // Empties the array, then reads; on any failure nothing read is kept.
  mosa::VError ReadFromStream(mosa::VStream* stream, int32_t param) override;
  // Stops at the first error, which it answers.
  mosa::VError WriteToStream(mosa::VStream* stream, int32_t param) const override;
  // A new object to be filled from the stream; the base makes none.
  virtual mosa::IStreamable* CreateObject(int32_t kind);
  // Kind written before the object; the base answers 0.
  virtual int32_t GetObjectKind(mosa::VObject* object);
  // Destroys the object when it is not null.
  virtual void DeleteObject(int32_t index, mosa::VObject* object);
  // Sets the version to use from the one read (or 1 before writing); the base: 1, true.
  virtual bool CheckStreamVersion(int32_t& version);

  // Add with the pointer itself as the element.
  int32_t AddObject(mosa::VObject* object) { return Add(&object); }
  // The object at the index, null outside the array.
  mosa::VObject* GetObjectAt(int32_t index);

 private:
  uint8_t fOwnsObjects = 0;
  uint8_t fStoresKinds = 0;
};

// Framework errors of the arrays' stream form.
constexpr mosa::VError kArrayErrCannotCreate = mosa::MakeVError(mosa::kCOMPONENT_MOSA, 100);
constexpr mosa::VError kArrayErrBadStream = mosa::MakeVError(mosa::kCOMPONENT_MOSA, 212);

}  // namespace oldmosa
