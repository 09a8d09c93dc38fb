// UTF-16 strings: character operations, fixed buffers and handle-based texts.
#include "core/base/strings/VUniString.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/StringConversion.h"
#include "core/text/intl/IntlServices.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

namespace {
int32_t UniLength(const char16_t* text) {
  int32_t n = 0;
  while (text[n] != 0 && n < INT32_MAX) ++n;
  return n;
}
}  // namespace

// ---- VUniString

void VUniString::ZeroTerminate() {
  char16_t* u = static_cast<char16_t*>(LockBuffer());
  u[GetLength()] = 0;
  UnlockBuffer();
}

void VUniString::AppendUniChars(const char16_t* units, int32_t count) {
  if (units == nullptr || count <= 0) return;
  int32_t len = GetLength();
  if (int64_t(len) + count > fCapacity) count = fCapacity - len;
  if (count <= 0) return;
  if (!SetLength(len + count)) return;
  char16_t* u = static_cast<char16_t*>(LockBuffer());
  if (count == 1)
    u[len] = units[0];
  else
    std::memmove(u + len, units, size_t(count) * 2);
  UnlockBuffer();
}

void VUniString::AppendConvertedBytes(const uint8_t* bytes, int32_t count, int32_t set, VIntlMgr* mgr) {
  if (count <= 0) return;
  StConversionBuffer out(2 * int64_t(count) + 40);
  int32_t units = 0;
  if (BytesToUnits(bytes, count, set, mgr, out, units)) AppendUniChars(out.Units(), units);
}

void VUniString::AppendUniCString(const char16_t* text) {
  if (text != nullptr) AppendUniChars(text, UniLength(text));
}

void VUniString::AppendUniPString(const char16_t* text) {
  if (text != nullptr) AppendUniChars(text + 1, text[0]);
}

void VUniString::AppendPString(const uint8_t* text, int32_t charSet) {
  if (text == nullptr) return;
  AppendConvertedBytes(text + 1, text[0], ByteSourceSet(charSet, kCharSet_Mac), ConversionMgr());
}

void VUniString::AppendCString(const char* text, int32_t charSet) {
  if (text == nullptr) return;
  size_t n = std::strlen(text);
  if (n > size_t(INT32_MAX / 2 - 40)) return;
  AppendConvertedBytes(reinterpret_cast<const uint8_t*>(text), int32_t(n), ByteSourceSet(charSet, kCharSet_Mac),
                       ConversionMgr());
}

void VUniString::AppendByteChar(uint8_t c, int32_t charSet) {
  int32_t set = ByteSourceSet(charSet, kCharSet_Mac);
  // Mac bytes always take the current manager.
  AppendConvertedBytes(&c, 1, set, set == kCharSet_Mac ? nullptr : ConversionMgr());
}

void VUniString::AppendUniChar(char16_t u) { AppendUniChars(&u, 1); }

void VUniString::FromUniChars(const char16_t* units, int32_t offset, int32_t count, VIntlMgr*) {
  EmptyBuffer(false);
  if (units != nullptr && offset >= 0) AppendUniChars(units + offset, count);
}

void VUniString::FromBlock(const void* bytes, int32_t offset, int32_t count, int32_t charSet, VIntlMgr* mgr) {
  if (charSet == kCharSet_Own) charSet = kCharSet_Unicode;
  if (bytes == nullptr || offset < 0 || count < 0) return;
  const uint8_t* src = static_cast<const uint8_t*>(bytes) + offset;
  StConversionBuffer out(2 * int64_t(count) + 40);
  int32_t units = 0;
  if (charSet == kCharSet_Mac || charSet == kCharSet_Ansi) {
    if (!BytesToUnits(src, count, charSet, mgr, out, units)) return;
  } else if (charSet == kCharSet_Utf8) {
    if (out.Data() == nullptr) return;
    int32_t used = 0;
    if (!Utf8ToUnicode(nullptr, src, count, &used, out.Units(), out.Size() / 2, &units)) return;
  } else {
    return;
  }
  SetNull(false, kCurrentElement);
  EmptyBuffer(false);
  AppendUniChars(out.Units(), units);
}

mosa::VString* VUniString::CreateCFString() const {
  StStringLocker lock(*this);
  return new mosa::VString(lock.Units(), size_t(GetLength()));
}

void VUniString::SubString(int32_t position, int32_t count) { SubStringUnits<char16_t>(*this, position, count); }

void VUniString::Remove(int32_t position, int32_t count) { RemoveUnits<char16_t>(*this, position, count); }

void VUniString::InsertUniChar(char16_t u, int32_t position) {
  int32_t len = GetLength();
  if (position < 1 || position > len + 1) return;
  if (!SetLength(len + 1)) return;
  char16_t* units = static_cast<char16_t*>(LockBuffer());
  std::memmove(units + position, units + position - 1, size_t(len - position + 2) * 2);
  units[position - 1] = u;
  UnlockBuffer();
}

void VUniString::Insert(const VString& source, int32_t position) {
  int32_t len = GetLength();
  position = std::clamp(position, 1, len + 1);
  std::vector<char16_t> units = UnitsOf(source);
  ReplaceUnits<char16_t>(*this, position - 1, 0, units.data(), int32_t(units.size()));
}

void VUniString::Replace(const VString& source, int32_t position, int32_t count) {
  int32_t len = GetLength();
  if (position < 1 || position > len) return;
  std::vector<char16_t> units = UnitsOf(source);
  ReplaceUnits<char16_t>(*this, position - 1, std::max(count, 0), units.data(), int32_t(units.size()));
}

