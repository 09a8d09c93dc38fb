// Arrays of booleans packed eight to a byte.
#include "core/base/values/VArrayBoolean.h"

#include <cstring>
#include <limits>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/VStream.h"
#include "core/base/strings/VString.h"

namespace oldmosa {

VArrayBoolean::VArrayBoolean(int32_t count) {
  fElementSize = 0;
  SetCount(count, false);
}

VValue* VArrayBoolean::Clone() const { return new VArrayBoolean(*this); }

int64_t VArrayBoolean::StorageSize(int32_t count) const {
  int64_t bytes = int64_t(fHeaderSize) + (int64_t(count) + 7) / 8;
  return bytes <= std::numeric_limits<int32_t>::max() ? bytes : -1;
}

int32_t VArrayBoolean::CapacityFor(int32_t count) const {
  int64_t rounded = (int64_t(count) + 7) / 8 * 8;
  return rounded <= std::numeric_limits<int32_t>::max() ? int32_t(rounded) : std::numeric_limits<int32_t>::max();
}

bool VArrayBoolean::Bit(const char* data, int32_t index) const {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data + fHeaderSize);
  return (bytes[(index - 1) / 8] >> ((index - 1) % 8)) & 1;
}

void VArrayBoolean::SetBit(char* data, int32_t index, bool value) const {
  auto* bytes = reinterpret_cast<uint8_t*>(data + fHeaderSize);
  uint8_t mask = uint8_t(1u << ((index - 1) % 8));
  if (value) bytes[(index - 1) / 8] |= mask;
  else bytes[(index - 1) / 8] &= uint8_t(~mask);
}

void VArrayBoolean::ClearElements(int32_t from, int32_t to) {
  if (from < 1 || to < from || fData == nullptr) return;
  Access access(*this);
  for (int32_t i = from; i <= to; ++i) SetBit(access.Data(), i, false);
}

void VArrayBoolean::Store(int32_t index, bool value) {
  int32_t at = ResolveIndex(index);
  if (at == 0) return;
  Access access(*this);
  SetBit(access.Data(), at, value);
}

bool VArrayBoolean::GetBoolean(int32_t index) const {
  int32_t at = ResolveIndex(index);
  if (at == 0) return false;
  Access access(*this);
  return Bit(access.Data(), at);
}

int16_t VArrayBoolean::GetWord(int32_t index) const { return GetBoolean(index) ? 1 : 0; }
int32_t VArrayBoolean::GetLong(int32_t index) const { return GetBoolean(index) ? 1 : 0; }
int32_t VArrayBoolean::GetHour(int32_t index) const { return GetBoolean(index) ? 1 : 0; }
double VArrayBoolean::GetReal(int32_t index) const { return GetBoolean(index) ? 1.0 : 0.0; }
void VArrayBoolean::GetValue(VValue& destination, int32_t index) const { destination.FromLong(GetLong(index), -1); }
void VArrayBoolean::CopyTo(VValue& destination, int32_t index) const {
  destination.FromBoolean(GetBoolean(index) ? 1 : 0, -1);
}

void VArrayBoolean::FromBoolean(uint8_t value, int32_t index) { Store(index, value != 0); }
void VArrayBoolean::FromWord(int16_t value, int32_t index) { Store(index, value != 0); }
void VArrayBoolean::FromLong(int32_t value, int32_t index) { Store(index, value != 0); }
void VArrayBoolean::FromHour(int32_t seconds, int32_t index) { Store(index, seconds != 0); }
void VArrayBoolean::FromReal(double value, int32_t index) { Store(index, !(value == 0.0)); }
void VArrayBoolean::FromValue(const VValue& source, int32_t index) { Store(index, source.GetLong(-1) != 0); }
void VArrayBoolean::FromString(const VString& source, int32_t index) { Store(index, source.GetBoolean(-1)); }
void VArrayBoolean::AssignValue(const VValue& source, int32_t index) { Store(index, source.GetBoolean(-1)); }

int32_t VArrayBoolean::CompareTo(const VValue& other) const { return CompareTo(other, 0, -1); }
int32_t VArrayBoolean::CompareTo(const VValue& other, int32_t, int32_t index) const {
  bool e = GetBoolean(index);
  if (e == other.GetBoolean(-1)) return 0;
  return e ? 1 : -1;
}

int32_t VArrayBoolean::FindValue(const VValue& value, int32_t start, bool forward, int32_t) const {
  return Find(value.GetBoolean(-1), start, forward);
}

int32_t VArrayBoolean::Find(bool value, int32_t start, bool forward) const {
  if (start < 1 || start > fCount) return -1;
  Access access(*this);
  for (int32_t i = start; i >= 1 && i <= fCount; i += forward ? 1 : -1) {
    if (Bit(access.Data(), i) == value) return i;
  }
  return -1;
}

void VArrayBoolean::Sort(bool) {}
void VArrayBoolean::Reverse() {}
int32_t VArrayBoolean::CompareElements(const void*, const void*) const { return 0; }

void VArrayBoolean::MoveElements(int32_t from, int32_t to, int32_t count) {
  if (from < 1 || from > fCount || to < 1 || to > fCount || from == to || count <= 0) return;
  if (int64_t(from) - 1 + count > fCapacity || int64_t(to) - 1 + count > fCapacity) return;
  Access access(*this);
  char* data = access.Data();
  if (to > from) {
    for (int32_t k = count - 1; k >= 0; --k) SetBit(data, to + k, Bit(data, from + k));
    int32_t last = to - 1 < from + count - 1 ? to - 1 : from + count - 1;
    for (int32_t i = from; i <= last; ++i) SetBit(data, i, false);
  } else {
    for (int32_t k = 0; k < count; ++k) SetBit(data, to + k, Bit(data, from + k));
    int32_t first = to + count > from ? to + count : from;
    for (int32_t i = first; i <= from + count - 1; ++i) SetBit(data, i, false);
  }
}

void VArrayBoolean::ApplyOrder(const int32_t* table) {
  if (table == nullptr || fCount < 1 || !IsPermutation(table, fCount)) return;
  Handle copy = GetMemoryMgr()->DuplicateHandle(fData);
  if (copy == nullptr) return;
  {
    Access access(*this);
    const char* from = GetMemoryMgr()->LockHandle(copy);
    for (int32_t i = 0; i < fCount; ++i) SetBit(access.Data(), i + 1, Bit(from, table[i] + 1));
    GetMemoryMgr()->UnlockHandle(copy);
  }
  GetMemoryMgr()->DisposeHandle(copy);
}

VError VArrayBoolean::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  if (tag == kValueStreamTag) stream->PutLong(GetValueKind());
  stream->PutLong(fCount);
  if (fCount > 0) {
    Access access(*this);
    stream->PutData(access.Data() + fHeaderSize, int32_t((int64_t(fCount) + 7) / 8));
  }
  return stream->GetError();
}

VError VArrayBoolean::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  int32_t count = stream->ReadLong();
  int64_t minBytes = count > 0 ? (int64_t(count) + 7) / 8 : 0;
  return ReadRuns(stream, count, minBytes, [&](int32_t first, int32_t n) {
    Access access(*this);
    int32_t bytes = int32_t((int64_t(n) + 7) / 8);
    stream->GetData(access.Data() + fHeaderSize + (first - 1) / 8, bytes);
    return VError(0);
  });
}

}  // namespace oldmosa
