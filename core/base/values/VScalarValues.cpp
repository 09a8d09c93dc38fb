// Scalar values: conversions, comparisons, stream and memory forms, calendar arithmetic.
#include "core/base/values/VScalarValues.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "core/base/streams/VStream.h"
#include "core/base/strings/VString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/EngineHostLink.h"
#include "core/base/values/RealConversion.h"

namespace oldmosa {

namespace {

const VString* FormatString(const VValue* format) {
  if (format == nullptr || format->GetValueKind() != kValueKind_String) return nullptr;
  return static_cast<const VString*>(format);
}

int32_t Compare64(int64_t a, int64_t b) { return a > b ? 1 : a < b ? -1 : 0; }

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Writes the stream form; an absent storage writes zeros of the same width.
template <class T>
T ValueOr(const T* storage) { return storage != nullptr ? *storage : T{}; }

VError StreamPrefix(VStream* stream, uint32_t tag, int32_t kind) {
  if (tag == kValueStreamTag) stream->PutLong(kind);
  return stream->GetError();
}

}  // namespace

// ---- boolean ----

VBoolInMem::VBoolInMem(uint8_t* storage, bool clear) : fStorage(storage) { if (clear) Clear(); }
VBoolInMem::~VBoolInMem() = default;
VValue* VBoolInMem::Clone() const { return new VBoolean(ValueOr(fStorage) != 0); }
bool VBoolInMem::IsConvertible() const { return true; }
bool VBoolInMem::IsNumeric() const { return false; }
void VBoolInMem::Clear() { FromBoolean(0, kCurrentElement); }
int32_t VBoolInMem::GetValueKind() const { return kValueKind_Boolean; }
bool VBoolInMem::GetBoolean(int32_t) const { return ValueOr(fStorage) != 0; }
int16_t VBoolInMem::GetWord(int32_t) const { return ValueOr(fStorage); }
int32_t VBoolInMem::GetLong(int32_t) const { return ValueOr(fStorage); }
int64_t VBoolInMem::GetLong8(int32_t) const { return ValueOr(fStorage); }
int32_t VBoolInMem::GetHour(int32_t) const { return ValueOr(fStorage); }
double VBoolInMem::GetReal(int32_t) const { return ValueOr(fStorage); }
void VBoolInMem::GetValue(VValue& d, int32_t) const { d.FromLong(ValueOr(fStorage), kCurrentElement); }
void VBoolInMem::GetString(VString& d, const VValue* format, int32_t) const {
  d.FromBoolean(ValueOr(fStorage), kCurrentElement);
  if (const VString* f = FormatString(format)) VString::ApplyTextFormat(d, *f);
}
void VBoolInMem::CopyTo(VValue& d, int32_t) const { d.FromBoolean(ValueOr(fStorage), kCurrentElement); }
void VBoolInMem::FromBoolean(uint8_t v, int32_t) {
  if (fStorage != nullptr) *fStorage = v;
  SetNull(false, kCurrentElement);
}
void VBoolInMem::FromWord(int16_t v, int32_t) { FromBoolean(v != 0, kCurrentElement); }
void VBoolInMem::FromLong(int32_t v, int32_t) { FromBoolean(v != 0, kCurrentElement); }
void VBoolInMem::FromLong8(uint32_t lo, int32_t hi, int32_t) { FromBoolean((lo | uint32_t(hi)) != 0, kCurrentElement); }
void VBoolInMem::FromHour(int32_t s, int32_t) { FromBoolean(s != 0, kCurrentElement); }
void VBoolInMem::FromReal(double d, int32_t) { FromBoolean(d != 0.0, kCurrentElement); }
void VBoolInMem::FromValue(const VValue& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (!IsNull(kCurrentElement) && fStorage != nullptr) *fStorage = src.GetLong(kCurrentElement) != 0;
}
void VBoolInMem::FromString(const VString& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (fStorage != nullptr) *fStorage = src.GetBoolean(kCurrentElement);
}
void VBoolInMem::AssignValue(const VValue& src, int32_t) {
  if (fStorage != nullptr) *fStorage = src.GetBoolean(kCurrentElement);
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
}
int32_t VBoolInMem::CompareTo(const VValue& other) const {
  bool v = ValueOr(fStorage) != 0;
  if (other.GetBoolean(kCurrentElement) == v) return 0;
  return v ? 1 : -1;
}
const void* VBoolInMem::LoadFromPtr(const void* a) {
  if (fStorage != nullptr) std::memcpy(fStorage, a, 1);
  SetNull(false, kCurrentElement);
  return static_cast<const uint8_t*>(a) + 1;
}
void* VBoolInMem::SaveToPtr(void* a) const {
  uint8_t v = ValueOr(fStorage);
  std::memcpy(a, &v, 1);
  return static_cast<uint8_t*>(a) + 1;
}
int32_t VBoolInMem::GetDataSize() const { return 1; }
VError VBoolInMem::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  int16_t word = stream->ReadWord();
  if (fStorage != nullptr) *fStorage = word != 0;
  return stream->GetError();
}
VError VBoolInMem::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  StreamPrefix(stream, tag, kValueKind_Boolean);
  stream->PutWord(ValueOr(fStorage));
  return stream->GetError();
}

