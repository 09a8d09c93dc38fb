// Text value base: setters, writers, stream and block forms, kinds, converter.
#include "core/base/strings/VString.h"

#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/VStream.h"
#include "core/base/strings/StringConversion.h"
#include "core/base/strings/VByteString.h"
#include "core/base/strings/VUniString.h"
#include "core/text/intl/IntlServices.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

VString::VString() = default;

VString::~VString() {
  if (fManager != nullptr) fManager->Release();
}

bool VString::IsConvertible() const { return true; }

void VString::SetNull(bool null, int32_t index) {
  if (null) EmptyBuffer(true);
  fNull = null;
  NotifyChange(true, index);
}

void VString::Clear() {
  EmptyBuffer(true);
  SetNull(false, kCurrentElement);
}

int32_t VString::GetValueKind() const { return kValueKind_String; }

void VString::GetValue(VValue& destination, int32_t) const { destination.FromString(*this, kCurrentElement); }

void VString::GetString(VString& destination, const VValue*, int32_t) const { destination.DoFromString(*this); }

void VString::CopyTo(VValue& destination, int32_t) const { destination.FromString(*this, kCurrentElement); }

void VString::FromValue(const VValue& source, int32_t index) {
  SetNull(source.IsNull(kCurrentElement), index);
  if (!source.IsNull(kCurrentElement)) source.GetString(*this, nullptr, kCurrentElement);
}

void VString::FromString(const VString& source, int32_t) { DoFromString(source); }

void VString::AssignValue(const VValue& source, int32_t index) {
  if (source.IsNull(kCurrentElement))
    SetNull(true, index);
  else
    source.GetString(*this, nullptr, kCurrentElement);
}

void VString::UnlockBuffer() const {}
bool VString::CheckBuffer() const { return true; }

mosa::VString* VString::CreateCFString() const { return new mosa::VString(u""); }
mosa::VString* VString::CreateMutableCFString() const { return CreateCFString(); }

// ---- setters

void VString::FromByteChar(uint8_t c, int32_t charSet) {
  EmptyBuffer(false);
  AppendByteChar(c, charSet);
  SetNull(false, kCurrentElement);
}

void VString::FromUniChar(char16_t u) {
  EmptyBuffer(false);
  AppendUniChar(u);
  SetNull(false, kCurrentElement);
}

void VString::FromUniPString(const char16_t* text) {
  EmptyBuffer(false);
  AppendUniPString(text);
  SetNull(false, kCurrentElement);
}

void VString::FromUniCString(const char16_t* text) {
  EmptyBuffer(false);
  AppendUniCString(text);
  SetNull(false, kCurrentElement);
}

void VString::FromCString(const char* text, int32_t charSet) {
  EmptyBuffer(false);
  AppendCString(text, charSet);
  SetNull(false, kCurrentElement);
}

void VString::FromCStringCharset1(const char* text) { FromCString(text, kCharSet_Ansi); }

void VString::FromPString(const uint8_t* text, int32_t charSet) {
  EmptyBuffer(false);
  AppendPString(text, charSet);
  SetNull(false, kCurrentElement);
}

void VString::FromSystemPString(const uint8_t* text) { FromPString(text, kCharSet_Mac); }

void VString::AppendString(const VString& source) {
  int32_t len = source.GetLength();
  if (len <= 0) return;
  if (&source == this) {  // the buffer may move while appending: append a copy
    VText copy(source);
    AppendString(copy);
    return;
  }
  StStringLocker lock(source);
  switch (source.GetCharSet()) {
    case kCharSet_Mac:
      AppendCString(reinterpret_cast<const char*>(lock.Bytes()), kCharSet_Mac);
      break;
    case kCharSet_Ansi:
      AppendCString(reinterpret_cast<const char*>(lock.Bytes()), kCharSet_Ansi);
      break;
    default:
      AppendUniCString(lock.Units());
      break;
  }
}

void VString::DoFromString(const VString& source) {
  if (&source == this) return;
  SetNull(source.IsNull(kCurrentElement), kCurrentElement);
  if (!source.IsNull(kCurrentElement)) {
    EmptyBuffer(false);
    AppendString(source);
  }
}

// ---- writers

