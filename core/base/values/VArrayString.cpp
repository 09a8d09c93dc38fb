// Arrays of owned objects: strings and pictures.
#include "core/base/values/VArrayString.h"

#include "core/base/resources/VResourceFile.h"

#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/VStream.h"
#include "core/base/strings/VUniString.h"

namespace oldmosa {

namespace {
constexpr int32_t kNullElementTag = 0x4E554C4C;  // 'NULL'
}

// Owned objects.

VArrayOwnedObjects::VArrayOwnedObjects() { fElementSize = int32_t(sizeof(VValue*)); }

VValue* VArrayOwnedObjects::ObjectAt(int32_t index) const {
  int32_t at = ResolveIndex(index);
  if (at == 0) return nullptr;
  Access access(*this);
  VValue* object;
  std::memcpy(&object, access.Element(at), sizeof object);
  return object;
}

void VArrayOwnedObjects::PutObject(int32_t at, VValue* object) {
  Access access(*this);
  VValue* previous;
  std::memcpy(&previous, access.Element(at), sizeof previous);
  std::memcpy(access.Element(at), &object, sizeof object);
  if (previous != object) delete previous;
}

void VArrayOwnedObjects::SetCount(int32_t count, bool shrink) {
  if (count < fCount) DisposeElements(count < 0 ? 1 : count + 1, fCount);
  VArrayValue::SetCount(count, shrink);
}

void VArrayOwnedObjects::DisposeElements(int32_t position, int32_t count) {
  if (position < 1 || count <= 0 || position > fCount) return;
  int32_t last = count > fCount - position ? fCount : position + count - 1;
  for (int32_t i = position; i <= last; ++i) PutObject(i, nullptr);
}

void VArrayOwnedObjects::CloneElements() {
  for (int32_t i = 1; i <= fCount; ++i) {
    VValue* object = ObjectAt(i);
    if (object == nullptr) continue;
    VValue* copy = object->Clone();
    Access access(*this);
    std::memcpy(access.Element(i), &copy, sizeof copy);  // the original stays with its owner
  }
}

// Strings.

VArrayString::VArrayString(int32_t count) { SetCount(count, false); }

VArrayString::VArrayString(const VArrayString& source) : VArrayOwnedObjects(source) { CloneElements(); }

VArrayString::~VArrayString() { DisposeElements(1, fCount); }

VValue* VArrayString::Clone() const { return new VArrayString(*this); }

VString* VArrayString::StringAt(int32_t index) const { return static_cast<VString*>(ObjectAt(index)); }

VString* VArrayString::GetStringPtr(int32_t index) const { return StringAt(index); }

VString* VArrayString::DetachString(int32_t index) {
  int32_t at = ResolveIndex(index);
  if (at == 0) return nullptr;
  VString* text = StringAt(at);
  Access access(*this);
  VValue* none = nullptr;
  std::memcpy(access.Element(at), &none, sizeof none);
  return text;
}

void VArrayString::SetObjectElement(VValue* object, int32_t index) {
  int32_t at = ResolveIndex(index);
  if (at == 0 || (object != nullptr && dynamic_cast<VString*>(object) == nullptr)) {
    delete object;
    return;
  }
  PutObject(at, object);
}

void VArrayString::Resort() {
  if (fSorted) Sort(false);
}

template <class F>
VString* VArrayString::Ensure(int32_t index, F make) {
  int32_t at = ResolveIndex(index);
  if (at == 0) return nullptr;
  VString* text = StringAt(at);
  if (text == nullptr) {
    text = make();
    if (text == nullptr) return nullptr;
    PutObject(at, text);
  }
  return text;
}

bool VArrayString::GetBoolean(int32_t index) const {
  VString* e = StringAt(index);
  return e != nullptr && e->GetBoolean(-1);
}
int16_t VArrayString::GetWord(int32_t index) const {
  VString* e = StringAt(index);
  return e != nullptr ? e->GetWord(-1) : 0;
}
int32_t VArrayString::GetLong(int32_t index) const {
  VString* e = StringAt(index);
  return e != nullptr ? e->GetLong(-1) : 0;
}
int32_t VArrayString::GetHour(int32_t index) const {
  VString* e = StringAt(index);
  return e != nullptr ? e->GetHour(-1) : 0;
}
double VArrayString::GetReal(int32_t index) const {
  VString* e = StringAt(index);
  return e != nullptr ? e->GetReal(-1) : 0.0;
}
void VArrayString::GetDate(VDayMonthYear& date, int32_t index) const {
  VString* e = StringAt(index);
  if (e != nullptr) e->GetDate(date, -1);
  else date = VDayMonthYear{};
}
void VArrayString::GetValue(VValue& destination, int32_t index) const {
  VString* e = StringAt(index);
  if (e != nullptr) destination.FromString(*e, -1);
  else destination.Clear();
}
void VArrayString::GetString(VString& destination, const VValue*, int32_t index) const {
  VString* e = StringAt(index);
  if (e != nullptr) destination.DoFromString(*e);
  else destination.Clear();
}
void VArrayString::CopyTo(VValue& destination, int32_t index) const { GetValue(destination, index); }

void VArrayString::FromBoolean(uint8_t value, int32_t index) {
  if (VString* e = Ensure(index, [] { return new VStr<31>; })) {
    e->FromBoolean(value, -1);
    Resort();
  }
}
void VArrayString::FromWord(int16_t value, int32_t index) {
  if (VString* e = Ensure(index, [] { return new VStr<31>; })) {
    e->FromWord(value, -1);
    Resort();
  }
}
void VArrayString::FromLong(int32_t value, int32_t index) {
  if (VString* e = Ensure(index, [] { return new VStr<31>; })) {
    e->FromLong(value, -1);
    Resort();
  }
}
void VArrayString::FromReal(double value, int32_t index) {
  if (VString* e = Ensure(index, [] { return new VStr<80>; })) {
    e->FromReal(value, -1);
    Resort();
  }
}
void VArrayString::FromHour(int32_t seconds, int32_t index) {
  if (VString* e = Ensure(index, [] { return new VStr<80>; })) {
    e->FromHour(seconds, -1);
    Resort();
  }
}
void VArrayString::FromDate(const VDayMonthYear& date, int32_t index) {
  if (VString* e = Ensure(index, [] { return new VStr<80>; })) {
    e->FromDate(date, -1);
    Resort();
  }
}
void VArrayString::FromValue(const VValue& source, int32_t index) {
  if (VString* e = Ensure(index, [] { return new VStr<80>; })) {
    source.GetString(*e, nullptr, -1);
    Resort();
  }
}
void VArrayString::AssignValue(const VValue& source, int32_t index) {
  if (VString* e = Ensure(index, [] { return new VText; })) {
    e->AssignValue(source, -1);
    Resort();
  }
}
void VArrayString::FromString(const VString& source, int32_t index) {
  int32_t at = ResolveIndex(index);
  if (at == 0) return;
  VString* e = StringAt(at);
  if (e == nullptr || e->GetCapacity() < source.GetLength()) {
    auto* copy = static_cast<VString*>(source.Clone());
    if (copy == nullptr) return;
    PutObject(at, copy);
  } else {
    e->FromString(source, -1);
  }
  Resort();
}

int32_t VArrayString::CompareTo(const VValue& other) const { return CompareTo(other, 0, -1); }
int32_t VArrayString::CompareTo(const VValue& other, int32_t options, int32_t index) const {
  VString* e = StringAt(index);
  if (e == nullptr) return -1;
  VStr<255> text;
  other.GetString(text, nullptr, -1);
  return VString::Compare(*e, text, options != 0);
}

int32_t VArrayString::CompareElements(const void* a, const void* b) const {
  VString* x;
  VString* y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  if (x == nullptr) return y == nullptr ? 0 : -1;
  if (y == nullptr) return 1;
  int32_t order = VString::Compare(*x, *y, false);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int32_t VArrayString::FindSorted(const VString& text) const {
  int32_t lo = 0;
  int32_t hi = fCount - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    VString* e = StringAt(mid + 1);
    int32_t order = e == nullptr ? 1 : VString::Compare(text, *e, false);
    if (order == 0) return mid + 1;
    if (order < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -1;
}

int32_t VArrayString::Find(const VString& text, int32_t start, bool forward, int32_t mode) const {
  if (fCount < 1 || start < 1 || start > fCount) return -1;
  if (fSorted && start == 1 && forward && mode == 0) return FindSorted(text);
  for (int32_t i = start; i >= 1 && i <= fCount; i += forward ? 1 : -1) {
    VString* e = StringAt(i);
    int32_t order = e != nullptr ? VString::Compare(*e, text, false) : -1;
    bool match;
    switch (mode) {
      case 0: match = e != nullptr && order == 0; break;
      case 1: match = e != nullptr && order > 0; break;
      case 2: match = e != nullptr && order >= 0; break;
      case -1: match = e == nullptr || order < 0; break;
      case -2: match = e == nullptr || order <= 0; break;
      default: match = true; break;
    }
    if (match) return i;
  }
  return -1;
}

int32_t VArrayString::FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const {
  VStr<255> text;
  value.GetString(text, nullptr, -1);
  return Find(text, start, forward, mode);
}

VError VArrayString::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  if (tag == kValueStreamTag) stream->PutLong(GetValueKind());
  stream->PutLong(fCount);
  for (int32_t i = 1; i <= fCount && stream->GetError() == 0; ++i) {
    VString* e = StringAt(i);
    if (e == nullptr) {
      stream->PutLong(kNullElementTag);
    } else {
      stream->PutLong(e->GetStringKind());
      e->WriteToStream(stream, 0);
    }
  }
  return stream->GetError();
}

VError VArrayString::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  int32_t count = stream->ReadLong();
  int64_t minBytes = int64_t(count > 0 ? count : 0) * 4;  // at least a kind code each
  return ReadRuns(stream, count, minBytes, [&](int32_t first, int32_t n) {
    for (int32_t i = first; i < first + n && stream->GetError() == 0; ++i) {
      int32_t kind = stream->ReadLong();
      PutObject(i, nullptr);
      if (stream->GetError() != 0) break;
      VString* text = VString::NewStringOfKind(kind);
      if (text == nullptr) continue;
      PutObject(i, text);
      // A string answers its own errors (an empty string answers one that is no failure).
      VError error = text->ReadFromStream(stream, 0);
      if (error != 0 && error != kErrEmptyString) return error;
    }
    return VError(0);
  });
}

// Pictures.

VArrayImage::VArrayImage(int32_t count) { SetCount(count, false); }

VArrayImage::VArrayImage(const VArrayImage& source) : VArrayOwnedObjects(source) { CloneElements(); }

VArrayImage::~VArrayImage() { DisposeElements(1, fCount); }

VValue* VArrayImage::Clone() const { return new VArrayImage(*this); }

void VArrayImage::SetObjectElement(VValue* object, int32_t index) {
  int32_t at = ResolveIndex(index);
  if (at == 0 || (object != nullptr && object->GetValueKind() != kValueKind_ImageData)) {
    delete object;
    return;
  }
  PutObject(at, object);
}

void VArrayImage::GetValue(VValue& destination, int32_t) const { destination.AssignValue(*this, -1); }

void VArrayImage::CopyTo(VValue& destination, int32_t index) const {
  VValue* e = ObjectAt(index);
  if (e != nullptr) destination.AssignValue(*e, -1);
  else destination.Clear();
}

void VArrayImage::AssignValue(const VValue& source, int32_t index) {
  if (source.GetValueKind() == kValueKind_ImageData) SetImage(source.Clone(), index);
  else SetImage(nullptr, index);
}

int32_t VArrayImage::CompareTo(const VValue&) const { return kValuesNotComparable; }
int32_t VArrayImage::FindValue(const VValue&, int32_t, bool, int32_t) const { return -1; }
int32_t VArrayImage::CompareElements(const void*, const void*) const { return kValuesNotComparable; }

void VArrayString::AppendStringList(VResourceFile& file, int16_t listId) { file.AppendIndStrings(listId, *this); }

void VArrayString::LoadStringList(VResourceFile& file, int16_t listId) {
  SetCount(0, false);
  AppendStringList(file, listId);
}

}  // namespace oldmosa
