// 8-bit strings in the Mac and ANSI sets: fixed buffers, templates and handle-based texts.
#pragma once

#include <vector>

#include "core/base/strings/VString.h"

namespace oldmosa {

class VByteString : public VString {
 public:
  bool IsUnicode() const override { return false; }
  int32_t GetCharSize() const override { return 1; }
  void ZeroTerminate() override;
  // The units are taken from `units` itself (callers pass offset 0); the null flag stays.
  void FromUniChars(const char16_t* units, int32_t offset, int32_t count, VIntlMgr* mgr) override;
  void FromBlock(const void* bytes, int32_t offset, int32_t count, int32_t charSet, VIntlMgr* mgr) override;
  mosa::VString* CreateCFString() const override;
  void AppendUniCString(const char16_t* text) override;
  void AppendUniPString(const char16_t* text) override;
  void AppendPString(const uint8_t* text, int32_t charSet) override;
  void AppendCString(const char* text, int32_t charSet) override;
  void AppendByteChar(uint8_t c, int32_t charSet) override;
  void AppendUniChar(char16_t u) override;
  void SubString(int32_t position, int32_t count) override;
  void InsertUniChar(char16_t u, int32_t position) override;
  void Insert(const VString& source, int32_t position) override;
  void Replace(const VString& source, int32_t position, int32_t count) override;
  void Remove(int32_t position, int32_t count) override;
  // Always searches forwards; the flag is ignored.
  int32_t FindUniChar(char16_t u, int32_t start, bool backwards) const override;
  char16_t GetUniChar(int32_t index) const override;
  void SetUniChar(int32_t index, char16_t u) override;

  // Append core: keeps what fits in the capacity.
  void AppendBytes(const uint8_t* bytes, int32_t count);

 private:
  void AppendConvertedBytes(const uint8_t* bytes, int32_t count, int32_t sourceSet);
  void AppendConvertedUnits(const char16_t* units, int32_t count, VIntlMgr* mgr);
  // The source's characters in this string's set.
  std::vector<uint8_t> BytesOf(const VString& source) const;
};

class VMacString : public VByteString {
 public:
  bool IsAnsi() const override { return false; }
  bool IsMac() const override { return true; }
  int32_t GetCharSet() const override { return kCharSet_Mac; }
};

class VAnsiString : public VByteString {
 public:
  bool IsAnsi() const override { return true; }
  bool IsMac() const override { return false; }
  int32_t GetCharSet() const override { return kCharSet_Ansi; }
};

// Fixed buffer owned by someone else: byte 0 the length (0..255), the bytes, a zero byte.
template <class Base, int32_t Kind>
class VByteStrInMem : public Base {
 public:
  VByteStrInMem(uint8_t* buffer, int32_t capacity, bool clear) : fBuffer(buffer) {
    this->fCapacity = capacity > 255 ? 255 : capacity;
    this->fNull = false;
    if (clear) this->Clear();
  }
  VValue* Clone() const override { return new VByteStrInMem(fBuffer, this->fCapacity, false); }
  bool IsHandleBased() const override { return false; }
  int32_t GetStringKind() const override { return Kind; }
  void EmptyBuffer(bool) override {
    fBuffer[0] = 0;
    fBuffer[1] = 0;
  }
  int32_t GetLength() const override { return fBuffer[0]; }
  void* LockBuffer() const override { return fBuffer + 1; }
  bool SetLength(int32_t length) override {
    if (length < 0 || length > this->fCapacity) return false;
    fBuffer[0] = uint8_t(length);
    fBuffer[length + 1] = 0;
    return true;
  }

 protected:
  uint8_t* fBuffer;
};

using VMacStrInMem = VByteStrInMem<VMacString, kStringKind_MacStrInMem>;
using VAnsiStrInMem = VByteStrInMem<VAnsiString, kStringKind_AnsiStrInMem>;

template <class InMem, int N>
class VByteStr : public InMem {
  static_assert(N > 0 && N <= 255, "the length is one byte");

 public:
  VByteStr() : InMem(fStorage, N, true) {}
  VByteStr(const VByteStr& source) : InMem(fStorage, N, false) {
    fStorage[0] = fStorage[1] = 0;
    this->FromString(source, kCurrentElement);
  }
  explicit VByteStr(const VString& source) : InMem(fStorage, N, false) {
    fStorage[0] = fStorage[1] = 0;
    this->FromString(source, kCurrentElement);
  }
  VByteStr& operator=(const VByteStr& source) {
    if (this != &source) this->FromString(source, kCurrentElement);
    return *this;
  }
  VValue* Clone() const override { return new VByteStr(*this); }

 private:
  uint8_t fStorage[N + 2];
};

template <int N>
using VMacStr = VByteStr<VMacStrInMem, N>;
template <int N>
using VAnsiStr = VByteStr<VAnsiStrInMem, N>;

// Bytes in a memory handle (length + 1 bytes, the last one 0).
template <class Base>
class VByteText : public Base {
 public:
  VByteText(const VByteText& source);
  ~VByteText() override;

  bool IsHandleBased() const override { return true; }
  void* LockBuffer() const override;
  void UnlockBuffer() const override;
  int32_t GetLength() const override { return fLength; }
  bool SetLength(int32_t length) override;
  Handle GetHandle() const { return fHandle; }

 protected:
  VByteText();
  // Empties to `minimum` bytes (resized when shrinking or when smaller).
  void EmptyTo(bool shrink, int32_t minimum);

  int32_t fLength = 0;
  Handle fHandle = nullptr;
  bool fHandleBorrowed = false;
};

class VMacText : public VByteText<VMacString> {
 public:
  VMacText();
  VMacText(const VMacText& source) : VByteText(source) {}
  explicit VMacText(const VString& source);
  VMacText& operator=(const VMacText& source);
  VValue* Clone() const override { return new VMacText(*this); }
  int32_t GetStringKind() const override { return kStringKind_MacText; }
  void EmptyBuffer(bool shrink) override { EmptyTo(shrink, 2); }
};

class VAnsiText : public VByteText<VAnsiString> {
 public:
  VAnsiText();
  VAnsiText(const VAnsiText& source) : VByteText(source) {}
  explicit VAnsiText(const VString& source);
  VAnsiText& operator=(const VAnsiText& source);
  VValue* Clone() const override { return new VAnsiText(*this); }
  int32_t GetStringKind() const override { return kStringKind_AnsiText; }
  void EmptyBuffer(bool shrink) override { EmptyTo(shrink, 1); }
};

}  // namespace oldmosa