// ---- word ----

VWordInMem::VWordInMem(int16_t* storage, bool clear) : fStorage(storage) { if (clear) Clear(); }
VWordInMem::~VWordInMem() = default;
VValue* VWordInMem::Clone() const { return new VWord(ValueOr(fStorage)); }
bool VWordInMem::IsConvertible() const { return true; }
bool VWordInMem::IsNumeric() const { return true; }
void VWordInMem::Clear() { FromWord(0, kCurrentElement); }
int32_t VWordInMem::GetValueKind() const { return kValueKind_Word; }
bool VWordInMem::GetBoolean(int32_t) const { return ValueOr(fStorage) != 0; }
int16_t VWordInMem::GetWord(int32_t) const { return ValueOr(fStorage); }
int32_t VWordInMem::GetLong(int32_t) const { return ValueOr(fStorage); }
int64_t VWordInMem::GetLong8(int32_t) const { return ValueOr(fStorage); }
int32_t VWordInMem::GetHour(int32_t) const { return ValueOr(fStorage); }
double VWordInMem::GetReal(int32_t) const { return ValueOr(fStorage); }
void VWordInMem::GetValue(VValue& d, int32_t) const { d.FromWord(ValueOr(fStorage), kCurrentElement); }
void VWordInMem::GetString(VString& d, const VValue* format, int32_t) const {
  d.FromWord(ValueOr(fStorage), kCurrentElement);
  if (const VString* f = FormatString(format)) VString::ApplyNumberFormat(d, *f);
}
void VWordInMem::CopyTo(VValue& d, int32_t) const { d.FromWord(ValueOr(fStorage), kCurrentElement); }
void VWordInMem::FromBoolean(uint8_t v, int32_t) { FromWord(v, kCurrentElement); }
void VWordInMem::FromWord(int16_t v, int32_t) {
  if (fStorage != nullptr) *fStorage = v;
  SetNull(false, kCurrentElement);
}
void VWordInMem::FromLong(int32_t v, int32_t) { FromWord(LowWord(v), kCurrentElement); }
void VWordInMem::FromLong8(uint32_t lo, int32_t, int32_t) { FromWord(LowWord(int32_t(lo)), kCurrentElement); }
void VWordInMem::FromHour(int32_t s, int32_t) { FromWord(LowWord(s), kCurrentElement); }
void VWordInMem::FromReal(double d, int32_t) { FromWord(LowWord(TruncRealToLong(d)), kCurrentElement); }
void VWordInMem::FromValue(const VValue& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (!IsNull(kCurrentElement) && fStorage != nullptr) *fStorage = LowWord(src.GetLong(kCurrentElement));
}
void VWordInMem::FromString(const VString& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (!IsNull(kCurrentElement) && fStorage != nullptr) *fStorage = src.GetWord(kCurrentElement);
}
void VWordInMem::AssignValue(const VValue& src, int32_t) {
  if (fStorage != nullptr) *fStorage = src.GetWord(kCurrentElement);
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
}
int32_t VWordInMem::CompareTo(const VValue& other) const { return Compare64(ValueOr(fStorage), other.GetLong(kCurrentElement)); }
const void* VWordInMem::LoadFromPtr(const void* a) {
  if (fStorage != nullptr) std::memcpy(fStorage, a, 2);
  SetNull(false, kCurrentElement);
  return static_cast<const uint8_t*>(a) + 2;
}
void* VWordInMem::SaveToPtr(void* a) const {
  int16_t v = ValueOr(fStorage);
  std::memcpy(a, &v, 2);
  return static_cast<uint8_t*>(a) + 2;
}
int32_t VWordInMem::GetDataSize() const { return 2; }
VError VWordInMem::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  if (fStorage == nullptr) {
    stream->SetPosByOffset(2);
  } else {
    *fStorage = stream->ReadWord();
  }
  return stream->GetError();
}
VError VWordInMem::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  StreamPrefix(stream, tag, kValueKind_Word);
  stream->PutWord(ValueOr(fStorage));
  return stream->GetError();
}

// ---- long ----

