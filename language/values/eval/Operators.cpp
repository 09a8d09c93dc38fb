// The operator table: numbers, times, dates, booleans, pointers and texts.
#include "language/values/eval/Operators.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/base/text-conversion/VDayMonthYear.h"
#include "core/base/values/RealConversion.h"
#include "design/services/PStringRoutines.h"
#include "language/values/ArrayValues.h"
#include "language/values/PointerRecord.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/eval/EvaluatorHost.h"
#include "language/values/eval/SmallOperators.h"
#include "platform/mac/memory/MacMemory.h"

using namespace small_operators;

namespace {

IEvaluatorHost gDefaultHost;
IEvaluatorHost* gHost = &gDefaultHost;

void SetReal(ValueCell& c, double v) { c = ValueCell(); c.SetKind(kValueReal); c.real.value = v; }
void SetLong(ValueCell& c, int32_t v) { c = ValueCell(); c.SetKind(kValueLong); c.longint.value = v; }
void SetTime(ValueCell& c, int32_t v) { c = ValueCell(); c.SetKind(kValueTime); c.longint.value = v; }
void SetLong8(ValueCell& c, int64_t v) { c = ValueCell(); c.SetKind(kValueLong8); c.long8.value = v; }
void SetBool(ValueCell& c, bool v) { c = ValueCell(); c.SetKind(kValueBoolean); c.boolean.value = v ? 1 : 0; }

double RealOf(const ValueCell& c) {
  switch (c.Kind()) {
    case kValueReal: return c.real.value;
    case kValueLong: case kValueTime: return double(c.longint.value);
    case kValueLong8: return double(c.long8.value);
    default: return 0;
  }
}
void MakeReal(ValueCell& c) {
  if (c.Kind() == kValueLong || c.Kind() == kValueLong8) SetReal(c, RealOf(c));
}
bool IsText(uint8_t k) { return k == kValueText || k == kValueFixedString || k == kValueUnicode; }

// ---- Reals

// The small result as a cell.
void SetCellOf(ValueCell& c, const SmallValue& v) {
  switch (v.kind) {
    case kValueReal: SetReal(c, v.realValue); break;
    case kValueLong: SetLong(c, v.longValue); break;
    case kValueBoolean: SetBool(c, v.boolean != 0); break;
    default: c = ValueCell(); break;
  }
}

int16_t RealWithReal(double l, double r, uint8_t code, ValueCell& result, VDBLanguageContext* cx) {
  SmallValue v;
  int16_t err = small_operators::RealWithReal(l, r, code, v, cx);
  if (err == 0) SetCellOf(result, v);
  return err;
}

// ---- Long integers

int16_t LongWithLong(int32_t l, int32_t r, uint8_t code, ValueCell& result) {
  SmallValue v;
  int16_t err = small_operators::LongWithLong(l, r, code, v);
  if (err == 0) SetCellOf(result, v);
  return err;
}

int16_t Long8WithLong8(int64_t l, int64_t r, uint8_t code, ValueCell& result) {
  switch (code) {
    case kOpAdd: SetLong8(result, Add64(l, r)); return 0;
    case kOpSubtract: SetLong8(result, Sub64(l, r)); return 0;
    case kOpMultiply: SetLong8(result, Mul64(l, r)); return 0;
    case kOpDivide: SetReal(result, double(l) / double(r)); return 0;
    case kOpLess: SetBool(result, l < r); return 0;
    case kOpGreater: SetBool(result, l > r); return 0;
    case kOpEqual: SetBool(result, l == r); return 0;
    case kOpNotEqual: SetBool(result, l != r); return 0;
    case kOpLessOrEqual: SetBool(result, l <= r); return 0;
    case kOpGreaterOrEqual: SetBool(result, l >= r); return 0;
    case kOpPower: SetReal(result, oldmosa::PowerReal(double(l), double(r))); return 0;
    case kOpIntegerDivide: SetLong8(result, Quotient<int64_t>(l, r)); return 0;
    case kOpModulo: SetLong8(result, Remainder<int64_t>(l, r)); return 0;
    default: return kErrNumberOperator;
  }
}

// ---- Times

int16_t TimeWithTime(int32_t l, int32_t r, uint8_t code, ValueCell& result) {
  switch (code) {
    case kOpAdd: SetTime(result, Add32(l, r)); return 0;
    case kOpSubtract: SetTime(result, Sub32(l, r)); return 0;
    case kOpDivide: SetReal(result, double(l) / double(r)); return 0;
    case kOpMultiply: SetReal(result, double(l) * double(r)); return 0;
    case kOpLess: SetBool(result, l < r); return 0;
    case kOpGreater: SetBool(result, l > r); return 0;
    case kOpEqual: SetBool(result, l == r); return 0;
    case kOpNotEqual: SetBool(result, l != r); return 0;
    case kOpLessOrEqual: SetBool(result, l <= r); return 0;
    case kOpGreaterOrEqual: SetBool(result, l >= r); return 0;
    case kOpPower: SetReal(result, oldmosa::PowerReal(l, r)); return 0;
    case kOpIntegerDivide: SetTime(result, Quotient<int32_t>(l, r)); return 0;
    case kOpModulo: SetTime(result, Remainder<int32_t>(l, r)); return 0;
    default: return kErrNumberOperator;
  }
}

// A time on one side counted as its seconds, a real on the other, in their order.
int16_t TimeWithNumber(double l, double r, uint8_t code, ValueCell& result, VDBLanguageContext* cx) {
  switch (code) {
    case kOpAdd: case kOpSubtract: case kOpDivide: case kOpMultiply: case kOpPower: case kOpIntegerDivide:
    case kOpModulo: case kOpEqual: case kOpNotEqual:
      return RealWithReal(l, r, code, result, cx);
    case kOpLess: SetBool(result, l < r); return 0;
    case kOpGreater: SetBool(result, l > r); return 0;
    case kOpLessOrEqual: SetBool(result, l <= r); return 0;
    case kOpGreaterOrEqual: SetBool(result, l >= r); return 0;
    default: return kErrNumberOperator;
  }
}

// ---- Dates

oldmosa::VDayMonthYear DateOf(const ValueCell& c) {
  return oldmosa::VDayMonthYear{c.date.value.day, c.date.value.month, c.date.value.year};
}
void SetDate(ValueCell& c, const oldmosa::VDayMonthYear& d) {
  c = ValueCell();
  c.SetKind(kValueDate);
  c.date.value = DateValue{d.day, d.month, d.year};
}
int32_t DateKey(const oldmosa::VDayMonthYear& d) { return d.year * 10000 + d.month * 100 + d.day; }

int16_t DateWithDate(const ValueCell& left, const ValueCell& right, uint8_t code, ValueCell& result) {
  oldmosa::VDayMonthYear a = DateOf(left), b = DateOf(right);
  int32_t ka = DateKey(a), kb = DateKey(b);
  bool same = oldmosa::EqualDates(a, b);
  switch (code) {
    case kOpSubtract: {
      double da = 0, db = 0;
      oldmosa::DaysToReal(a, &da);
      oldmosa::DaysToReal(b, &db);
      SetReal(result, da - db);
      return 0;
    }
    case kOpLess: SetBool(result, ka <= kb && !same); return 0;
    case kOpGreater: SetBool(result, ka >= kb && !same); return 0;
    case kOpEqual: SetBool(result, same); return 0;
    case kOpNotEqual: SetBool(result, !same); return 0;
    case kOpLessOrEqual: SetBool(result, ka <= kb); return 0;
    case kOpGreaterOrEqual: SetBool(result, ka >= kb); return 0;
    default: return kErrDateOperator;
  }
}

int16_t DateWithNumber(const ValueCell& date, double n, uint8_t code, ValueCell& result) {
  if (code != kOpAdd && code != kOpSubtract) return kErrKindsMismatch;
  oldmosa::VDayMonthYear d = DateOf(date);
  if (d.day == 0 && d.month == 0 && d.year == 0) {
    SetDate(result, d);
    return 0;
  }
  int32_t k = oldmosa::RoundRealToLong(n);
  double days = 0;
  oldmosa::DaysToReal(d, &days);
  days = code == kOpAdd ? days + k : days - k;
  oldmosa::VDayMonthYear out;
  oldmosa::DaysToDate(&days, &out);
  SetDate(result, out);
  return 0;
}

// ---- Texts

// The classic bytes of a text cell (a Unicode text converted, cut at 32000 bytes).
std::string ClassicBytes(const ValueCell& c) {
  if (c.Kind() == kValueFixedString) return std::string(reinterpret_cast<const char*>(c.fixed.chars + 1), c.fixed.chars[0]);
  Handle h = nullptr;
  bool own = false;
  if (c.Kind() == kValueText) {
    h = c.text.handle;
  } else if (c.Kind() == kValueUnicode) {
    if (UnicodeTextToTextHandle(c.uni.value, &h) != 0) return {};
    own = true;
  }
  std::string out;
  if (h != nullptr && *h != nullptr) {
    int32_t n = c.Kind() == kValueText ? TextByteCount(c.text.length, h) : int32_t(GetHandleSize(h));
    n = std::max<int32_t>(0, std::min<int32_t>({n, int32_t(GetHandleSize(h)), kMaxClassicTextBytes}));
    out.assign(*h, size_t(n));
  }
  if (own && h != nullptr) DisposeHandle(h);
  return out;
}

void SetClassicText(ValueCell& c, const std::string& bytes) {
  c = ValueCell();
  InitValueCell(kValueText, 0, c);
  if (c.Kind() != kValueText) return;
  if (!bytes.empty() && !ReplaceTextWithBlock(TextOf(c), bytes.data(), int32_t(bytes.size()))) {
    ClearValueCell(c);
    InitValueCell(kValueText, 0, c);
  }
}

mosa::VString UnicodeOf(const ValueCell& c) {
  mosa::VString s;
  GetValueCellText(c, s);
  return s;
}

char16_t Fold16(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - u'a' + u'A');
  return c;
}

