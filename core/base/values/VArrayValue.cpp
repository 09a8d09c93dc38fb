// Value array base: storage, insertion, deletion, moves, sorting and synchronisation groups.
#include "core/base/values/VArrayValue.h"

#include <cstring>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/base/containers/VListOf.h"
#include "core/base/containers/VStack.h"
#include "core/base/memory/VMemoryMgr.h"

namespace oldmosa {

namespace {
constexpr int32_t kMaxElementSize = 256;
}

VArrayValue::Access::Access(const VArrayValue& array)
    : fArray(array), fBase(GetMemoryMgr()->LockHandle(array.fData)) {}

VArrayValue::Access::~Access() {
  if (fArray.fData != nullptr) GetMemoryMgr()->UnlockHandle(fArray.fData);
}

char* VArrayValue::Access::Element(int32_t index) const {
  return fBase + fArray.fHeaderSize + size_t(index - 1) * size_t(fArray.fElementSize);
}

VArrayValue::VArrayValue() : VValueMultiple(-1) {
  fData = GetMemoryMgr()->NewHandleClear(0, 64);
}

VArrayValue::VArrayValue(const VArrayValue& source, int) : VValueMultiple(-1) { CopyFields(source); }

void VArrayValue::CopyFields(const VArrayValue& source) {
  Handle copy = GetMemoryMgr()->DuplicateHandle(source.fData);
  if (copy == nullptr && fData != nullptr) return;  // no memory: keep what the array holds
  fNull = source.fNull;
  fHeaderSize = source.fHeaderSize;
  fElementSize = source.fElementSize;
  fSorted = source.fSorted;
  if (copy == nullptr) {
    // A new array without memory for the copy starts empty rather than sharing the handle.
    fData = GetMemoryMgr()->NewHandleClear(0, 64);
    return;
  }
  if (fData != nullptr) GetMemoryMgr()->DisposeHandle(fData);
  fData = copy;
  fCapacity = source.fCapacity;
  fCount = source.fCount;
  fCurrent = source.fCurrent;
}

VArrayValue::~VArrayValue() {
  LeaveGroup();
  if (fData != nullptr) GetMemoryMgr()->DisposeHandle(fData);
}

bool VArrayValue::IsArray() const { return true; }
void VArrayValue::Clear() { DeleteElements(1, fCount); }
const void* VArrayValue::LoadFromPtr(const void* address) { return address; }
void* VArrayValue::SaveToPtr(void* address) const { return address; }
int32_t VArrayValue::GetCount() const { return fCount; }

int32_t VArrayValue::ResolveIndex(int32_t index) const {
  if (index == kCurrentElement) index = fCurrent;
  return index >= 1 && index <= fCount ? index : 0;
}

int64_t VArrayValue::StorageSize(int32_t count) const {
  int64_t bytes = int64_t(fHeaderSize) + int64_t(count) * fElementSize;
  return bytes <= std::numeric_limits<int32_t>::max() ? bytes : -1;
}

void VArrayValue::ClearElements(int32_t from, int32_t to) {
  if (from < 1 || to < from || fData == nullptr) return;
  Access access(*this);
  std::memset(access.Element(from), 0, size_t(to - from + 1) * size_t(fElementSize));
}

void VArrayValue::SetCount(int32_t count, bool shrink) {
  if (count == fCount) return;
  if (count < 0) count = 0;
  if (fData == nullptr) return;
  if (fCapacity < count || shrink) {
    int32_t capacity = CapacityFor(count);
    int64_t bytes = StorageSize(capacity);
    if (bytes < 0 || !GetMemoryMgr()->SetHandleSizeClear(fData, int32_t(bytes))) return;
    // Elements between the old count and the old capacity may hold earlier values.
    int32_t keep = fCapacity < capacity ? fCapacity : capacity;
    int32_t old = fCount;
    fCapacity = capacity;
    if (count > old && keep > old) ClearElements(old + 1, keep < count ? keep : count);
  } else if (count > fCount) {
    ClearElements(fCount + 1, count);
  }
  fCount = count;
  if (fCurrent > count) fCurrent = count;
}

void VArrayValue::MoveElements(int32_t from, int32_t to, int32_t count) {
  if (from < 1 || from > fCount || to < 1 || to > fCount || from == to || count <= 0) return;
  int64_t handleSize = GetMemoryMgr()->GetHandleSize(fData);
  int64_t sourceEnd = int64_t(fHeaderSize) + (int64_t(from) - 1 + count) * fElementSize;
  int64_t targetEnd = int64_t(fHeaderSize) + (int64_t(to) - 1 + count) * fElementSize;
  if (sourceEnd > handleSize || targetEnd > handleSize) return;
  Access access(*this);
  std::memmove(access.Element(to), access.Element(from), size_t(count) * size_t(fElementSize));
  if (to > from) {
    int32_t last = to - 1 < from + count - 1 ? to - 1 : from + count - 1;
    std::memset(access.Element(from), 0, size_t(last - from + 1) * size_t(fElementSize));
  } else {
    int32_t first = to + count > from ? to + count : from;
    int32_t last = from + count - 1;
    if (last >= first) std::memset(access.Element(first), 0, size_t(last - first + 1) * size_t(fElementSize));
  }
}

void VArrayValue::InsertElements(int32_t position, int32_t count, bool noResort) {
  if (count <= 0) return;
  int32_t c = fCount;
  if (count > std::numeric_limits<int32_t>::max() - c) return;
  SetCount(c + count, false);
  if (fCount != c + count) return;
  if (position != c + 1) MoveElements(position, position + count, c - position + 1);
  if (fSorted && !noResort) Sort(false);
}

void VArrayValue::DeleteElements(int32_t position, int32_t count) {
  if (position < 1 || position > fCount || count <= 0) return;
  int32_t c = fCount;
  if (count > c - position + 1) count = c - position + 1;
  DisposeElements(position, count);
  if (c + 1 - position - count > 0) MoveElements(position + count, position, c + 1 - position - count);
  SetCount(c - count, true);
}

void VArrayValue::SetCurrentIndex(int32_t index) {
  if (index > fCount) index = fCount;
  if (index < 0) index = 0;
  fCurrent = index;
}

void VArrayValue::SetSorted(bool sorted) {
  if (sorted == fSorted) return;
  fSorted = sorted;
  if (sorted) Sort(false);
}

void VArrayValue::CloneElements() {}
void VArrayValue::DisposeElements(int32_t, int32_t) {}

void VArrayValue::SetObjectElement(VValue* object, int32_t) { delete object; }

void VArrayValue::CopyFrom(const VArrayValue& source) {
  if (&source == this || typeid(source) != typeid(*this)) return;
  Handle copy = GetMemoryMgr()->DuplicateHandle(source.fData);
  if (copy == nullptr) return;
  if (fCount > 0) DisposeElements(1, fCount);
  fHeaderSize = source.fHeaderSize;
  fElementSize = source.fElementSize;
  fCapacity = source.fCapacity;
  fCount = source.fCount;
  fCurrent = source.fCurrent;
  if (fData != nullptr) GetMemoryMgr()->DisposeHandle(fData);
  fData = copy;
  CloneElements();
}

void VArrayValue::Sort(bool descending) {
  if (fCount < 2 || fElementSize <= 0 || fElementSize > kMaxElementSize) return;
  int32_t* table = nullptr;
  if (fGroup != nullptr) {
    for (auto* node = fGroup->GetFirstNode(); node != nullptr; node = node->fNext) {
      if (static_cast<VArrayValue*>(node->fElement)->fCount != fCount) return;
    }
    table = reinterpret_cast<int32_t*>(GetMemoryMgr()->NewPtr(int32_t(sizeof(int32_t)) * fCount));
    if (table == nullptr) return;
    for (int32_t i = 0; i < fCount; ++i) table[i] = i;
  }
  const int32_t sign = descending ? -1 : 1;
  {
    Access access(*this);
    auto at = [&](int32_t p) { return access.Element(p + 1); };
    auto compare = [&](int32_t a, int32_t b) { return sign * CompareElements(at(a), at(b)); };
    char buffer[kMaxElementSize];
    auto swap = [&](int32_t a, int32_t b) {
      if (a == b) return;
      std::memcpy(buffer, at(a), size_t(fElementSize));
      std::memcpy(at(a), at(b), size_t(fElementSize));
      std::memcpy(at(b), buffer, size_t(fElementSize));
      if (table != nullptr) std::swap(table[a], table[b]);
      if (fCurrent == a + 1) fCurrent = b + 1;
      else if (fCurrent == b + 1) fCurrent = a + 1;
    };
    VLongStack pending;
    int32_t lo = 0;
    int32_t hi = fCount - 1;
    for (;;) {
      if (hi - lo > 4) swap(lo + (hi - lo) / 2, hi);
      while (lo < hi) {
        int32_t i = lo;
        int32_t j = hi - 1;
        for (;;) {
          while (i <= j && compare(i, hi) <= 0) ++i;
          while (j >= i && compare(j, hi) >= 0) --j;
          if (j > i) {
            swap(i, j);
            continue;
          }
          break;
        }
        swap(i, hi);
        int32_t p = i;
        if (p - lo > hi - p) {
          pending.Push(lo);
          pending.Push(p - 1);
          lo = p + 1;
        } else {
          pending.Push(p + 1);
          pending.Push(hi);
          hi = p - 1;
        }
      }
      if (pending.IsEmpty()) break;
      hi = pending.Pop();
      lo = pending.Pop();
    }
  }
  if (table != nullptr) {
    for (auto* node = fGroup->GetFirstNode(); node != nullptr; node = node->fNext) {
      auto* member = static_cast<VArrayValue*>(node->fElement);
      if (member != this) member->ApplyOrder(table);
    }
    GetMemoryMgr()->DisposePtr(reinterpret_cast<Ptr>(table));
  }
}

bool VArrayValue::IsPermutation(const int32_t* table, int32_t count) {
  std::vector<bool> seen(size_t(count), false);
  for (int32_t i = 0; i < count; ++i) {
    if (table[i] < 0 || table[i] >= count || seen[size_t(table[i])]) return false;
    seen[size_t(table[i])] = true;
  }
  return true;
}

void VArrayValue::ApplyOrder(const int32_t* table) {
  if (table == nullptr || fCount < 1 || fElementSize <= 0 || !IsPermutation(table, fCount)) return;
  Handle copy = GetMemoryMgr()->DuplicateHandle(fData);
  if (copy == nullptr) return;
  {
    Access access(*this);
    const char* from = GetMemoryMgr()->LockHandle(copy) + fHeaderSize;
    for (int32_t i = 0; i < fCount; ++i)
      std::memcpy(access.Element(i + 1), from + size_t(table[i]) * size_t(fElementSize), size_t(fElementSize));
    GetMemoryMgr()->UnlockHandle(copy);
  }
  GetMemoryMgr()->DisposeHandle(copy);
}

void VArrayValue::Reverse() {
  if (fCount < 2 || fElementSize <= 0 || fElementSize > kMaxElementSize) return;
  Access access(*this);
  char buffer[kMaxElementSize];
  for (int32_t i = 1, j = fCount; i < j; ++i, --j) {
    std::memcpy(buffer, access.Element(i), size_t(fElementSize));
    std::memcpy(access.Element(i), access.Element(j), size_t(fElementSize));
    std::memcpy(access.Element(j), buffer, size_t(fElementSize));
  }
}

template <class F>
int32_t VArrayValue::AppendWith(bool alsoSynchronized, F store) {
  int32_t saved = fCurrent;
  fCurrent = fCount + 1;
  InsertElements(fCount + 1, 1, true);
  if (fGroup != nullptr && alsoSynchronized) {
    for (auto* node = fGroup->GetFirstNode(); node != nullptr; node = node->fNext) {
      auto* member = static_cast<VArrayValue*>(node->fElement);
      if (member != this) member->InsertElements(fCurrent, 1, true);
    }
  }
  store(fCurrent);
  int32_t result = fCurrent;
  fCurrent = saved;
  return result;
}

int32_t VArrayValue::AppendBoolean(bool value, bool alsoSynchronized) {
  return AppendWith(alsoSynchronized, [&](int32_t at) { FromBoolean(value ? 1 : 0, at); });
}

int32_t VArrayValue::AppendWord(int16_t value, bool alsoSynchronized) {
  return AppendWith(alsoSynchronized, [&](int32_t at) { FromWord(value, at); });
}

int32_t VArrayValue::AppendLong(int32_t value, bool alsoSynchronized) {
  return AppendWith(alsoSynchronized, [&](int32_t at) { FromLong(value, at); });
}

int32_t VArrayValue::AppendHour(int32_t seconds, bool alsoSynchronized) {
  return AppendWith(alsoSynchronized, [&](int32_t at) { FromHour(seconds, at); });
}

int32_t VArrayValue::AppendDate(const VDayMonthYear& date, bool alsoSynchronized) {
  return AppendWith(alsoSynchronized, [&](int32_t at) { FromDate(date, at); });
}

int32_t VArrayValue::AppendString(const VString& text, bool alsoSynchronized) {
  return AppendWith(alsoSynchronized, [&](int32_t at) { FromString(text, at); });
}

int32_t VArrayValue::AppendObjectElement(VValue* object, bool alsoSynchronized) {
  return AppendWith(alsoSynchronized, [&](int32_t at) { SetObjectElement(object, at); });
}

void VArrayValue::LeaveGroup() {
  if (fGroup == nullptr) return;
  GroupList* group = fGroup;
  fGroup = nullptr;
  group->Remove(this, true);
  if (group->GetCount() <= 1) {
    if (group->GetCount() == 1) {
      auto* last = static_cast<VArrayValue*>(group->GetFirst());
      group->RemoveAll(true);
      last->fGroup = nullptr;
    }
    delete group;
  }
}

void VArrayValue::SynchronizeWith(VArrayValue* other) {
  LeaveGroup();
  if (other == nullptr || other == this) return;
  if (other->fGroup == nullptr) {
    auto* group = new GroupList;
    if (group == nullptr) return;
    group->Add(other);
    if (group->GetCount() != 1) {
      delete group;
      return;
    }
    other->fGroup = group;
  }
  int32_t before = other->fGroup->GetCount();
  other->fGroup->Add(this);
  if (other->fGroup->GetCount() == before + 1) fGroup = other->fGroup;
}

void VArrayValue::SetFromBlock(const void* block, int32_t count, int32_t width) {
  if (fElementSize != width || block == nullptr || count < 0) return;
  SetCount(count, true);
  if (fCount != count) return;
  if (count > 0) {
    Access access(*this);
    std::memcpy(access.Element(1), block, size_t(count) * size_t(width));
  }
  if (fSorted) Sort(false);
}

VError VArrayValue::FailRead(VError error) {
  SetCount(0, true);
  return error;
}

void VArrayValue::SetFromBuffer(const int16_t* block, int32_t count) { SetFromBlock(block, count, 2); }
void VArrayValue::SetFromBuffer(const int32_t* block, int32_t count) { SetFromBlock(block, count, 4); }
void VArrayValue::SetFromBuffer(const double* block, int32_t count) { SetFromBlock(block, count, 8); }

}  // namespace oldmosa
