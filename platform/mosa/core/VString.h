// The framework's string: UTF-16 text with a shared, copy-on-write buffer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mosa/core/VValue.h"

namespace mosa {

class VValueBag;
class VCollator;

using UniChar = char16_t;

// Character sets of the framework's byte conversions (the numbers travel in parameters and
// settings). 1 to 4 and 7 may start with a byte-order mark; 1005 to 1019 are 8-bit sets.
// The names, MIB numbers and converters of the sets are VTextConverters'.
enum CharSet : int32_t {
  VTC_SystemCharSet = -2,       // the 8-bit set of the system: Mac Roman here
  VTC_UNKNOWN = 0,
  VTC_UTF_16_BIGENDIAN = 1,
  VTC_UTF_16_SMALLENDIAN = 2,
  VTC_UTF_32_BIGENDIAN = 3,
  VTC_UTF_32_SMALLENDIAN = 4,
  VTC_US_ASCII = 6,
  VTC_UTF_8 = 7,
  VTC_MacOSAnsi = 10,           // Mac Roman
  VTC_Win32Ansi = 11,           // Windows-1252
  VTC_ShiftJIS = 1000,
  VTC_ISO_2022_JP = 1001,
  VTC_Big5 = 1002,
  VTC_EUC_KR = 1003,
  VTC_KOI8R = 1004,
  VTC_IsoLatin_1 = 1005,        // ISO-8859-1
  VTC_IsoLatin_2 = 1006,
  VTC_IsoLatin_3 = 1007,
  VTC_IsoLatin_4 = 1008,
  VTC_IsoCyrillic = 1009,       // ISO-8859-5
  VTC_IsoArabic = 1010,         // ISO-8859-6
  VTC_IsoGreek = 1011,          // ISO-8859-7
  VTC_IsoHebrew = 1012,         // ISO-8859-8
  VTC_IsoLatin_5 = 1013,        // ISO-8859-9
  VTC_IsoLatin_6 = 1014,        // ISO-8859-10
  VTC_IsoLatin_7 = 1015,        // ISO-8859-13
  VTC_IsoLatin_9 = 1016,        // ISO-8859-15
  VTC_Win32CentralEurope = 1017,  // windows-1250
  VTC_Win32Cyrillic = 1018,     // windows-1251
  VTC_Win32Greek = 1019,        // windows-1253
  VTC_EUC_JP = 1020,
  VTC_GB2312 = 1021,
  VTC_GB18030 = 1022,
  VTC_UTF_16 = VTC_UTF_16_SMALLENDIAN,  // native order on our hosts
};

// Ways of ConvertCarriageReturns: which line end every CR, LF or CRLF becomes
// (callers pass 3 to get CR). Native is LF on our hosts.
enum ECarriageReturnMode : int32_t { eCRM_NONE = 0, eCRM_NATIVE = 1, eCRM_CRLF = 2, eCRM_CR = 3, eCRM_LF = 4 };

// Ways of MapCase.
enum ECaseMode : int32_t { eCM_Lower = 0, eCM_Upper = 1 };

// Reference-counted character storage shared by strings; mutated only when unique.
struct VStringBuffer;

// The language's Unicode text record: shares a string's character buffer (one reference).
// The buffer holds capacity + 1 units, the text followed by a 0 unit.
struct VInlineString {
  int32_t fLength;
  UniChar* fString;  // units of a shared buffer; null when there is none
  int32_t fCapacity;
  int32_t fTag;
};

// Program-wide counter of the records' tags: a record given a buffer of its own takes the
// current value, which is then incremented. Equal tags mean shared storage.
extern std::atomic<int32_t> __VInlineString_tag;

class VString : public VValueSingle {
public:
  VString();
  VString(const char* utf8);                        // NUL-terminated UTF-8 (ASCII is a subset)
  VString(const char* bytes, size_t n, CharSet cs);
  VString(const UniChar* units, size_t n);
  VString(const char16_t* units);                   // NUL-terminated UTF-16
  VString(const wchar_t* text);                     // wide literal (UTF-32 here)
  VString(size_t n, const wchar_t* text);           // constant-string form: length, wide literal
  VString(std::u16string_view units);
  VString(const VString& other);                    // shares the buffer
  VString(VString&& other) noexcept;
  VString& operator=(const VString& other);
  VString& operator=(VString&& other) noexcept;
  ~VString() override;