VLongInMem::VLongInMem(int32_t* storage, bool clear) : fStorage(storage) { if (clear) Clear(); }
VLongInMem::~VLongInMem() = default;
VValue* VLongInMem::Clone() const { return new VLong(ValueOr(fStorage)); }
bool VLongInMem::IsConvertible() const { return true; }
bool VLongInMem::IsNumeric() const { return true; }
void VLongInMem::Clear() { FromLong(0, kCurrentElement); }
int32_t VLongInMem::GetValueKind() const { return kValueKind_Long; }
bool VLongInMem::GetBoolean(int32_t) const { return ValueOr(fStorage) != 0; }
int16_t VLongInMem::GetWord(int32_t) const { return LowWord(ValueOr(fStorage)); }
int32_t VLongInMem::GetLong(int32_t) const { return ValueOr(fStorage); }
int64_t VLongInMem::GetLong8(int32_t) const { return ValueOr(fStorage); }
int32_t VLongInMem::GetHour(int32_t) const { return ValueOr(fStorage); }
double VLongInMem::GetReal(int32_t) const { return ValueOr(fStorage); }
void VLongInMem::GetValue(VValue& d, int32_t) const { d.FromLong(ValueOr(fStorage), kCurrentElement); }
void VLongInMem::GetString(VString& d, const VValue* format, int32_t) const {
  d.FromLong(ValueOr(fStorage), kCurrentElement);
  if (const VString* f = FormatString(format)) VString::ApplyNumberFormat(d, *f);
}
void VLongInMem::CopyTo(VValue& d, int32_t) const { d.FromLong(ValueOr(fStorage), kCurrentElement); }
void VLongInMem::FromBoolean(uint8_t v, int32_t) { FromLong(v, kCurrentElement); }
void VLongInMem::FromWord(int16_t v, int32_t) { FromLong(v, kCurrentElement); }
void VLongInMem::FromLong(int32_t v, int32_t) {
  if (fStorage != nullptr) *fStorage = v;
  SetNull(false, kCurrentElement);
}
void VLongInMem::FromLong8(uint32_t lo, int32_t, int32_t) { FromLong(int32_t(lo), kCurrentElement); }
void VLongInMem::FromHour(int32_t s, int32_t) { FromLong(s, kCurrentElement); }
void VLongInMem::FromReal(double d, int32_t) { FromLong(TruncRealToLong(d), kCurrentElement); }
void VLongInMem::FromValue(const VValue& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (!IsNull(kCurrentElement) && fStorage != nullptr) *fStorage = src.GetLong(kCurrentElement);
}
void VLongInMem::FromString(const VString& src, int32_t) { FromValue(src, kCurrentElement); }
void VLongInMem::AssignValue(const VValue& src, int32_t) {
  if (fStorage != nullptr) *fStorage = src.GetLong(kCurrentElement);
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
}
int32_t VLongInMem::CompareTo(const VValue& other) const { return Compare64(ValueOr(fStorage), other.GetLong(kCurrentElement)); }
const void* VLongInMem::LoadFromPtr(const void* a) {
  if (fStorage != nullptr) std::memcpy(fStorage, a, 4);
  SetNull(false, kCurrentElement);
  return static_cast<const uint8_t*>(a) + 4;
}
void* VLongInMem::SaveToPtr(void* a) const {
  int32_t v = ValueOr(fStorage);
  std::memcpy(a, &v, 4);
  return static_cast<uint8_t*>(a) + 4;
}
int32_t VLongInMem::GetDataSize() const { return 4; }
VError VLongInMem::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  if (fStorage == nullptr)
    stream->SetPosByOffset(4);
  else
    *fStorage = stream->ReadLong();
  return stream->GetError();
}
VError VLongInMem::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  StreamPrefix(stream, tag, kValueKind_Long);
  stream->PutLong(ValueOr(fStorage));
  return stream->GetError();
}

// ---- long8 ----

