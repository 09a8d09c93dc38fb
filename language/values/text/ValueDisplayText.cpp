// Value cells as display text. One writer serves both forms: parts are appended as Mac bytes
// or as framework text and converted to the form asked for, so both give the same mapping;
// only the quotes differ (U+0022 in framework text, term 5 in bytes).
#include "language/values/text/ValueDisplayText.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/base/text-conversion/DisplayFormats.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextToValue.h"
#include "core/base/text-conversion/ValueToText.h"
#include "core/base/system/StructureServices.h"
#include "design/services/PStringRoutines.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/text/LanguageTerms.h"
#include "language/values/text/TextSink.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

using oldmosa::PStringBytes;

constexpr int16_t kValueWordList = 50;      // 7 true, 8 false, 9 undefined
constexpr int16_t kValueDisplayList = 852;  // 4 elements, 10 kind separator, 11 pointer, 12-13 sizes
constexpr int16_t kKindNameList = 22;
constexpr int16_t kArrayKindNameList = 8;

std::string ListItem(int16_t list, int16_t item) {
  uint8_t text[256];
  oldmosa::GetIndexedPString(text, list, item);
  return PStringBytes(text);
}

std::string Term(int32_t n) { return PStringBytes(LanguageTerm(n)); }

// Quotes: U+0022 in framework text, term 5 in bytes.
void Quote(TextSink& out) {
  if (out.Framework()) out.fText.AppendUniChar(u'"');
  else out.fBytes += Term(5);
}

std::string Decimal(int64_t v) { return std::to_string(v); }

std::string Hex(uint32_t v) {
  uint8_t buf[32];
  oldmosa::LongToHexPString(v, buf, true);
  return PStringBytes(buf);
}

std::string SizeString(int64_t count) {
  uint8_t buf[256];
  SizeText(count, buf);
  return PStringBytes(buf);
}

std::string RealString(double v) {
  uint8_t buf[oldmosa::kRealPStringSize];
  oldmosa::RealToPStringForDatabase(&v, buf, false);
  return PStringBytes(buf);
}

std::string DateString(const DateValue& d) {
  uint8_t buf[256];
  oldmosa::VDayMonthYear date;
  date.day = d.day;
  date.month = d.month;
  date.year = d.year;
  oldmosa::DateToPString(date, buf, 4);
  return PStringBytes(buf);
}

std::string TimeString(int32_t seconds) {
  uint8_t buf[256];
  oldmosa::TimeToPString(seconds, buf, 1);
  return PStringBytes(buf);
}

std::string PointerString(const ValueCell& cell, ILanguageValueContext* context) {
  uint8_t buf[256];
  PointerText(PointerRecordOfHandle(cell.pointer.handle), buf, sizeof buf, context);
  return PStringBytes(buf);
}

int64_t PictureSize(const mosa::VPicture* picture) { return picture != nullptr ? picture->GetDataSize() : 0; }

int32_t BlobSize(const ValueCell& cell) {
  return cell.blob.handle != nullptr ? int32_t(GetHandleSize(cell.blob.handle)) : 0;
}

// Texts of the text kinds, quoted with flag 1.
void WriteText(const ValueCell& cell, int32_t flags, TextSink& out) {
  bool quoted = (flags & kDisplayQuoted) != 0;
  if (quoted) Quote(out);
  switch (cell.Kind()) {
    case kValueString:
      out.Bytes(PStringBytes(cell.str.chars));
      break;
    case kValueFixedString:
      out.Bytes(PStringBytes(cell.fixed.chars));
      break;
    case kValueText: {
      int32_t n = TextByteCount(cell.text.length, cell.text.handle);
      if (cell.text.handle != nullptr && n > 0) out.Bytes(std::string(*cell.text.handle, size_t(n)));
      break;
    }
    default: {
      mosa::VString text;
      GetValueCellText(cell, text);
      out.Text(text);
      break;
    }
  }
  if (quoted) Quote(out);
}

