// The framework's real (double) value.
#pragma once

#include "platform/mosa/core/VString.h"

namespace mosa {

// Text form: the shortest "C" locale text that reads back as the same double.
// Stream form: the 8-byte IEEE double in the stream's order.
class VReal : public VValueSingle {
public:
  VReal() = default;
  explicit VReal(double v) : fValue(v) {}

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VReal(*this); }
  void Clear() override { fValue = 0; fIsNull = false; }
  void SetNull(bool isNull) override { if (isNull) fValue = 0; fIsNull = isNull; }
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  // Raw form: the double in the host's order.
  int64_t GetSpace() const override { return 8; }
  void* WriteToPtr(void* data, bool refOnly = false) const override;
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) override;

  void GetString(VString& out) const override { out.FromReal(fValue); }
  bool GetBoolean() const override { return fValue != 0; }
  uint8_t GetByte() const override;
  int16_t GetWord() const override;
  int32_t GetLong() const override;
  int64_t GetLong8() const override;
  double GetReal() const override { return fValue; }

  void FromString(const VString& s) override { Set(s.GetReal()); }
  void FromBoolean(bool v) override { Set(v ? 1.0 : 0.0); }
  void FromByte(uint8_t v) override { Set(v); }
  void FromWord(int16_t v) override { Set(v); }
  void FromLong(int32_t v) override { Set(v); }
  void FromLong8(int64_t v) override { Set(double(v)); }
  void FromReal(double v) override { Set(v); }
  void FromValue(const VValueSingle& other) override;
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  double Get() const { return fValue; }
  void Set(double v) { fValue = v; fIsNull = false; }
  VReal& operator=(double v) { Set(v); return *this; }
  operator double() const { return fValue; }

  // XML Schema text of a double: "INF", "-INF", "NaN", otherwise the shortest decimal form.
  static VString& RealToXMLString(double v, VString& out);
  void GetXMLString(VString& out) const { RealToXMLString(fValue, out); }
  // Reads an XML Schema double ("INF", "-INF", "NaN", decimals with an optional exponent,
  // surrounding spaces ignored); answers false and leaves the value when the text is not one.
  bool FromXMLString(const VString& s);

private:
  double fValue = 0;
};

}  // namespace mosa
