// Variable tables and pointer objects.
#include "language/values/VariableTables.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "core/base/streams/CHandleBuffer.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/LanguageErrors.h"
#include "language/values/ValueRecords.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VStream.h"

namespace {

constexpr int16_t kListLanguageMessages = 91;
constexpr int16_t kItemCannotCreateVariable = 53;

VariableEntry* EntryOf(Handle h) { return h != nullptr ? reinterpret_cast<VariableEntry*>(*h) : nullptr; }

void CopyName31(const uint8_t* from, uint8_t* to) {
  int32_t n = from != nullptr ? std::min<int32_t>(from[0], 31) : 0;
  to[0] = uint8_t(n);
  if (n > 0) std::memcpy(to + 1, from + 1, size_t(n));
}

bool PatternMatches(const uint8_t* s, int32_t sn, const uint8_t* p, int32_t pn) {
  // Iterative '@' matching with back-tracking to the last wildcard.
  int32_t si = 0, pi = 0, star = -1, mark = 0;
  while (si < sn) {
    if (pi < pn && p[pi] == '@') {
      star = pi++;
      mark = si;
    } else if (pi < pn && p[pi] == s[si]) {
      ++pi;
      ++si;
    } else if (star >= 0) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < pn && p[pi] == '@') ++pi;
  return pi == pn;
}

bool KindAllowed(uint8_t kind, bool unicode) {
  if (IsArrayValueKind(kind)) return false;
  if (unicode) return kind != kValueString && kind != kValueText && kind != kValueFixedString;
  return kind != kValueUnicode;
}

// A deep copy of the value with its texts in the table's mode; false when memory fails.
bool CopyInMode(const ValueCell& value, bool unicode, ValueCell& out) {
  out = ValueCell();
  if (!DuplicateValueCell(value, out)) return false;
  bool changed = false;
  if (ConvertValueCellText(unicode, out, true, &changed) != 0) {
    ClearValueCell(out);
    return false;
  }
  return true;
}

}  // namespace

// ---- Comparators and the hash

int32_t VByteNameComparator::CompareNames(const uint8_t* a, const uint8_t* b) const {
  int32_t n = std::min(a[0], b[0]);
  int r = std::memcmp(a + 1, b + 1, size_t(n));
  if (r != 0) return r < 0 ? -1 : 1;
  return a[0] == b[0] ? 0 : (a[0] < b[0] ? -1 : 1);
}

bool VByteNameComparator::MatchesName(const uint8_t* name, const uint8_t* pattern) const {
  return PatternMatches(name + 1, name[0], pattern + 1, pattern[0]);
}

uint32_t VariableNameHash(const uint8_t* pstring) {
  uint32_t n = pstring[0];
  const uint8_t* c = pstring + 1;
  uint32_t h = n;
  if (n <= 16) {
    for (uint32_t i = 0; i < n; ++i) h = h * 257u + c[i];
  } else {
    for (uint32_t i = 0; i < 8; ++i) h = h * 257u + c[i];
    for (uint32_t i = n - 8; i < n; ++i) h = h * 257u + c[i];
  }
  return h + (h << (n % 32));
}

// ---- The table

std::atomic<uint64_t> gVariableEntriesEpoch{1};

VZkVariables::VZkVariables(bool unicodeMode) : fUnicodeMode(unicodeMode) { fIndex.reserve(100); }

VZkVariables::~VZkVariables() {
  AdvanceVariableEntriesEpoch();
  for (Handle h : fEntries) {
    ClearValueCell(EntryOf(h)->value);
    DisposeHandle(h);
  }
}

void VZkVariables::Reset(bool unicodeMode) {
  if (!fHadEntries && fEntries.empty()) {
    // No entry was ever made since the last reset: none can be held anywhere.
    fUnicodeMode = unicodeMode;
    return;
  }
  AdvanceVariableEntriesEpoch();
  for (Handle h : fEntries) {
    ClearValueCell(EntryOf(h)->value);
    DisposeHandle(h);
  }
  fEntries.clear();
  fIndex.clear();
  fUnicodeMode = unicodeMode;
  fHadEntries = false;
}

VariableEntry* VZkVariables::GetEntry(int32_t n) const {
  return n >= 0 && n < GetCount() ? EntryOf(fEntries[size_t(n)]) : nullptr;
}

