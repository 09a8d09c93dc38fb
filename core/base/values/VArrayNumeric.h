// Arrays of inline elements: words, longs, reals, hours and dates.
#pragma once

#include <cstdint>

#include "core/base/values/VArrayValue.h"

namespace oldmosa {

class VStream;

// Elements stored inline in host order; search, binary search, element comparison and
// the stream transfer shared by the inline arrays.
template <class T>
class VArrayInlineOf : public VArrayValue {
 public:
  int32_t CompareElements(const void* a, const void* b) const override;
  // Binary search on an array in ascending order; -1 when absent.
  int32_t FindSorted(const T& value) const;
  // The element at the index, or the zero of T.
  T GetElement(int32_t index) const;

 protected:
  explicit VArrayInlineOf(int32_t count);
  VArrayInlineOf(const VArrayInlineOf& source) : VArrayValue(source, 0) {}

  // Stores when the index designates an element, then sorts a sorted array.
  void StoreElement(int32_t index, const T& value);
  // Search with a comparison mode (0 equal, 1 smaller, 2 smaller or equal, -1 greater,
  // -2 greater or equal, others: the start element).
  int32_t FindWithMode(const T& value, int32_t start, bool forward, int32_t mode) const;
  // The stream form: kind (tag 'VVAL' only), count, the elements in one transfer.
  VError WriteElements(VStream* stream, uint32_t tag);
  VError ReadElements(VStream* stream);
};

class VArrayWord : public VArrayInlineOf<int16_t> {
 public:
  explicit VArrayWord(int32_t count = 0) : VArrayInlineOf(count) {}
  VArrayWord(const VArrayWord& source) : VArrayInlineOf(source) {}

  VError ReadFromStream(VStream* stream, uint32_t tag) override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  VValue* Clone() const override;
  bool IsConvertible() const override { return true; }
  bool IsNumeric() const override { return true; }
  int32_t GetValueKind() const override { return kValueKind_ArrayWord; }
  int16_t GetElementKind() const override { return kValueKind_Word; }

  bool GetBoolean(int32_t index) const override;
  int16_t GetWord(int32_t index) const override;
  int32_t GetLong(int32_t index) const override;
  int32_t GetHour(int32_t index) const override;
  double GetReal(int32_t index) const override;
  void GetValue(VValue& destination, int32_t index) const override;
  void GetString(VString& destination, const VValue* format, int32_t index) const override;
  void CopyTo(VValue& destination, int32_t index) const override;
  void FromBoolean(uint8_t value, int32_t index) override;
  void FromWord(int16_t value, int32_t index) override;
  void FromLong(int32_t value, int32_t index) override;
  void FromHour(int32_t seconds, int32_t index) override;
  void FromReal(double value, int32_t index) override;
  void FromValue(const VValue& source, int32_t index) override;
  void FromString(const VString& source, int32_t index) override;
  void AssignValue(const VValue& source, int32_t index) override;
  // The current element against the other value.
  int32_t CompareTo(const VValue& other) const override;
  int32_t CompareTo(const VValue& other, int32_t options, int32_t index) const;
  int32_t FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const override;
  // Always scans towards the end; `forward` only takes part in choosing the binary search.
  int32_t Find(int16_t value, int32_t start, bool forward, int32_t mode) const;
};

class VArrayLong : public VArrayInlineOf<int32_t> {
 public:
  explicit VArrayLong(int32_t count = 0) : VArrayInlineOf(count) {}
  VArrayLong(const VArrayLong& source) : VArrayInlineOf(source) {}

  VError ReadFromStream(VStream* stream, uint32_t tag) override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  VValue* Clone() const override;
  bool IsConvertible() const override { return true; }
  bool IsNumeric() const override { return true; }
  int32_t GetValueKind() const override { return kValueKind_ArrayLong; }
  int16_t GetElementKind() const override { return kValueKind_Long; }

  bool GetBoolean(int32_t index) const override;
  int16_t GetWord(int32_t index) const override;
  int32_t GetLong(int32_t index) const override;
  int32_t GetHour(int32_t index) const override;
  double GetReal(int32_t index) const override;
  void GetValue(VValue& destination, int32_t index) const override;
  void GetString(VString& destination, const VValue* format, int32_t index) const override;
  void CopyTo(VValue& destination, int32_t index) const override;
  void FromBoolean(uint8_t value, int32_t index) override;
  void FromWord(int16_t value, int32_t index) override;
  void FromLong(int32_t value, int32_t index) override;
  void FromHour(int32_t seconds, int32_t index) override;
  void FromReal(double value, int32_t index) override;
  void FromValue(const VValue& source, int32_t index) override;
  void FromString(const VString& source, int32_t index) override;
  void AssignValue(const VValue& source, int32_t index) override;
  int32_t CompareTo(const VValue& other) const override;
  int32_t CompareTo(const VValue& other, int32_t options, int32_t index) const;
  int32_t FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const override;
  int32_t Find(int32_t value, int32_t start, bool forward, int32_t mode) const;
};

class VArrayReal : public VArrayInlineOf<double> {
 public:
  explicit VArrayReal(int32_t count = 0) : VArrayInlineOf(count) {}
  VArrayReal(const VArrayReal& source) : VArrayInlineOf(source) {}