// -1, 0 or 1 by the framework's like-comparison (the right text may hold the wildcard).
int32_t CompareUnicodeLike(const mosa::VString& a, const mosa::VString& b) {
  mosa::CompareResult r = a.CompareToString_Like(b, false);
  return r == mosa::CR_SMALLER ? -1 : r == mosa::CR_BIGGER ? 1 : 0;
}

bool IsWordUnit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c > 0x7f;
}

// Whether word stands as a whole word in text (letters without regard to case).
bool ContainsWord(std::u16string_view text, std::u16string_view word) {
  if (word.empty()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (i > 0 && IsWordUnit(text[i - 1])) continue;
    size_t end = i + word.size();
    if (end < text.size() && IsWordUnit(text[end])) continue;
    bool same = true;
    for (size_t k = 0; k < word.size() && same; ++k) same = Fold16(text[i + k]) == Fold16(word[k]);
    if (same) return true;
  }
  return false;
}

int16_t TextWithText(ValueCell& left, ValueCell& right, uint8_t code, ValueCell& result, VDBLanguageContext* cx,
                     const mosa::VString* leftText, const mosa::VString* rightText) {
  if (gHost->IsUnicodeMode(cx) || code == kOpModulo) {
    mosa::VString a = leftText != nullptr && left.Kind() != kValueUnicode ? *leftText : UnicodeOf(left);
    mosa::VString b = rightText != nullptr && right.Kind() != kValueUnicode ? *rightText : UnicodeOf(right);
    switch (code) {
      case kOpAdd: {
        mosa::VString joined(a);
        joined.AppendString(b);
        result = ValueCell();
        SetUnicodeTextValue(joined, result);
        return 0;
      }
      case kOpLess: SetBool(result, CompareUnicodeLike(a, b) < 0); return 0;
      case kOpGreater: SetBool(result, CompareUnicodeLike(a, b) > 0); return 0;
      case kOpEqual: SetBool(result, a.EqualToString_Like(b, false)); return 0;
      case kOpNotEqual: SetBool(result, !a.EqualToString_Like(b, false)); return 0;
      case kOpLessOrEqual: SetBool(result, CompareUnicodeLike(a, b) <= 0); return 0;
      case kOpGreaterOrEqual: SetBool(result, CompareUnicodeLike(a, b) >= 0); return 0;
      case kOpModulo: SetBool(result, ContainsWord(a.View(), b.View())); return 0;
      default: return kErrTextOperator;
    }
  }
  int16_t cmp = -1;
  if (code == kOpAdd) {
    if (left.Kind() == kValueFixedString && right.Kind() == kValueFixedString) {
      int32_t a = left.fixed.chars[0], b = right.fixed.chars[0];
      if (a + b < 256) {
        result = ValueCell();
        result.SetKind(kValueFixedString);
        result.fixed.maxLength = int16_t(a + b);
        result.fixed.chars[0] = uint8_t(a + b);
        std::memcpy(result.fixed.chars + 1, left.fixed.chars + 1, size_t(a));
        std::memcpy(result.fixed.chars + 1 + a, right.fixed.chars + 1, size_t(b));
        return 0;
      }
    }
    std::string a = ClassicBytes(left), b = ClassicBytes(right);
    if (a.size() + b.size() > size_t(kMaxClassicTextBytes)) b.resize(size_t(kMaxClassicTextBytes) - a.size());
    SetClassicText(result, a + b);
    return 0;
  }
  switch (code) {
    case kOpLess: case kOpGreater: case kOpEqual: case kOpNotEqual: case kOpLessOrEqual: case kOpGreaterOrEqual:
      cmp = CompareClassicStrings(left, right);
      break;
    default: return kErrTextOperator;
  }
  switch (code) {
    case kOpLess: SetBool(result, cmp == 2); break;
    case kOpGreater: SetBool(result, cmp == 1); break;
    case kOpEqual: SetBool(result, cmp == 0); break;
    case kOpNotEqual: SetBool(result, cmp != 0); break;
    case kOpLessOrEqual: SetBool(result, cmp != 1); break;
    default: SetBool(result, cmp != 2); break;
  }
  return 0;
}