namespace {

// Converts the string's characters into bytes of `target` (0 Mac, else ANSI) between dst
// and end; answers the bytes written.
int32_t ConvertedBytes(const VString& s, int32_t target, VIntlMgr* mgr, uint8_t* dst, const uint8_t* end) {
  int32_t len = s.GetLength();
  if (len <= 0 || dst >= end) return 0;
  StStringLocker lock(s);
  uint8_t* start = dst;
  if (s.IsUnicode()) {
    const char16_t* src = lock.Units();
    if (target == kCharSet_Mac)
      IntlUnicodeToBytes(mgr, src, dst, end, len);
    else
      UnicodeToAnsiBytes(mgr, src, dst, end, len);
  } else {
    const uint8_t* src = lock.Bytes();
    if (s.GetCharSet() == target) {
      int32_t n = int32_t(std::min<int64_t>(len, end - dst));
      std::memcpy(dst, src, size_t(n));
      dst += n;
    } else if (target == kCharSet_Mac) {
      AnsiToMacBytes(src, dst, end, len);
    } else {
      MacToAnsiBytes(src, dst, end, len);
    }
  }
  return int32_t(dst - start);
}

// The 8-bit target of a writer: the own set for -1 (ANSI for a UTF-16 string), else Mac or ANSI.
int32_t ByteTarget(const VString& s, int32_t charSet) {
  if (charSet == kCharSet_Own) charSet = s.IsUnicode() ? kCharSet_Ansi : s.GetCharSet();
  return charSet == kCharSet_Mac ? kCharSet_Mac : kCharSet_Ansi;
}

}  // namespace

void VString::ToCString(char* destination, int32_t size, int32_t charSet, VIntlMgr* mgr) const {
  if (destination == nullptr || size <= 0) return;
  uint8_t* dst = reinterpret_cast<uint8_t*>(destination);
  int32_t n = ConvertedBytes(*this, ByteTarget(*this, charSet), mgr, dst, dst + size - 1);
  destination[n] = 0;
}

void VString::ToUniCString(char16_t* destination, int32_t size) const {
  if (destination == nullptr || size <= 0) return;
  int32_t len = GetLength();
  int32_t n = 0;
  if (len > 0) {
    StStringLocker lock(*this);
    if (IsUnicode()) {
      n = std::min(len, size - 1);
      std::memcpy(destination, lock.Units(), size_t(n) * 2);
    } else {
      const uint8_t* src = lock.Bytes();
      char16_t* dst = destination;
      if (IsMac())
        IntlBytesToUnicode(nullptr, src, dst, destination + size - 1, len);
      else
        AnsiBytesToUnicode(nullptr, src, dst, destination + size - 1, len);
      n = int32_t(dst - destination);
    }
  }
  destination[n] = 0;
}

void VString::ToPString(uint8_t* destination, int32_t maxLength, int32_t charSet) const {
  if (destination == nullptr) return;
  maxLength = std::clamp(maxLength, 0, 255);
  int32_t target = ByteTarget(*this, charSet);
  int32_t n = 0;
  if (!IsUnicode() && target == GetCharSet()) {
    n = ConvertedBytes(*this, target, nullptr, destination + 1, destination + 1 + maxLength);
  } else if (maxLength > 1) {
    n = ConvertedBytes(*this, target, nullptr, destination + 1, destination + maxLength);
  }
  destination[0] = uint8_t(n);
}

void VString::ToUniPString(char16_t* destination, int32_t maxCount) const {
  if (destination == nullptr) return;
  maxCount = std::clamp(maxCount, 0, 65535);
  int32_t len = GetLength();
  int32_t n = 0;
  if (len > 0) {
    StStringLocker lock(*this);
    if (IsUnicode()) {
      n = std::min(len, maxCount);
      std::memcpy(destination + 1, lock.Units(), size_t(n) * 2);
    } else if (maxCount > 1) {
      const uint8_t* src = lock.Bytes();
      char16_t* dst = destination + 1;
      if (IsMac())
        IntlBytesToUnicode(nullptr, src, dst, destination + maxCount, len);
      else
        AnsiBytesToUnicode(nullptr, src, dst, destination + maxCount, len);
      n = int32_t(dst - (destination + 1));
    }
  }
  destination[0] = char16_t(n);
}