// One scalar value; element says the cell is an array element (integers then show).
void WriteScalar(const ValueCell& cell, int32_t index, int32_t flags, ILanguageValueContext* context,
                 TextSink& out, bool element) {
  bool hex = (flags & kDisplayHex) != 0;
  switch (cell.Kind()) {
    case kValueString:
    case kValueText:
    case kValueFixedString:
    case kValueUnicode:
      WriteText(cell, flags, out);
      break;
    case kValueReal:
      out.Bytes(RealString(cell.real.value));
      break;
    case kValueOldPicture:
    case kValuePicture:
      out.Bytes(SizeString(PictureSize(cell.picture.picture)));
      break;
    case kValueDate:
      out.Bytes(DateString(cell.date.value));
      break;
    case kValueUndefined:
      out.Bytes(ListItem(kValueWordList, 9));
      break;
    case kValueBoolean:
      out.Bytes(ListItem(kValueWordList, cell.boolean.value != 0 ? 7 : 8));
      break;
    case kValueInteger:
      if (element) out.Bytes(hex ? Hex(uint32_t(int32_t(cell.integer.value))) : Decimal(cell.integer.value));
      break;
    case kValueLong:
      out.Bytes(hex ? Hex(uint32_t(cell.longint.value)) : Decimal(cell.longint.value));
      break;
    case kValueTime:
      out.Bytes(TimeString(cell.longint.value));
      break;
    case kValuePointer:
      out.Bytes(PointerString(cell, context));
      break;
    case kValueLong8:
      out.Bytes(Decimal(cell.long8.value));
      break;
    case kValueBlob: {
      int32_t size = BlobSize(cell);
      if (index < 0 || element) {
        out.Bytes(SizeString(size));
      } else if (index < size) {
        uint8_t byte = uint8_t((*cell.blob.handle)[index]);
        out.Bytes(hex ? Hex(byte) : Decimal(byte));
      }
      break;
    }
    default:
      break;
  }
}

void WriteValue(const ValueCell& cell, int32_t index, int32_t flags, ILanguageValueContext* context,
                TextSink& out);

// "n elements", or "current (n elements)" with flag 8.
void WriteCount(const std::string& count, int16_t current, int32_t flags, TextSink& out) {
  bool prefix = (flags & kDisplayCurrentPrefix) != 0;
  if (prefix) out.Bytes(Decimal(current) + " " + Term(7));
  out.Bytes(count + ListItem(kValueDisplayList, 4));
  if (prefix) out.Bytes(Term(8));
}

void WriteArray(const ValueCell& cell, int32_t index, int32_t flags, ILanguageValueContext* context,
                TextSink& out) {
  int32_t count = cell.array.count;
  int16_t current = cell.array.current;
  if (cell.Kind() == kValueArray2D) {
    if (index == kDisplayWholeValue) {
      int32_t columns = 0;
      if (cell.array.block != nullptr && count >= 0) columns = GetArrayRowCell(cell, 0).array.count;
      WriteCount(Decimal(count) + " x " + Decimal(columns), current, flags, out);
    } else if (index == kDisplayCurrentElement) {
      out.Bytes(Decimal(current));
    } else if (index >= 0 && index <= count && cell.array.block != nullptr) {
      WriteValue(GetArrayRowCell(cell, index), kDisplayWholeValue, flags, context, out);
    }
    return;
  }
  if (index == kDisplayWholeValue) {
    WriteCount(Decimal(count), current, flags, out);
  } else if (index == kDisplayCurrentElement) {
    out.Bytes(Decimal(current));
  } else if (index >= 0 && index <= count) {
    ValueCell element;
    bool owned = false;
    if (GetArrayElementValue(cell, index, -1, element, &owned, true) != kValueOK) return;
    WriteScalar(element, kDisplayWholeValue, flags, context, out, true);
    if (owned) ClearValueCell(element);
  }
}

void WriteValue(const ValueCell& cell, int32_t index, int32_t flags, ILanguageValueContext* context,
                TextSink& out) {
  uint8_t kind = cell.Kind();
  if (kind > kValueUnicodeArray) return;
  if (kind == kValueArray2D || (IsArrayValueKind(kind) && kind != kValueReservedArray)) {
    WriteArray(cell, index, flags, context, out);
  } else {
    WriteScalar(cell, index, flags, context, out, false);
  }
}

int32_t KindNameLength(const ValueCell& cell) {
  if (cell.Kind() == kValueString) return 255;
  if (cell.Kind() == kValueFixedString) return cell.fixed.maxLength - 1;
  return 0;
}

void BuildDisplay(const ValueCell& cell, int32_t index, int32_t flags, ILanguageValueContext* context,
                  TextSink& out) {
  if ((flags & kDisplayKindName) != 0) {
    uint8_t name[256];
    ValueKindNamePString(cell.Kind(), KindNameLength(cell), name, sizeof name);
    out.Bytes(PStringBytes(name) + ListItem(kValueDisplayList, 10));
  }
  WriteValue(cell, index, flags, context, out);
}

}  // namespace