// The text repeated n times (only code 3; any other code leaves the pair unhandled).
bool TextWithNumber(const ValueCell& text, double number, uint8_t code, ValueCell& result, VDBLanguageContext* cx) {
  if (code != kOpMultiply) return false;
  int64_t n = oldmosa::RoundRealToLong(number);
  if (text.Kind() == kValueUnicode || gHost->IsUnicodeMode(cx)) {
    mosa::VString s = UnicodeOf(text);
    int64_t length = s.GetLength();
    mosa::VString out;
    if (n > 0 && length > 0) {
      if (length * n > INT32_MAX) n = INT32_MAX / length;
      try {
        std::u16string units;
        units.reserve(size_t(length * n));
        for (int64_t i = 0; i < n; ++i) units.append(s.View());
        out = mosa::VString(std::u16string_view(units));
      } catch (const std::bad_alloc&) {
        out = mosa::VString();
      }
    }
    result = ValueCell();
    SetUnicodeTextValue(out, result);
    return true;
  }
  std::string bytes = ClassicBytes(text), out;
  int64_t length = int64_t(bytes.size());
  if (n > 0 && length > 0) {
    if (length * n > kMaxClassicTextBytes) n = kMaxClassicTextBytes / length;
    out.reserve(size_t(length * n));
    for (int64_t i = 0; i < n; ++i) out += bytes;
  }
  SetClassicText(result, out);
  return true;
}

