// Handle-based arrays: growth, sorted insertion, removal, sorting and the stream form.
#include "core/base/containers/VArray.h"

#include <cstring>

#include "core/base/memory/HandleRoutines.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VStream.h"

namespace oldmosa {


VArray::VArray(int16_t elementSize, int16_t growStep, bool sorted)
    : fStorage(NewHandleKeepError(0)),
      fGrowStep(growStep),
      fElementSize(elementSize),
      fFlags(sorted ? kSorted : 0) {}

VArray::~VArray() {
  if (fStorage != nullptr) DisposeHandleKeepError(fStorage);
  fStorage = nullptr;
  fCount = 0;
}

bool VArray::ResizeTo(int64_t capacity) {
  int64_t size = capacity * fElementSize;
  if (capacity < 0 || size > INT32_MAX) return false;
  if (fStorage == nullptr) {
    fStorage = NewHandleKeepError(0);
    if (fStorage == nullptr) return false;
  }
  return SetHandleSizeKeepError(fStorage, int32_t(size)) == noErr;
}

bool VArray::GrowForOne() {
  if (fCapacity > fCount) return true;
  if (ResizeTo(int64_t(fCapacity) + fGrowStep)) fCapacity += fGrowStep;
  return fCapacity > fCount;
}

void VArray::Reserve(int32_t n, bool withStep) {
  int64_t wanted = int64_t(fCount) + n;
  if (fCapacity >= wanted) return;
  if (withStep) wanted += fGrowStep;
  if (ResizeTo(wanted)) fCapacity = int32_t(wanted);
}

int32_t VArray::AddElements(int32_t n, bool clear) {
  if (n < 0) return -1;
  Reserve(n, false);
  if (fCapacity - fCount < n) return -1;
  if (clear && n > 0) std::memset(ElementAddress(fCount), 0, size_t(n) * size_t(fElementSize));
  int32_t first = fCount;
  fCount += n;
  return first;
}

int32_t VArray::Append(const void* element) {
  if (!GrowForOne()) return -1;
  std::memcpy(ElementAddress(fCount), element, size_t(fElementSize));
  return fCount++;
}

bool VArray::InsertAt(const void* element, int32_t index) {
  if (index >= fCount) return Append(element) >= 0;
  if (!GrowForOne()) return false;
  if (index < 0) index = 0;
  std::memmove(ElementAddress(index + 1), ElementAddress(index), size_t(fCount - index) * size_t(fElementSize));
  std::memcpy(ElementAddress(index), element, size_t(fElementSize));
  ++fCount;
  return true;
}

bool VArray::BinarySearch(const void* element, int32_t& position) {
  int32_t low = 0, high = GetCount();
  bool found = false;
  Lock();
  while (low < high) {
    int32_t middle = low + (high - low) / 2;
    int32_t c = Compare(element, ElementAddress(middle));
    if (c < 0) {
      high = middle;
    } else if (c == 0) {
      low = middle;
      found = true;
      break;
    } else {
      low = middle + 1;
    }
  }
  Unlock();
  position = low;
  return found;
}

int32_t VArray::Add(const void* element) {
  if (!IsSorted()) return Append(element);
  int32_t position;
  BinarySearch(element, position);
  return InsertAt(element, position) ? position : -1;
}

int32_t VArray::Find(const void* element) {
  if (IsSorted()) {
    int32_t position;
    return BinarySearch(element, position) ? position : -1;
  }
  int32_t result = -1;
  Lock();
  for (int32_t i = 0; i < fCount; ++i) {
    if (Compare(ElementAddress(i), element) == 0) {
      result = i;
      break;
    }
  }
  Unlock();
  return result;
}

void VArray::GetAt(int32_t index, void* out) {
  if (index < 0 || index >= fCount) return;
  std::memcpy(out, ElementAddress(index), size_t(fElementSize));
}

void* VArray::GetData() const { return fStorage != nullptr ? *fStorage : nullptr; }

void VArray::RemoveAt(int32_t index) {
  if (index < 0 || index >= fCount) return;
  std::memmove(ElementAddress(index), ElementAddress(index + 1), size_t(fCount - index - 1) * size_t(fElementSize));
  --fCount;
}

void VArray::RemoveRange(int32_t index, int32_t n) {
  if (index < 0 || index >= fCount) return;
  if (int64_t(index) + n - 1 >= fCount) n = fCount - index;
  if (n <= 0) return;
  std::memmove(ElementAddress(index), ElementAddress(index + n), size_t(fCount - index - n) * size_t(fElementSize));
  fCount -= n;
}

void VArray::RemoveLast() {
  if (fCount > 0) RemoveAt(GetCount() - 1);
}

void VArray::RemoveAll() {
  if (fStorage != nullptr) {
    if (fLockCount > 0) HUnlock(fStorage);
    SetHandleSizeKeepError(fStorage, 0);
  }
  fCount = 0;
  fCapacity = 0;
  fLockCount = 0;
}

int32_t VArray::GetCount() const { return fCount; }

void VArray::Lock() {
  if (fStorage == nullptr) return;
  if (fLockCount++ == 0) HLock(fStorage);
}

void VArray::Unlock() {
  if (fStorage == nullptr || fLockCount <= 0) return;
  if (--fLockCount == 0) HUnlock(fStorage);
}

int32_t VArray::GetStorageSize() const { return fStorage != nullptr ? int32_t(GetHandleSize(fStorage)) : 0; }

int32_t VArray::Compare(const void* a, const void* b) const {
  uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x > y ? 1 : (x < y ? -1 : 0);
}

bool VArray::CopyFrom(VArray& source) {
  RemoveAll();
  int32_t n = source.GetCount();
  if (n == 0) return true;
  // Arrays of another element size: the copy takes only the bytes the source holds.
  bool sameSize = source.fElementSize == fElementSize;
  if (AddElements(n, !sameSize) < 0) return false;
  int64_t bytes = int64_t(n) * fElementSize;
  int64_t available = int64_t(n) * source.fElementSize;
  Lock();
  source.Lock();
  std::memcpy(GetData(), source.GetData(), size_t(bytes < available ? bytes : available));
  source.Unlock();
  Unlock();
  return true;
}

void VArray::Exchange(int32_t i, int32_t j) {
  char* a = ElementAddress(i);
  char* b = ElementAddress(j);
  for (int16_t k = 0; k < fElementSize; ++k) {
    char t = a[k];
    a[k] = b[k];
    b[k] = t;
  }
}

void VArray::Sort(bool ascending) {
  Lock();
  if (GetCount() > 0) {
    if (ascending) SortAscending(0, fCount);
    else SortDescending(0, fCount);
  }
  Unlock();
}

void VArray::SortAscending(int32_t first, int32_t end) {
  while (end - first > 1) {
    int32_t j = first + 1;
    while (j < end && Compare(ElementAddress(j), ElementAddress(first)) <= 0) ++j;
    int32_t i = end - 1;
    while (i > first && Compare(ElementAddress(i), ElementAddress(first)) >= 0) --i;
    while (j < i) {
      Exchange(i, j);
      while (j < end && Compare(ElementAddress(j), ElementAddress(first)) <= 0) ++j;
      while (i > first && Compare(ElementAddress(i), ElementAddress(first)) >= 0) --i;
    }
    if (i == first) {
      ++first;
      continue;
    }
    Exchange(first, i);
    if (i - first < end - (i + 1)) {
      SortAscending(first, i);
      first = i + 1;
    } else {
      SortAscending(i + 1, end);
      end = i;
    }
  }
}

void VArray::SortDescending(int32_t first, int32_t end) {
  while (end - first > 1) {
    int32_t j = first + 1;
    while (j < end && Compare(ElementAddress(j), ElementAddress(first)) >= 0) ++j;
    int32_t i = end - 1;
    while (i > first && Compare(ElementAddress(i), ElementAddress(first)) <= 0) --i;
    while (j < i) {
      Exchange(i, j);
      while (j < end && Compare(ElementAddress(j), ElementAddress(first)) >= 0) ++j;
      while (i > first && Compare(ElementAddress(i), ElementAddress(first)) <= 0) --i;
    }
    if (i == first) {
      ++first;
      continue;
    }
    Exchange(first, i);
    if (i - first < end - (i + 1)) {
      SortDescending(first, i);
      first = i + 1;
    } else {
      SortDescending(i + 1, end);
      end = i;
    }
  }
}

int32_t VWordArray::Compare(const void* a, const void* b) const {
  int16_t x, y;
  std::memcpy(&x, a, 2);
  std::memcpy(&y, b, 2);
  return x > y ? 1 : (x < y ? -1 : 0);
}

VObjectArray::~VObjectArray() { RemoveAll(); }

int32_t VObjectArray::Add(const void*) { return -1; }

void VObjectArray::RemoveAt(int32_t index) {
  if (index < 0 || index >= fCount) return;
  mosa::VObject* object;
  std::memcpy(&object, ElementAddress(index), sizeof object);
  delete object;
  VArray::RemoveAt(index);
}

void VObjectArray::RemoveRange(int32_t index, int32_t n) {
  if (index < 0 || index >= fCount) return;
  if (int64_t(index) + n - 1 >= fCount) n = fCount - index;
  for (; n > 0; --n) RemoveAt(index);
}

void VObjectArray::RemoveLast() {
  if (fCount > 0) RemoveAt(fCount - 1);
}

void VObjectArray::RemoveAll() { RemoveRange(0, fCount); }

VObjectPtrArray::VObjectPtrArray(int16_t growStep, bool sorted)
    : VArray(int16_t(sizeof(mosa::VObject*)), growStep, sorted) {}

VObjectPtrArray::~VObjectPtrArray() {
  if (fOwnsObjects != 0) {
    for (int32_t i = fCount - 1; i >= 0; --i) delete GetObjectAt(i);
  }
}

mosa::VObject* VObjectPtrArray::GetObjectAt(int32_t index) {
  mosa::VObject* object = nullptr;
  if (index >= 0 && index < fCount) std::memcpy(&object, ElementAddress(index), sizeof object);
  return object;
}

void VObjectPtrArray::RemoveAt(int32_t index) {
  if (index < 0 || index >= fCount) return;
  if (fOwnsObjects != 0) DeleteObject(index, GetObjectAt(index));
  VArray::RemoveAt(index);
}

void VObjectPtrArray::RemoveRange(int32_t index, int32_t n) {
  if (fOwnsObjects != 0 && index >= 0 && index < fCount) {
    int32_t last = int64_t(index) + n - 1 >= fCount ? fCount - 1 : index + n - 1;
    for (int32_t i = last; i >= index; --i) DeleteObject(i, GetObjectAt(i));
  }
  VArray::RemoveRange(index, n);
}

void VObjectPtrArray::RemoveAll() {
  if (fOwnsObjects != 0) {
    for (int32_t i = fCount - 1; i >= 0; --i) {
      DeleteObject(i, GetObjectAt(i));
      std::memset(ElementAddress(i), 0, sizeof(mosa::VObject*));
    }
  }
  VArray::RemoveAll();
}

mosa::IStreamable* VObjectPtrArray::CreateObject(int32_t) { return nullptr; }

int32_t VObjectPtrArray::GetObjectKind(mosa::VObject*) { return 0; }

void VObjectPtrArray::DeleteObject(int32_t, mosa::VObject* object) { delete object; }

bool VObjectPtrArray::CheckStreamVersion(int32_t& version) {
  version = 1;
  return true;
}

mosa::VError VObjectPtrArray::WriteToStream(mosa::VStream* stream, int32_t) const {
  if (stream == nullptr) return mosa::VE_MOSA_INVALID_PARAMETER;
  // The version hook and the element accessors are not const; writing changes nothing.
  auto* self = const_cast<VObjectPtrArray*>(this);
  int32_t version = 1;
  self->CheckStreamVersion(version);
  mosa::VError err = stream->PutLong(-version);
  if (err == mosa::VE_OK) err = stream->PutLong(fCount);
  for (int32_t i = 0; i < fCount && err == mosa::VE_OK; ++i) {
    mosa::VObject* object = self->GetObjectAt(i);
    if (fStoresKinds != 0) err = stream->PutLong(self->GetObjectKind(object));
    if (err != mosa::VE_OK) break;
    if (auto* streamable = dynamic_cast<mosa::IStreamable*>(object)) err = streamable->WriteToStream(stream, 0);
  }
  return err;
}

mosa::VError VObjectPtrArray::ReadFromStream(mosa::VStream* stream, int32_t param) {
  RemoveAll();
  if (stream == nullptr) return mosa::VE_MOSA_INVALID_PARAMETER;
  int32_t first = 0;
  mosa::VError err = stream->GetLong(first);
  if (err != mosa::VE_OK) return err;
  if (first >= 0) return kArrayErrBadStream;
  int32_t version = first == INT32_MIN ? INT32_MAX : -first;
  if (!CheckStreamVersion(version)) return kArrayErrBadStream;
  int32_t count = 0;
  err = stream->GetLong(count);
  if (err != mosa::VE_OK) return err;
  if (count < 0) return kArrayErrBadStream;
  // Room for what the stream can hold at most, whatever the count claims.
  int64_t remaining = stream->GetSize() - stream->GetPos();
  int64_t perElement = fStoresKinds != 0 ? 4 : 1;
  int64_t room = remaining >= 0 ? remaining / perElement : count;
  Reserve(int32_t(count < room ? count : room), false);

  for (int32_t i = 0; i < count && err == mosa::VE_OK; ++i) {
    int32_t kind = 0;
    if (fStoresKinds != 0) {
      err = stream->GetLong(kind);
      if (err != mosa::VE_OK) break;
    }
    IStreamable* created = CreateObject(kind);
    if (created == nullptr) {
      err = kArrayErrCannotCreate;
      break;
    }
    auto* object = dynamic_cast<mosa::VObject*>(created);
    if (object == nullptr) {
      delete created;
      continue;
    }
    err = created->ReadFromStream(stream, param);
    if (err == mosa::VE_OK && Add(&object) < 0) err = kArrayErrCannotCreate;
    if (err != mosa::VE_OK) delete object;
  }
  if (err != mosa::VE_OK) {
    for (int32_t i = fCount - 1; i >= 0; --i) DeleteObject(i, GetObjectAt(i));
    VArray::RemoveAll();
  }
  return err;
}

}  // namespace oldmosa
