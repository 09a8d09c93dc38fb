// Abstract text value of the older library: buffer protocol, setters, writers, stream and
// block forms, comparison and search.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>

#include "core/base/values/VValue.h"
#include "platform/mac/MacTypes.h"

namespace mosa {
class VString;
}

namespace oldmosa {

class VIntlMgr;

// Character-set codes; -1 as an argument means the string's own set.
enum : int32_t {
  kCharSet_Own = -1,
  kCharSet_Mac = 0,
  kCharSet_Ansi = 1,
  kCharSet_Unicode = 2,
  kCharSet_Utf8 = 3,
};

// String kinds answered by GetStringKind and written into streams.
enum : int32_t {
  kStringKind_StrInMem = 1,
  kStringKind_Text = 2,
  kStringKind_MacStrInMem = 3,
  kStringKind_MacText = 4,
  kStringKind_AnsiStrInMem = 5,
  kStringKind_AnsiText = 6,
};

// Answer of GetHour for a text that is not a time.
constexpr int32_t kNotATime = INT32_MIN;

// Answer of ReadFromStream for a stored empty string.
constexpr VError kErrEmptyString = -3;

class VString;
class VResourceFile;

// One typed argument of ReplaceArguments: "%S" a string, "%d" an integer, "%s" a Mac C string.
struct VStringArgument {
  enum Kind { kString, kInteger, kMacCString };
  VStringArgument(const VString& s) : kind(kString), string(&s) {}
  VStringArgument(int32_t v) : kind(kInteger), integer(v) {}
  VStringArgument(const char* s) : kind(kMacCString), cstring(s) {}
  Kind kind;
  const VString* string = nullptr;
  int32_t integer = 0;
  const char* cstring = nullptr;
};

class VString : public VValueSingle {
 public:
  VString();
  VString(const VString&) = delete;
  VString& operator=(const VString&) = delete;
  ~VString() override;

  // Object slots: the stream form (tag 'VVAL' adds value kind and string kind).
  VError ReadFromStream(VStream* stream, uint32_t tag) override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;

  // Value slots.
  bool IsConvertible() const override;
  void SetNull(bool null, int32_t index) override;
  void Clear() override;
  int32_t GetValueKind() const override;
  void GetValue(VValue& destination, int32_t index) const override;
  // The format is not applied: display formats belong to the formatter.
  void GetString(VString& destination, const VValue* format, int32_t index) const override;
  void CopyTo(VValue& destination, int32_t index) const override;
  void FromValue(const VValue& source, int32_t index) override;
  void FromString(const VString& source, int32_t index) override;
  void AssignValue(const VValue& source, int32_t index) override;
  // Loose comparison (case and diacritics do not count).
  int32_t CompareTo(const VValue& other) const override;
  int32_t CompareTo(const VValue& other, bool exact) const;
  const void* LoadFromPtr(const void* address) override;
  void* SaveToPtr(void* address) const override;
  int32_t GetDataSize() const override;

  // The text read as a number, time, date or boolean, and written from one.
  bool GetBoolean(int32_t index) const override;
  int16_t GetWord(int32_t index) const override;
  int32_t GetLong(int32_t index) const override;
  int64_t GetLong8(int32_t index) const override;
  // Seconds, or kNotATime.
  int32_t GetHour(int32_t index) const override;
  double GetReal(int32_t index) const override;
  void GetDate(VDayMonthYear& date, int32_t index) const override;
  void FromBoolean(uint8_t value, int32_t index) override;
  void FromWord(int16_t value, int32_t index) override;
  void FromLong(int32_t value, int32_t index) override;
  void FromLong8(uint32_t low, int32_t high, int32_t index) override;
  void FromHour(int32_t seconds, int32_t index) override;
  void FromReal(double value, int32_t index) override;
  void FromDate(const VDayMonthYear& date, int32_t index) override;

  // Number formats: 0 decimal, 1 fixed, 2 exponent, 3 general, 16 four-character code,
  // 17 hexadecimal, 18..21 hexadecimal of 2, 4, 8, 16 digits. Precision -1: the default.
  void FromLongFormatted(int32_t value, int32_t format);
  void FromLong8Formatted(int64_t value, int32_t format);
  void FromULongFormatted(uint32_t value, int32_t format);
  void FromRealFormatted(double value, int32_t format, int32_t precision);
  void FromDateFormatted(const VDayMonthYear& date, int16_t format);
  void FromDateValue(const VValue& date, int16_t format);
  void FromHourFormatted(int32_t seconds, int16_t format);
  void FromHourValue(const VValue& time, int16_t format);
  // Display formats applied to the target's text; an empty format changes nothing.
  static void ApplyTextFormat(VString& target, const VString& format);
  static void ApplyNumberFormat(VString& target, const VString& format);