void ValueCellToText(const ValueCell& cell, int32_t index, mosa::VString& target, int32_t flags,
                     ILanguageValueContext* context) {
  TextSink out(true);
  BuildDisplay(cell, index, flags, context, out);
  target = out.fText;
}

void ValueCellToPString(const ValueCell& cell, int32_t index, uint8_t* out, int32_t size, int32_t flags,
                        ILanguageValueContext* context) {
  TextSink text(false);
  BuildDisplay(cell, index, flags, context, text);
  CutToPString(text.fBytes, out, size);
}

void ValueKindNamePString(uint8_t kind, int32_t length, uint8_t* out, int32_t size) {
  int16_t list = 0, item = 0;
  switch (kind) {
    case 0: case 24: list = kKindNameList; item = 19; break;
    case 1: case 28: list = kKindNameList; item = 20; break;
    case 2: case 33: list = kKindNameList; item = 22; break;
    case 3: case 10: list = kKindNameList; item = 23; break;
    case 4: list = kKindNameList; item = 21; break;
    case 6: list = kKindNameList; item = 38; break;
    case 7: list = kKindNameList; item = 24; break;
    case 8: list = kKindNameList; item = 33; break;
    case 9: list = kKindNameList; item = 34; break;
    case 11: list = kKindNameList; item = 37; break;
    case 25: list = kKindNameList; item = 40; break;
    case 30: list = kKindNameList; item = 41; break;
    case 14: case 29: list = kArrayKindNameList; item = 219; break;
    case 15: list = kArrayKindNameList; item = 220; break;
    case 16: case 26: list = kArrayKindNameList; item = 221; break;
    case 17: list = kArrayKindNameList; item = 224; break;
    case 18: case 34: list = kArrayKindNameList; item = 222; break;
    case 19: case 31: list = kArrayKindNameList; item = 279; break;
    case 20: list = kArrayKindNameList; item = 280; break;
    case 21: list = kArrayKindNameList; item = 218; break;
    case 22: list = kArrayKindNameList; item = 223; break;
    case 23: list = kValueDisplayList; item = 11; break;
    default: break;
  }
  std::string name;
  if (list != 0) {
    name = ListItem(list, item);
    if (kind == 0 || kind == 21 || kind == 24) name += Term(7) + Decimal(length) + Term(8);
  }
  CutToPString(name, out, size);
}

void ValueKindName(uint8_t kind, int32_t length, mosa::VString& out) {
  uint8_t name[256];
  ValueKindNamePString(kind, length, name, sizeof name);
  out = oldmosa::PStringToVString(name);
}

void PointerText(const PointerRecord* record, uint8_t* out, int32_t size, ILanguageValueContext* context) {
  std::string text;
  if (record == nullptr || (record->PointerKind() == 0 && record->Table() == 0)) {
    text = "Nil";
  } else if (record->PointerKind() != 0) {
    const uint8_t* stored = record->Name();
    std::string name = PStringBytes(stored).substr(0, 31);
    if (stored[0] >= 5 && stored[1] <= 7) {
      uint8_t resolved[32] = {0};
      if (context != nullptr && context->ResolveVariableName(*record, resolved))
        name = PStringBytes(resolved).substr(0, 31);
      else
        name = "unknown";
    }
    text = PStringBytes(OperatorWord(8));
    if (record->Scope() == 2) text += Term(39);
    else if (record->Scope() == 0) text += Term(12);
    text += name;
    if (record->ElementIndex() != -1) text += Term(9) + Decimal(record->ElementIndex()) + Term(10);
  } else {
    oldmosa::VDBZkTableProxy* table = oldmosa::GetTableProxy(record->Table());
    uint8_t name[256] = {0};
    if (table != nullptr) table->GetNamePString(name, sizeof name);
    text = PStringBytes(OperatorWord(8)) + Term(2) + PStringBytes(name) + Term(3);
    if (record->Field() != 0) {
      oldmosa::VDBZkTableProxy::GetFieldNamePString(table, record->Field(), name, sizeof name);
      text += PStringBytes(name);
      int32_t steps = std::clamp<int32_t>(record->PathLength(), 0, kPointerPathSteps);
      oldmosa::VDBZkTableProxy* current = oldmosa::VDBZkTableProxy::GetSubtableProxy(table, record->Field());
      for (int32_t i = 0; i < steps && current != nullptr; ++i) {
        int16_t field = record->PathStep(i);
        oldmosa::VDBZkTableProxy::GetFieldNamePString(current, field, name, sizeof name);
        text += Term(6) + PStringBytes(name);
        current = oldmosa::VDBZkTableProxy::GetSubtableProxy(current, field);
      }
    }
  }
  CutToPString(text, out, size);
}

