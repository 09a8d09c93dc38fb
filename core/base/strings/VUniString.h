// UTF-16 strings: the character operations, fixed buffers (VStrInMem, VStr<N>) and the
// handle-based text (VText, VTextPath).
#pragma once

#include "core/base/strings/VString.h"

namespace oldmosa {

class VUniString : public VString {
 public:
  bool IsUnicode() const override { return true; }
  bool IsAnsi() const override { return false; }
  bool IsMac() const override { return false; }
  int32_t GetCharSet() const override { return kCharSet_Unicode; }
  int32_t GetCharSize() const override { return 2; }
  void ZeroTerminate() override;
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
  int32_t FindUniChar(char16_t u, int32_t start, bool backwards) const override;
  char16_t GetUniChar(int32_t index) const override;
  void SetUniChar(int32_t index, char16_t u) override;

  // Append core: keeps what fits in the capacity.
  void AppendUniChars(const char16_t* units, int32_t count);
  // Copies the first min(count, length) units to destination + offset; no zero unit.
  int32_t ToUniChars(char16_t* destination, int32_t offset, int32_t count) const;
  // Takes the text of a system string, composed (NFC).
  void FromCFString(const mosa::VString& source);

 private:
  void AppendConvertedBytes(const uint8_t* bytes, int32_t count, int32_t set, VIntlMgr* mgr);
};

// UTF-16 string over a buffer owned by someone else: unit 0 the length, then the units
// and a zero unit; room for capacity + 2 units.
class VStrInMem : public VUniString {
 public:
  VStrInMem(char16_t* buffer, int32_t capacity, bool clear);
  ~VStrInMem() override;

  // A second object over the same buffer.
  VValue* Clone() const override;
  bool IsHandleBased() const override { return false; }
  int32_t GetStringKind() const override { return kStringKind_StrInMem; }
  void EmptyBuffer(bool shrink) override;
  int32_t GetLength() const override { return fBuffer[0]; }
  void* LockBuffer() const override { return fBuffer + 1; }
  bool SetLength(int32_t length) override;

 protected:
  char16_t* fBuffer;
};

template <int N>
class VStr : public VStrInMem {
  static_assert(N > 0 && N <= 65535, "the length unit is 16-bit");

 public:
  VStr() : VStrInMem(fStorage, N, true) {}
  VStr(const VStr& source) : VStrInMem(fStorage, N, false) {
    fStorage[0] = 0;
    fStorage[1] = 0;
    FromString(source, kCurrentElement);
  }
  explicit VStr(const VString& source) : VStrInMem(fStorage, N, false) {
    fStorage[0] = 0;
    fStorage[1] = 0;
    FromString(source, kCurrentElement);
  }
  explicit VStr(const char* macText) : VStrInMem(fStorage, N, false) {
    fStorage[0] = 0;
    fStorage[1] = 0;
    FromCString(macText, kCharSet_Mac);
  }
  VStr& operator=(const VStr& source) {
    if (this != &source) FromString(source, kCurrentElement);
    return *this;
  }
  VValue* Clone() const override { return new VStr<N>(*this); }

 private:
  char16_t fStorage[N + 2];
};

// UTF-16 text in a memory handle of the library's memory manager.
class VText : public VUniString {
 public:
  VText();
  explicit VText(const VString& source);
  VText(const VText& source);
  VText& operator=(const VText& source);
  ~VText() override;

  VValue* Clone() const override;
  bool IsHandleBased() const override { return true; }
  int32_t GetStringKind() const override { return kStringKind_Text; }
  void EmptyBuffer(bool shrink) override;
  int32_t GetLength() const override { return fLength; }
  void* LockBuffer() const override;
  void UnlockBuffer() const override;
  bool SetLength(int32_t length) override;

  // Takes a duplicate of the source's handle and its length; the null flag stays.
  void CopyBuffer(const VText& source);
  // Empties and appends the Mac text; the null flag stays.
  void FromSystemCString(const char* text);
  Handle GetHandle() const { return fHandle; }

 protected:
  int32_t fLength = 0;
  Handle fHandle = nullptr;
  bool fHandleBorrowed = false;
};

// A text that holds a file path.
class VTextPath : public VText {
 public:
  VTextPath() = default;
  ~VTextPath() override;
  VValue* Clone() const override;
};

}  // namespace oldmosa
