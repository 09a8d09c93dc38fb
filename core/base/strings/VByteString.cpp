// 8-bit strings: appends and conversions, editing, handle-based texts.
#include "core/base/strings/VByteString.h"

#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/StringConversion.h"
#include "core/base/strings/VUniString.h"
#include "core/text/intl/IntlServices.h"

namespace oldmosa {

// ---- VByteString

void VByteString::ZeroTerminate() {
  uint8_t* b = static_cast<uint8_t*>(LockBuffer());
  b[GetLength()] = 0;
  UnlockBuffer();
}

void VByteString::AppendBytes(const uint8_t* bytes, int32_t count) {
  if (bytes == nullptr || count <= 0) return;
  int32_t len = GetLength();
  if (int64_t(len) + count > fCapacity) count = fCapacity - len;
  if (count <= 0) return;
  if (!SetLength(len + count)) return;
  uint8_t* b = static_cast<uint8_t*>(LockBuffer());
  if (count == 1)
    b[len] = bytes[0];
  else
    std::memmove(b + len, bytes, size_t(count));
  UnlockBuffer();
}

void VByteString::AppendConvertedBytes(const uint8_t* bytes, int32_t count, int32_t sourceSet) {
  if (count <= 0) return;
  if (sourceSet == GetCharSet()) {
    AppendBytes(bytes, count);
    return;
  }
  StConversionBuffer out(int64_t(count) + 20);
  int32_t n = 0;
  if (BytesToBytes(bytes, count, sourceSet, out, n)) AppendBytes(out.Bytes(), n);
}

void VByteString::AppendConvertedUnits(const char16_t* units, int32_t count, VIntlMgr* mgr) {
  if (units == nullptr || count <= 0) return;
  StConversionBuffer out(2 * int64_t(count) + 20);
  int32_t n = 0;
  if (UnitsToBytes(units, count, GetCharSet(), mgr, out, n)) AppendBytes(out.Bytes(), n);
}

void VByteString::AppendPString(const uint8_t* text, int32_t charSet) {
  if (text != nullptr) AppendConvertedBytes(text + 1, text[0], ByteSourceSet(charSet, GetCharSet()));
}

void VByteString::AppendCString(const char* text, int32_t charSet) {
  if (text == nullptr) return;
  size_t n = std::strlen(text);
  if (n > size_t(INT32_MAX - 20)) return;
  AppendConvertedBytes(reinterpret_cast<const uint8_t*>(text), int32_t(n), ByteSourceSet(charSet, GetCharSet()));
}

void VByteString::AppendByteChar(uint8_t c, int32_t charSet) {
  AppendConvertedBytes(&c, 1, ByteSourceSet(charSet, GetCharSet()));
}

void VByteString::AppendUniCString(const char16_t* text) {
  if (text == nullptr) return;
  int32_t n = 0;
  while (text[n] != 0 && n < INT32_MAX / 2 - 20) ++n;
  AppendConvertedUnits(text, n, nullptr);
}

void VByteString::AppendUniPString(const char16_t* text) {
  if (text != nullptr) AppendConvertedUnits(text + 1, text[0], nullptr);
}

void VByteString::AppendUniChar(char16_t u) { AppendConvertedUnits(&u, 1, nullptr); }

void VByteString::FromUniChars(const char16_t* units, int32_t, int32_t count, VIntlMgr* mgr) {
  if (units == nullptr || count < 0) return;
  StConversionBuffer out(2 * int64_t(count) + 20);
  int32_t n = 0;
  if (!UnitsToBytes(units, count, GetCharSet(), mgr, out, n)) return;
  EmptyBuffer(false);
  AppendBytes(out.Bytes(), n);
}

void VByteString::FromBlock(const void* bytes, int32_t offset, int32_t count, int32_t charSet, VIntlMgr*) {
  if (charSet == kCharSet_Own) charSet = GetCharSet();
  if (bytes == nullptr || offset < 0 || count < 0) return;
  const uint8_t* src = static_cast<const uint8_t*>(bytes) + offset;
  if (charSet == GetCharSet()) {
    EmptyBuffer(false);
    AppendBytes(src, count);
  } else if (charSet == kCharSet_Utf8) {
    VText decoded;
    decoded.FromBlock(src, 0, count, kCharSet_Utf8, nullptr);
    FromString(decoded, kCurrentElement);
  } else if (charSet == kCharSet_Mac || charSet == kCharSet_Ansi) {
    StConversionBuffer out(int64_t(count) + 20);
    int32_t n = 0;
    if (!BytesToBytes(src, count, charSet, out, n)) return;
    SetNull(false, kCurrentElement);
    EmptyBuffer(false);
    AppendBytes(out.Bytes(), n);
  }
}

mosa::VString* VByteString::CreateCFString() const {
  VText copy(*this);
  return copy.CreateCFString();
}

std::vector<uint8_t> VByteString::BytesOf(const VString& source) const {
  std::vector<uint8_t> bytes;
  int32_t len = source.GetLength();
  if (len <= 0) return bytes;
  StStringLocker lock(source);
  if (source.IsUnicode()) {
    StConversionBuffer out(2 * int64_t(len) + 20);
    int32_t n = 0;
    if (UnitsToBytes(lock.Units(), len, GetCharSet(), nullptr, out, n)) bytes.assign(out.Bytes(), out.Bytes() + n);
  } else if (source.GetCharSet() == GetCharSet()) {
    bytes.assign(lock.Bytes(), lock.Bytes() + len);
  } else {
    StConversionBuffer out(int64_t(len) + 20);
    int32_t n = 0;
    if (BytesToBytes(lock.Bytes(), len, source.GetCharSet(), out, n)) bytes.assign(out.Bytes(), out.Bytes() + n);
  }
  return bytes;
}

void VByteString::SubString(int32_t position, int32_t count) { SubStringUnits<uint8_t>(*this, position, count); }

void VByteString::Remove(int32_t position, int32_t count) { RemoveUnits<uint8_t>(*this, position, count); }

void VByteString::InsertUniChar(char16_t u, int32_t position) {
  int32_t len = GetLength();
  if (position < 1 || position > len + 1) return;
  StConversionBuffer out(32);
  int32_t k = 0;
  if (!UnitsToBytes(&u, 1, GetCharSet(), nullptr, out, k) || k <= 0) return;
  if (!SetLength(len + k)) return;
  uint8_t* b = static_cast<uint8_t*>(LockBuffer());
  std::memmove(b + position - 1 + k, b + position - 1, size_t(len - position + 2));
  std::memcpy(b + position - 1, out.Bytes(), size_t(k));
  UnlockBuffer();
}

void VByteString::Insert(const VString& source, int32_t position) {
  int32_t len = GetLength();
  position = std::clamp(position, 1, len + 1);
  std::vector<uint8_t> bytes = BytesOf(source);
  ReplaceUnits<uint8_t>(*this, position - 1, 0, bytes.data(), int32_t(bytes.size()));
}

void VByteString::Replace(const VString& source, int32_t position, int32_t count) {
  int32_t len = GetLength();
  if (position < 1 || position > len) return;
  std::vector<uint8_t> bytes = BytesOf(source);
  ReplaceUnits<uint8_t>(*this, position - 1, std::max(count, 0), bytes.data(), int32_t(bytes.size()));
}

int32_t VByteString::FindUniChar(char16_t u, int32_t start, bool) const {
  int32_t len = GetLength();
  for (int32_t i = std::max(start, 1); i <= len; ++i)
    if (GetUniChar(i) == u) return i;
  return 0;
}

char16_t VByteString::GetUniChar(int32_t index) const {
  if (index < 1 || index > GetLength()) return 0;
  uint8_t byte;
  {
    StStringLocker lock(*this);
    byte = lock.Bytes()[index - 1];
  }
  StConversionBuffer out(8);
  int32_t n = 0;
  if (!BytesToUnits(&byte, 1, GetCharSet(), nullptr, out, n) || n < 1) return 0;
  return out.Units()[0];
}

void VByteString::SetUniChar(int32_t index, char16_t u) {
  if (index < 1 || index > GetLength()) return;
  StConversionBuffer out(32);
  int32_t n = 0;
  if (!UnitsToBytes(&u, 1, GetCharSet(), nullptr, out, n) || n < 1) return;
  StStringLocker lock(*this);
  lock.Bytes()[index - 1] = out.Bytes()[0];
}

// ---- handle-based texts

template <class Base>
VByteText<Base>::VByteText() {
  this->fCapacity = INT32_MAX;
}

template <class Base>
VByteText<Base>::VByteText(const VByteText& source) : Base() {
  this->fCapacity = INT32_MAX;
  fHandle = source.fHandle ? GetMemoryMgr()->DuplicateHandle(source.fHandle) : nullptr;
  fLength = fHandle ? source.fLength : 0;
  this->fNull = false;
}

template <class Base>
VByteText<Base>::~VByteText() {
  if (fHandle != nullptr && !fHandleBorrowed) GetMemoryMgr()->DisposeHandle(fHandle);
}

template <class Base>
void* VByteText<Base>::LockBuffer() const {
  static uint8_t empty[2] = {0, 0};  // stands in for a handle that could not be made
  if (fHandle == nullptr || GetMemoryMgr()->GetHandleSize(fHandle) == 0) return empty;
  return GetMemoryMgr()->LockHandle(fHandle);
}

template <class Base>
void VByteText<Base>::UnlockBuffer() const {
  if (fHandle != nullptr) GetMemoryMgr()->UnlockHandle(fHandle);
}

template <class Base>
bool VByteText<Base>::SetLength(int32_t length) {
  if (length < 0 || length > this->fCapacity || length == INT32_MAX) return false;
  VMemoryMgr* mm = GetMemoryMgr();
  if (fHandle == nullptr) {
    fHandle = mm->NewHandle(length + 1, 0);
    if (fHandle == nullptr) return false;
  } else if (!mm->SetHandleSize(fHandle, length + 1)) {
    return false;
  }
  fLength = length;
  (*fHandle)[length] = 0;
  return true;
}

template <class Base>
void VByteText<Base>::EmptyTo(bool shrink, int32_t minimum) {
  fLength = 0;
  VMemoryMgr* mm = GetMemoryMgr();
  if (fHandle == nullptr) fHandle = mm->NewHandleClear(minimum, 0);
  if (fHandle == nullptr) return;
  if (shrink || mm->GetHandleSize(fHandle) < minimum) {
    if (!mm->SetHandleSize(fHandle, minimum)) return;
  }
  for (int32_t i = 0; i < minimum; ++i) (*fHandle)[i] = 0;
}

template class VByteText<VMacString>;
template class VByteText<VAnsiString>;

VMacText::VMacText() {
  fHandle = GetMemoryMgr()->NewHandle(2, 0);
  if (fHandle != nullptr) (*fHandle)[0] = (*fHandle)[1] = 0;
  SetNull(false, kCurrentElement);
}

VMacText::VMacText(const VString& source) {
  fHandle = GetMemoryMgr()->NewEmptyHandle();
  DoFromString(source);
}

VMacText& VMacText::operator=(const VMacText& source) {
  if (this != &source) FromString(source, kCurrentElement);
  return *this;
}

VAnsiText::VAnsiText() {
  fHandle = GetMemoryMgr()->NewEmptyHandle();
  SetNull(false, kCurrentElement);
}

VAnsiText::VAnsiText(const VString& source) {
  fHandle = GetMemoryMgr()->NewEmptyHandle();
  DoFromString(source);
}

VAnsiText& VAnsiText::operator=(const VAnsiText& source) {
  if (this != &source) FromString(source, kCurrentElement);
  return *this;
}

}  // namespace oldmosa