VLong8InMem::VLong8InMem(int64_t* storage, bool clear) : fStorage(storage) { if (clear) Clear(); }
VLong8InMem::~VLong8InMem() = default;
VValue* VLong8InMem::Clone() const { return new VLong8(ValueOr(fStorage)); }
bool VLong8InMem::IsConvertible() const { return true; }
bool VLong8InMem::IsNumeric() const { return true; }
void VLong8InMem::Clear() { FromLong8(0, 0, kCurrentElement); }
int32_t VLong8InMem::GetValueKind() const { return kValueKind_Long8; }
bool VLong8InMem::GetBoolean(int32_t) const { return ValueOr(fStorage) != 0; }
int16_t VLong8InMem::GetWord(int32_t) const { return LowWord(int32_t(uint32_t(uint64_t(ValueOr(fStorage))))); }
int32_t VLong8InMem::GetLong(int32_t) const { return int32_t(uint32_t(uint64_t(ValueOr(fStorage)))); }
int64_t VLong8InMem::GetLong8(int32_t) const { return ValueOr(fStorage); }
int32_t VLong8InMem::GetHour(int32_t index) const { return GetLong(index); }
double VLong8InMem::GetReal(int32_t) const {
  uint64_t bits = uint64_t(ValueOr(fStorage));
  return double(uint32_t(bits)) + double(int32_t(uint32_t(bits >> 32))) * 4294967296.0;
}
void VLong8InMem::GetValue(VValue& d, int32_t) const {
  uint64_t bits = uint64_t(ValueOr(fStorage));
  d.FromLong8(uint32_t(bits), int32_t(uint32_t(bits >> 32)), kCurrentElement);
}
void VLong8InMem::GetString(VString& d, const VValue* format, int32_t) const {
  GetValue(d, kCurrentElement);
  if (const VString* f = FormatString(format)) VString::ApplyNumberFormat(d, *f);
}
void VLong8InMem::CopyTo(VValue& d, int32_t index) const { GetValue(d, index); }
void VLong8InMem::FromBoolean(uint8_t v, int32_t) { FromLong8(v, 0, kCurrentElement); }
void VLong8InMem::FromWord(int16_t v, int32_t) { FromLong8(uint32_t(int32_t(v)), v < 0 ? -1 : 0, kCurrentElement); }
void VLong8InMem::FromLong(int32_t v, int32_t) { FromLong8(uint32_t(v), v < 0 ? -1 : 0, kCurrentElement); }
void VLong8InMem::FromLong8(uint32_t lo, int32_t hi, int32_t) {
  if (fStorage != nullptr) *fStorage = JoinLong8(lo, hi);
  SetNull(false, kCurrentElement);
}
void VLong8InMem::FromHour(int32_t s, int32_t index) { FromLong(s, index); }
void VLong8InMem::FromReal(double d, int32_t) {
  int64_t v = TruncRealToLong8(d);
  FromLong8(uint32_t(uint64_t(v)), int32_t(uint32_t(uint64_t(v) >> 32)), kCurrentElement);
}
void VLong8InMem::FromValue(const VValue& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (!IsNull(kCurrentElement) && fStorage != nullptr) *fStorage = src.GetLong8(kCurrentElement);
}
void VLong8InMem::FromString(const VString& src, int32_t) { FromValue(src, kCurrentElement); }
void VLong8InMem::AssignValue(const VValue& src, int32_t) {
  if (fStorage != nullptr) *fStorage = src.GetLong8(kCurrentElement);
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
}
int32_t VLong8InMem::CompareTo(const VValue& other) const { return Compare64(ValueOr(fStorage), other.GetLong8(kCurrentElement)); }
const void* VLong8InMem::LoadFromPtr(const void* a) {
  if (fStorage != nullptr) std::memcpy(fStorage, a, 8);
  SetNull(false, kCurrentElement);
  return static_cast<const uint8_t*>(a) + 8;
}
void* VLong8InMem::SaveToPtr(void* a) const {
  int64_t v = ValueOr(fStorage);
  std::memcpy(a, &v, 8);
  return static_cast<uint8_t*>(a) + 8;
}
int32_t VLong8InMem::GetDataSize() const { return 8; }
VError VLong8InMem::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  if (fStorage == nullptr)
    stream->SetPosByOffset(8);
  else
    *fStorage = stream->ReadLong8();
  return stream->GetError();
}
VError VLong8InMem::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  StreamPrefix(stream, tag, kValueKind_Long8);
  stream->PutLong8(ValueOr(fStorage));
  return stream->GetError();
}

// ---- real ----