int32_t VUniString::FindUniChar(char16_t u, int32_t start, bool backwards) const {
  int32_t len = GetLength();
  StStringLocker lock(*this);
  const char16_t* units = lock.Units();
  if (backwards) {
    for (int32_t i = std::min(start, len); i >= 1; --i)
      if (units[i - 1] == u) return i;
  } else {
    for (int32_t i = std::max(start, 1); i <= len; ++i)
      if (units[i - 1] == u) return i;
  }
  return 0;
}

char16_t VUniString::GetUniChar(int32_t index) const {
  if (index < 1 || index > GetLength()) return 0;
  StStringLocker lock(*this);
  return lock.Units()[index - 1];
}

void VUniString::SetUniChar(int32_t index, char16_t u) {
  if (index < 1 || index > GetLength()) return;
  StStringLocker lock(*this);
  lock.Units()[index - 1] = u;
}

int32_t VUniString::ToUniChars(char16_t* destination, int32_t offset, int32_t count) const {
  int32_t n = std::min(count, GetLength());
  if (destination == nullptr || n <= 0) return 0;
  StStringLocker lock(*this);
  std::memcpy(destination + offset, lock.Units(), size_t(n) * 2);
  return n;
}

void VUniString::FromCFString(const mosa::VString& source) {
  std::u16string_view view = source.View();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString text(false, view.data(), int32_t(view.size()));
  icu::UnicodeString composed;
  if (U_SUCCESS(status)) composed = nfc->normalize(text, status);
  if (U_FAILURE(status)) composed = text;
  FromUniChars(reinterpret_cast<const char16_t*>(composed.getBuffer()), 0, composed.length(), nullptr);
}

// ---- VStrInMem

VStrInMem::VStrInMem(char16_t* buffer, int32_t capacity, bool clear) : fBuffer(buffer) {
  fCapacity = capacity;
  fNull = false;
  if (clear) Clear();
}

VStrInMem::~VStrInMem() = default;

VValue* VStrInMem::Clone() const { return new VStrInMem(fBuffer, fCapacity, false); }

void VStrInMem::EmptyBuffer(bool) {
  fBuffer[0] = 0;
  fBuffer[1] = 0;
}

bool VStrInMem::SetLength(int32_t length) {
  if (length < 0 || length > fCapacity) return false;
  fBuffer[0] = char16_t(length);
  fBuffer[length + 1] = 0;
  return true;
}

// ---- VText

VText::VText() {
  fCapacity = INT32_MAX;
  fHandle = GetMemoryMgr()->NewHandleClear(4, 0);
  fNull = false;
}

VText::VText(const VString& source) {
  fCapacity = INT32_MAX;
  fHandle = GetMemoryMgr()->NewHandle(4, 0);
  DoFromString(source);
}

VText::VText(const VText& source) : VUniString() {
  fCapacity = INT32_MAX;
  fHandle = source.fHandle ? GetMemoryMgr()->DuplicateHandle(source.fHandle) : nullptr;
  fLength = fHandle ? source.fLength : 0;
  fNull = false;
}

VText& VText::operator=(const VText& source) {
  if (this != &source) FromString(source, kCurrentElement);
  return *this;
}

VText::~VText() {
  if (fHandle != nullptr && !fHandleBorrowed) GetMemoryMgr()->DisposeHandle(fHandle);
}

VValue* VText::Clone() const { return new VText(*this); }

void VText::EmptyBuffer(bool shrink) {
  fLength = 0;
  VMemoryMgr* mm = GetMemoryMgr();
  if (fHandle == nullptr) {
    fHandle = mm->NewHandleClear(4, 0);
    if (fHandle == nullptr) return;
  }
  if (shrink || mm->GetHandleSize(fHandle) < 4) {
    if (!mm->SetHandleSize(fHandle, 4)) return;
  }
  char16_t* u = reinterpret_cast<char16_t*>(*fHandle);
  u[0] = 0;
  u[1] = 0;
}

void* VText::LockBuffer() const {
  static char16_t empty[2] = {0, 0};  // stands in for a text whose handle could not be made
  if (fHandle == nullptr) return empty;
  return GetMemoryMgr()->LockHandle(fHandle);
}

void VText::UnlockBuffer() const {
  if (fHandle != nullptr) GetMemoryMgr()->UnlockHandle(fHandle);
}

bool VText::SetLength(int32_t length) {
  if (length < 0 || length > fCapacity) return false;
  int64_t bytes = 2 * int64_t(length) + 2;
  if (bytes > INT32_MAX) return false;
  VMemoryMgr* mm = GetMemoryMgr();
  if (fHandle == nullptr) {
    fHandle = mm->NewHandle(int32_t(bytes), 0);
    if (fHandle == nullptr) return false;
  } else if (!mm->SetHandleSize(fHandle, int32_t(bytes))) {
    return false;
  }
  fLength = length;
  reinterpret_cast<char16_t*>(*fHandle)[length] = 0;
  return true;
}

void VText::CopyBuffer(const VText& source) {
  if (this == &source) return;
  VMemoryMgr* mm = GetMemoryMgr();
  if (fHandle != nullptr && !fHandleBorrowed) mm->DisposeHandle(fHandle);
  fHandle = source.fHandle ? mm->DuplicateHandle(source.fHandle) : nullptr;
  fLength = fHandle ? source.fLength : 0;
  fHandleBorrowed = false;
}

void VText::FromSystemCString(const char* text) {
  EmptyBuffer(false);
  AppendCString(text, kCharSet_Mac);
}

VTextPath::~VTextPath() = default;

VValue* VTextPath::Clone() const {
  VTextPath* copy = new VTextPath;
  copy->CopyBuffer(*this);
  return copy;
}

}  // namespace oldmosa
