// Language values to and from XML text, the option commands and the element-path check.
#include "server/xml/XMLValues.h"

#include <xercesc/util/Base64.hpp>
#include <xercesc/util/XMLChar.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/TextToValue.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/LanguageErrors.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/graphics/VPicture.h"
#include "platform/mosa/graphics/VPictureCodec.h"
#include "platform/mosa/graphics/VPictureData.h"
#include "server/xml/XMLHelpers.h"
#include "server/xml/XMLMgr.h"

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr int16_t kXMLErrorList = 93;

bool IsXMLTextKind(uint8_t kind) {
  return kind == kValueString || kind == kValueText || kind == kValueFixedString || kind == kValueUnicode;
}

// Base64 of bytes through the one XML memory manager; false when the encoder fails.
bool EncodeXMLBase64(const uint8_t* bytes, size_t size, mosa::VString& out) {
  XMLSize_t length = 0;
  XMLByte* encoded = Base64::encode(bytes, XMLSize_t(size), &length, XMemMgrZk::Get());
  if (encoded == nullptr) return false;
  if (length > 0 && encoded[length - 1] == 10) --length;
  out = mosa::VString(reinterpret_cast<const char*>(encoded), size_t(length), mosa::VTC_UTF_8);
  XMemMgrZk::Get()->deallocate(encoded);
  return true;
}

bool BlobBytesToXMLText(const uint8_t* bytes, size_t size, mosa::VString& out, bool allowDataURI,
                        const VXMLSettings& settings, bool blobAsText) {
  if (bytes == nullptr || size == 0) {
    out.Clear();
    return true;
  }
  if (blobAsText) {
    out.FromBlock(bytes, size, mosa::VTC_UTF_8);
    // Bytes that are not UTF-8 do not come back as the same bytes.
    std::string back;
    if (!out.ToBlock(back, mosa::VTC_UTF_8) || back.size() != size || std::memcmp(back.data(), bytes, size) != 0) {
      mosa::_ThrowError(mosa::MakeVError(mosa::kCOMPONENT_MOSA, 3));
      return false;
    }
    return true;
  }
  if (!EncodeXMLBase64(bytes, size, out)) {
    out.Clear();
    mosa::_ThrowError(mosa::MakeVError(mosa::kCOMPONENT_MOSA, 100));
    return false;
  }
  if (allowDataURI && settings.fDataURIPrefix) out = mosa::VString("data:;base64,").AppendString(out);
  return true;
}

// The picture's bytes in PNG (when asked, or when it holds several representations), else in
// its own format.
bool PictureToXMLText(const mosa::VPicture* picture, mosa::VString& out, bool allowDataURI,
                      const VXMLSettings& settings) {
  out.Clear();
  if (picture == nullptr || picture->IsEmpty()) return true;
  mosa::VPictureData* data = picture->RetainPictDataForDisplay();
  if (data == nullptr) return true;
  std::vector<uint8_t> bytes = data->GetCodecBytes();
  std::string codecID = data->GetCodecID() != nullptr ? data->GetCodecID() : "";
  data->Release();
  auto& factory = mosa::VPictureCodecFactory::Get();
  const mosa::VPictureCodec* png = factory.FindByExtension("png");
  if ((settings.fPictureAsPNG || picture->CountPictData() != 1) && png != nullptr &&
      (png->GetIdentifier() != codecID)) {
    const mosa::VPictureCodec* own = factory.FindByData(bytes.data(), bytes.size());
    mosa::VBitmapImage image;
    std::vector<uint8_t> encoded;
    if (own == nullptr || !own->Decode(bytes.data(), bytes.size(), image) || !png->Encode(image, encoded)) return true;
    bytes.swap(encoded);
  }
  return BlobBytesToXMLText(bytes.data(), bytes.size(), out, allowDataURI, settings, false);
}