VRealInMem::VRealInMem(double* storage, bool clear) : fStorage(storage) { if (clear) Clear(); }
VRealInMem::~VRealInMem() = default;
VValue* VRealInMem::Clone() const { return new VReal(ValueOr(fStorage)); }
bool VRealInMem::IsConvertible() const { return true; }
bool VRealInMem::IsNumeric() const { return true; }
void VRealInMem::Clear() { FromReal(0.0, kCurrentElement); }
int32_t VRealInMem::GetValueKind() const { return kValueKind_Real; }
bool VRealInMem::GetBoolean(int32_t) const { return ValueOr(fStorage) != 0.0; }
int16_t VRealInMem::GetWord(int32_t) const { return LowWord(TruncRealToLong(ValueOr(fStorage))); }
int32_t VRealInMem::GetLong(int32_t) const { return TruncRealToLong(ValueOr(fStorage)); }
int64_t VRealInMem::GetLong8(int32_t) const { return TruncRealToLong8(ValueOr(fStorage)); }
int32_t VRealInMem::GetHour(int32_t) const { return TruncRealToLong(ValueOr(fStorage)); }
double VRealInMem::GetReal(int32_t) const { return ValueOr(fStorage); }
void VRealInMem::GetValue(VValue& d, int32_t) const { d.FromReal(ValueOr(fStorage), kCurrentElement); }
void VRealInMem::GetString(VString& d, const VValue* format, int32_t) const {
  d.FromRealFormatted(ValueOr(fStorage), 3, -1);
  if (const VString* f = FormatString(format)) VString::ApplyNumberFormat(d, *f);
}
void VRealInMem::CopyTo(VValue& d, int32_t) const { d.FromReal(ValueOr(fStorage), kCurrentElement); }
void VRealInMem::FromBoolean(uint8_t v, int32_t) { FromReal(v, kCurrentElement); }
void VRealInMem::FromWord(int16_t v, int32_t) { FromReal(v, kCurrentElement); }
void VRealInMem::FromLong(int32_t v, int32_t) { FromReal(v, kCurrentElement); }
void VRealInMem::FromLong8(uint32_t lo, int32_t hi, int32_t) { FromReal(double(lo) + double(hi) * 4294967296.0, kCurrentElement); }
void VRealInMem::FromHour(int32_t s, int32_t) { FromReal(s, kCurrentElement); }
void VRealInMem::FromReal(double d, int32_t) {
  if (fStorage != nullptr) *fStorage = d;
  SetNull(false, kCurrentElement);
}
void VRealInMem::FromValue(const VValue& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (!IsNull(kCurrentElement) && fStorage != nullptr) *fStorage = src.GetReal(kCurrentElement);
}
void VRealInMem::FromString(const VString& src, int32_t) { FromValue(src, kCurrentElement); }
void VRealInMem::AssignValue(const VValue& src, int32_t) {
  if (fStorage != nullptr) *fStorage = src.GetReal(kCurrentElement);
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
}
int32_t VRealInMem::CompareTo(const VValue& other) const {
  double v = ValueOr(fStorage), o = other.GetReal(kCurrentElement);
  if (v == o) return 0;
  return o < v ? 1 : -1;
}
const void* VRealInMem::LoadFromPtr(const void* a) {
  if (fStorage != nullptr) std::memcpy(fStorage, a, 8);
  SetNull(false, kCurrentElement);
  return static_cast<const uint8_t*>(a) + 8;
}
void* VRealInMem::SaveToPtr(void* a) const {
  double v = ValueOr(fStorage);
  std::memcpy(a, &v, 8);
  return static_cast<uint8_t*>(a) + 8;
}
int32_t VRealInMem::GetDataSize() const { return 8; }
VError VRealInMem::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  // Reading also skips the right width (10 bytes from a source of code 0, else 8).
  double v = stream->ReadReal();
  if (fStorage != nullptr) *fStorage = v;
  return stream->GetError();
}
VError VRealInMem::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  StreamPrefix(stream, tag, kValueKind_Real);
  stream->PutReal(ValueOr(fStorage));
  return stream->GetError();
}

// ---- hour ----

VHourInMem::VHourInMem(int32_t* storage, bool clear) : fStorage(storage) { if (clear) Clear(); }
VHourInMem::~VHourInMem() = default;
VValue* VHourInMem::Clone() const { return new VHour(Stored()); }
bool VHourInMem::IsConvertible() const { return true; }
bool VHourInMem::IsNumeric() const { return false; }
void VHourInMem::Clear() { FromHour(0, kCurrentElement); }
int32_t VHourInMem::GetValueKind() const { return kValueKind_Hour; }
bool VHourInMem::GetBoolean(int32_t) const { return false; }
int16_t VHourInMem::GetWord(int32_t) const { return LowWord(Stored()); }
int32_t VHourInMem::GetLong(int32_t) const { return Stored(); }
int64_t VHourInMem::GetLong8(int32_t) const { return Stored(); }
int32_t VHourInMem::GetHour(int32_t) const { return Stored(); }
double VHourInMem::GetReal(int32_t) const { return Stored(); }
void VHourInMem::GetValue(VValue& d, int32_t) const { d.FromLong(Stored(), kCurrentElement); }
void VHourInMem::GetString(VString& d, const VValue* format, int32_t) const {
  int32_t code = format != nullptr ? format->GetLong(kCurrentElement) : 0;
  d.FromHourFormatted(Stored(), int16_t(LowWord(code)));
}
void VHourInMem::CopyTo(VValue& d, int32_t) const { d.FromHour(Stored(), kCurrentElement); }
void VHourInMem::FromBoolean(uint8_t, int32_t) {}
void VHourInMem::FromWord(int16_t v, int32_t) { FromHour(v, kCurrentElement); }
void VHourInMem::FromLong(int32_t v, int32_t) { FromHour(v, kCurrentElement); }
void VHourInMem::FromLong8(uint32_t lo, int32_t, int32_t) { FromHour(int32_t(lo), kCurrentElement); }
void VHourInMem::FromHour(int32_t s, int32_t) {
  if (fStorage != nullptr) *fStorage = s;
  SetNull(false, kCurrentElement);
}
void VHourInMem::FromReal(double d, int32_t) { FromHour(TruncRealToLong(d), kCurrentElement); }
void VHourInMem::FromValue(const VValue& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (!IsNull(kCurrentElement) && fStorage != nullptr) *fStorage = src.GetLong(kCurrentElement);
}
void VHourInMem::FromString(const VString& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (!IsNull(kCurrentElement) && fStorage != nullptr) *fStorage = TruncRealToLong(src.GetReal(kCurrentElement));
}
void VHourInMem::AssignValue(const VValue& src, int32_t) {
  if (fStorage != nullptr) *fStorage = src.GetHour(kCurrentElement);
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
}
int32_t VHourInMem::CompareTo(const VValue& other) const { return Compare64(Stored(), other.GetHour(kCurrentElement)); }
const void* VHourInMem::LoadFromPtr(const void* a) {
  if (fStorage != nullptr) std::memcpy(fStorage, a, 4);
  SetNull(false, kCurrentElement);
  return static_cast<const uint8_t*>(a) + 4;
}
void* VHourInMem::SaveToPtr(void* a) const {
  int32_t v = Stored();
  std::memcpy(a, &v, 4);
  return static_cast<uint8_t*>(a) + 4;
}
int32_t VHourInMem::GetDataSize() const { return 4; }
VError VHourInMem::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  if (fStorage == nullptr)
    stream->SetPosByOffset(4);
  else
    *fStorage = stream->ReadLong();
  return stream->GetError();
}
VError VHourInMem::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  StreamPrefix(stream, tag, kValueKind_Hour);
  stream->PutLong(Stored());
  return stream->GetError();
}

