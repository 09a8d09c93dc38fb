// The framework's integer values: VByte, VWord, VLong and VLong8.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/mosa/core/VString.h"

namespace mosa {

// Saturating conversions used by every value kind (no out-of-range casts).
template <class T>
T ClampToInteger(int64_t v) {
  if (v < int64_t(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (v > int64_t(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return T(v);
}
// A double cut towards zero and clamped to the 64-bit range; NaN gives 0.
int64_t RealToLong8(double v);

// Shared body of the integer kinds: the number T, its kind K, the concrete class Self.
// Text form: decimal digits with a leading '-'. Stream form: T in the stream's order.
template <class Self, class T, ValueKind K>
class VIntegerValue : public VValueSingle {
public:
  using ValueType = T;

  VIntegerValue() = default;
  explicit VIntegerValue(T v) : fValue(v) {}

  const VValueInfo* GetValueInfo() const override {
    static const VValueInfo_default<Self, K> sInfo;
    return &sInfo;
  }
  VValue* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
  void Clear() override { fValue = 0; fIsNull = false; }
  void SetNull(bool isNull) override { if (isNull) fValue = 0; fIsNull = isNull; }

  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  // Raw form: T in the host's order.
  int64_t GetSpace() const override { return sizeof(T); }
  void* WriteToPtr(void* data, bool refOnly = false) const override {
    std::memcpy(data, &fValue, sizeof(T));
    return static_cast<uint8_t*>(data) + sizeof(T);
  }
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) override {
    const auto* p = static_cast<const uint8_t*>(data);
    if (p == nullptr || static_cast<const uint8_t*>(dataEnd) - p < int64_t(sizeof(T))) return nullptr;
    T v;
    std::memcpy(&v, p, sizeof(T));
    Set(v);
    return p + sizeof(T);
  }

  void GetString(VString& out) const override { out.FromLong8(fValue); }
  bool GetBoolean() const override { return fValue != 0; }
  uint8_t GetByte() const override { return ClampToInteger<uint8_t>(fValue); }
  int16_t GetWord() const override { return ClampToInteger<int16_t>(fValue); }
  int32_t GetLong() const override { return ClampToInteger<int32_t>(fValue); }
  int64_t GetLong8() const override { return fValue; }
  double GetReal() const override { return double(fValue); }

  void FromString(const VString& s) override { Set(ClampToInteger<T>(s.GetLong8())); }
  void FromBoolean(bool v) override { Set(v ? 1 : 0); }
  void FromByte(uint8_t v) override { Set(ClampToInteger<T>(v)); }
  void FromWord(int16_t v) override { Set(ClampToInteger<T>(v)); }
  void FromLong(int32_t v) override { Set(ClampToInteger<T>(v)); }
  void FromLong8(int64_t v) override { Set(ClampToInteger<T>(v)); }
  void FromReal(double v) override { Set(ClampToInteger<T>(RealToLong8(v))); }
  // Other kinds convert through their 64-bit integer reading.
  void FromValue(const VValueSingle& other) override {
    if (other.IsNull()) { SetNull(true); return; }
    FromLong8(other.GetLong8());
  }

  CompareResult CompareToSameKind(const VValue* other, bool = false) const override {
    const auto* o = dynamic_cast<const VIntegerValue*>(other);
    if (o == nullptr) return CR_UNRELEVANT;
    return fValue < o->fValue ? CR_SMALLER : fValue > o->fValue ? CR_BIGGER : CR_EQUAL;
  }

  T Get() const { return fValue; }
  void Set(T v) { fValue = v; fIsNull = false; }
  Self& operator=(T v) { Set(v); return static_cast<Self&>(*this); }
  operator T() const { return fValue; }

protected:
  T fValue = 0;
};

class VByte : public VIntegerValue<VByte, uint8_t, VK_BYTE> {
public:
  using VIntegerValue::VIntegerValue;
  using VIntegerValue::operator=;
};

class VWord : public VIntegerValue<VWord, int16_t, VK_WORD> {
public:
  using VIntegerValue::VIntegerValue;
  using VIntegerValue::operator=;
};

class VLong : public VIntegerValue<VLong, int32_t, VK_LONG> {
public:
  using VIntegerValue::VIntegerValue;
  using VIntegerValue::operator=;
};

class VLong8 : public VIntegerValue<VLong8, int64_t, VK_LONG8> {
public:
  using VIntegerValue::VIntegerValue;
  using VIntegerValue::operator=;
};

extern template class VIntegerValue<VByte, uint8_t, VK_BYTE>;
extern template class VIntegerValue<VWord, int16_t, VK_WORD>;
extern template class VIntegerValue<VLong, int32_t, VK_LONG>;
extern template class VIntegerValue<VLong8, int64_t, VK_LONG8>;

}  // namespace mosa