void Negate(ValueCell& c) {
  switch (c.Kind()) {
    case kValueReal: c.real.value = -c.real.value; break;
    case kValueLong: c.longint.value = Sub32(0, c.longint.value); break;
    case kValueLong8: c.long8.value = Sub64(0, c.long8.value); break;
    default: break;
  }
}

void RoundToLong(ValueCell& c) {
  if (c.Kind() == kValueReal) SetLong(c, oldmosa::RoundRealToLong(c.real.value));
}

}  // namespace

bool IEvaluatorHost::ArePointerHandlesEqual(VDBLanguageContext*, Handle a, Handle b) {
  const PointerRecord* ra = a != nullptr ? PointerRecordOfHandle(a) : nullptr;
  const PointerRecord* rb = b != nullptr ? PointerRecordOfHandle(b) : nullptr;
  bool na = ra == nullptr || ra->IsNil(), nb = rb == nullptr || rb->IsNil();
  if (na || nb) return na && nb;
  return std::memcmp(ra->bytes, rb->bytes, sizeof ra->bytes) == 0;
}

IEvaluatorHost& GetEvaluatorHost() { return *gHost; }
void SetEvaluatorHost(IEvaluatorHost* host) { gHost = host != nullptr ? host : &gDefaultHost; }

int16_t CompareClassicStrings(const ValueCell& first, const ValueCell& second) {
  std::string a = ClassicBytes(first), b = ClassicBytes(second);
  return CompareTextBlocks(reinterpret_cast<const uint8_t*>(a.data()), reinterpret_cast<const uint8_t*>(b.data()),
                           int32_t(a.size()), int32_t(b.size()), true);
}