int16_t VHourInMem::GetHours() const { return LowWord(Stored() / 3600); }
int16_t VHourInMem::GetMinutes() const { return LowWord(Stored() / 60 - (Stored() / 3600) * 60); }
int16_t VHourInMem::GetSeconds() const { return LowWord(Stored() % 60); }

void VHourInMem::SetHours(int16_t h) {
  if (fStorage != nullptr) *fStorage = int32_t(h) * 3600 + GetMinutes() * 60 + Stored() % 60;
}
void VHourInMem::SetMinutes(int16_t m) {
  if (fStorage != nullptr) *fStorage = (Stored() / 3600) * 3600 + int32_t(m) * 60 + Stored() % 60;
}
void VHourInMem::SetSeconds(int16_t x) {
  if (fStorage != nullptr) *fStorage = (Stored() / 3600) * 3600 + GetMinutes() * 60 + x;
}
void VHourInMem::SetNow() {
  std::tm now = LocalNow();
  if (fStorage != nullptr) *fStorage = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
  SetNull(false, kCurrentElement);
}

void VHourInMem::ToISOString(VString& destination) const {
  destination.FromHourFormatted(Stored(), 1);
  VStr<15> prefix("0000-00-00T");
  destination.Insert(prefix, 1);
}

namespace {
// Characters [first, first + count) of the text (1-based) read as a decimal number.
int32_t NumberAt(const VString& text, int32_t first, int32_t count) {
  VStr<15> part;
  for (int32_t i = first; i < first + count && i <= text.GetLength(); ++i) part.AppendUniChar(text.GetUniChar(i));
  return part.GetLong(kCurrentElement);
}
}  // namespace

void VHourInMem::FromISOString(const VString& source) {
  SetNull(source.IsNull(kCurrentElement), kCurrentElement);
  if (IsNull(kCurrentElement) || fStorage == nullptr) return;
  int32_t h = NumberAt(source, 12, 2), m = NumberAt(source, 15, 2), s = NumberAt(source, 18, 2);
  *fStorage = h * 3600 + m * 60 + s;
}

// ---- date ----