  // String slots.
  virtual bool IsUnicode() const = 0;
  virtual bool IsAnsi() const = 0;
  virtual bool IsMac() const = 0;
  virtual bool IsHandleBased() const = 0;
  virtual int32_t GetCharSet() const = 0;
  virtual int32_t GetCharSize() const = 0;
  virtual int32_t GetStringKind() const = 0;
  virtual void EmptyBuffer(bool shrink) = 0;
  virtual int32_t GetLength() const = 0;
  virtual void ZeroTerminate() = 0;
  // Address of the first unit (bytes or UTF-16 units, by GetCharSize); valid until UnlockBuffer.
  virtual void* LockBuffer() const = 0;
  virtual void UnlockBuffer() const;
  virtual bool CheckBuffer() const;
  virtual void FromUniChars(const char16_t* units, int32_t offset, int32_t count, VIntlMgr* mgr) = 0;
  virtual void FromBlock(const void* bytes, int32_t offset, int32_t count, int32_t charSet, VIntlMgr* mgr) = 0;
  // A new system string object (owned by the caller), never null.
  virtual mosa::VString* CreateCFString() const;
  virtual mosa::VString* CreateMutableCFString() const;
  virtual void AppendUniCString(const char16_t* text) = 0;
  // A 16-bit count, then the units.
  virtual void AppendUniPString(const char16_t* text) = 0;
  virtual void AppendPString(const uint8_t* text, int32_t charSet) = 0;
  virtual void AppendCString(const char* text, int32_t charSet) = 0;
  virtual void AppendByteChar(uint8_t c, int32_t charSet) = 0;
  virtual void AppendUniChar(char16_t u) = 0;
  virtual void SubString(int32_t position, int32_t count) = 0;
  virtual void InsertUniChar(char16_t u, int32_t position) = 0;
  virtual void Insert(const VString& source, int32_t position) = 0;
  virtual void Replace(const VString& source, int32_t position, int32_t count) = 0;
  virtual void Remove(int32_t position, int32_t count) = 0;
  // 1-based position of the pattern at or after start, 0 when absent.
  virtual int32_t Find(const VString& pattern, int32_t start, bool exact) const;
  virtual bool BeginsWith(const VString& pattern, bool exact) const;
  virtual bool EndsWith(const VString& pattern, bool exact) const;
  virtual int32_t FindUniChar(char16_t u, int32_t start, bool backwards) const = 0;
  virtual char16_t GetUniChar(int32_t index) const = 0;
  virtual void SetUniChar(int32_t index, char16_t u) = 0;
  virtual bool SetLength(int32_t length) = 0;

  // Setters: empty, one append, not null.
  void FromByteChar(uint8_t c, int32_t charSet);
  void FromUniChar(char16_t u);
  void FromUniPString(const char16_t* text);
  void FromUniCString(const char16_t* text);
  void FromCString(const char* text, int32_t charSet);
  void FromCStringCharset1(const char* text);
  void FromPString(const uint8_t* text, int32_t charSet);
  void FromSystemPString(const uint8_t* text);

  void AppendString(const VString& source);
  void DoFromString(const VString& source);

  // Writers into caller storage; the string is not changed.
  void ToCString(char* destination, int32_t size, int32_t charSet, VIntlMgr* mgr) const;
  void ToUniCString(char16_t* destination, int32_t size) const;
  void ToPString(uint8_t* destination, int32_t maxLength, int32_t charSet) const;
  void ToUniPString(char16_t* destination, int32_t maxCount) const;
  int32_t ToBlock(void* destination, int32_t reserved, int32_t size, int32_t charSet) const;
  bool ToHandle(Handle handle, int32_t charSet, bool zeroTerminate) const;
  Handle NewHandle(int32_t charSet, bool zeroTerminate) const;
  uint32_t GetOSType() const;

  void SetConverter(int32_t code);
  VIntlMgr* GetConverter() const { return fManager; }
  void FromOSType(uint32_t code);
  // Item n of a 'STR#' list of the file, by id or, when listName is given, by the list's name;
  // the string is emptied and made not null first, and stays so when the list is missing.
  void FromIndString(VResourceFile& file, int16_t listId, int16_t item, const VString* listName);
  int32_t GetCapacity() const { return fCapacity; }

  // A new empty, non-null string of the kind (1..6), owned by the caller; null otherwise.
  static VString* NewStringOfKind(int32_t kind);

  // Comparison and text utilities.
  static int32_t Compare(const VString& first, const VString& second, bool exact);
  static int32_t CompareWithoutWildcard(const VString& first, const VString& second, bool exact);
  int32_t CompareToCString(const char* text, int32_t charSet, bool exact) const;
  int32_t CompareToUniCString(const char16_t* text, bool exact) const;
  // Answers whether the last edit succeeded (false when nothing was replaced).
  bool ReplaceAll(const VString& pattern, const VString& replacement, int32_t start, int32_t most);
  // Fills "%S", "%d" and "%s" in order from the typed arguments; "%%" stays. A placeholder
  // without a matching argument is left as it is.
  void ReplaceArguments(int32_t reserved, std::initializer_list<VStringArgument> arguments);
  void ReplaceArguments(int32_t reserved, const VStringArgument* arguments, int32_t count);
  void ToUpperCase(bool variant);
  void ToLowerCase(bool variant);
  bool StripLeadingChar(uint8_t c);
  bool CheckTrailingColon(bool append);
  static void CopyPStringMax(const uint8_t* source, uint8_t* destination, int32_t size);
  static void PStringToCStringMax(const uint8_t* source, char* destination, int32_t size);

 protected:
  // Manager of UTF-16 conversions: the string's own, else null for the current one.
  VIntlMgr* ConversionMgr() const { return fManager; }

  int32_t fCapacity = 0;
  VIntlMgr* fManager = nullptr;
};

// Keeps a string's buffer locked for a scope.
class StStringLocker {
 public:
  explicit StStringLocker(const VString& s) : fString(s), fAddress(s.LockBuffer()) {}
  ~StStringLocker() { fString.UnlockBuffer(); }
  StStringLocker(const StStringLocker&) = delete;
  StStringLocker& operator=(const StStringLocker&) = delete;
  void* Address() const { return fAddress; }
  char16_t* Units() const { return static_cast<char16_t*>(fAddress); }
  uint8_t* Bytes() const { return static_cast<uint8_t*>(fAddress); }

 private:
  const VString& fString;
  void* fAddress;
};

}  // namespace oldmosa
