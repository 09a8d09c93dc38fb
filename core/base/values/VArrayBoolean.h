// Arrays of booleans packed eight to a byte.
#pragma once

#include <cstdint>

#include "core/base/values/VArrayValue.h"

namespace oldmosa {

// Element i is bit (i - 1) mod 8 of byte (i - 1) / 8; the capacity counts bits in whole bytes.
class VArrayBoolean : public VArrayValue {
 public:
  explicit VArrayBoolean(int32_t count = 0);
  VArrayBoolean(const VArrayBoolean& source) : VArrayValue(source, 0) {}

  // Kind (tag 'VVAL' only), count, then the first (count + 7) / 8 bytes of the data.
  VError ReadFromStream(VStream* stream, uint32_t tag) override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  VValue* Clone() const override;
  bool IsConvertible() const override { return true; }
  int32_t GetValueKind() const override { return kValueKind_ArrayBoolean; }
  int16_t GetElementKind() const override { return kValueKind_Boolean; }

  bool GetBoolean(int32_t index) const override;
  int16_t GetWord(int32_t index) const override;
  int32_t GetLong(int32_t index) const override;
  int32_t GetHour(int32_t index) const override;
  double GetReal(int32_t index) const override;
  void GetValue(VValue& destination, int32_t index) const override;
  void CopyTo(VValue& destination, int32_t index) const override;
  void FromBoolean(uint8_t value, int32_t index) override;
  void FromWord(int16_t value, int32_t index) override;
  void FromLong(int32_t value, int32_t index) override;
  void FromHour(int32_t seconds, int32_t index) override;
  // Not-a-number sets the bit.
  void FromReal(double value, int32_t index) override;
  void FromValue(const VValue& source, int32_t index) override;
  void FromString(const VString& source, int32_t index) override;
  void AssignValue(const VValue& source, int32_t index) override;
  int32_t CompareTo(const VValue& other) const override;
  int32_t CompareTo(const VValue& other, int32_t options, int32_t index) const;

  // The mode is ignored: the first bit equal to the value's boolean.
  int32_t FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const override;
  int32_t Find(bool value, int32_t start, bool forward) const;
  // Booleans have no order.
  void Sort(bool descending) override;
  void Reverse() override;
  void ApplyOrder(const int32_t* table) override;
  void MoveElements(int32_t from, int32_t to, int32_t count) override;
  int32_t CompareElements(const void* a, const void* b) const override;

 protected:
  int64_t StorageSize(int32_t count) const override;
  int32_t CapacityFor(int32_t count) const override;
  void ClearElements(int32_t from, int32_t to) override;

 private:
  bool Bit(const char* data, int32_t index) const;
  void SetBit(char* data, int32_t index, bool value) const;
  void Store(int32_t index, bool value);
};

}  // namespace oldmosa