bool VZkVariables::FindVariableOrPosition(const IVariableNameComparator& cmp, const uint8_t* name,
                                          VariableEntry*& entry, int32_t& position) const {
  entry = nullptr;
  position = 1;
  if (name == nullptr) return false;
  uint8_t key[32];
  CopyName31(name, key);
  auto it = fIndex.find(Key(key));
  if (it != fIndex.end()) {
    entry = EntryOf(it->second);
    return true;
  }
  auto at = std::lower_bound(fEntries.begin(), fEntries.end(), key,
                             [&](Handle h, const uint8_t* k) { return cmp.CompareNames(EntryOf(h)->name, k) < 0; });
  if (at != fEntries.end() && cmp.CompareNames(EntryOf(*at)->name, key) == 0) {
    entry = EntryOf(*at);
    return true;
  }
  position = int32_t(at - fEntries.begin()) + 1;
  return false;
}

VariableEntry* VZkVariables::FindVariable(const IVariableNameComparator& cmp, const uint8_t* name) const {
  VariableEntry* entry = nullptr;
  int32_t position = 0;
  FindVariableOrPosition(cmp, name, entry, position);
  return entry;
}

bool VZkVariables::GetVariableInfo(const IVariableNameComparator& cmp, const uint8_t* name, ValueCell* value,
                                   bool* declared, bool* disabled, int32_t* counter) const {
  VariableEntry* entry = name != nullptr && name[0] != 0 ? FindVariable(cmp, name) : nullptr;
  if (entry == nullptr) {
    if (value != nullptr) *value = ValueCell();
    return false;
  }
  if (value != nullptr) *value = entry->value;
  if (declared != nullptr) *declared = (entry->flags & kVariableDeclared) != 0;
  if (disabled != nullptr) *disabled = (entry->flags & kVariableDisabled) != 0;
  if (counter != nullptr) *counter = entry->counter;
  return true;
}

bool VZkVariables::InsertVariable(const uint8_t* name, int32_t position, const ValueCell* value, bool disabled,
                                  const int32_t* counter, bool declared) {
  Handle h = NewHandleClear(Size(sizeof(VariableEntry)));
  if (h == nullptr) {
    OSErr err = MemError();
    ThrowErrorFromListAndSetError(GetCurrentCalcblock(), kItemCannotCreateVariable, err != noErr ? err : memFullErr);
    return false;
  }
  VariableEntry* entry = new (*h) VariableEntry;
  std::memset(entry->name, 0, sizeof entry->name);
  CopyName31(name, entry->name);
  entry->flags = uint16_t((declared ? kVariableDeclared : 0) | (disabled ? kVariableDisabled : 0));
  entry->counter = counter != nullptr ? *counter : 1;
  entry->value = ValueCell();
  if (value != nullptr) entry->value = *value;
  position = std::clamp<int32_t>(position, 1, GetCount() + 1);
  fEntries.insert(fEntries.begin() + (position - 1), h);
  fIndex[Key(entry->name)] = h;
  fHadEntries = true;
  return true;
}

bool VZkVariables::ValuesDiffer(const ValueCell& a, const ValueCell& b) {
  if (a.Kind() != b.Kind()) return true;
  switch (a.Kind()) {
    case kValueString:
      return std::memcmp(a.str.chars, b.str.chars, size_t(a.str.chars[0]) + 1) != 0;
    case kValueFixedString:
      return std::memcmp(a.fixed.chars, b.fixed.chars, size_t(a.fixed.chars[0]) + 1) != 0;
    case kValueReal:
      return !(a.real.value == b.real.value);
    case kValueLong:
    case kValueTime:
      return a.longint.value != b.longint.value;
    case kValueBoolean:
      return a.boolean.value != b.boolean.value;
    case kValueLong8:
      return a.long8.value != b.long8.value;
    case kValueDate:
      return a.date.value.day != b.date.value.day || a.date.value.month != b.date.value.month ||
             a.date.value.year != b.date.value.year;
    case kValueUndefined:
      return false;
    default:
      return true;
  }
}

bool VZkVariables::UpdateVariableValue(VariableEntry* entry, const ValueCell* value, bool force, bool disabled,
                                       const int32_t* counter) {
  if (entry == nullptr) return false;
  bool wasDisabled = (entry->flags & kVariableDisabled) != 0;
  bool changed = force || wasDisabled != disabled || (value != nullptr && ValuesDiffer(entry->value, *value));
  if (counter != nullptr)
    entry->counter = *counter;
  else if (changed && entry->counter < INT32_MAX)
    ++entry->counter;
  entry->flags = uint16_t(disabled ? (entry->flags | kVariableDisabled) : (entry->flags & ~kVariableDisabled));
  if (value != nullptr) {
    if (!IsSameValueStorage(entry->value, *value)) ClearValueCell(entry->value);
    entry->value = *value;
  }
  return true;
}

