// Display formats: numeric patterns, text masks, format references and format selectors.
#include "core/base/text-conversion/DisplayFormats.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/text-conversion/TextToValue.h"
#include "core/base/text-conversion/ValueToText.h"
#include "platform/mosa/core/VReal.h"

namespace oldmosa {

namespace {

IDisplayFormatServices* gServices = nullptr;

using U16 = std::u16string;

U16 ToU16(const mosa::VString& s) { return U16(s.View()); }
mosa::VString FromU16(const U16& s) { return mosa::VString(std::u16string_view(s)); }

struct FormatChars {
  char16_t skip, blank, fill, zero, section, blankChar, marker, point;
  bool IsPlaceholder(char16_t c) const { return c == skip || c == blank || c == fill || c == zero; }
};

FormatChars CurrentFormatChars() {
  const VTextConversionSettings& s = GetTextConversionSettings();
  char16_t point = s.fDecimalSeparator.empty() ? u'.' : s.fDecimalSeparator[0];
  return {s.fPlaceholderSkip, s.fPlaceholderBlank, s.fPlaceholderFill, s.fPlaceholderZero,
          s.fSectionSeparator, s.fBlankCharacter, s.fSpecialFormatMarker, point};
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An integral value of the real, without undefined conversions: NaN gives 0, the ends saturate.
int64_t TruncatedInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return int64_t(v);
}

// The special formats that start with the marker.
void ApplySpecialFormat(const U16& fmt, mosa::VString& number, const double* value) {
  double v = 0;
  if (value != nullptr) {
    v = *value;
  } else {
    uint8_t text[kLongPStringSize];
    VStringToPString(number, text, 255);
    TextToReal(text, &v, false);
  }
  if (fmt.size() > 3 && fmt.compare(1, 3, u"xml") == 0) {
    mosa::VReal::RealToXMLString(v, number);
    return;
  }
  if (fmt.size() == 1) {
    number.Clear();
    return;
  }
  char16_t kind = fmt[1];
  if (kind == u'$' || kind == u'x' || kind == u'X') {
    double w = v >= 9223372036854775808.0 ? v - 9223372036854775808.0 : v;
    uint64_t bits = uint64_t(TruncatedInt64(w));
    mosa::VString hex;
    hex.FromHexLong(bits, kind != u'$');
    if (kind == u'$') {
      size_t width = fmt.size() - 2 > 32 ? 32 : fmt.size() - 2;
      U16 digits = ToU16(hex);
      if (digits.size() < width) digits = U16(width - digits.size(), u'0') + digits;
      hex = FromU16(u"$" + digits);
    }
    number = hex;
    return;
  }
  if (kind == u'/' && fmt.size() > 2 && IsDigit(fmt[2])) {
    int64_t secs = TruncatedInt64(v);
    int32_t t = secs > INT32_MAX ? INT32_MAX : secs < INT32_MIN ? INT32_MIN : int32_t(secs);
    uint8_t buf[kShortPStringSize];
    TimeToPString(t, buf, int16_t(fmt[2] - u'0'));
    number = PStringToVString(buf);
    return;
  }
  uint8_t rest[kLongPStringSize];
  VStringToPString(FromU16(fmt.substr(1)), rest, 255);
  int32_t n = TextToLong(rest);
  if (n <= 0) n = 3;
  if (n >= 19) n = 18;
  uint8_t buf[kShortPStringSize];
  RealToDecimalPString(decform{FLOATDECIMAL, int16_t(n)}, &v, buf);
  number = PStringToVString(buf);
}

// Fills [first, last] of the integer part (extended to the right over non-digits) with the
// character; a '-' met in it goes to the range's last position when moveSign is set.
void FillIntegerRange(U16& w, size_t end, char16_t placeholder, char16_t with, bool moveSign) {
  size_t first = w.find(placeholder);
  if (first == U16::npos || first >= end) return;
  size_t last = first;
  for (size_t i = first; i < end; ++i)
    if (w[i] == placeholder) last = i;
  while (last + 1 < end && !IsDigit(w[last + 1])) ++last;
  bool sign = false;
  for (size_t i = first; i <= last; ++i) {
    if (w[i] == u'-') sign = true;
    w[i] = with;
  }
  if (sign && moveSign) w[last] = u'-';
}

}  // namespace

IDisplayFormatServices* GetDisplayFormatServices() { return gServices; }
void SetDisplayFormatServices(IDisplayFormatServices* services) { gServices = services; }

void ApplyNumericFormat(VDBLanguageContext* context, mosa::VString& number, const mosa::VString& format,
                        const double* value) {
  U16 fmt = ToU16(format);
  if (fmt.size() == 1 && fmt[0] < 32) fmt.clear();
  if (fmt.empty()) return;
  if (fmt[0] == u'|') {
    if (context != nullptr && gServices != nullptr && gServices->HasStoredFormats()) {
      mosa::VString resolved = FromU16(fmt);
      ResolveFormatText(context, resolved, 5);
      fmt = ToU16(resolved);
    } else {
      fmt.clear();
    }
    if (fmt.empty()) return;
  }
  const FormatChars fc = CurrentFormatChars();
  if (fmt[0] == fc.marker) {
    ApplySpecialFormat(fmt, number, value);
    return;
  }
  U16 num = ToU16(number);
  size_t e = num.find(u'e');
  if (e != U16::npos) {
    if (e + 1 < num.size() && num[e + 1] == u'-') num = u"0";
    else return;
  }
  // Sections: positive;negative;zero.
  bool sections = false;
  size_t h = fmt.find(fc.section);
  if (h != U16::npos) {
    sections = true;
    size_t o = fmt.find(fc.section, h + 1);
    if (o != U16::npos) {
      if (num == u"0") {
        number = FromU16(o + 1 >= fmt.size() ? U16() : fmt.substr(o + 1));
        return;
      }
      fmt.resize(o);
    }
    size_t minus = num.find(u'-');
    if (minus != U16::npos) {
      num.erase(minus, 1);
      fmt = fmt.substr(h + 1);
    } else {
      fmt.resize(h);
    }
  }
  size_t split = num.find(fc.point);
  U16 intPart = split == U16::npos ? num : num.substr(0, split);
  U16 frac = split == U16::npos ? U16() : num.substr(split + 1);
  U16 w = fmt;
  size_t dp = w.find(fc.point);

  // Fraction digits, left to right; a zero fraction leaves the placeholders as they were.
  bool fractionZero = true;
  if (dp != U16::npos) {
    std::vector<std::pair<size_t, char16_t>> written;
    size_t next = 0;
    for (size_t i = dp + 1; i < w.size() && next < frac.size(); ++i) {
      if (!fc.IsPlaceholder(w[i])) continue;
      written.push_back({i, w[i]});
      if (frac[next] != u'0') fractionZero = false;
      w[i] = frac[next++];
    }
    if (fractionZero)
      for (auto& [pos, original] : written) w[pos] = original;
  }

  // Integer characters, right to left; a leading run of zeros writes only when a non-zero
  // digit follows.
  size_t intEnd = dp == U16::npos ? w.size() : dp;
  bool anyPlaceholder = false;
  for (size_t i = 0; i < intEnd; ++i)
    if (fc.IsPlaceholder(w[i])) anyPlaceholder = true;
  size_t left = intPart.size();
  bool placedAny = false;
  bool onlyZeros = true;
  size_t pendingZero = U16::npos;
  size_t pos = intEnd;
  while (left > 0) {
    while (pos > 0 && !fc.IsPlaceholder(w[pos - 1])) --pos;
    if (pos == 0) break;
    --pos;
    char16_t c = intPart[--left];
    if (c == u'0' && onlyZeros && pendingZero == U16::npos) {
      pendingZero = pos;
      placedAny = true;  // its placeholder is taken
      continue;
    }
    w[pos] = c;
    placedAny = true;
    if (c != u'0' && c != u'-') {
      onlyZeros = false;
      if (pendingZero != U16::npos) {
        w[pendingZero] = u'0';
        pendingZero = U16::npos;
      }
    }
  }
  if (left > 0 && placedAny) {
    number = FromU16(U16(w.size(), u'<'));
    return;
  }
  if (!anyPlaceholder) {
    w.erase(0, intEnd);
    if (dp != U16::npos) dp = 0;
    intEnd = 0;
  }

  // Fraction clean-up.
  if (dp != U16::npos) {
    U16 f = w.substr(dp + 1);
    size_t first = f.find(fc.fill), last = f.rfind(fc.fill);
    if (first != U16::npos)
      for (size_t i = first; i <= last; ++i) f[i] = fc.fill;
    first = fractionZero ? 0 : f.find(fc.blank);
    last = f.rfind(fc.blank);
    if (first != U16::npos && last != U16::npos && first <= last)
      for (size_t i = first; i <= last; ++i) f[i] = fc.blankChar;
    first = f.find(fc.skip);
    bool dropPoint = false;
    if (first != U16::npos) {
      last = f.rfind(fc.skip);
      dropPoint = fractionZero && first == 0;
      f.erase(first, last - first + 1);
    }
    w = w.substr(0, dropPoint ? dp : dp + 1) + f;
  }

  // Integer clean-up.
  FillIntegerRange(w, intEnd, fc.fill, fc.fill, !sections);
  FillIntegerRange(w, intEnd, fc.blank, fc.blankChar, !sections);
  size_t first = w.find(fc.skip);
  if (first != U16::npos && first >= intEnd) first = U16::npos;
  if (first == U16::npos && !sections && intEnd > 0 && w[0] == u'-') first = 0;
  if (first != U16::npos) {
    size_t last = first;
    for (size_t i = first; i < intEnd; ++i)
      if (w[i] == fc.skip) last = i;
    while (last + 1 < intEnd && !IsDigit(w[last + 1])) ++last;
    bool sign = false;
    for (size_t i = first; i <= last; ++i)
      if (w[i] == u'-') sign = true;
    w.erase(first, last - first + 1);
    if (sign) w.insert(first, 1, u'-');
  }
  number = FromU16(w);
}

void FormatNumberPString(uint8_t* number, const uint8_t* format) {
  mosa::VString n = PStringToVString(number);
  ApplyNumericFormat(gServices != nullptr ? gServices->GetCurrentLanguageContext() : nullptr, n,
                     PStringToVString(format), nullptr);
  VStringToPString(n, number, 255);
}

void FormatRealWithPattern(mosa::VString& number, const mosa::VString& format, const double* value) {
  ApplyNumericFormat(gServices != nullptr ? gServices->GetCurrentLanguageContext() : nullptr, number, format, value);
}

void FormatRealWithPatternInContext(VDBLanguageContext* context, mosa::VString& number, const mosa::VString& format,
                                    const double* value) {
  ApplyNumericFormat(context, number, format, value);
}

void ResolveFormatText(VDBLanguageContext* context, mosa::VString& format, int32_t kind) {
  if (format.GetLength() > 0 && format[0] >= 32) ResolveFormatTextRaw(context, format, kind);
}

void ResolveFormatTextRaw(VDBLanguageContext* context, mosa::VString& format, int32_t kind) {
  if (context == nullptr) return;
  U16 f = ToU16(format);
  if (!f.empty() && f[0] == u'|') {
    mosa::VString pattern;
    if (gServices != nullptr && gServices->FindStoredFormat(FromU16(f.substr(1)), pattern)) f = ToU16(pattern);
    else f.clear();
  }
  if (f.size() > 3 && f[0] == u':') {
    size_t comma = f.find(u',', 2);
    if (comma != U16::npos && comma < f.size() - 1 && gServices != nullptr) {
      mosa::VString ref = FromU16(f);
      gServices->ResolveLocalizedReference(context, ref);
      f = ToU16(ref);
    }
  }
  const VTextConversionSettings& s = GetTextConversionSettings();
  bool numeric = kind == 5 || kind == 1 || kind == 8 || kind == 9 || kind == 25 || kind == 35;
  if (numeric && s.fRegionalSettings) {
    U16 out;
    for (char16_t c : f) {
      if (c == u'.') out += s.fDecimalSeparator;
      else if (c == u',') out += s.fThousandsSeparator;
      else out += c;
    }
    f = out;
  }
  format = FromU16(f);
}

void ResolveFormatPString(VDBLanguageContext* context, uint8_t* format, int32_t kind) {
  if (format[0] == 0 || format[1] < 32) return;
  mosa::VString f = PStringToVString(format);
  ResolveFormatTextRaw(context, f, kind);
  VStringToPString(f, format, 80);
}

mosa::VString GetDisplayFormatCopy(const mosa::VString& format) {
  if (gServices != nullptr && gServices->HasStoredFormats()) return format;
  return mosa::VString();
}

void ResolveFormatPStringInProcess(uint8_t* dest, const uint8_t* format) {
  dest[0] = 0;
  if (gServices == nullptr || !gServices->HasStoredFormats()) return;
  mosa::VString f = PStringToVString(format);
  ResolveFormatText(gServices->GetCurrentLanguageContext(), f, 5);
  VStringToPString(f, dest, 255);
}

void FillTextMask(mosa::VString& text, const mosa::VString& mask) {
  if (text.IsEmpty() || mask.IsEmpty()) return;
  const FormatChars fc = CurrentFormatChars();
  U16 t = ToU16(text);
  U16 m = ToU16(mask);
  size_t left = t.size();
  for (size_t i = m.size(); i > 0 && left > 0; --i)
    if (fc.IsPlaceholder(m[i - 1])) m[i - 1] = t[--left];
  size_t first = m.find(fc.skip);
  if (first != U16::npos) {
    size_t last = m.rfind(fc.skip);
    m.erase(first, last - first + 1);
  }
  text = FromU16(m);
}

void ApplyTextFormatPString(uint8_t* text, const uint8_t* mask) {
  mosa::VString t = PStringToVString(text);
  mosa::VString m = PStringToVString(mask);
  if (mask[0] > 0 && mask[1] == '|') {
    uint8_t resolved[kLongPStringSize];
    ResolveFormatPStringInProcess(resolved, mask);
    m = PStringToVString(resolved);
  }
  FillTextMask(t, m);
  VStringToPString(t, text, 80);
}

bool NormalizeFormatSelector(VFormatDescriptor* descriptor, int32_t mode) {
  if (descriptor == nullptr || descriptor->selector == nullptr) return false;
  uint8_t* sel = descriptor->selector;
  if (descriptor->kind == 1 && sel[0] <= 31) {
    uint8_t code = sel[0];
    uint8_t index = 0, newMode = 0;
    if (code <= 8) newMode = 4, index = code;
    else if (code <= 13) newMode = 11, index = uint8_t(code - 8);
    else if (code == 14) newMode = 11, index = 8;
    else if (code == 15) newMode = 11, index = 7;
    else newMode = 3, index = uint8_t(code - 16);
    descriptor->kind = 4;
    sel[0] = 0;
    sel[1] = 0;
    sel[2] = index;
    descriptor->mode = newMode;
  }
  if (descriptor->kind != 4 || sel[0] != 0) return false;
  if ((mode == 3 || mode == 4 || mode == 11) && mode != descriptor->mode) {
    descriptor->mode = uint8_t(mode);
    if (mode == 11 && sel[2] == 6) sel[2] = 8;
  }
  return true;
}

int16_t GetFormatListID() { return GetTextConversionSettings().fRegionalSettings ? 82 : 74; }

}  // namespace oldmosa
