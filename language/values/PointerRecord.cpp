// Pointer records and variable descriptors.
#include "language/values/PointerRecord.h"

#include <algorithm>

#include "core/base/memory/HandleRoutines.h"
#include "platform/mac/memory/MacMemory.h"

namespace {
void CopyName31(const uint8_t* from, uint8_t* to) {
  uint8_t n = from != nullptr ? std::min<uint8_t>(from[0], 31) : 0;
  to[0] = n;
  if (n > 0) std::memmove(to + 1, from + 1, n);
}
}  // namespace

void PointerRecord::SetName(const uint8_t* pstring) { CopyName31(pstring, bytes + 2); }

bool PointerRecord::IsNil() const {
  if (PointerKind() == 0) return Table() == 0 && Field() == 0;
  return bytes[2] == 0;
}

void VariableDescriptor::SetName(const uint8_t* pstring) { CopyName31(pstring, bytes); }

void ClearPointerRecord(PointerRecord& record) {
  record.SetPointerKind(0);
  record.SetField(0);
  record.SetTable(0);
  record.SetPathLength(0);
}

void MakeVariablePointer(const VariableItem& item, VariableDescriptor& descriptor) {
  descriptor.SetName(item.name);
  descriptor.SetElementIndex(item.elementIndex);
  descriptor.SetSecondElementIndex(-1);
  descriptor.SetScope(item.scope);
}

void CopyVariableDescriptor(const VariableDescriptor& source, VariableDescriptor& target) {
  if (&source == &target) return;
  target.SetName(source.Name());
  target.SetElementIndex(source.ElementIndex());
  target.SetSecondElementIndex(source.SecondElementIndex());
  target.SetScope(source.Scope());
  target.SetExtra(source.Extra());
}

Handle NewPointerRecordHandle(const PointerRecord& record) {
  Handle h = oldmosa::NewHandleKeepError(kPointerRecordSize);
  if (h != nullptr) std::memcpy(*h, record.bytes, kPointerRecordSize);
  return h;
}

const PointerRecord* PointerRecordOfHandle(Handle h) {
  if (h == nullptr || *h == nullptr || GetHandleSize(h) < kPointerRecordSize) return nullptr;
  return reinterpret_cast<const PointerRecord*>(*h);
}
