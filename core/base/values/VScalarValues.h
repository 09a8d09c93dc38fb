// Scalar values: booleans, words, longs, long8s, reals, times of day and dates, each as a value
// over storage owned by somebody else (…InMem) and as an owning value.
#pragma once

#include <cstdint>

#include "core/base/values/VValue.h"

namespace oldmosa {

// The slots every scalar in-memory class implements.
#define ZK_SCALAR_VALUE_SLOTS                                                           \
  VValue* Clone() const override;                                                      \
  bool IsConvertible() const override;                                                 \
  bool IsNumeric() const override;                                                     \
  void Clear() override;                                                               \
  int32_t GetValueKind() const override;                                               \
  bool GetBoolean(int32_t index) const override;                                       \
  int16_t GetWord(int32_t index) const override;                                       \
  int32_t GetLong(int32_t index) const override;                                       \
  int64_t GetLong8(int32_t index) const override;                                      \
  int32_t GetHour(int32_t index) const override;                                       \
  double GetReal(int32_t index) const override;                                        \
  void GetValue(VValue& destination, int32_t index) const override;                    \
  void GetString(VString& destination, const VValue* format, int32_t index) const override; \
  void CopyTo(VValue& destination, int32_t index) const override;                      \
  void FromBoolean(uint8_t value, int32_t index) override;                             \
  void FromWord(int16_t value, int32_t index) override;                                \
  void FromLong(int32_t value, int32_t index) override;                                \
  void FromLong8(uint32_t low, int32_t high, int32_t index) override;                  \
  void FromHour(int32_t seconds, int32_t index) override;                              \
  void FromReal(double value, int32_t index) override;                                 \
  void FromValue(const VValue& source, int32_t index) override;                        \
  void FromString(const VString& source, int32_t index) override;                      \
  void AssignValue(const VValue& source, int32_t index) override;                      \
  int32_t CompareTo(const VValue& other) const override;                               \
  const void* LoadFromPtr(const void* address) override;                               \
  void* SaveToPtr(void* address) const override;                                       \
  int32_t GetDataSize() const override;                                                \
  VError ReadFromStream(VStream* stream, uint32_t tag) override;                       \
  VError WriteToStream(VStream* stream, uint32_t tag) override;

// Unsigned byte: 0 false, any other value true. Stream form: a word.
class VBoolInMem : public VValueSingle {
 public:
  VBoolInMem(uint8_t* storage, bool clear);
  ~VBoolInMem() override;
  ZK_SCALAR_VALUE_SLOTS
 protected:
  uint8_t* fStorage;
};

class VWordInMem : public VValueSingle {
 public:
  VWordInMem(int16_t* storage, bool clear);
  ~VWordInMem() override;
  ZK_SCALAR_VALUE_SLOTS
 protected:
  int16_t* fStorage;
};

class VLongInMem : public VValueSingle {
 public:
  VLongInMem(int32_t* storage, bool clear);
  ~VLongInMem() override;
  ZK_SCALAR_VALUE_SLOTS
 protected:
  int32_t* fStorage;
};

class VLong8InMem : public VValueSingle {
 public:
  VLong8InMem(int64_t* storage, bool clear);
  ~VLong8InMem() override;
  ZK_SCALAR_VALUE_SLOTS
 protected:
  int64_t* fStorage;
};

class VRealInMem : public VValueSingle {
 public:
  VRealInMem(double* storage, bool clear);
  ~VRealInMem() override;
  ZK_SCALAR_VALUE_SLOTS
 protected:
  double* fStorage;
};

// Seconds since midnight.
class VHourInMem : public VValueSingle {
 public:
  VHourInMem(int32_t* storage, bool clear);
  ~VHourInMem() override;
  ZK_SCALAR_VALUE_SLOTS

  int16_t GetHours() const;
  int16_t GetMinutes() const;
  int16_t GetSeconds() const;
  // These three keep the null flag.
  void SetHours(int16_t hours);
  void SetMinutes(int16_t minutes);
  void SetSeconds(int16_t seconds);
  void SetNow();
  // "0000-00-00THH:MM:SS".
  void ToISOString(VString& destination) const;
  void FromISOString(const VString& source);

 protected:
  int32_t Stored() const { return fStorage != nullptr ? *fStorage : 0; }
  int32_t* fStorage;
};

// Day, month, year in memory; year, month, day in a stream.
class VDateInMem : public VValueSingle {
 public:
  VDateInMem(VDayMonthYear* storage, bool clear);
  ~VDateInMem() override;
  ZK_SCALAR_VALUE_SLOTS
  void GetDate(VDayMonthYear& date, int32_t index) const override;
  void FromDate(const VDayMonthYear& date, int32_t index) override;

  bool IsValid() const;
  int32_t GetDayNumber() const;
  void SetDayNumber(int32_t dayNumber);
  int64_t ToSeconds() const;
  void FromSeconds(int64_t seconds);
  void Normalize();
  void Add(int16_t years, int16_t months, int16_t days);
  int32_t CompareDate(const VDayMonthYear& date) const;
  // 0 Sunday .. 6 Saturday.
  int32_t GetDayOfWeek() const;
  void SetToday();
  // "YYYY-MM-DDT00:00:00".
  void ToISOString(VString& destination) const;
  void FromISOString(const VString& source);

  // Day number of a date (month 1..12): one less than its Julian Day Number.
  static int32_t DayNumberOf(int32_t day, int32_t month, int32_t year);

 protected:
  VDayMonthYear Stored() const { return fStorage != nullptr ? *fStorage : VDayMonthYear{}; }
  VDayMonthYear* fStorage;
};

#undef ZK_SCALAR_VALUE_SLOTS

class VBoolean : public VBoolInMem {
 public:
  explicit VBoolean(bool value = false);
  VBoolean(const VBoolean& other);
  ~VBoolean() override;
 private:
  uint8_t fValue = 0;
};

class VWord : public VWordInMem {
 public:
  explicit VWord(int16_t value = 0);
  VWord(const VWord& other);
  ~VWord() override;
 private:
  int16_t fValue = 0;
};

class VLong : public VLongInMem {
 public:
  explicit VLong(int32_t value = 0);
  VLong(const VLong& other);
  ~VLong() override;
 private:
  int32_t fValue = 0;
};

class VLong8 : public VLong8InMem {
 public:
  explicit VLong8(int64_t value = 0);
  VLong8(const VLong8& other);
  ~VLong8() override;
 private:
  int64_t fValue = 0;
};

class VReal : public VRealInMem {
 public:
  explicit VReal(double value = 0.0);
  VReal(const VReal& other);
  ~VReal() override;
 private:
  double fValue = 0.0;
};

class VHour : public VHourInMem {
 public:
  explicit VHour(int32_t seconds = 0);
  VHour(const VHour& other);
  ~VHour() override;
  // Parsed by the engine's time parser.
  void FromString(const VString& source, int32_t index) override;
 private:
  int32_t fValue = 0;
};

class VDate : public VDateInMem {
 public:
  VDate();
  explicit VDate(const VDayMonthYear& date);
  VDate(const VDate& other);
  ~VDate() override;
 private:
  VDayMonthYear fValue;
};

}  // namespace oldmosa