// Dates: the instant and the formatter options of each date encoding.
bool DateToXMLText(const DateValue& date, int32_t encoding, mosa::VString& out) {
  static const int32_t kOptions[] = {10, 8, 0, 9, 1};
  if (encoding < 1 || encoding > 5) {
    out = mosa::VString("0000-00-00T00:00:00Z");
    return true;
  }
  mosa::VTime time;
  if (encoding <= 3)
    time.FromLocalTime(date.year, date.month, date.day);
  else
    time.FromUTCTime(date.year, date.month, date.day);
  time.GetXMLString(out, kOptions[encoding - 1]);
  return true;
}

bool TimeToXMLText(int32_t seconds, int32_t encoding, mosa::VString& out) {
  switch (encoding) {
    case 1:
    case 3:
    case 5: {
      static const int32_t kOptions[] = {18, 0, 16, 0, 17};
      mosa::VTime time;
      time.FromToday(int64_t(seconds) * 1000);
      time.GetXMLString(out, kOptions[encoding - 1]);
      return true;
    }
    case 2:
    case 4: {
      mosa::VDuration duration;
      duration.FromNbMilliseconds(int64_t(seconds) * 1000);
      duration.GetXMLString(out);
      return true;
    }
    default:
      out = mosa::VString("0000-00-00T00:00:00Z");
      return true;
  }
}

// The first number of the text as a real, with `separator` as the decimal separator.
double XMLTextToReal(const mosa::VString& text, char16_t separator) {
  std::string ascii;
  for (char16_t c : text.View()) {
    if (c == separator)
      ascii.push_back('.');
    else if (c == u'.' && separator != u'.')
      ascii.push_back(' ');
    else
      ascii.push_back(c < 128 ? char(c) : ' ');
  }
  size_t i = 0;
  auto startsNumber = [&](size_t at) {
    auto digit = [&](size_t k) { return k < ascii.size() && ascii[k] >= '0' && ascii[k] <= '9'; };
    if (digit(at)) return true;
    if (ascii[at] == '.') return digit(at + 1);
    if (ascii[at] == '-' || ascii[at] == '+') return digit(at + 1) || (at + 1 < ascii.size() && ascii[at + 1] == '.' && digit(at + 2));
    return false;
  };
  while (i < ascii.size() && !startsNumber(i)) ++i;
  if (i >= ascii.size()) return 0;
  return std::strtod(ascii.c_str() + i, nullptr);
}

// The number reading: digits scanned from the end into a wrapping 64-bit accumulator; any other
// character sends the whole text through the real conversion.
struct XMLNumber {
  bool isReal = false;
  int64_t integer = 0;
  double real = 0;
};

XMLNumber ScanXMLNumber(const mosa::VString& text) {
  XMLNumber n;
  std::u16string_view v = text.View();
  uint64_t accumulator = 0, place = 1;
  for (size_t i = v.size(); i-- > 0;) {
    char16_t c = v[i];
    if (c >= u'0' && c <= u'9') {
      accumulator += uint64_t(c - u'0') * place;
      place *= 10;
    } else if (c == u'-' && i == 0) {
      accumulator = uint64_t(0) - accumulator;
    } else {
      n.isReal = true;
      n.real = XMLTextToReal(text, (c == u'.' || c == u',') ? c : u'.');
      return n;
    }
  }
  n.integer = int64_t(accumulator);
  return n;
}

// A real cut toward zero into 64 bits (out-of-range and NaN give the nearest end, 0 for NaN).
int64_t XMLRealToInteger(double r) {
  if (std::isnan(r)) return 0;
  if (r >= 9.2233720368547758e18) return INT64_MAX;
  if (r <= -9.2233720368547758e18) return INT64_MIN;
  return int64_t(std::trunc(r));
}

