// Fixed-width big integers (value kind 4) and blobs (value kind 9).
#pragma once

#include <cstdint>

#include "core/base/values/VValue.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VBigLong;

// A signed two's-complement integer of `width` bytes (at most 16) kept in storage owned by
// somebody else; byte 0 is the least significant, the sign is in the last byte.
class VBigLongInMem : public VValueSingle {
 public:
  static constexpr int32_t kMaxWidth = 16;

  VBigLongInMem(int32_t width, uint8_t* data, bool clear);
  ~VBigLongInMem() override;

  VValue* Clone() const override;
  bool IsConvertible() const override;
  bool IsNumeric() const override;
  int32_t GetValueKind() const override;
  bool GetBoolean(int32_t index) const override;
  int16_t GetWord(int32_t index) const override;
  int32_t GetLong(int32_t index) const override;
  int64_t GetLong8(int32_t index) const override;
  int32_t GetHour(int32_t index) const override;
  double GetReal(int32_t index) const override;
  // Only a big integer destination receives the bytes.
  void GetValue(VValue& destination, int32_t index) const override;
  void GetString(VString& destination, const VValue* format, int32_t index) const override;
  void FromBoolean(uint8_t value, int32_t index) override;
  void FromWord(int16_t value, int32_t index) override;
  void FromLong(int32_t value, int32_t index) override;
  void FromLong8(uint32_t low, int32_t high, int32_t index) override;
  void FromReal(double value, int32_t index) override;
  void FromValue(const VValue& source, int32_t index) override;
  void FromString(const VString& source, int32_t index) override;
  int32_t CompareTo(const VValue& other) const override;
  const void* LoadFromPtr(const void* address) override;
  void* SaveToPtr(void* address) const override;
  int32_t GetDataSize() const override;
  // No stream form.
  VError ReadFromStream(VStream* stream, uint32_t tag) override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;

  int32_t GetWidth() const { return fWidth; }

  // Arithmetic on the larger of the two widths, wrapping at that width.
  static void CopyBytes(VBigLongInMem& target, const VBigLongInMem& source);
  static VBigLong* NegateBytes(const VBigLongInMem& x);
  static VBigLong* AddBytes(const VBigLongInMem& a, const VBigLongInMem& b);
  static VBigLong* SubtractBytes(const VBigLongInMem& a, const VBigLongInMem& b);
  static VBigLong* MultiplyBytes(const VBigLongInMem& a, const VBigLongInMem& b);
  // A zero divisor gives the quotient of the shift-and-subtract division: every bit set
  // (negated when the dividend is negative).
  static VBigLong* DivideBytes(const VBigLongInMem& a, const VBigLongInMem& b);
  static bool IsLess(const VBigLongInMem& a, const VBigLongInMem& b);
  static bool IsGreater(const VBigLongInMem& a, const VBigLongInMem& b);
  void MultiplyBy(const VBigLongInMem& other);
  void AddTo(const VBigLongInMem& other);
  double GetRealFromText() const;

 protected:
  using Bits = unsigned __int128;
  Bits Load() const;
  void Store(Bits value);
  // The value sign-extended from its width.
  __int128 Signed() const;

  int32_t fWidth;
  uint8_t* fData;
};

// Big integer carrying its own 16-byte storage.
class VBigLong : public VBigLongInMem {
 public:
  VBigLong(int32_t width, int32_t value);
  VBigLong(const VBigLongInMem& other);
  VBigLong(const VBigLong& other);
  ~VBigLong() override;
 private:
  uint8_t fStorage[kMaxWidth] = {};
};

class VLong12 : public VBigLongInMem {
 public:
  explicit VLong12(int32_t value);
  ~VLong12() override;
 private:
  uint8_t fStorage[12] = {};
};

class VLong16 : public VBigLongInMem {
 public:
  VLong16();
  explicit VLong16(const VBigLongInMem& other);
  ~VLong16() override;
 private:
  uint8_t fStorage[16] = {};
};

// An uninterpreted block of bytes in a memory handle owned by the blob.
class VBlob : public VValueSingle {
 public:
  // A blob whose handle cannot be made (or a negative length) is empty.
  VBlob(const void* data, int32_t length);
  VBlob(const VBlob&) = delete;
  VBlob& operator=(const VBlob&) = delete;
  ~VBlob() override;

  int32_t GetLength() const { return fLength; }
  // Locks the handle and answers the bytes; null without data. One UnlockData follows.
  void* LockData();
  void UnlockData();

  VValue* Clone() const override;
  bool IsConvertible() const override;
  int32_t GetValueKind() const override;
  int32_t CompareTo(const VValue& other) const override;

 private:
  Handle fData = nullptr;
  int32_t fLength = 0;
};

}  // namespace oldmosa
