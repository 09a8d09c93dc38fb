// Value arrays: a run of elements of one kind in one memory handle, with a current
// element, an optional sorted state and an optional group of arrays sorted together.
#pragma once

#include <cstdint>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/VStream.h"
#include "core/base/values/VValueMultiple.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

template <class T>
class VChainListPtrOf;

class VArrayValue : public VValueMultiple {
 public:
  VArrayValue();
  // The group's list, shared by every member; it never deletes its members.
  using GroupList = VChainListPtrOf<VObject>;

  // Leaves the group, then disposes of the data handle.
  ~VArrayValue() override;
  VArrayValue(const VArrayValue&) = delete;
  VArrayValue& operator=(const VArrayValue&) = delete;

  bool IsArray() const override;
  // DeleteElements(1, count).
  void Clear() override;
  // No block form: both answer the address given.
  const void* LoadFromPtr(const void* address) override;
  void* SaveToPtr(void* address) const override;
  int32_t GetCount() const override;

  // Resizes to n elements (negative counts as 0); the handle shrinks only with `shrink`.
  // A failed resize leaves the array as it was. Elements that come into range are zero.
  virtual void SetCount(int32_t count, bool shrink);
  // 1-based index of the first element matching `value` by `mode`, or -1.
  virtual int32_t FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const = 0;
  // Takes the source's elements; does nothing unless the source is of this array's class.
  virtual void CopyFrom(const VArrayValue& source);
  virtual void Sort(bool descending);
  virtual void Reverse();
  // Value kind of one element; hides the multiple value's stored kind (-1 for arrays).
  virtual int16_t GetElementKind() const = 0;
  // Element i (0-based) takes what element table[i] held; `table` has count entries.
  virtual void ApplyOrder(const int32_t* table);
  virtual void MoveElements(int32_t from, int32_t to, int32_t count);
  virtual void CloneElements();
  virtual void DisposeElements(int32_t position, int32_t count);
  // -1, 0 or 1: first smaller, equal, greater.
  virtual int32_t CompareElements(const void* a, const void* b) const = 0;

  // Inserts `count` empty elements at `position`; a sorted array is sorted again unless
  // `noResort`. The current index is not adjusted.
  void InsertElements(int32_t position, int32_t count, bool noResort);
  // Removes a run of elements (cut at the last one) and shrinks the handle.
  void DeleteElements(int32_t position, int32_t count);
  // Kept between 0 and the count.
  void SetCurrentIndex(int32_t index);
  int32_t GetCurrentIndex() const { return fCurrent; }
  // Setting the flag sorts the array ascending.
  void SetSorted(bool sorted);
  bool IsSorted() const { return fSorted; }

  // Appends one element and answers its (sorted) index; with `alsoSynchronized`, every
  // other member of the group gets an empty element at that index.
  int32_t AppendBoolean(bool value, bool alsoSynchronized);
  int32_t AppendWord(int16_t value, bool alsoSynchronized);
  int32_t AppendLong(int32_t value, bool alsoSynchronized);
  int32_t AppendHour(int32_t seconds, bool alsoSynchronized);
  int32_t AppendDate(const VDayMonthYear& date, bool alsoSynchronized);
  int32_t AppendString(const VString& text, bool alsoSynchronized);
  int32_t AppendObjectElement(VValue* object, bool alsoSynchronized);
  // For arrays of owned objects: the array always takes ownership (an object that has no
  // element to go to is deleted). Never sorts. Other arrays delete the object.
  virtual void SetObjectElement(VValue* object, int32_t index);

  // Joins the group of `other` (null: only leaves the current group).
  void SynchronizeWith(VArrayValue* other);
  GroupList* GetGroup() const { return fGroup; }

  // Sizes the array to `count` and copies count elements of 2, 4 or 8 bytes in host order;
  // refused when the element size differs. A sorted array is sorted afterwards.
  void SetFromBuffer(const int16_t* block, int32_t count);
  void SetFromBuffer(const int32_t* block, int32_t count);
  void SetFromBuffer(const double* block, int32_t count);

  int32_t GetCapacity() const { return fCapacity; }
  int32_t GetElementSize() const { return fElementSize; }
  Handle GetDataHandle() const { return fData; }

 protected:
  // Copy construction for Clone: same fields and a duplicate of the handle, no group.
  explicit VArrayValue(const VArrayValue& source, int);
  // The copy constructor's work: header size, element size, capacity, count, current index
  // and sorted flag of the source, and a duplicate of its data handle; the group is not
  // joined. When the handle cannot be duplicated an array that has data keeps it.
  void CopyFields(const VArrayValue& source);

  // Index given, -1 resolved to the current element; 0 when out of range.
  int32_t ResolveIndex(int32_t index) const;
  // Handle bytes for n elements; -1 when it does not fit in 32 bits.
  virtual int64_t StorageSize(int32_t count) const;
  // The capacity that a resize for n elements gives.
  virtual int32_t CapacityFor(int32_t count) const { return count; }
  // Clears elements from..to (1-based, inclusive) to zero.
  virtual void ClearElements(int32_t from, int32_t to);
  // Runs `store` on a fresh element at the end, as every Append does.
  template <class F>
  int32_t AppendWith(bool alsoSynchronized, F store);

  // Locks the handle for the scope of an access.
  class Access {
   public:
    explicit Access(const VArrayValue& array);
    ~Access();
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    char* Element(int32_t index) const;  // 1-based
    char* Data() const { return fBase; }

   private:
    const VArrayValue& fArray;
    char* fBase;
  };

  // Sizes the array for `count` elements read from `stream` (at least `minBytes` bytes) and
  // fills them through read(first, n), which answers an error of its own or 0. A count the stream cannot hold fails before anything
  // is allocated; a stream of unknown size is read in runs, so memory follows the data
  // actually present. On failure the array is left empty.
  template <class F>
  VError ReadRuns(VStream* stream, int32_t count, int64_t minBytes, F read);
  VError FailRead(VError error);
  // Every position 0..count-1 exactly once (object arrays must never hold an address twice).
  static bool IsPermutation(const int32_t* table, int32_t count);

  void SetFromBlock(const void* block, int32_t count, int32_t width);
  void LeaveGroup();

  int32_t fHeaderSize = 0;
  int32_t fElementSize = 0;
  int32_t fCapacity = 0;
  int32_t fCount = 0;
  int32_t fCurrent = 0;
  Handle fData = nullptr;
  GroupList* fGroup = nullptr;
  bool fSorted = false;
};

template <class F>
VError VArrayValue::ReadRuns(VStream* stream, int32_t count, int64_t minBytes, F read) {
  constexpr int32_t kRun = 65536;  // a multiple of 8, so bit arrays stay byte-aligned
  if (stream->GetError() != 0) return stream->GetError();
  if (count < 0) count = 0;
  SetCount(0, false);
  int32_t size = stream->GetSize();
  int32_t position = stream->GetPos();
  bool known = size > 0 && position >= 0 && position <= size;
  if (known && minBytes > int64_t(size) - position) return FailRead(kErrEndOfData);
  if (StorageSize(CapacityFor(count)) < 0) return FailRead(kErrMemory);
  int32_t done = 0;
  while (done < count) {
    int32_t target = known || count - done <= kRun ? count : done + kRun;
    SetCount(target, false);
    if (fCount != target) {
      VError error = GetMemoryMgr()->GetLastError();
      return FailRead(error != 0 ? error : VError(kErrMemory));
    }
    VError error = read(done + 1, target - done);
    if (error == 0) error = stream->GetError();
    if (error != 0) return FailRead(error);
    done = target;
  }
  return stream->GetError();
}

}  // namespace oldmosa
