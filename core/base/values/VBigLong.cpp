// Fixed-width big integers with decimal text, and blobs over memory handles.
#include "core/base/values/VBigLong.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/VUniString.h"

namespace oldmosa {

namespace {

using Bits = unsigned __int128;

Bits MaskOf(int32_t width) { return width >= 16 ? ~Bits(0) : (Bits(1) << (8 * width)) - 1; }

const VBigLongInMem* AsBig(const VValue& v) {
  if (v.GetValueKind() != kValueKind_BigLong) return nullptr;
  return dynamic_cast<const VBigLongInMem*>(&v);
}

}  // namespace

VBigLongInMem::VBigLongInMem(int32_t width, uint8_t* data, bool clear)
    : fWidth(std::clamp(width, 1, kMaxWidth)), fData(data) {
  if (clear) Clear();
}
VBigLongInMem::~VBigLongInMem() = default;

Bits VBigLongInMem::Load() const {
  Bits v = 0;
  if (fData == nullptr) return 0;
  for (int32_t i = fWidth - 1; i >= 0; --i) v = (v << 8) | fData[i];
  return v;
}

void VBigLongInMem::Store(Bits v) {
  if (fData == nullptr) return;
  for (int32_t i = 0; i < fWidth; ++i) {
    fData[i] = uint8_t(v);
    v >>= 8;
  }
}

__int128 VBigLongInMem::Signed() const {
  Bits v = Load();
  if (fWidth < 16 && (v >> (8 * fWidth - 1)) & 1) v |= ~MaskOf(fWidth);
  return static_cast<__int128>(v);
}

VValue* VBigLongInMem::Clone() const { return new VBigLong(*this); }
bool VBigLongInMem::IsConvertible() const { return true; }
bool VBigLongInMem::IsNumeric() const { return true; }
int32_t VBigLongInMem::GetValueKind() const { return kValueKind_BigLong; }
bool VBigLongInMem::GetBoolean(int32_t) const { return uint32_t(Load()) != 0; }
int16_t VBigLongInMem::GetWord(int32_t) const { return static_cast<int16_t>(uint16_t(Load())); }
int32_t VBigLongInMem::GetLong(int32_t) const { return static_cast<int32_t>(uint32_t(Load())); }
int64_t VBigLongInMem::GetLong8(int32_t) const { return static_cast<int64_t>(uint64_t(Signed())); }
int32_t VBigLongInMem::GetHour(int32_t index) const { return GetLong(index); }
double VBigLongInMem::GetReal(int32_t) const { return GetRealFromText(); }

double VBigLongInMem::GetRealFromText() const {
  VStr<80> text;
  GetString(text, nullptr, kCurrentElement);
  return text.GetReal(kCurrentElement);
}

void VBigLongInMem::GetValue(VValue& destination, int32_t) const {
  if (auto* big = const_cast<VBigLongInMem*>(AsBig(destination))) CopyBytes(*big, *this);
}

void VBigLongInMem::GetString(VString& destination, const VValue* format, int32_t) const {
  __int128 v = Signed();
  bool negative = v < 0;
  Bits magnitude = negative ? Bits(0) - Bits(v) : Bits(v);
  if (fWidth < 16) magnitude &= MaskOf(fWidth);
  char buffer[64];
  int32_t at = 63;
  buffer[at] = 0;
  do {
    buffer[--at] = char('0' + int(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) buffer[--at] = '-';
  destination.FromCString(buffer + at, kCharSet_Mac);
  if (format != nullptr && format->GetValueKind() == kValueKind_String)
    VString::ApplyNumberFormat(destination, static_cast<const VString&>(*format));
}

void VBigLongInMem::FromBoolean(uint8_t v, int32_t) { FromLong(v != 0 ? 1 : 0, kCurrentElement); }
void VBigLongInMem::FromWord(int16_t v, int32_t) { FromLong(v, kCurrentElement); }
void VBigLongInMem::FromLong(int32_t v, int32_t) {
  Store(static_cast<Bits>(static_cast<__int128>(v)));
  SetNull(false, kCurrentElement);
}
void VBigLongInMem::FromLong8(uint32_t lo, int32_t hi, int32_t) {
  int64_t v = static_cast<int64_t>((uint64_t(uint32_t(hi)) << 32) | lo);
  Store(static_cast<Bits>(static_cast<__int128>(v)));
  SetNull(false, kCurrentElement);
}

void VBigLongInMem::FromReal(double value, int32_t) {
  // The integer part of the real, written in full and read back as digits.
  double whole = std::trunc(value);
  if (!std::isfinite(whole)) whole = 0.0;
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", whole);
  VStr<255> digits(text);
  FromString(digits, kCurrentElement);
}

void VBigLongInMem::FromValue(const VValue& source, int32_t) {
  SetNull(source.IsNull(kCurrentElement), kCurrentElement);
  if (IsNull(kCurrentElement)) return;
  if (const VBigLongInMem* big = AsBig(source)) CopyBytes(*this, *big);
}

void VBigLongInMem::FromString(const VString& source, int32_t) {
  SetNull(source.IsNull(kCurrentElement), kCurrentElement);
  if (IsNull(kCurrentElement)) return;
  Bits value = 0;
  bool negative = false;
  for (int32_t i = 1; i <= source.GetLength(); ++i) {
    char16_t c = source.GetUniChar(i);
    if (c == u'-')
      negative = true;
    else if (c >= u'0' && c <= u'9')
      value = value * 10 + Bits(c - u'0');
  }
  Store(negative ? Bits(0) - value : value);
}

int32_t VBigLongInMem::CompareTo(const VValue& other) const {
  VLong16 temp;
  other.GetValue(temp, kCurrentElement);
  if (Signed() == temp.Signed()) return 0;
  return IsGreater(*this, temp) ? 1 : -1;
}

const void* VBigLongInMem::LoadFromPtr(const void* address) {
  if (fData != nullptr) std::memcpy(fData, address, size_t(fWidth));
  SetNull(false, kCurrentElement);
  return static_cast<const uint8_t*>(address) + fWidth;
}

void* VBigLongInMem::SaveToPtr(void* address) const {
  if (fData != nullptr)
    std::memcpy(address, fData, size_t(fWidth));
  else
    std::memset(address, 0, size_t(fWidth));
  return static_cast<uint8_t*>(address) + fWidth;
}

int32_t VBigLongInMem::GetDataSize() const { return fWidth; }
VError VBigLongInMem::ReadFromStream(VStream*, uint32_t) { return kErrNotImplemented; }
VError VBigLongInMem::WriteToStream(VStream*, uint32_t) { return kErrNotImplemented; }

void VBigLongInMem::CopyBytes(VBigLongInMem& target, const VBigLongInMem& source) {
  if (target.fData == nullptr) return;
  // A narrower source is sign-extended, so that a negative value keeps its value.
  if (source.fWidth < target.fWidth)
    std::memset(target.fData, source.Signed() < 0 ? 0xFF : 0, size_t(target.fWidth));
  if (source.fData != nullptr)
    std::memcpy(target.fData, source.fData, size_t(std::min(source.fWidth, target.fWidth)));
}

namespace {
int32_t WiderOf(const VBigLongInMem& a, const VBigLongInMem& b) { return std::max(a.GetWidth(), b.GetWidth()); }
}  // namespace

VBigLong* VBigLongInMem::NegateBytes(const VBigLongInMem& x) {
  auto* r = new VBigLong(x.fWidth, 0);
  r->Store(Bits(0) - x.Load());
  return r;
}

VBigLong* VBigLongInMem::AddBytes(const VBigLongInMem& a, const VBigLongInMem& b) {
  auto* r = new VBigLong(WiderOf(a, b), 0);
  r->Store(Bits(a.Signed()) + Bits(b.Signed()));
  return r;
}

VBigLong* VBigLongInMem::SubtractBytes(const VBigLongInMem& a, const VBigLongInMem& b) {
  auto* r = new VBigLong(WiderOf(a, b), 0);
  r->Store(Bits(a.Signed()) - Bits(b.Signed()));
  return r;
}

VBigLong* VBigLongInMem::MultiplyBytes(const VBigLongInMem& a, const VBigLongInMem& b) {
  auto* r = new VBigLong(WiderOf(a, b), 0);
  r->Store(Bits(a.Signed()) * Bits(b.Signed()));
  return r;
}

VBigLong* VBigLongInMem::DivideBytes(const VBigLongInMem& a, const VBigLongInMem& b) {
  const int32_t width = WiderOf(a, b);
  const Bits mask = MaskOf(width);
  auto* r = new VBigLong(width, 0);
  __int128 x = a.Signed(), y = b.Signed();
  bool negX = x < 0, negY = y < 0;
  Bits ux = (negX ? Bits(0) - Bits(x) : Bits(x)) & mask;
  Bits uy = (negY ? Bits(0) - Bits(y) : Bits(y)) & mask;
  Bits q = uy == 0 ? mask : ux / uy;
  r->Store(negX != negY ? Bits(0) - q : q);
  return r;
}

bool VBigLongInMem::IsLess(const VBigLongInMem& a, const VBigLongInMem& b) { return a.Signed() < b.Signed(); }
bool VBigLongInMem::IsGreater(const VBigLongInMem& a, const VBigLongInMem& b) { return a.Signed() > b.Signed(); }

void VBigLongInMem::MultiplyBy(const VBigLongInMem& other) {
  Store(Bits(Signed()) * Bits(other.Signed()));
}

void VBigLongInMem::AddTo(const VBigLongInMem& other) {
  Store(Bits(Signed()) + Bits(other.Signed()));
}

VBigLong::VBigLong(int32_t width, int32_t value) : VBigLongInMem(width, fStorage, false) { FromLong(value, kCurrentElement); }
VBigLong::VBigLong(const VBigLongInMem& other) : VBigLongInMem(other.GetWidth(), fStorage, false) {
  FromValue(other, kCurrentElement);
  SetNull(false, kCurrentElement);
}
VBigLong::VBigLong(const VBigLong& other) : VBigLong(static_cast<const VBigLongInMem&>(other)) {}
VBigLong::~VBigLong() = default;

VLong12::VLong12(int32_t value) : VBigLongInMem(12, fStorage, false) { FromLong(value, kCurrentElement); }
VLong12::~VLong12() = default;

VLong16::VLong16() : VBigLongInMem(16, fStorage, false) {}
VLong16::VLong16(const VBigLongInMem& other) : VBigLongInMem(16, fStorage, false) { FromValue(other, kCurrentElement); }
VLong16::~VLong16() = default;

// ---- blob ----

VBlob::VBlob(const void* data, int32_t length) {
  if (length < 0 || (data == nullptr && length > 0)) return;
  fData = GetMemoryMgr()->NewHandle(length, 0);
  if (fData == nullptr) return;
  fLength = length;
  if (length > 0) std::memcpy(*fData, data, size_t(length));
}

VBlob::~VBlob() {
  if (fData != nullptr) {
    GetMemoryMgr()->UnlockHandle(fData);
    GetMemoryMgr()->DisposeHandle(fData);
  }
}

void* VBlob::LockData() {
  if (fData == nullptr) return nullptr;
  return GetMemoryMgr()->LockHandle(fData);
}

void VBlob::UnlockData() {
  if (fData != nullptr) GetMemoryMgr()->UnlockHandle(fData);
}

VValue* VBlob::Clone() const {
  // A blob without a handle clones as one without a handle.
  if (fData == nullptr) return new VBlob(nullptr, -1);
  return new VBlob(*fData, fLength);
}

bool VBlob::IsConvertible() const { return false; }
int32_t VBlob::GetValueKind() const { return kValueKind_Blob; }
int32_t VBlob::CompareTo(const VValue&) const { return kValuesNotComparable; }

}  // namespace oldmosa