int16_t ApplyOperator(ValueCell& left, ValueCell& right, uint8_t code, ValueCell& result, bool negate,
                      VDBLanguageContext* cx, const mosa::VString* leftText, const mosa::VString* rightText) {
  result = ValueCell();
  if (negate) Negate(right);
  if (left.Kind() == kValueUndefined && code == kOpMultiply) {
    if (!DuplicateValueCell(right, result)) result = ValueCell();
    return 0;
  }
  if (IsBitCode(code)) {
    RoundToLong(left);
    RoundToLong(right);
  }
  // Widening.
  if (left.Kind() == kValueLong) {
    if (right.Kind() == kValueLong8) SetLong8(left, left.longint.value);
    else if (right.Kind() != kValueLong) SetReal(left, left.longint.value);
  } else if (left.Kind() == kValueLong8) {
    if (right.Kind() == kValueLong) SetLong8(right, right.longint.value);
    else if (right.Kind() != kValueLong8) SetReal(left, double(left.long8.value));
  }
  uint8_t rk = right.Kind();
  switch (left.Kind()) {
    case kValueReal:
      MakeReal(right);
      rk = right.Kind();
      if (rk == kValueReal) return RealWithReal(left.real.value, right.real.value, code, result, cx);
      if (IsText(rk)) return TextWithNumber(right, left.real.value, code, result, cx) ? 0 : kErrKindsMismatch;
      if (rk == kValueDate) return DateWithNumber(right, left.real.value, code, result);
      if (rk == kValuePicture) return PictureWithNumber(right, left.real.value, code, result);
      if (rk == kValueTime) return TimeWithNumber(left.real.value, double(right.longint.value), code, result, cx);
      return kErrKindsMismatch;
    case kValueLong:
      return rk == kValueLong ? LongWithLong(left.longint.value, right.longint.value, code, result) : kErrKindsMismatch;
    case kValueLong8:
      return rk == kValueLong8 ? Long8WithLong8(left.long8.value, right.long8.value, code, result) : kErrKindsMismatch;
    case kValueTime:
      MakeReal(right);
      rk = right.Kind();
      if (rk == kValueReal) return TimeWithNumber(double(left.longint.value), right.real.value, code, result, cx);
      if (rk == kValueTime) return TimeWithTime(left.longint.value, right.longint.value, code, result);
      return kErrKindsMismatch;
    case kValueDate:
      MakeReal(right);
      rk = right.Kind();
      if (rk == kValueReal) return DateWithNumber(left, right.real.value, code, result);
      if (rk == kValueDate) return DateWithDate(left, right, code, result);
      return kErrKindsMismatch;
    case kValueBoolean:
      if (rk != kValueBoolean) return kErrKindsMismatch;
      switch (code) {
        case kOpEqual: SetBool(result, left.boolean.value == right.boolean.value); return 0;
        case kOpNotEqual: SetBool(result, left.boolean.value != right.boolean.value); return 0;
        case kOpAnd: SetBool(result, left.boolean.value && right.boolean.value); return 0;
        case kOpOr: SetBool(result, left.boolean.value || right.boolean.value); return 0;
        default: return kErrBooleanOperator;
      }
    case kValuePointer:
      if (rk != kValuePointer || (code != kOpEqual && code != kOpNotEqual)) return kErrKindsMismatch;
      {
        bool same = gHost->ArePointerHandlesEqual(cx, left.pointer.handle, right.pointer.handle);
        SetBool(result, code == kOpEqual ? same : !same);
      }
      return 0;
    case kValueText: case kValueFixedString: case kValueUnicode:
      MakeReal(right);
      rk = right.Kind();
      if (rk == kValueReal) return TextWithNumber(left, right.real.value, code, result, cx) ? 0 : kErrKindsMismatch;
      if (IsText(rk)) return TextWithText(left, right, code, result, cx, leftText, rightText);
      return kErrKindsMismatch;
    case kValuePicture:
      MakeReal(right);
      rk = right.Kind();
      if (rk == kValueReal) return PictureWithNumber(left, right.real.value, code, result);
      if (rk == kValuePicture) return PictureWithPicture(left, right, code, result);
      if (IsText(rk)) return PictureWithText(left, right, code, result);
      return kErrKindsMismatch;
    default:
      return kErrKindsMismatch;
  }
}