bool XMLTextToBoolean(const mosa::VString& text) {
  static const char* const kWords[] = {"true", "false", "1", "0", "vrai", "faux"};
  for (int i = 0; i < 6; ++i)
    if (text.EqualToString(mosa::VString(kWords[i]), false)) return i % 2 == 0;
  uint8_t word[81] = {};
  oldmosa::BooleanToPString(true, word);
  return word[0] != 0 && text.EqualToString(mosa::VString(reinterpret_cast<const char*>(word + 1), word[0], mosa::VTC_MacOSAnsi), false);
}

DateValue XMLTextToDate(const mosa::VString& text) {
  DateValue date{0, 0, 0};
  if (text.FindUniChar(u'/') > 0) {
    uint8_t pstring[256] = {};
    std::string bytes;
    text.ToBlock(bytes, mosa::VTC_MacOSAnsi);
    size_t n = bytes.size() > 255 ? 255 : bytes.size();
    pstring[0] = uint8_t(n);
    std::memcpy(pstring + 1, bytes.data(), n);
    oldmosa::VDayMonthYear dmy;
    if (oldmosa::TextToDate(pstring, &dmy)) date = DateValue{dmy.day, dmy.month, dmy.year};
    return date;
  }
  mosa::VString copy(text);
  int32_t plus = copy.FindUniChar(u'+');
  if (plus >= 1) {
    copy = mosa::VString(copy.View().substr(0, size_t(plus - 1)));
  } else if (size_t last = copy.View().rfind(u'-'); last != std::u16string_view::npos) {
    // A zone offset after the day goes; a four-digit year's own dashes stay.
    if (copy.View().find(u'-') != 4 || last + 1 > 10) copy = mosa::VString(copy.View().substr(0, last));
  }
  if (copy.FindUniChar(u'Z') <= 0) copy.AppendUniChar(u'Z');
  mosa::VTime time;
  if (!time.FromXMLString(copy)) return date;
  int32_t y, m, d, h, mi, s, ms;
  time.GetUTCTime(y, m, d, h, mi, s, ms);
  return DateValue{int16_t(d), int16_t(m), int16_t(y)};
}

int32_t XMLTextToTime(const mosa::VString& text) {
  if (!text.IsEmpty() && text.View()[0] == u'P') {
    mosa::VDuration duration;
    duration.FromXMLString(text);
    return int32_t(duration.ConvertToSeconds());
  }
  if (text.FindUniChar(u':') > 0) {
    mosa::VTime time;
    if (!time.FromXMLString(text)) return 0;
    int32_t y, m, d, h, mi, s, ms;
    time.GetLocalTime(y, m, d, h, mi, s, ms);
    return h * 3600 + mi * 60 + s;
  }
  mosa::VDuration duration;
  duration.FromXMLString(text);
  return int32_t(duration.ConvertToSeconds());
}

// Base64 after the first comma; false when the text does not decode.
bool DecodeXMLBase64(const mosa::VString& text, std::vector<uint8_t>& out) {
  out.clear();
  std::u16string_view v = text.View();
  size_t comma = v.find(u',');
  std::u16string data(comma == std::u16string_view::npos ? v : v.substr(comma + 1));
  XMLSize_t length = 0;
  XMLByte* decoded = Base64::decodeToXMLByte(reinterpret_cast<const XMLCh*>(data.c_str()), &length, XMemMgrZk::Get(),
                                             Base64::Conf_RFC2045);
  if (decoded == nullptr) return false;
  out.assign(decoded, decoded + length);
  XMemMgrZk::Get()->deallocate(decoded);
  return true;
}

// The picture of the bytes: the platform's own form, else any format a codec recognises.
bool XMLBytesToPicture(const std::vector<uint8_t>& bytes, mosa::VPicture& picture) {
  if (mosa::VPicture::IsVPictureData(bytes.data(), int64_t(bytes.size()))) {
    picture.FromBytes(bytes.data(), int64_t(bytes.size()));
    return true;
  }
  const mosa::VPictureCodec* codec = mosa::VPictureCodecFactory::Get().FindByData(bytes.data(), bytes.size());
  if (codec == nullptr) return false;
  mosa::VPictureData* data = mosa::VPictureData::NewFromCodecBytes(codec->GetIdentifier(), bytes.data(), bytes.size());
  if (data == nullptr) return false;
  picture.FromVPictureData(data);
  data->Release();
  return true;
}