int32_t VString::ToBlock(void* destination, int32_t, int32_t size, int32_t charSet) const {
  if (destination == nullptr || size <= 0) return 0;
  if (charSet == kCharSet_Own) charSet = GetCharSet();
  int32_t len = GetLength();
  uint8_t* dst = static_cast<uint8_t*>(destination);
  if (charSet == GetCharSet()) {
    int32_t n = IsUnicode() ? std::min(len, size / 2) * 2 : std::min(len, size);
    if (n > 0) {
      StStringLocker lock(*this);
      std::memcpy(dst, lock.Address(), size_t(n));
    }
    return n;
  }
  if (charSet == kCharSet_Mac || charSet == kCharSet_Ansi)
    return ConvertedBytes(*this, charSet, nullptr, dst, dst + size);
  if (charSet == kCharSet_Utf8) {
    if (!IsUnicode()) {
      VText copy(*this);
      return copy.ToBlock(destination, 0, size, charSet);
    }
    if (len <= 0) return 0;
    StStringLocker lock(*this);
    int32_t used = 0, produced = 0;
    UnicodeToUtf8(nullptr, lock.Units(), len, &used, dst, size, &produced);
    return produced;
  }
  return 0;
}

bool VString::ToHandle(Handle handle, int32_t charSet, bool zeroTerminate) const {
  if (handle == nullptr) return false;
  if (charSet == kCharSet_Own) charSet = GetCharSet();
  VMemoryMgr* mm = GetMemoryMgr();
  int64_t size = 3 * int64_t(GetLength()) + 10;
  if (charSet == kCharSet_Unicode) size *= 2;
  if (size > INT32_MAX || !mm->SetHandleSize(handle, int32_t(size))) return false;
  int32_t length = 0;
  char* data = mm->LockHandle(handle);
  switch (charSet) {
    case kCharSet_Mac:
    case kCharSet_Ansi:
      ToCString(data, int32_t(size), charSet, nullptr);
      length = int32_t(std::strlen(data));
      break;
    case kCharSet_Unicode: {
      char16_t* units = reinterpret_cast<char16_t*>(data);
      ToUniCString(units, int32_t(size / 2));
      if (IsUnicode()) {
        length = GetLength();  // zero units inside the text are kept
      } else {
        while (units[length] != 0) ++length;
      }
      length *= 2;
      break;
    }
    case kCharSet_Utf8:
      length = ToBlock(data, 0, int32_t(size), kCharSet_Utf8);
      break;
    default:
      break;
  }
  mm->UnlockHandle(handle);
  if (zeroTerminate) length += charSet == kCharSet_Unicode ? 2 : 1;
  return mm->SetHandleSizeClear(handle, length);
}

Handle VString::NewHandle(int32_t charSet, bool zeroTerminate) const {
  Handle h = GetMemoryMgr()->NewEmptyHandle();
  if (h != nullptr) ToHandle(h, charSet, zeroTerminate);
  return h;
}

uint32_t VString::GetOSType() const {
  char mac[5] = {};
  ToCString(mac, 5, kCharSet_Mac, nullptr);
  uint32_t code = 0;
  size_t n = std::strlen(mac);
  for (size_t i = 0; i < 4; ++i) code = (code << 8) | (i < n ? uint8_t(mac[i]) : uint8_t(' '));
  return code;
}

void VString::SetConverter(int32_t code) {
  if (fManager != nullptr) fManager->Release();
  fManager = GetIntlMgr(code);
}

void VString::FromOSType(uint32_t code) {
  EmptyBuffer(false);
  for (int shift = 24; shift >= 0; shift -= 8) AppendByteChar(uint8_t(code >> shift), kCharSet_Mac);
  SetNull(false, kCurrentElement);
}

VString* VString::NewStringOfKind(int32_t kind) {
  switch (kind) {
    case kStringKind_StrInMem:
      return new VStr<255>;
    case kStringKind_Text:
      return new VText;
    case kStringKind_MacStrInMem:
      return new VMacStr<255>;
    case kStringKind_MacText:
      return new VMacText;
    case kStringKind_AnsiStrInMem:
      return new VAnsiStr<255>;
    case kStringKind_AnsiText:
      return new VAnsiText;
    default:
      return nullptr;
  }
}

// ---- stream form
//   ['VVAL' only: value kind 8, string kind 1..6] length, [length > 0: character set,
//   length + 1 units (UTF-16 as 16-bit words, bytes as they are)]; 32-bit fields.

