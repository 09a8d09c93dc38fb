// Typed values of the older library: the value interface, single values, the empty value.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "core/base/text-conversion/VDayMonthYear.h"

namespace oldmosa {

class VString;

// Value-kind codes answered by GetValueKind; the same codes tag saved values.
enum : int32_t {
  kValueKind_Empty = 0,
  kValueKind_Boolean = 1,
  kValueKind_Word = 2,
  kValueKind_Long = 3,
  kValueKind_BigLong = 4,
  kValueKind_Real = 5,
  kValueKind_Hour = 6,
  kValueKind_Date = 7,
  kValueKind_String = 8,
  kValueKind_Blob = 9,
  kValueKind_ImageData = 10,
  kValueKind_Long8 = 12,
  kValueKind_ArrayBoolean = 100,
  kValueKind_ArrayWord = 101,
  kValueKind_ArrayLong = 102,
  kValueKind_ArrayReal = 104,
  kValueKind_ArrayHour = 105,
  kValueKind_ArrayDate = 106,
  kValueKind_ArrayString = 107,
  kValueKind_ArrayImage = 109,
  kValueKind_PictureContainer = 110,
};

// Tag that makes WriteToStream put the kind code before the value's binary form.
constexpr uint32_t kValueStreamTag = 0x5656414C;  // 'VVAL'

// Answer of CompareTo when the two values cannot be compared.
constexpr int32_t kValuesNotComparable = -1000;

// Element index designating the current element of a multiple value.
constexpr int32_t kCurrentElement = -1;

// The value interface. Every getter and setter takes an element index that single
// values ignore; base behaviours are those of a value that holds nothing.
class VValue : public VObject {
 public:
  VValue() = default;
  VValue(const VValue&) = default;
  ~VValue() override;

  // New value of the owning class of this kind, same data, not null; owned by the caller.
  virtual VValue* Clone() const = 0;
  virtual bool IsConvertible() const = 0;
  virtual bool IsArray() const;
  virtual bool IsNumeric() const;
  // Hooks without behaviour in this library.
  virtual void NotifyChange(bool changed, int32_t index);
  virtual bool QueryFlag() const;
  // Stores the flag, then NotifyChange(true, index).
  virtual void SetNull(bool null, int32_t index);
  virtual bool IsNull(int32_t index) const;
  virtual void Clear();
  virtual int32_t GetValueKind() const = 0;

  virtual bool GetBoolean(int32_t index) const;
  virtual int16_t GetWord(int32_t index) const;
  virtual int32_t GetLong(int32_t index) const;
  virtual int64_t GetLong8(int32_t index) const;
  virtual int32_t GetHour(int32_t index) const;
  virtual double GetReal(int32_t index) const;
  // Base: destination.AssignValue(*this, -1).
  virtual void GetValue(VValue& destination, int32_t index) const;
  // Base: the empty date.
  virtual void GetDate(VDayMonthYear& date, int32_t index) const;
  // `format` is a string or another value, as the class says; may be null.
  // Base: destination.Clear().
  virtual void GetString(VString& destination, const VValue* format, int32_t index) const;
  // Base: destination.Clear().
  virtual void CopyTo(VValue& destination, int32_t index) const;

  virtual void FromBoolean(uint8_t value, int32_t index);
  virtual void FromWord(int16_t value, int32_t index);
  virtual void FromLong(int32_t value, int32_t index);
  virtual void FromLong8(uint32_t low, int32_t high, int32_t index);
  virtual void FromHour(int32_t seconds, int32_t index);
  virtual void FromReal(double value, int32_t index);
  virtual void FromValue(const VValue& source, int32_t index);
  virtual void FromDate(const VDayMonthYear& date, int32_t index);
  virtual void FromString(const VString& source, int32_t index);
  virtual void AssignValue(const VValue& source, int32_t index);

  // 1 greater, 0 equal, -1 smaller, kValuesNotComparable.
  virtual int32_t CompareTo(const VValue& other) const = 0;
  // Copy exactly GetDataSize bytes in native order, no header; answer the address past them.
  virtual const void* LoadFromPtr(const void* address);
  virtual void* SaveToPtr(void* address) const;
  virtual int32_t GetDataSize() const;

 protected:
  bool fNull = false;
};

// Base of every value that holds one element; element indexes are ignored.
class VValueSingle : public VValue {
 public:
  VValueSingle() = default;
  VValueSingle(const VValueSingle&) = default;
  ~VValueSingle() override;
};

// The empty value: always null, not comparable, streams as its kind code alone.
class VEmpty : public VValueSingle {
 public:
  VEmpty();
  ~VEmpty() override;

  VValue* Clone() const override;
  bool IsConvertible() const override;
  int32_t GetValueKind() const override;
  int32_t CompareTo(const VValue& other) const override;
  // Does nothing: an empty value stays null.
  void SetNull(bool null, int32_t index) override;
  // The kind code 0 when the tag is 'VVAL', else nothing; the stream's pending error.
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  // Reads nothing; the stream's pending error.
  VError ReadFromStream(VStream* stream, uint32_t tag) override;
};

// Default value of a kind, owned by the caller. Kinds whose classes this library does
// not hold yet answer null rather than a value that would read nothing from a stream;
// unused kinds answer an empty value.
VValue* NewValueOfKind(int32_t kind);

}  // namespace oldmosa