// Pictures and BLOBs: the decoded bytes, or the text in UTF-8 with a zero byte for a BLOB.
void XMLTextToBytesTarget(const mosa::VString& text, VDataSource* source, bool picture) {
  std::vector<uint8_t> bytes;
  bool decoded = !text.IsEmpty() && !text.IsNull() && DecodeXMLBase64(text, bytes);
  if (!text.IsEmpty() && !text.IsNull() && !decoded) {
    if (picture) {
      source->ClearPicture();
    } else {
      std::string utf8 = text.ToUTF8();
      source->SetBlobBytes(utf8.c_str(), int32_t(utf8.size() + 1));
    }
    return;
  }
  if (!picture) {
    source->SetBlobBytes(bytes.data(), int32_t(bytes.size()));
    return;
  }
  if (bytes.empty()) {
    source->ClearPicture();
    return;
  }
  mosa::VPicture pict;
  if (XMLBytesToPicture(bytes, pict)) source->SetPicture(pict);
}

}  // namespace

void RaiseXMLError(calcblock* block, int16_t kind, int16_t number, const mosa::VString* text) {
  ThrowErrorFromSTRList(block, number, kXMLErrorList, kind, text, nullptr);
}

bool ValueCellToXMLText(const ValueCell& cell, mosa::VString& out, bool allowDataURI, const VXMLSettings& settings,
                        bool blobAsText) {
  uint8_t kind = cell.Kind();
  if (IsXMLTextKind(kind)) return GetValueCellText(cell, out);
  switch (kind) {
    case kValueReal:
      mosa::VReal::RealToXMLString(cell.real.value, out);
      return true;
    case kValueInteger:
      out.Clear();
      out.AppendLong(cell.integer.value);
      return true;
    case kValueLong:
      out.Clear();
      out.AppendLong(cell.longint.value);
      return true;
    case kValueBoolean:
      out = mosa::VString(cell.boolean.value != 0 ? "true" : "false");
      return true;
    case kValueDate:
      return DateToXMLText(cell.date.value, settings.fDateEncoding, out);
    case kValueTime:
      return TimeToXMLText(cell.longint.value, settings.fTimeEncoding, out);
    case kValuePicture:
      return PictureToXMLText(cell.picture.picture, out, allowDataURI, settings);
    case kValueBlob: {
      Handle h = cell.blob.handle;
      if (h == nullptr || cell.blob.size <= 0) {
        out.Clear();
        return true;
      }
      size_t size = size_t(cell.blob.size);
      if (size > size_t(GetHandleSize(h))) size = size_t(GetHandleSize(h));
      return BlobBytesToXMLText(reinterpret_cast<const uint8_t*>(*h), size, out, allowDataURI, settings, blobAsText);
    }
    default:
      return false;
  }
}

bool DataSourceToXMLText(VDataSource* source, mosa::VString& out, bool allowDataURI, const VXMLSettings& settings,
                         bool blobAsText) {
  if (source == nullptr) return false;
  ValueCell view;
  if (source->GetValue(view) != kSourceOK) return false;
  return ValueCellToXMLText(view, out, allowDataURI, settings, blobAsText);
}

bool ParameterToXMLText(CommandCallBlock& call, int n, mosa::VString& out, bool allowDataURI,
                        const VXMLSettings& settings, bool blobAsText) {
  ValueCell* cell = call.Parameter(n);
  if (cell == nullptr) return false;
  if (GetAccessMark(*cell) != kParameterReference) return ValueCellToXMLText(*cell, out, allowDataURI, settings, blobAsText);
  VDataSource* source = call.GetParameterDataSource(n, true);
  bool ok = DataSourceToXMLText(source, out, allowDataURI, settings, blobAsText);
  if (source != nullptr) source->Release();
  return ok;
}