  // VValue
  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VString(*this); }
  void Clear() override;
  // A null string holds no text.
  void SetNull(bool isNull) override;
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  // Raw form: 32-bit length (native order), then the UTF-16 units.
  int64_t GetSpace() const override { return 4 + 2 * int64_t(fLength); }
  void* WriteToPtr(void* data, bool refOnly = false) const override;
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) override;

  // VValueSingle
  void GetString(VString& out) const override { out.FromString(*this); }
  bool GetBoolean() const override;
  // Numbers read from the text: the first number in it (a sign directly before its first
  // digit counts), 0 when there is none; integers are clamped to their range.
  int32_t GetLong() const override;
  int64_t GetLong8() const override;
  double GetReal() const override;
  void FromString(const VString& s) override;  // shares the buffer, copies the null state
  void FromBoolean(bool v) override;
  void FromLong(int32_t v) override;
  void FromLong8(int64_t v) override;
  void FromReal(double v) override;
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  // Length and access
  int32_t GetLength() const { return fLength; }
  bool IsEmpty() const { return fLength == 0; }
  const UniChar* GetCPointer() const;               // never null; followed by a 0 unit
  UniChar GetUniChar(int32_t pos1) const;           // 1-based; 0 outside
  UniChar operator[](int32_t index0) const { return GetUniChar(index0 + 1); }
  std::u16string_view View() const { return {GetCPointer(), size_t(fLength)}; }
  // Room for at least n units without reallocation (makes the buffer unique).
  bool EnsureSize(int32_t n);
  // Shares the buffer with another holder (one more reference): the units, null for an
  // empty string without a buffer, with the length and capacity.
  UniChar* RetainBuffer(int32_t* outLength, int32_t* outCapacity) const;
  // Drops one reference to a buffer given by RetainBuffer or AllocateBuffer (null: nothing).
  static void ReleaseBuffer(UniChar* units);
  // A new buffer of capacity units (plus the 0 unit), one reference, text empty.
  static UniChar* AllocateBuffer(int32_t capacity);
  // Whether more than one holder shares the buffer (its units must not be changed then).
  static bool IsBufferShared(const UniChar* units);
  // A string over a record's text, sharing its buffer.
  explicit VString(const VInlineString& record);
  // Cuts to n units (n within the length).
  void Truncate(int32_t n);
  // The units for writing in place when the buffer is held by this string alone (null when it
  // is shared or there is none), with its capacity in units. Validate then sets the length.
  UniChar* GetCPointerForWrite(int32_t* outCapacity);
  // Sets the length after writing through GetCPointerForWrite (within the capacity) and puts
  // the 0 unit after the text.
  void Validate(int32_t length);

  // Setting
  VString& FromCString(const char* utf8) { return SetFromCString(utf8, VTC_UTF_8); }
  VString& SetFromCString(const char* bytes, CharSet cs = VTC_UTF_8);
  VString& FromBlock(const void* bytes, size_t n, CharSet cs);
  VString& FromUniCString(const UniChar* units);
  VString& FromUniChars(const UniChar* units, int32_t n);
  VString& FromUniChar(UniChar c);
  VString& FromByteChar(char c) { return FromUniChar(UniChar(uint8_t(c))); }
  // From a length-prefixed 8-bit string in the given set.
  VString& FromPString(const uint8_t* p, CharSet cs = VTC_SystemCharSet);
  VString& FromSystemPString(const uint8_t* p) { return FromPString(p, VTC_SystemCharSet); }
  VString& FromHexLong(uint64_t v, bool prettyFormatting = false);
  VString& FromOsType(uint32_t type);
  VString& FromUTF8(std::string_view utf8);

  // Appending and editing (positions are 1-based)
  VString& AppendString(const VString& s);
  VString& AppendCString(const char* utf8);
  VString& AppendUniChar(UniChar c);
  VString& AppendUniChars(const UniChar* units, int32_t n);
  VString& AppendLong(int32_t v);
  VString& AppendLong8(int64_t v);
  VString& AppendReal(double v);
  VString& Insert(const VString& s, int32_t pos1);
  VString& Insert(UniChar c, int32_t pos1);
  VString& Remove(int32_t pos1, int32_t count);
  VString& Replace(const VString& s, int32_t pos1, int32_t count);
  // Keeps count units from pos1 (cut to what exists).
  VString& SubString(int32_t pos1, int32_t count);
  void GetSubString(int32_t pos1, int32_t count, VString& out) const;

  // Searching and comparing. diacritical true ("strict"): case and accents count;
  // false: both are ignored. Format characters (category Cf) count as nothing.
  // Not emulated: the running task's international settings; ordering uses the root
  // collation of ICU, matching uses canonical decomposition and simple case folding.
  int32_t Find(const VString& s, int32_t startPos1 = 1, bool diacritical = false) const;
  int32_t FindUniChar(UniChar c, int32_t startPos1 = 1, bool backwards = false) const;
  bool BeginsWith(const VString& s, bool diacritical = false) const;
  bool EndsWith(const VString& s, bool diacritical = false) const;
  bool EqualToString(const VString& s, bool diacritical = false) const;
  CompareResult CompareToString(const VString& s, bool diacritical = false) const;
  // Exact comparisons of the units (no normalisation).
  bool EqualToUSASCIICString(const char* ascii) const;
  CompareResult CompareToCString(const char* utf8, bool diacritical = false) const;
  // Like patterns: '@' stands for any run of characters.
  bool EqualToString_Like(const VString& pattern, bool diacritical = false) const;
  CompareResult CompareToString_Like(const VString& pattern, bool diacritical = false) const;
  // Replaces up to count occurrences of find by insert from startPos1; answers the number replaced.
  int32_t Exchange(const VString& find, const VString& insert, int32_t startPos1 = 1,
                   int32_t count = 1 << 30, bool diacritical = false, const VCollator* collator = nullptr);
  // Cuts at every occurrence of divider (matched exactly); appends the parts to out.
  bool GetSubStrings(const VString& divider, std::vector<VString>& out, bool keepEmpty = false,
                     bool trimSpaces = false) const;
  bool GetSubStrings(UniChar divider, std::vector<VString>& out, bool keepEmpty = false,
                     bool trimSpaces = false) const;
  uint32_t GetHashValue() const;

  // Transformations
  VString& ToLowerCase();
  VString& ToUpperCase();
  VString& MapCase(ECaseMode mode) { return mode == eCM_Upper ? ToUpperCase() : ToLowerCase(); }
  VString& Compose();     // NFC
  VString& Decompose();   // NFD
  VString& ConvertCarriageReturns(ECarriageReturnMode mode);
  // Escapes for XML text and attributes: & < > " ' become entity references.
  VString& TranscodeToXML();
  // Removes blanks, tabs and line ends at the start and/or end; counts what was removed.
  VString& RemoveWhiteSpaces(bool leading = true, bool trailing = true, int32_t* outLeading = nullptr,
                             int32_t* outTrailing = nullptr);

  // Placeholders "{key}" filled from the bag's string attributes (defined with VValueBag).
  VString& Format(const VValueBag* bag, bool removeUnknown);
  // The placeholder scan of Format with the lookup given by the caller: an escaped "{{key}}"
  // stays, "{}" and braces around anything but a key stay, unknown keys vanish when
  // removeUnknown, inserted values are not scanned again.
  VString& FormatWith(const std::function<bool(const VString& key, VString& value)>& lookup,
                      bool removeUnknown);

  // Conversion out
  std::string ToUTF8() const;
  // Bytes in the set; answers false when a character has no form in it.
  bool ToBlock(std::string& out, CharSet cs) const;
  // Zero-terminated bytes into a buffer of size bytes (cut to fit); answers the bytes written.
  size_t ToCString(char* buffer, size_t size, CharSet cs = VTC_UTF_8) const;
  // Length-prefixed bytes into size bytes (at most 255 characters); answers the count byte.
  uint8_t ToPString(uint8_t* buffer, size_t size, CharSet cs = VTC_SystemCharSet) const;
  // Zero-terminated units into a buffer of size units.
  int32_t ToUniCString(UniChar* buffer, int32_t size) const;

  // Equality as the self-tests write it: not strict.
  bool operator==(const VString& other) const { return EqualToString(other, false); }
  bool operator==(const char* other) const { return EqualToString(VString(other), false); }
  bool operator==(const wchar_t* other) const { return EqualToString(VString(other), false); }

private:
  UniChar* MutableUnits(int32_t needed);  // unique buffer with room for needed units
  void Adopt(VStringBuffer* b, int32_t length);

  VStringBuffer* fBuffer = nullptr;
  int32_t fLength = 0;
};

// A string whose first N units would live inline; here it simply is a VString.
// Not emulated: the inline buffer (the shared buffer is used at every size).
template <int N>
class VStr : public VString {
public:
  using VString::VString;
  VStr() = default;
  VStr(const VString& s) : VString(s) {}
};

}  // namespace mosa

// A constant string from a literal, made as a wide literal with its length: CVSTR("abc").
#define CVSTR(text) ::mosa::VString(sizeof(L##text) / sizeof(wchar_t) - 1, L##text)