VError VString::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  if (tag == kValueStreamTag) {
    stream->PutLong(kValueKind_String);
    stream->PutLong(GetStringKind());
  }
  int32_t len = GetLength();
  stream->PutLong(len);
  if (len > 0) {
    stream->PutLong(GetCharSet());
    StStringLocker lock(*this);
    if (IsUnicode())
      stream->PutWords(reinterpret_cast<const int16_t*>(lock.Units()), len + 1);
    else
      stream->PutData(lock.Bytes(), len + 1);
  }
  return stream->GetError();
}

VError VString::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  int32_t len = stream->ReadLong();
  if (stream->GetError() != 0) return stream->GetError();
  if (len <= 0) {
    Clear();
    return kErrEmptyString;
  }
  int32_t set = stream->ReadLong();
  if (stream->GetError() != 0) return stream->GetError();
  if (set != kCharSet_Mac && set != kCharSet_Ansi && set != kCharSet_Unicode) return kErrBadData;
  int32_t unitSize = set == kCharSet_Unicode ? 2 : 1;
  int64_t stored = (int64_t(len) + 1) * unitSize;
  int64_t left = int64_t(stream->GetSize()) - stream->GetPos();
  if (stored > left) {
    // Fewer bytes than the length claims: nothing is allocated for it.
    stream->SetPos(stream->GetSize());
    return kErrEndOfData;
  }
  if (!SetLength(len)) {
    stream->SetPosByOffset(int32_t(stored));
    return kErrMemory;
  }
  if (set == GetCharSet()) {
    StStringLocker lock(*this);
    if (IsUnicode()) {
      int32_t count = len + 1;
      stream->GetWords(reinterpret_cast<int16_t*>(lock.Units()), count);
    } else {
      int32_t count = len + 1;
      stream->GetData(lock.Bytes(), count);
    }
    // The zero unit is ours, whatever the stream held.
    if (IsUnicode())
      lock.Units()[len] = 0;
    else
      lock.Bytes()[len] = 0;
    return stream->GetError();
  }
  VMemoryMgr* mm = GetMemoryMgr();
  Ptr block = mm->NewPtr(int32_t(stored));
  if (block == nullptr) {
    Clear();
    stream->SetPosByOffset(int32_t(stored));
    return stream->GetError();
  }
  int32_t count = len + 1;
  if (set == kCharSet_Unicode)
    stream->GetWords(reinterpret_cast<int16_t*>(block), count);
  else
    stream->GetData(block, count);
  if (stream->GetError() == 0) {
    if (set == kCharSet_Unicode)
      FromUniChars(reinterpret_cast<const char16_t*>(block), 0, len, nullptr);
    else
      FromBlock(block, 0, len, set, nullptr);
  }
  mm->DisposePtr(block);
  return stream->GetError();
}

// ---- memory-block form: a count (one unit) and the units, GetDataSize bytes reserved

int32_t VString::GetDataSize() const {
  int64_t size = int64_t(GetCharSize()) * (int64_t(GetLength()) + 2);
  return size > INT32_MAX ? INT32_MAX : int32_t(size);
}

void* VString::SaveToPtr(void* address) const {
  // Packed blocks need not be aligned: the count and units are built here and copied.
  int32_t written;
  if (IsUnicode()) {
    char16_t units[256];
    ToUniPString(units, 255);
    written = units[0];
    std::memcpy(address, units, size_t(written + 1) * 2);
  } else {
    uint8_t* bytes = static_cast<uint8_t*>(address);
    ToPString(bytes, 255, kCharSet_Mac);
    written = bytes[0];
  }
  // Past what was written (and its spare unit), also for a string cut to 255 characters.
  return static_cast<uint8_t*>(address) + GetCharSize() * (written + 2);
}

const void* VString::LoadFromPtr(const void* address) {
  int32_t stored;
  if (IsUnicode()) {
    char16_t count;
    std::memcpy(&count, address, 2);
    stored = count;
    VMemoryMgr* mm = GetMemoryMgr();
    Ptr units = mm->NewPtr((stored + 1) * 2);
    if (units != nullptr) {
      std::memcpy(units, address, size_t(stored + 1) * 2);
      FromUniPString(reinterpret_cast<const char16_t*>(units));
      mm->DisposePtr(units);
    }
  } else {
    const uint8_t* bytes = static_cast<const uint8_t*>(address);
    FromPString(bytes, kCharSet_Mac);
    stored = bytes[0];
  }
  // Past the stored value, also when this string could not take all of it.
  return static_cast<const uint8_t*>(address) + GetCharSize() * (stored + 2);
}

}  // namespace oldmosa