bool ValueCellToXMLClassicText(const ValueCell& cell, oldmosa::VValue& out, bool allowDataURI,
                               const VXMLSettings& settings, bool blobAsText) {
  mosa::VString text;
  if (!ValueCellToXMLText(cell, text, allowDataURI, settings, blobAsText)) return false;
  oldmosa::SetClassicValueFromVString(out, text);
  return true;
}

bool ParameterToXMLClassicText(CommandCallBlock& call, int n, oldmosa::VValue& out, bool allowDataURI,
                               const VXMLSettings& settings, bool blobAsText) {
  mosa::VString text;
  if (!ParameterToXMLText(call, n, text, allowDataURI, settings, blobAsText)) return false;
  oldmosa::SetClassicValueFromVString(out, text);
  return true;
}

void XMLTextToDataSource(const mosa::VString& text, VDataSource* source) {
  if (source == nullptr) return;
  uint8_t kind = source->GetKind(nullptr);
  if (IsXMLTextKind(kind) || kind == kValueUndefined || kind == kValueNone) {
    source->SetString(text);
    return;
  }
  switch (kind) {
    case kValueReal:
    case kValueInteger:
    case kValueLong:
    case kValueLong8: {
      XMLNumber n = ScanXMLNumber(text);
      if (n.isReal)
        source->SetReal(n.real);
      else if (kind == kValueReal)
        source->SetReal(double(n.integer));
      else
        source->SetLong8(n.integer);
      return;
    }
    case kValueBoolean:
      source->SetBoolean(XMLTextToBoolean(text));
      return;
    case kValueDate:
      source->SetDate(XMLTextToDate(text));
      return;
    case kValueTime:
      source->SetTime(XMLTextToTime(text));
      return;
    case kValuePicture:
    case kValueOldPicture:
      XMLTextToBytesTarget(text, source, true);
      return;
    case kValueBlob:
      XMLTextToBytesTarget(text, source, false);
      return;
    default:
      return;
  }
}

void XMLTextToParameter(const mosa::VString& text, CommandCallBlock& call, int n) {
  VDataSource* source = call.GetParameterDataSource(n, false);
  if (source == nullptr) return;
  XMLTextToDataSource(text, source);
  source->Release();
}

void XMLTextToValueCell(const mosa::VString& text, ValueCell& cell) {
  uint8_t kind = cell.Kind();
  if (IsXMLTextKind(kind) || kind == kValueUndefined || kind == kValueNone) {
    ClearValueCell(cell);
    SetUnicodeTextValue(text, cell);
    return;
  }
  switch (kind) {
    case kValueReal:
    case kValueInteger:
    case kValueLong:
    case kValueLong8: {
      XMLNumber n = ScanXMLNumber(text);
      int64_t whole = n.isReal ? XMLRealToInteger(n.real) : n.integer;
      if (kind == kValueReal)
        cell.real.value = n.isReal ? n.real : double(n.integer);
      else if (kind == kValueInteger)
        cell.integer.value = int16_t(uint16_t(uint64_t(whole)));
      else if (kind == kValueLong)
        cell.longint.value = int32_t(uint32_t(uint64_t(whole)));
      else
        cell.long8.value = whole;
      return;
    }
    case kValueBoolean:
      cell.boolean.value = XMLTextToBoolean(text) ? 1 : 0;
      return;
    case kValueDate:
      cell.date.value = XMLTextToDate(text);
      return;
    case kValueTime:
      cell.longint.value = XMLTextToTime(text);
      return;
    case kValueBlob: {
      VDataSource_value source(&cell, kSourceConvert);
      XMLTextToBytesTarget(text, &source, false);
      return;
    }
    case kValuePicture:
    case kValueOldPicture: {
      ClearValueCell(cell);
      InitValueCell(kValuePicture, 0, cell);
      std::vector<uint8_t> bytes;
      if (cell.picture.picture == nullptr) cell.picture.picture = new mosa::VPicture();
      if (!text.IsEmpty() && DecodeXMLBase64(text, bytes) && !bytes.empty())
        XMLBytesToPicture(bytes, *cell.picture.picture);
      return;
    }
    default:
      return;
  }
}