void SizeText(int64_t count, uint8_t* out) {
  bool bytes = count < 10240;
  uint8_t number[256];
  oldmosa::SetPString(number, Decimal(bytes ? count : count / 1024), 255);
  uint8_t format[256];
  oldmosa::GetIndexedPString(format, kValueDisplayList, bytes ? 12 : 13);
  oldmosa::FormatNumberPString(number, format);
  std::memcpy(out, number, size_t(number[0]) + 1);
}

int32_t PercentText(int64_t part, int64_t whole, uint8_t* out) {
  int32_t percent = 0;
  if (whole != 0) {
    long double p = (long double)part * 100.0L / (long double)whole;
    p = std::clamp<long double>(p, -2147483648.0L, 2147483647.0L);
    percent = int32_t(p);
  }
  if (out != nullptr) oldmosa::SetPString(out, Decimal(percent), 80);
  return percent;
}

void HexDumpText(const uint8_t* bytes, int32_t count, mosa::VString& target) {
  target.Clear();
  if (bytes == nullptr || count <= 0) return;
  if (count > (INT32_MAX / 4) || !target.EnsureSize(4 * count)) {
    target.Clear();
    return;
  }
  static const char kDigits[] = "0123456789ABCDEF";
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) target.AppendUniChar(i % 16 == 0 ? u'\n' : u' ');
    target.AppendUniChar(char16_t(kDigits[bytes[i] >> 4]));
    target.AppendUniChar(char16_t(kDigits[bytes[i] & 15]));
  }
}

int32_t ParseLongText(const uint8_t* text) {
  if (text == nullptr) return 0;
  if (text[0] >= 2 && text[1] == '0' && (text[2] == 'x' || text[2] == 'X')) {
    uint8_t digits[256];
    oldmosa::SetPString(digits, text + 3, text[0] - 2, 255);
    return oldmosa::HexPStringToLong(digits);
  }
  return oldmosa::TextToLong(text);
}

uint8_t GetIndexableLength(const ValueCell& cell, int32_t* length) {
  int32_t n = 0;
  switch (cell.Kind()) {
    case kValueString: n = 255; break;
    case kValueFixedString: n = cell.fixed.maxLength; break;
    case kValueStringArray: n = std::max<int32_t>(0, StringArrayWidth(cell.array.block) - 1); break;
    default: break;
  }
  if (length != nullptr) *length = n;
  return cell.Kind();
}

void ValueCellToWatchOutput(const ValueCell& cell, int32_t index, int32_t flags, IWatchOutput& output,
                            ILanguageValueContext* context) {
  auto sendBytes = [&](const ValueCell& value, int32_t i) {
    uint8_t text[256];
    ValueCellToPString(value, i, text, sizeof text, flags, context);
    output.SendText(oldmosa::PStringToVString(text), kWatchTextStyle);
  };
  uint8_t kind = cell.Kind();
  switch (kind) {
    case kValueString:
    case kValueText:
    case kValueFixedString:
    case kValueUnicode: {
      TextSink text(true);
      WriteText(cell, flags, text);
      output.SendText(text.fText, kWatchTextStyle);
      return;
    }
    case kValueOldPicture:
    case kValuePicture:
      if (cell.picture.picture != nullptr) output.SendPicture(*cell.picture.picture);
      return;
    case kValueArray2D:
      if (index >= 0 && index <= cell.array.count && cell.array.block != nullptr) {
        ValueCellToWatchOutput(GetArrayRowCell(cell, index), kDisplayWholeValue, flags, output, context);
        return;
      }
      break;
    case kValueTextArray:
    case kValuePictureArray:
    case kValueStringArray:
    case kValueBlobArray:
    case kValueUnicodeArray:
      if (index >= 0) {
        if (index > cell.array.count) return;
        ValueCell element;
        bool owned = false;
        if (GetArrayElementValue(cell, index, -1, element, &owned, true) != kValueOK) return;
        if (element.Kind() == kValuePicture) {
          if (element.picture.picture != nullptr) output.SendPicture(*element.picture.picture);
        } else if (element.Kind() != kValueBlob) {
          TextSink text(true);
          WriteText(element, flags, text);
          output.SendText(text.fText, kWatchTextStyle);
        }
        if (owned) ClearValueCell(element);
        return;
      }
      break;
    case kValueBlob:
      if (index < 0) {
        mosa::VString dump;
        int32_t size = BlobSize(cell);
        if (size > 0) HexDumpText(reinterpret_cast<const uint8_t*>(*cell.blob.handle), size, dump);
        output.SendText(dump, kWatchTextStyle);
        return;
      }
      break;
    default:
      break;
  }
  sendBytes(cell, index);
}

