// JSON arrays of plain values (numbers, strings, booleans, null): a reader that takes the
// elements out as typed blocks or strings, and a writer that builds the text of an array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class VValueSingle;

// A text that is not one JSON array of plain values.
constexpr int32_t kJSONArraySyntaxNumber = 1100;

class VJSONArrayReader {
public:
  // Reads the whole text at once; nested arrays and objects are refused.
  explicit VJSONArrayReader(const VString& text);

  // The number of elements; error VE_OK, or the reader's error (0 elements then).
  int32_t GetCountOfElements(VError& error) const;
  // The elements into a block of GetCountOfElements entries: numbers as read (a string holding a
  // number gives it), true 1, false, null and other strings 0. Integers are cut toward zero and
  // kept within their width.
  void ToArrayReal(double* out) const;
  void ToArrayShort(int16_t* out) const;
  void ToArrayLong(int32_t* out) const;
  // One byte per element, 1 for true or a non-zero number.
  void ToArrayBool(uint8_t* out) const;
  // The elements as strings: a string's text, a number as written, "true", "false", "" for null.
  const std::vector<VString>& GetStrings() const { return fStrings; }

private:
  double NumberAt(size_t i) const;

  VError fError = VE_OK;
  std::vector<VString> fStrings;
  std::vector<uint8_t> fKinds;  // 0 null, 1 number, 2 string, 3 true, 4 false
  std::vector<double> fNumbers;
};

class VJSONArrayWriter {
public:
  // The text starts as "[]".
  VJSONArrayWriter();

  // The text restarts with "[" for elements to come.
  void Open();
  void AddReals(const double* values, int32_t count);
  void AddWords(const int16_t* values, int32_t count);
  void AddLongs(const int32_t* values, int32_t count);
  // One byte per element.
  void AddBools(const uint8_t* values, int32_t count);
  void AddString(const VString& text);
  // Numbers and booleans as such, times as XML date-time strings in UTC, others as their string.
  void Add(const VValueSingle& value);
  // Ends an open array with "]"; nothing more is added afterwards.
  void Close();
  VString GetText() const { return VString(std::u16string_view(fText)); }

private:
  void Separate();
  void AddInteger(int64_t value);

  std::u16string fText;
  bool fOpen = false;
  bool fEmpty = true;
};

}  // namespace mosa