void GetCurrentStatementText(CommandCallBlock& call, mosa::VString& out) {
  out.Clear();
  std::string marked;
  int32_t position = 0, length = 0;
  if (call.block == nullptr || !call.block->GetMarkedCodeText(marked, position, length)) return;
  // The marks around the faulty part are not part of the code.
  for (const char* mark : {"\xCA\xA5", "\xA5\xCA"})
    if (size_t at = marked.find(mark); at != std::string::npos) marked.erase(at, 2);
  out = mosa::VString(marked.data(), marked.size(), mosa::VTC_MacOSAnsi);
}

bool SetTextArraysParameters(const std::vector<mosa::VString>* first, const std::vector<mosa::VString>* second, int n,
                             CommandCallBlock& call) {
  static const std::vector<mosa::VString> kNone;
  const std::vector<mosa::VString>* lists[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    if (call.Parameter(n + i) == nullptr) continue;
    if (!call.SetTextArrayParameter(n + i, lists[i] != nullptr ? *lists[i] : kNone)) {
      mosa::VString statement;
      GetCurrentStatementText(call, statement);
      RaiseXMLError(call.block, 2, kXMLErrArray, &statement);
      return false;
    }
  }
  return true;
}

bool IsValidXMLName(const mosa::VString& name) {
  return !name.IsEmpty() && XMLChar1_0::isValidName(reinterpret_cast<const XMLCh*>(name.GetCPointer()),
                                                    XMLSize_t(name.GetLength()));
}

bool CheckXMLElementPath(const mosa::VString& text, bool* isPath) {
  bool path = text.FindUniChar(u'/') > 0 || text.FindUniChar(u'[') > 0;
  if (isPath != nullptr) *isPath = path;
  if (!path) return true;
  std::u16string_view v = text.View();
  if (!v.empty() && v[0] == u'/') v.remove_prefix(1);
  while (true) {
    size_t slash = v.find(u'/');
    std::u16string_view step = v.substr(0, slash);
    size_t open = step.find(u'[');
    if (open != std::u16string_view::npos) {
      size_t close = step.find(u']', open);
      if (close == std::u16string_view::npos || close != step.size() - 1) return false;
      std::u16string_view digits = step.substr(open + 1, close - open - 1);
      if (digits.empty() || digits.size() > 9) return false;
      long index = 0;
      for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return false;
        index = index * 10 + (c - u'0');
      }
      if (index < 1) return false;
      step = step.substr(0, open);
    }
    if (!IsValidXMLName(mosa::VString(step))) return false;
    if (slash == std::u16string_view::npos) return true;
    v.remove_prefix(slash + 1);
  }
}

bool ApplyXMLOptions(const CommandCallBlock& call, int first, VXMLSettings& settings, int16_t& error) {
  VXMLSettings changed(settings);
  for (int n = first; n + 1 <= call.count; n += 2) {
    int32_t option = 0, value = 0;
    if (!call.TryGetLongParameter(n, option) || !call.TryGetLongParameter(n + 1, value)) {
      error = kXMLErrInvalidOption;
      return false;
    }
    bool twoChoices = value == 1 || value == 2;
    switch (option) {
      case 1:
        if (!twoChoices) break;
        changed.fStringEncoding = value;
        continue;
      case 2:
      case 3:
        if (value < 1 || value > 5) break;
        (option == 2 ? changed.fDateEncoding : changed.fTimeEncoding) = value;
        continue;
      case 4:
        if (!twoChoices) break;
        changed.fIndent = value == 1;
        continue;
      case 5:
        if (!twoChoices) break;
        changed.fDataURIPrefix = value == 2;
        continue;
      case 6:
        if (!twoChoices) break;
        changed.fPictureAsPNG = value == 1;
        continue;
      default:
        break;
    }
    error = kXMLErrInvalidOption;
    return false;
  }
  settings = changed;
  error = 0;
  return true;
}