VDateInMem::VDateInMem(VDayMonthYear* storage, bool clear) : fStorage(storage) { if (clear) Clear(); }
VDateInMem::~VDateInMem() = default;
VValue* VDateInMem::Clone() const { return new VDate(Stored()); }
bool VDateInMem::IsConvertible() const { return true; }
bool VDateInMem::IsNumeric() const { return false; }
void VDateInMem::Clear() {
  if (fStorage != nullptr) *fStorage = VDayMonthYear{};
  SetNull(false, kCurrentElement);
}
int32_t VDateInMem::GetValueKind() const { return kValueKind_Date; }
bool VDateInMem::GetBoolean(int32_t) const { return false; }
int16_t VDateInMem::GetWord(int32_t) const { return 0; }
int32_t VDateInMem::GetLong(int32_t) const { return 0; }
int64_t VDateInMem::GetLong8(int32_t) const { return 0; }
int32_t VDateInMem::GetHour(int32_t) const { return 0; }
double VDateInMem::GetReal(int32_t) const { return 0.0; }
void VDateInMem::GetDate(VDayMonthYear& date, int32_t) const { date = Stored(); }
void VDateInMem::GetValue(VValue& d, int32_t) const { d.AssignValue(*this, kCurrentElement); }
void VDateInMem::GetString(VString& d, const VValue* format, int32_t) const {
  int32_t code = format != nullptr ? format->GetLong(kCurrentElement) : 0;
  d.FromDateFormatted(Stored(), LowWord(code));
}
void VDateInMem::CopyTo(VValue& d, int32_t) const { d.FromDate(Stored(), kCurrentElement); }
void VDateInMem::FromBoolean(uint8_t, int32_t) {}
void VDateInMem::FromWord(int16_t, int32_t) {}
void VDateInMem::FromLong(int32_t, int32_t) {}
void VDateInMem::FromLong8(uint32_t, int32_t, int32_t) {}
void VDateInMem::FromHour(int32_t, int32_t) {}
void VDateInMem::FromReal(double, int32_t) {}
void VDateInMem::FromDate(const VDayMonthYear& date, int32_t) {
  if (fStorage != nullptr) {
    *fStorage = date;
    Normalize();
  }
  SetNull(false, kCurrentElement);
}
void VDateInMem::FromValue(const VValue&, int32_t) {}
void VDateInMem::FromString(const VString& src, int32_t) {
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (IsNull(kCurrentElement) || fStorage == nullptr) return;
  src.GetDate(*fStorage, kCurrentElement);
  Normalize();
}
void VDateInMem::AssignValue(const VValue& src, int32_t) {
  if (fStorage != nullptr) src.GetDate(*fStorage, kCurrentElement);
  SetNull(src.IsNull(kCurrentElement), kCurrentElement);
  if (!IsNull(kCurrentElement)) Normalize();
}
int32_t VDateInMem::CompareTo(const VValue& other) const {
  VDayMonthYear o;
  other.GetDate(o, kCurrentElement);
  return CompareDate(o);
}
const void* VDateInMem::LoadFromPtr(const void* a) {
  const uint8_t* p = static_cast<const uint8_t*>(a);
  if (fStorage != nullptr) {
    std::memcpy(&fStorage->day, p, 2);
    std::memcpy(&fStorage->month, p + 2, 2);
    std::memcpy(&fStorage->year, p + 4, 2);
  }
  SetNull(false, kCurrentElement);
  return p + 6;
}
void* VDateInMem::SaveToPtr(void* a) const {
  uint8_t* p = static_cast<uint8_t*>(a);
  VDayMonthYear d = Stored();
  std::memcpy(p, &d.day, 2);
  std::memcpy(p + 2, &d.month, 2);
  std::memcpy(p + 4, &d.year, 2);
  return p + 6;
}
int32_t VDateInMem::GetDataSize() const { return 6; }
VError VDateInMem::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  if (fStorage == nullptr) {
    stream->SetPosByOffset(6);
  } else {
    fStorage->year = stream->ReadWord();
    fStorage->month = stream->ReadWord();
    fStorage->day = stream->ReadWord();
  }
  return stream->GetError();
}
VError VDateInMem::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  StreamPrefix(stream, tag, kValueKind_Date);
  VDayMonthYear d = Stored();
  stream->PutWord(d.year);
  stream->PutWord(d.month);
  stream->PutWord(d.day);
  return stream->GetError();
}

