// JSON arrays of plain values: reading and writing.
#include "platform/mosa/core/VJSONArray.h"

#include <charconv>
#include <cmath>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VJSONText.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VValue.h"

namespace mosa {

namespace {

enum : uint8_t { kNull = 0, kNumber = 1, kString = 2, kTrue = 3, kFalse = 4 };

bool ParseNumber(const std::string& text, double& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Cut toward zero and kept within [low, high]; no number gives 0.
template <class T>
T CutToRange(double d, double low, double high) {
  if (std::isnan(d)) return 0;
  if (d <= low) return T(low);
  if (d >= high) return T(high);
  return T(d);
}

}  // namespace

VJSONArrayReader::VJSONArrayReader(const VString& text) {
  JSONScanner scan(text.View());
  bool ok = scan.Eat(u'[');
  if (ok && !scan.Eat(u']')) {
    do {
      char16_t c = scan.Peek();
      std::u16string s;
      std::string n;
      bool integer = false;
      double d = 0;
      if (c == u'"') {
        ok = scan.ReadString(s);
        std::string ascii(s.begin(), s.end());
        fKinds.push_back(kString);
        fNumbers.push_back(ok && s.size() < 64 && ParseNumber(ascii, d) ? d : 0);
        fStrings.emplace_back(std::u16string_view(s));
      } else if (scan.Word(u"true") || scan.Word(u"false")) {
        bool t = c == u't';
        fKinds.push_back(t ? kTrue : kFalse);
        fNumbers.push_back(t ? 1 : 0);
        fStrings.emplace_back(t ? "true" : "false");
      } else if (scan.Word(u"null")) {
        fKinds.push_back(kNull);
        fNumbers.push_back(0);
        fStrings.emplace_back();
      } else if ((ok = scan.ScanNumber(n, integer)) && ParseNumber(n, d)) {
        fKinds.push_back(kNumber);
        fNumbers.push_back(d);
        fStrings.emplace_back(n.c_str());
      } else {
        ok = false;
      }
    } while (ok && scan.Eat(u','));
    ok = ok && scan.Eat(u']');
  }
  scan.SkipSpaces();
  if (!ok || !scan.AtEnd()) {
    fError = MakeVError(kCOMPONENT_MOSA, kJSONArraySyntaxNumber);
    fStrings.clear();
    fKinds.clear();
    fNumbers.clear();
  }
}

int32_t VJSONArrayReader::GetCountOfElements(VError& error) const {
  error = fError;
  return int32_t(fStrings.size());
}

double VJSONArrayReader::NumberAt(size_t i) const { return fNumbers[i]; }

void VJSONArrayReader::ToArrayReal(double* out) const {
  for (size_t i = 0; i < fNumbers.size(); ++i) out[i] = NumberAt(i);
}

void VJSONArrayReader::ToArrayShort(int16_t* out) const {
  for (size_t i = 0; i < fNumbers.size(); ++i) out[i] = CutToRange<int16_t>(NumberAt(i), INT16_MIN, INT16_MAX);
}

void VJSONArrayReader::ToArrayLong(int32_t* out) const {
  for (size_t i = 0; i < fNumbers.size(); ++i) out[i] = CutToRange<int32_t>(NumberAt(i), INT32_MIN, INT32_MAX);
}

void VJSONArrayReader::ToArrayBool(uint8_t* out) const {
  for (size_t i = 0; i < fNumbers.size(); ++i) out[i] = NumberAt(i) != 0 ? 1 : 0;
}

VJSONArrayWriter::VJSONArrayWriter() : fText(u"[]") {}

void VJSONArrayWriter::Open() {
  fText = u"[";
  fOpen = true;
  fEmpty = true;
}

void VJSONArrayWriter::Separate() {
  if (!fEmpty) fText += u',';
  fEmpty = false;
}

void VJSONArrayWriter::AddReals(const double* values, int32_t count) {
  if (!fOpen) return;
  for (int32_t i = 0; i < count; ++i) {
    Separate();
    if (!std::isfinite(values[i])) {
      fText += u"null";  // JSON has no form for them
      continue;
    }
    VString t;
    t.FromReal(values[i]);
    fText += t.View();
  }
}

void VJSONArrayWriter::AddInteger(int64_t value) {
  Separate();
  VString t;
  t.FromLong8(value);
  fText += t.View();
}

void VJSONArrayWriter::AddWords(const int16_t* values, int32_t count) {
  for (int32_t i = 0; fOpen && i < count; ++i) AddInteger(values[i]);
}

void VJSONArrayWriter::AddLongs(const int32_t* values, int32_t count) {
  for (int32_t i = 0; fOpen && i < count; ++i) AddInteger(values[i]);
}

void VJSONArrayWriter::AddBools(const uint8_t* values, int32_t count) {
  if (!fOpen) return;
  for (int32_t i = 0; i < count; ++i) {
    Separate();
    fText += values[i] != 0 ? u"true" : u"false";
  }
}

void VJSONArrayWriter::AddString(const VString& text) {
  if (!fOpen) return;
  Separate();
  AppendJSONString(fText, text.View());
}

void VJSONArrayWriter::Add(const VValueSingle& value) {
  if (!fOpen) return;
  if (value.IsNull()) {
    Separate();
    fText += u"null";
    return;
  }
  switch (value.GetValueKind()) {
    case VK_BOOLEAN: {
      uint8_t b = value.GetBoolean() ? 1 : 0;
      AddBools(&b, 1);
      return;
    }
    case VK_BYTE:
    case VK_WORD:
    case VK_LONG:
    case VK_LONG8:
      AddInteger(value.GetLong8());
      return;
    case VK_REAL: {
      double d = value.GetReal();
      AddReals(&d, 1);
      return;
    }
    case VK_TIME: {
      VString t;
      static_cast<const VTime&>(value).GetXMLString(t, XSO_Time_UTC);
      AddString(t);
      return;
    }
    default: {
      VString t;
      value.GetString(t);
      AddString(t);
      return;
    }
  }
}

void VJSONArrayWriter::Close() {
  if (!fOpen) return;
  fText += u']';
  fOpen = false;
}

}  // namespace mosa