namespace {

// A scalar of the kind from an edited text; false for kinds that are not edited.
bool ScalarFromText(const uint8_t* text, uint8_t kind, int32_t maxLength, ValueCell& out) {
  InitValueCell(kind, maxLength, out);
  if (out.Kind() != kind) return false;
  switch (kind) {
    case kValueReal: {
      double r = 0;
      oldmosa::TextToReal(text, &r, false);
      out.real.value = r;
      return true;
    }
    case kValueInteger:
      out.integer.value = int16_t(ParseLongText(text));
      return true;
    case kValueLong:
      out.longint.value = ParseLongText(text);
      return true;
    case kValueTime: {
      int32_t seconds = 0;
      oldmosa::TextToTime(text, &seconds);
      out.longint.value = seconds;
      return true;
    }
    case kValueLong8: {
      int64_t v = 0;
      oldmosa::TextToLong64(text, &v);
      out.long8.value = v;
      return true;
    }
    case kValueDate: {
      oldmosa::VDayMonthYear date;
      oldmosa::TextToDate(text, &date);
      out.date.value = DateValue{date.day, date.month, date.year};
      return true;
    }
    case kValueBoolean: {
      int16_t same = 0;
      oldmosa::EqualsLanguageTerm214(text, &same);
      out.boolean.value = same != 0 ? 1 : 0;
      return true;
    }
    case kValueText:
    case kValueFixedString:
      SetTextFromPascalString(text, out);
      return true;
    case kValueString:
      std::memcpy(out.str.chars, text, size_t(text[0]) + 1);
      return true;
    case kValueUnicode:
      SetUnicodeTextValue(oldmosa::PStringToVString(text), out);
      return true;
    default:
      ClearValueCell(out);
      return false;
  }
}

}  // namespace

void TextToValueCell(const uint8_t* text, ValueCell& cell, int32_t index, int32_t column) {
  static const uint8_t kEmpty[1] = {0};
  if (text == nullptr) text = kEmpty;
  uint8_t kind = cell.Kind();
  switch (kind) {
    case kValueString:
    case kValueReal:
    case kValueText:
    case kValueDate:
    case kValueTime:
    case kValueLong:
    case kValueLong8:
    case kValueBoolean:
    case kValueFixedString:
    case kValueUnicode: {
      ValueCell value;
      if (!ScalarFromText(text, kind, kind == kValueFixedString ? cell.fixed.maxLength : 0, value)) return;
      ClearValueCell(cell);
      CopyValueCellFields(value, cell);
      return;
    }
    case kValueBlob: {
      if (index < 0 || index >= BlobSize(cell)) return;
      int32_t byte = ParseLongText(text);
      if (byte >= 0 && byte <= 255) (*cell.blob.handle)[index] = char(uint8_t(byte));
      return;
    }
    case kValueRealArray:
    case kValueIntegerArray:
    case kValueLongArray:
    case kValueDateArray:
    case kValueTextArray:
    case kValueStringArray:
    case kValueBooleanArray:
    case kValueLong8Array:
    case kValueTimeArray:
    case kValueUnicodeArray: {
      if (index == kDisplayCurrentElement) {
        int32_t current = ParseLongText(text);
        if (current >= 0 && current <= cell.array.count) SetArrayCurrentElement(cell, int16_t(current));
        return;
      }
      if (index < 0 || index > cell.array.count) return;
      uint8_t elementKind = ElementKindOfArrayKind(kind);
      int32_t max = 0;
      if (kind == kValueStringArray) {
        elementKind = kValueFixedString;
        max = std::max<int32_t>(0, StringArrayWidth(cell.array.block) - 1);
      }
      ValueCell value;
      if (!ScalarFromText(text, elementKind, max, value)) return;
      SetArrayElementValue(cell, index, -1, value, kValueWriteMove | kValueWriteConvert);
      ClearValueCell(value);
      return;
    }
    case kValueArray2D: {
      if (index < 0 || index > cell.array.count || cell.array.block == nullptr) return;
      // The row is edited through a view of its header, written back with the rows locked.
      HLock(cell.array.block);
      ValueCell row = GetArrayRowCell(cell, index);
      TextToValueCell(text, row, column);
      SetArrayRowCell(cell, index, row);
      HUnlock(cell.array.block);
      return;
    }
    default:
      return;
  }
}
