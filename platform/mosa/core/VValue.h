// The framework's value base: kinds, null state, cloning, comparison, stream form.
#pragma once

#include <cstdint>

#include "platform/mosa/core/IStreamable.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"

namespace mosa {

class VStream;
class VString;
class VValue;

// Kind numbers of framework values; stored in streams and bags, so fixed.
enum ValueKind : int16_t {
  VK_EMPTY = 0,
  VK_BOOLEAN = 1,
  VK_BYTE = 2,
  VK_WORD = 3,
  VK_LONG = 4,
  VK_LONG8 = 5,
  VK_REAL = 6,
  VK_FLOAT = 7,
  VK_TIME = 8,
  VK_DURATION = 9,
  VK_STRING = 10,
  VK_BLOB = 11,
  VK_IMAGE = 12,
  VK_UUID = 13,
  VK_TEXT = 14,
  VK_SUBTABLE = 15,
  VK_SUBTABLE_KEY = 16,
  VK_MAX_KIND = 64
};

// Results of the framework's orderings.
enum CompareResult : int32_t {
  CR_UNRELEVANT = -2,
  CR_SMALLER = -1,
  CR_EQUAL = 0,
  CR_BIGGER = 1
};

// Describes one kind: its number and a factory of empty values of it. Each kind's
// class registers one instance (VValueInfo::Register) so streams can make values by kind.
class VValueInfo {
public:
  explicit VValueInfo(ValueKind kind) : fKind(kind) {}
  virtual ~VValueInfo() = default;
  ValueKind GetKind() const { return fKind; }
  // A new empty (not null) value of the kind; the caller deletes it.
  virtual VValue* Generate() const = 0;

  // Registry by kind; a later registration of a kind replaces the earlier one.
  static void Register(const VValueInfo* info);
  static const VValueInfo* Get(ValueKind kind);
  // A new value of the kind, or null for an unknown kind.
  static VValue* NewValue(ValueKind kind);

private:
  ValueKind fKind;
};

// The generic info of a value class T with a default constructor.
template <class T, ValueKind K>
class VValueInfo_default : public VValueInfo {
public:
  VValueInfo_default() : VValueInfo(K) {}
  VValue* Generate() const override { return new T(); }
};

// Base of every framework value. A value may be null (the flag is the value's own).
class VValue : public VObject, public IStreamable {
public:
  VValue() = default;
  explicit VValue(bool isNull) : fIsNull(isNull) {}
  VValue(const VValue&) = default;
  VValue& operator=(const VValue&) = default;
  ~VValue() override = default;

  virtual const VValueInfo* GetValueInfo() const = 0;
  ValueKind GetValueKind() const { const VValueInfo* i = GetValueInfo(); return i ? i->GetKind() : VK_EMPTY; }
  virtual VValue* Clone() const = 0;

  bool IsNull() const { return fIsNull; }
  virtual void SetNull(bool isNull) { fIsNull = isNull; }
  // Empties the value and marks it not null.
  virtual void Clear() { fIsNull = false; }

  // Stream form of the value (without kind). The base has none: it answers VE_MOSA_UNIMPLEMENTED.
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;

  // Flat raw form (used by packed stores): size, write, load. The base has none (size 0).
  virtual int64_t GetSpace() const { return 0; }
  virtual void* WriteToPtr(void* data, bool refOnly = false) const { return data; }
  // Loads from data whose bytes end at dataEnd; null when the data is short or damaged.
  virtual const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) {
    return nullptr;
  }

protected:
  bool fIsNull = false;
};

// Base of values that hold one item: typed getters and setters with conversions.
// The base's conversions go through the text form; kinds override what they hold.
class VValueSingle : public VValue {
public:
  using VValue::VValue;

  virtual void GetString(VString& out) const;
  virtual bool GetBoolean() const;
  virtual uint8_t GetByte() const { return uint8_t(GetLong()); }
  virtual int16_t GetWord() const { return int16_t(GetLong()); }
  virtual int32_t GetLong() const;
  virtual int64_t GetLong8() const;
  virtual double GetReal() const;

  virtual void FromString(const VString& s);
  virtual void FromBoolean(bool v);
  virtual void FromByte(uint8_t v) { FromLong(v); }
  virtual void FromWord(int16_t v) { FromLong(v); }
  virtual void FromLong(int32_t v);
  virtual void FromLong8(int64_t v);
  virtual void FromReal(double v);
  // Sets this value from another of any kind (through the other's typed getters).
  virtual void FromValue(const VValueSingle& other);

  // Ordering with a value of the same kind; diacritical true: case and accents count.
  virtual CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const;
  virtual bool EqualToSameKind(const VValue* other, bool diacritical = false) const {
    return CompareToSameKind(other, diacritical) == CR_EQUAL;
  }
  // Ordering with any value: the same kind compares natively, other kinds by text.
  // A null value sorts before a non-null one; two nulls are equal.
  CompareResult CompareTo(const VValueSingle& other, bool diacritical = false) const;
  bool EqualTo(const VValueSingle& other, bool diacritical = false) const {
    return CompareTo(other, diacritical) == CR_EQUAL;
  }
};

}  // namespace mosa