int16_t VZkVariables::DeclareVariable(const IVariableNameComparator& cmp, const uint8_t* name, uint8_t kind,
                                      int32_t size) {
  if (!KindAllowed(kind, fUnicodeMode)) return -5;
  VariableEntry* entry = nullptr;
  int32_t position = 0;
  if (FindVariableOrPosition(cmp, name, entry, position)) {
    entry->flags |= kVariableDeclared;
    int16_t maxLength = 0;
    uint8_t current = GetValueKindAndMaxLength(entry->value, &maxLength);
    if (current == kind && (kind != kValueFixedString || maxLength == size)) return 0;
    ValueCell converted;
    if (!ConvertValueCellToKind(entry->value, converted, kind, size, kValueWriteConvert | kValueWriteNumbers)) {
      InitValueCell(kind, size, converted);
      if (converted.Kind() != kind) return -3;
    }
    return UpdateVariableValue(entry, &converted, false, (entry->flags & kVariableDisabled) != 0, nullptr) ? 0 : -3;
  }
  ValueCell empty;
  InitValueCell(kind, size, empty);
  if (empty.Kind() != kind) return -3;
  if (!InsertVariable(name, position, &empty, false, nullptr, true)) {
    ClearValueCell(empty);
    return -3;
  }
  return 0;
}

int16_t VZkVariables::SetVariable(const IVariableNameComparator& cmp, const uint8_t* name, ValueCell* value,
                                  int32_t mode, const bool* disabled, const int32_t* counter) {
  bool force = (mode & kStoreForceChange) != 0;
  bool handOver = (mode & kStoreHandOver) != 0;
  VariableEntry* entry = nullptr;
  int32_t position = 0;
  bool found = FindVariableOrPosition(cmp, name, entry, position);
  if (value == nullptr) {
    if (!found) return -1;
    bool d = disabled != nullptr ? *disabled : (entry->flags & kVariableDisabled) != 0;
    return UpdateVariableValue(entry, nullptr, force, d, counter) ? 0 : -3;
  }
  ValueCell cell;
  if (found && (entry->flags & kVariableDeclared) != 0) {
    // The declared kind stays: the language's assignment converts into it.
    int16_t maxLength = 0;
    uint8_t kind = GetValueKindAndMaxLength(entry->value, &maxLength);
    InitValueCell(kind, maxLength, cell);
    if (cell.Kind() != kind) return -3;
    int16_t err = AssignValueCell(cell, *value, false, kValueWriteConvert | (handOver ? kValueWriteMove : 0));
    if (err != 0) {
      ClearValueCell(cell);
      return err;
    }
  } else if (handOver) {
    cell = *value;
    value->MarkUndefined();
    bool changed = false;
    if (ConvertValueCellText(fUnicodeMode, cell, true, &changed) != 0) {
      ClearValueCell(cell);
      return -3;
    }
  } else if (!CopyInMode(*value, fUnicodeMode, cell)) {
    return -3;
  }
  if (found) {
    bool d = disabled != nullptr ? *disabled : (entry->flags & kVariableDisabled) != 0;
    return UpdateVariableValue(entry, &cell, force, d, counter) ? 0 : -3;
  }
  if (!InsertVariable(name, position, &cell, disabled != nullptr && *disabled, counter, false)) {
    ClearValueCell(cell);
    return -3;
  }
  return 0;
}

int16_t VZkVariables::SetVariableValue(const IVariableNameComparator& cmp, const uint8_t* name,
                                       const ValueCell* value, const bool* disabled, const int32_t* counter) {
  VariableEntry* entry = nullptr;
  int32_t position = 0;
  bool found = FindVariableOrPosition(cmp, name, entry, position);
  ValueCell cell;
  if (value != nullptr && !CopyInMode(*value, fUnicodeMode, cell)) return -3;
  const ValueCell* stored = value != nullptr ? &cell : nullptr;
  if (found) {
    bool d = disabled != nullptr ? *disabled : (entry->flags & kVariableDisabled) != 0;
    return UpdateVariableValue(entry, stored, true, d, counter) ? 0 : -3;
  }
  if (!InsertVariable(name, position, stored, disabled != nullptr && *disabled, counter, false)) {
    ClearValueCell(cell);
    return -3;
  }
  return 0;
}

