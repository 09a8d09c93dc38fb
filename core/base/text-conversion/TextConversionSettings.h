// Program-wide settings the text conversions read: separators, date order, digit sets,
// format characters and the default century.
#pragma once

#include <cstdint>
#include <string>

namespace oldmosa {

// The international values the conversions take from the application and the framework's
// international manager. Start-up fills them; the defaults are those of a US system.
struct VTextConversionSettings {
  char16_t fDigitZeros[3] = {u'0', u'0', u'0'};  // zero characters of the three digit sets
  bool fDoubleByteScript = false;                // the system uses a double-byte script
  std::u16string fDecimalSeparator = u".";
  std::u16string fThousandsSeparator = u",";
  std::u16string fDateSeparator = u"/";
  char16_t fTimeSeparator = u':';
  std::u16string fMorningWord = u"AM";
  std::u16string fAfternoonWord = u"PM";
  // Cached true and false words of the values' text forms; loaded when the false word is empty.
  std::u16string fTrueWord;
  std::u16string fFalseWord;
  // 0 month-day-year, 1 day-month-year, 2 year-month-day, 3 month-year-day,
  // 4 day-year-month, 5 year-day-month.
  int32_t fDateOrder = 0;
  // Characters of the display formats (placeholders, point, sections, blank, marker).
  char16_t fPlaceholderSkip = u'#';
  char16_t fPlaceholderBlank = u'^';
  char16_t fPlaceholderFill = u'*';
  char16_t fPlaceholderZero = u'0';
  char16_t fSectionSeparator = u';';
  char16_t fBlankCharacter = u' ';
  char16_t fSpecialFormatMarker = u'&';
  // Words 31 and 39 of the current database's structure description (0 when there is none):
  // 32-bit date seconds, and the noise digits of reals.
  int16_t fStructureWord31 = 0;
  int16_t fStructureWord39 = 0;
  bool fHasStructureDescription = false;
  // The current database uses its regional-settings option.
  bool fRegionalSettings = false;
};

VTextConversionSettings& GetTextConversionSettings();
// Back to the defaults above (used at shutdown and by tests).
void ResetTextConversionSettings();

// The default-century setting of the language; 0 means not set.
extern int16_t DefaultCentury;
extern int16_t DefaultCenturyPivot;

// What the language command stores: the century (0 when 0 or less) and, when given, the pivot
// modulo 100 (0 when negative).
void SetDefaultCentury(int32_t century, bool hasPivot = false, int32_t pivot = 0);
// Called when the database is closed.
void ResetDefaultCentury();

// The first character of a separator as a byte of the current Mac code page ('.' style
// separators are ASCII; others go through the current converter, 0 when they cannot).
uint8_t SeparatorByte(const std::u16string& separator);

}  // namespace oldmosa
