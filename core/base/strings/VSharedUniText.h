// Shared UTF-16 text builder: one pointer to the units of a reference-counted buffer,
// copied only when a shared text is about to change. Positions count from 0, -1 is none.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/mac/MacTypes.h"

namespace oldmosa {

// Header in front of the units: count (negative: not shareable), length, capacity.
struct VSharedUniTextHeader {
  int32_t fRefCount;
  int32_t fLength;
  int32_t fCapacity;
};

class VSharedUniText;

// One typed argument of Format: an integer, a real, or a UTF-16 text (null allowed).
class VFormatArgument {
 public:
  enum Kind { kInteger, kReal, kText };
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  VFormatArgument(T v) : fKind(kInteger), fInteger(static_cast<int64_t>(v)) {}
  VFormatArgument(double v) : fKind(kReal), fReal(v) {}
  VFormatArgument(float v) : fKind(kReal), fReal(v) {}
  VFormatArgument(const char16_t* text) : fKind(kText), fText(text) {}
  VFormatArgument(const VSharedUniText& text);
  Kind fKind;
  int64_t fInteger = 0;
  double fReal = 0;
  const char16_t* fText = nullptr;
};

class VSharedUniText {
 public:
  VSharedUniText();
  VSharedUniText(const char16_t* text);
  explicit VSharedUniText(const char* macText);
  VSharedUniText(char16_t unit, int32_t count);
  VSharedUniText(const VSharedUniText& other);
  ~VSharedUniText();
  VSharedUniText& operator=(const VSharedUniText& other);

  const VSharedUniTextHeader& GetHeader() const { return *Header(); }
  int32_t GetLength() const { return Header()->fLength; }
  // The units, followed by a zero unit; never null.
  const char16_t* GetUnits() const { return Units(); }

  bool SetUniChars(int32_t count, const char16_t* units);
  void FromUniChars(const char16_t* units, int32_t count);
  void FromUniChar(char16_t unit);
  void FromUniCString(const char16_t* text);
  int32_t FromCString(const char* macText);
  int32_t FromAnsiCString(const char* ansiText);
  int32_t FromPString(const uint8_t* text, bool ansi);
  int32_t FromPString(const uint8_t* macText);
  void FromBlock(const void* bytes, int32_t count, int32_t charSet);
  // Item n (from 1) of the localised 'STR#' list id; nothing for an item number of 0 or less.
  void FromIndexedString(int16_t listId, int16_t item);
  void Clear();

  void Append(const VSharedUniText& text);
  void AppendUniChar(char16_t unit);
  void AppendUniCString(const char16_t* text);
  void AppendCString(const char* ansiText);
  friend VSharedUniText operator+(const VSharedUniText& first, const VSharedUniText& second);
  int32_t InsertChar(int32_t position, char16_t unit);
  int32_t Delete(int32_t position, int32_t count);
  void TrimLeft();
  void TrimRight();
  // Unshared units with room for at least max(minimum, length) units; null when memory is short.
  char16_t* GetBuffer(int32_t minimum);
  // n = -1: the units before the first zero unit. Kept within the capacity.
  void SetLength(int32_t n);

  // printf-style formatting with an 8-bit format; arguments are typed, so a conversion
  // without a matching argument writes nothing. Answers the new length.
  template <class... Args>
  int32_t Format(const char* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      return FormatArguments(format, nullptr, 0);
    } else {
      const VFormatArgument list[] = {VFormatArgument(args)...};
      return FormatArguments(format, list, int32_t(sizeof...(Args)));
    }
  }
  int32_t FormatArguments(const char* format, const VFormatArgument* arguments, int32_t count);

  int32_t ReplaceAll(const VSharedUniText& pattern, const VSharedUniText& replacement);
  int32_t ReplaceAllExact(const VSharedUniText& pattern, const VSharedUniText& replacement);
  int32_t ReplaceAllCString(const char* macPattern, const char* macReplacement);

  VSharedUniText Left(int32_t n) const;
  VSharedUniText Mid(int32_t position, int32_t count) const;
  VSharedUniText SubstringFrom(int32_t position) const;
  VSharedUniText Right(int32_t n) const;
  int32_t Find(const VSharedUniText& pattern, int32_t start) const;
  int32_t FindChar(char c, int32_t start) const;
  int32_t FindFirstChar(char c) const { return FindChar(c, 0); }
  int32_t ToInteger() const;
  int32_t SkipControlRuns(int32_t position) const;
  VSharedUniText StripControlRuns() const;
  void ToPString(uint8_t* destination, int32_t size) const;
  void ToCString(char* destination, int32_t size) const;
  Handle ToCStringHandle() const;

  int32_t FindTag(int32_t start, const VSharedUniText& name, int32_t* outLength, bool closing, int32_t* outNumber,
                  bool comment) const;
  int32_t ExtractTagged(int32_t start, const VSharedUniText& name, int32_t* outNumber, VSharedUniText& content,
                        bool comment) const;

 private:
  VSharedUniTextHeader* Header() const;
  char16_t* Units() const;
  bool IsEmptyBuffer() const;
  static char16_t* AllocBuffer(int32_t n);
  static void FreeBuffer(char16_t* units);
  void Release();
  bool CopyBeforeWrite();
  bool AllocBeforeWrite(int32_t n);
  void AppendUnits(const char16_t* units, int32_t count);
  int32_t ReplaceAllUnits(const char16_t* pattern, int32_t p, const char16_t* replacement, int32_t r, bool exact);
  bool MatchAt(int32_t position, const char16_t* pattern, int32_t p, bool exact) const;

  char16_t* fUnits;
};

}  // namespace oldmosa