void VZkVariables::RemoveAt(int32_t index) {
  AdvanceVariableEntriesEpoch();
  Handle h = fEntries[size_t(index)];
  VariableEntry* entry = EntryOf(h);
  fIndex.erase(Key(entry->name));
  ClearValueCell(entry->value);
  DisposeHandle(h);
  fEntries.erase(fEntries.begin() + index);
}

void VZkVariables::RemoveVariables(const IVariableNameComparator& cmp, const uint8_t* pattern) {
  if (pattern == nullptr) return;
  for (int32_t i = GetCount() - 1; i >= 0; --i)
    if (cmp.MatchesName(EntryOf(fEntries[size_t(i)])->name, pattern)) RemoveAt(i);
}

mosa::VError VZkVariables::WriteChangedVariables(mosa::VStream* stream) const {
  if (stream == nullptr) return mosa::VE_OK;
  if (!fHadEntries) {
    stream->PutLong(0);
    stream->PutLong(0);
    return stream->GetLastError();
  }
  oldmosa::CHandleBuffer buffer;
  buffer.InitWrite(stream->NeedSwap(), false);
  int16_t status = buffer.error;
  int32_t count = 0;
  for (size_t i = 0; i < fEntries.size() && status == 0; ++i) {
    const VariableEntry* entry = EntryOf(fEntries[i]);
    if (entry->counter <= 1) continue;
    status = buffer.BufferWritePString(entry->name);
    if (status == 0) status = WriteValueCell(buffer, entry->value);
    ++count;
  }
  if (status != 0) {
    buffer.Dispose();
    return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  }
  stream->PutLong(count);
  stream->PutLong(buffer.length);
  if (buffer.length > 0) stream->PutData(*buffer.handle, buffer.length);
  buffer.Dispose();
  return stream->GetLastError();
}

bool VZkVariables::StoreVariableValue(const uint8_t* name, ValueCell& value, bool move, ILanguageValueContext&) {
  VByteNameComparator bytes;
  return SetVariable(bytes, name, &value, move ? kStoreHandOver : 0, nullptr, nullptr) == 0;
}

// ---- Pointer objects

namespace {
void Cleared(PointerRecord& record) {
  std::memset(record.bytes, 0, sizeof record.bytes);
  ClearPointerRecord(record);
}
}  // namespace

VZkPointer::VZkPointer(const uint8_t* name, bool interprocess) {
  Cleared(fRecord);
  fRecord.SetPointerKind(1);
  fRecord.SetScope(interprocess ? kScopeInterprocess : kScopeProcess);
  fRecord.SetName(name);
  fRecord.SetElementIndex(-1);
  fRecord.SetOwner(0);
}

VZkPointer::VZkPointer(const TokenItem& item) {
  Cleared(fRecord);
  uint8_t type = item.Type();
  if (type == kTokenField) {
    int16_t count = item.LevelCount();
    if (count < 0 || count > kPointerPathSteps) return;  // a path cut short would name another field
    fRecord.SetPointerKind(0);
    fRecord.SetField(item.Field());
    fRecord.SetTable(item.Table());
    fRecord.SetPathLength(count);
    for (int32_t i = 0; i < count; ++i) fRecord.SetPathStep(i, item.Level(i));
  } else if ((type == kTokenProcessVariable || type == kTokenLocalVariable || type == kTokenInterprocessVariable) &&
             item.Scope() <= kScopeInterprocess) {
    fRecord.SetPointerKind(1);
    TokenItemToPointerRecord(item, fRecord);
    fRecord.SetElementIndex(-1);
  }
}

VZkPointer::VZkPointer(const uint8_t* name, bool interprocess, ILanguageValueContext* context) {
  Cleared(fRecord);
  if (context == nullptr ||
      !context->MakeVariableReference(interprocess ? kScopeInterprocess : kScopeProcess, name, -1, fRecord))
    Cleared(fRecord);
}

VZkPointer::VZkPointer(int16_t table, int16_t field) {
  Cleared(fRecord);
  fRecord.SetPointerKind(0);
  fRecord.SetTable(table);
  fRecord.SetField(field);
}