namespace {
bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int32_t MonthLength(int32_t month, int32_t year) {
  static const int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kLengths[month - 1];
}
// Integer floor division.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}  // namespace

bool VDateInMem::IsValid() const {
  VDayMonthYear d = Stored();
  return d.year > 0 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= MonthLength(d.month, d.year);
}

int32_t VDateInMem::DayNumberOf(int32_t d, int32_t m, int32_t y) {
  static const int32_t kOffsets[12] = {306, 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};
  if (m < 1 || m > 12) return 0;
  double yp = m <= 2 ? y - 1 : y;
  double n = kOffsets[m - 1] + d + 365.0 * yp + std::floor(yp * 0.25) - std::floor(yp / 100.0) +
             std::floor(yp / 400.0) + 1721118.0;
  return TruncRealToLong(n);
}

int32_t VDateInMem::GetDayNumber() const {
  VDayMonthYear d = Stored();
  return DayNumberOf(d.day, d.month, d.year);
}

void VDateInMem::SetDayNumber(int32_t n) {
  if (fStorage == nullptr) return;
  double a = double(n) - 1721118.0;
  double t = 100.0 * a - 25.0;
  double x = std::floor(t / 3652425.0);
  double c = x - std::floor(0.25 * x);
  double y = std::floor((t + 100.0 * c) / 36525.0);
  int64_t e = int64_t(c + a - 365.0 * y - std::floor(0.25 * y));
  int64_t m = (5 * e + 456) / 153;
  int64_t d = e - (153 * m - 457) / 5;
  int64_t year = int64_t(y);
  if (m > 12) {
    year += 1;
    m -= 12;
  }
  fStorage->year = LowWord(int32_t(year));
  fStorage->month = LowWord(int32_t(m));
  fStorage->day = LowWord(int32_t(d));
}

int64_t VDateInMem::ToSeconds() const {
  VDayMonthYear r = Stored();
  int64_t day = r.day, month = r.month, year = r.year;
  if (year == 0 && month == 0 && day == 0) return 0;
  if (day == 0) {
    month -= 1;
    if (month == 0) {
      month = 12;
      year -= 1;
    }
    if (month >= 1 && month <= 12) day = MonthLength(int32_t(month), int32_t(year));
  }
  int64_t q = FloorDiv(month - 1, 12);
  year += q;
  month -= 12 * q;
  bool negative = year < 0;
  if (negative) year = -year - 1;
  int64_t days = int64_t(DayNumberOf(int32_t(day), int32_t(month), int32_t(year))) - DayNumberOf(1, 1, 0);
  int64_t result = days * 86400;
  return negative ? -result : result;
}

void VDateInMem::FromSeconds(int64_t seconds) { SetDayNumber(int32_t(DayNumberOf(1, 1, 0) + seconds / 86400)); }

void VDateInMem::Normalize() { FromSeconds(ToSeconds()); }

void VDateInMem::Add(int16_t years, int16_t months, int16_t days) {
  if (fStorage == nullptr) return;
  fStorage->year = LowWord(fStorage->year + years);
  fStorage->month = LowWord(fStorage->month + months);
  fStorage->day = LowWord(fStorage->day + days);
  Normalize();
}

int32_t VDateInMem::CompareDate(const VDayMonthYear& o) const {
  VDayMonthYear d = Stored();
  if (d.year != o.year) return d.year > o.year ? 1 : -1;
  if (d.month != o.month) return d.month > o.month ? 1 : -1;
  if (d.day != o.day) return d.day > o.day ? 1 : -1;
  return 0;
}

int32_t VDateInMem::GetDayOfWeek() const {
  // Day number + 2 is 0 on Sundays.
  return int32_t(((int64_t(GetDayNumber()) + 2) % 7 + 7) % 7);
}

void VDateInMem::SetToday() {
  std::tm now = LocalNow();
  if (fStorage != nullptr) {
    fStorage->year = LowWord(now.tm_year + 1900);
    fStorage->month = LowWord(now.tm_mon + 1);
    fStorage->day = LowWord(now.tm_mday);
  }
  SetNull(false, kCurrentElement);
}

void VDateInMem::ToISOString(VString& destination) const {
  VDayMonthYear d = Stored();
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT00:00:00", int(d.year), int(d.month), int(d.day));
  destination.FromCString(text, kCharSet_Mac);
}

void VDateInMem::FromISOString(const VString& source) {
  SetNull(source.IsNull(kCurrentElement), kCurrentElement);
  if (IsNull(kCurrentElement) || fStorage == nullptr) return;
  fStorage->year = LowWord(NumberAt(source, 1, 4));
  fStorage->month = LowWord(NumberAt(source, 6, 2));
  fStorage->day = LowWord(NumberAt(source, 9, 2));
  if (!IsValid()) *fStorage = VDayMonthYear{};
}

// ---- owning forms ----

VBoolean::VBoolean(bool value) : VBoolInMem(&fValue, false) {
  SetNull(false, kCurrentElement);
  fValue = value ? 1 : 0;
}
VBoolean::VBoolean(const VBoolean& other) : VBoolInMem(&fValue, false), fValue(other.fValue) {}
VBoolean::~VBoolean() = default;

VWord::VWord(int16_t value) : VWordInMem(&fValue, false), fValue(value) {}
VWord::VWord(const VWord& other) : VWordInMem(&fValue, false), fValue(other.fValue) {}
VWord::~VWord() = default;

VLong::VLong(int32_t value) : VLongInMem(&fValue, false), fValue(value) {}
VLong::VLong(const VLong& other) : VLongInMem(&fValue, false), fValue(other.fValue) {}
VLong::~VLong() = default;

VLong8::VLong8(int64_t value) : VLong8InMem(&fValue, false), fValue(value) {}
VLong8::VLong8(const VLong8& other) : VLong8InMem(&fValue, false), fValue(other.fValue) {}
VLong8::~VLong8() = default;

VReal::VReal(double value) : VRealInMem(&fValue, false), fValue(value) {}
VReal::VReal(const VReal& other) : VRealInMem(&fValue, false), fValue(other.fValue) {}
VReal::~VReal() = default;

VHour::VHour(int32_t seconds) : VHourInMem(&fValue, false), fValue(seconds) {}
VHour::VHour(const VHour& other) : VHourInMem(&fValue, false), fValue(other.fValue) {}
VHour::~VHour() = default;
void VHour::FromString(const VString& source, int32_t index) { FromLong(ParseTimeText(nullptr, source), index); }

VDate::VDate() : VDateInMem(&fValue, false) {}
VDate::VDate(const VDayMonthYear& date) : VDateInMem(&fValue, false), fValue(date) {}
VDate::VDate(const VDate& other) : VDateInMem(&fValue, false), fValue(other.fValue) {}
VDate::~VDate() = default;

}  // namespace oldmosa
