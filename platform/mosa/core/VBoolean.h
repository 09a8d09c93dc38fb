// The framework's boolean value.
#pragma once

#include "platform/mosa/core/VString.h"

namespace mosa {

// Text form: "true" or "false". Stream form: one byte, 0 or 1 (any other byte reads as true).
class VBoolean : public VValueSingle {
public:
  VBoolean() = default;
  explicit VBoolean(bool v) : fValue(v) {}

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VBoolean(*this); }
  void Clear() override { fValue = false; fIsNull = false; }
  void SetNull(bool isNull) override { if (isNull) fValue = false; fIsNull = isNull; }
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  // Raw form: one byte, 0 or 1.
  int64_t GetSpace() const override { return 1; }
  void* WriteToPtr(void* data, bool refOnly = false) const override;
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) override;

  void GetString(VString& out) const override { out.FromBoolean(fValue); }
  bool GetBoolean() const override { return fValue; }
  uint8_t GetByte() const override { return fValue ? 1 : 0; }
  int16_t GetWord() const override { return fValue ? 1 : 0; }
  int32_t GetLong() const override { return fValue ? 1 : 0; }
  int64_t GetLong8() const override { return fValue ? 1 : 0; }
  double GetReal() const override { return fValue ? 1.0 : 0.0; }

  // "true" (any case) or a non-zero number is true.
  void FromString(const VString& s) override { Set(s.GetBoolean()); }
  void FromBoolean(bool v) override { Set(v); }
  void FromByte(uint8_t v) override { Set(v != 0); }
  void FromWord(int16_t v) override { Set(v != 0); }
  void FromLong(int32_t v) override { Set(v != 0); }
  void FromLong8(int64_t v) override { Set(v != 0); }
  void FromReal(double v) override { Set(v != 0); }
  void FromValue(const VValueSingle& other) override;
  // false sorts before true.
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  bool Get() const { return fValue; }
  void Set(bool v) { fValue = v; fIsNull = false; }
  VBoolean& operator=(bool v) { Set(v); return *this; }
  operator bool() const { return fValue; }

private:
  bool fValue = false;
};

}  // namespace mosa