bool GetXMLOption(const VXMLSettings& settings, int32_t option, int32_t& value) {
  switch (option) {
    case 1: value = settings.fStringEncoding; return true;
    case 2: value = settings.fDateEncoding; return true;
    case 3: value = settings.fTimeEncoding; return true;
    case 4: value = settings.fIndent ? 1 : 2; return true;
    case 5: value = settings.fDataURIPrefix ? 2 : 1; return true;
    case 6: value = settings.fPictureAsPNG ? 1 : 2; return true;
    default: return false;
  }
}

namespace {

// The settings that parameter 1 designates: a document's SAX writer or an element's DOM
// document. Not built yet: the SAX writers, so a document reference answers -9915.
VXMLSettings* FindXMLOptionsTarget(CommandCallBlock& call, int16_t& error) {
  error = kXMLErrInvalidReference;
  if (XMLMgr::sManager == nullptr) return nullptr;
  uint8_t kind = call.GetParameterKind(1);
  if (kind == kValueText || kind == kValueUnicode || kind == kValueString || kind == kValueFixedString) {
    mosa::VString text;
    XMLZkDoc* document = nullptr;
    if (!call.GetTextParameter(1, text) || !ParseElementReference(text, document, nullptr, true)) return nullptr;
    error = 0;
    return &document->fSettings;
  }
  if (kind == kValueTime) {
    mosa::VString encoding("UTF-8");
    if (VDBLanguageContext* context = call.GetLanguageContext())
      if (VXMLSettings* own = context->GetXMLSettings()) encoding = own->fEncoding;
    XMLMgr::sManager->GetOrCreateSaxWriter(call, encoding, error);
  }
  return nullptr;
}

void FinishXMLOptionsCommand(CommandCallBlock& call, int16_t error) {
  if (error != 0) RaiseXMLError(call.block, 2, error, nullptr);
  call.SetOKVariable(error == 0);
}

}  // namespace

void Command_SetXMLOptions(CommandCallBlock& call, int32_t) {
  int16_t error = 0;
  VXMLSettings* settings = FindXMLOptionsTarget(call, error);
  if (settings != nullptr) ApplyXMLOptions(call, 2, *settings, error);
  FinishXMLOptionsCommand(call, error);
}

void Command_GetXMLOptions(CommandCallBlock& call, int32_t) {
  int16_t error = 0;
  VXMLSettings* settings = FindXMLOptionsTarget(call, error);
  for (int n = 2; settings != nullptr && n + 1 <= call.count; n += 2) {
    int32_t option = 0, value = 0;
    if (!call.TryGetLongParameter(n, option) || !GetXMLOption(*settings, option, value)) {
      error = kXMLErrInvalidOption;
      break;
    }
    call.SetLongParameter(n + 1, value);
  }
  FinishXMLOptionsCommand(call, error);
}

void Command_XMLTextToVariable(CommandCallBlock& call, int32_t) {
  mosa::VString text;
  bool ok = call.GetTextParameter(1, text);
  if (ok) XMLTextToParameter(text, call, 2);
  call.SetOKVariable(ok);
}

void InstallXMLValueCommands() {
  InstallCommandImplementation(1090, &Command_SetXMLOptions);
  InstallCommandImplementation(1096, &Command_GetXMLOptions);
  InstallCommandImplementation(1091, &Command_XMLTextToVariable);
}