  VError ReadFromStream(VStream* stream, uint32_t tag) override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  VValue* Clone() const override;
  bool IsConvertible() const override { return true; }
  bool IsNumeric() const override { return true; }
  int32_t GetValueKind() const override { return kValueKind_ArrayReal; }
  int16_t GetElementKind() const override { return kValueKind_Real; }

  bool GetBoolean(int32_t index) const override;
  int16_t GetWord(int32_t index) const override;
  int32_t GetLong(int32_t index) const override;
  int32_t GetHour(int32_t index) const override;
  double GetReal(int32_t index) const override;
  void GetValue(VValue& destination, int32_t index) const override;
  void GetString(VString& destination, const VValue* format, int32_t index) const override;
  void CopyTo(VValue& destination, int32_t index) const override;
  void FromBoolean(uint8_t value, int32_t index) override;
  void FromWord(int16_t value, int32_t index) override;
  void FromLong(int32_t value, int32_t index) override;
  void FromHour(int32_t seconds, int32_t index) override;
  void FromReal(double value, int32_t index) override;
  void FromValue(const VValue& source, int32_t index) override;
  void FromString(const VString& source, int32_t index) override;
  void AssignValue(const VValue& source, int32_t index) override;
  int32_t CompareTo(const VValue& other) const override;
  int32_t CompareTo(const VValue& other, int32_t options, int32_t index) const;
  int32_t FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const override;
  // Every comparison with not-a-number fails.
  int32_t Find(double value, int32_t start, bool forward, int32_t mode) const;
};

class VArrayHour : public VArrayInlineOf<int32_t> {
 public:
  explicit VArrayHour(int32_t count = 0) : VArrayInlineOf(count) {}
  VArrayHour(const VArrayHour& source) : VArrayInlineOf(source) {}

  VError ReadFromStream(VStream* stream, uint32_t tag) override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  VValue* Clone() const override;
  bool IsConvertible() const override { return true; }
  bool IsNumeric() const override { return true; }
  int32_t GetValueKind() const override { return kValueKind_ArrayHour; }
  int16_t GetElementKind() const override { return kValueKind_Hour; }

  bool GetBoolean(int32_t index) const override;
  int16_t GetWord(int32_t index) const override;
  int32_t GetLong(int32_t index) const override;
  int32_t GetHour(int32_t index) const override;
  double GetReal(int32_t index) const override;
  void GetValue(VValue& destination, int32_t index) const override;
  void GetString(VString& destination, const VValue* format, int32_t index) const override;
  void CopyTo(VValue& destination, int32_t index) const override;
  void FromBoolean(uint8_t value, int32_t index) override;
  void FromWord(int16_t value, int32_t index) override;
  void FromLong(int32_t value, int32_t index) override;
  void FromHour(int32_t seconds, int32_t index) override;
  void FromReal(double value, int32_t index) override;
  void FromValue(const VValue& source, int32_t index) override;
  void FromString(const VString& source, int32_t index) override;
  void AssignValue(const VValue& source, int32_t index) override;
  int32_t CompareTo(const VValue& other) const override;
  int32_t CompareTo(const VValue& other, int32_t options, int32_t index) const;
  int32_t FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const override;
  int32_t Find(int32_t seconds, int32_t start, bool forward, int32_t mode) const;
};

class VArrayDate : public VArrayInlineOf<VDayMonthYear> {
 public:
  explicit VArrayDate(int32_t count = 0) : VArrayInlineOf(count) {}
  VArrayDate(const VArrayDate& source) : VArrayInlineOf(source) {}

  VError ReadFromStream(VStream* stream, uint32_t tag) override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  VValue* Clone() const override;
  bool IsConvertible() const override { return true; }
  int32_t GetValueKind() const override { return kValueKind_ArrayDate; }
  int16_t GetElementKind() const override { return kValueKind_Date; }

  void GetDate(VDayMonthYear& date, int32_t index) const override;
  // destination.AssignValue(this array), which reads its current element.
  void GetValue(VValue& destination, int32_t index) const override;
  void GetString(VString& destination, const VValue* format, int32_t index) const override;
  void CopyTo(VValue& destination, int32_t index) const override;
  void FromDate(const VDayMonthYear& date, int32_t index) override;
  void FromString(const VString& source, int32_t index) override;
  void AssignValue(const VValue& source, int32_t index) override;
  int32_t CompareTo(const VValue& other) const override;
  int32_t CompareTo(const VValue& other, int32_t options, int32_t index) const;
  int32_t FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const override;
  // Dates compare by year, then month, then day.
  int32_t Find(const VDayMonthYear& date, int32_t start, bool forward, int32_t mode) const;
};

}  // namespace oldmosa
