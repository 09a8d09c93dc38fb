// Character sets by number, IANA name and MIB number; converters between bytes and UTF-16.
#include "platform/mosa/core/VTextConverters.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>

namespace mosa {

namespace {

struct CharSetInfo {
  CharSet cs;
  const char* name;  // preferred IANA name
  const char* icu;   // ICU converter name
  int32_t mib;
  bool web;
};

// The list, in the order the pop-ups show it.
const CharSetInfo kCharSets[] = {
    {VTC_UTF_8, "UTF-8", "UTF-8", 106, true},
    {VTC_UTF_16_BIGENDIAN, "UTF-16BE", "UTF-16BE", 1013, false},
    {VTC_UTF_16_SMALLENDIAN, "UTF-16LE", "UTF-16LE", 1014, false},
    {VTC_UTF_32_BIGENDIAN, "UTF-32BE", "UTF-32BE", 1018, false},
    {VTC_UTF_32_SMALLENDIAN, "UTF-32LE", "UTF-32LE", 1019, false},
    {VTC_US_ASCII, "US-ASCII", "US-ASCII", 3, true},
    {VTC_MacOSAnsi, "macintosh", "macintosh", 2027, false},
    {VTC_Win32Ansi, "windows-1252", "windows-1252", 2252, true},
    {VTC_ShiftJIS, "Shift_JIS", "Shift_JIS", 17, true},
    {VTC_ISO_2022_JP, "ISO-2022-JP", "ISO-2022-JP", 39, true},
    {VTC_Big5, "Big5", "Big5", 2026, true},
    {VTC_EUC_KR, "EUC-KR", "EUC-KR", 38, true},
    {VTC_KOI8R, "KOI8-R", "KOI8-R", 2084, true},
    {VTC_IsoLatin_1, "ISO-8859-1", "ISO-8859-1", 4, true},
    {VTC_IsoLatin_2, "ISO-8859-2", "ISO-8859-2", 5, true},
    {VTC_IsoLatin_3, "ISO-8859-3", "ISO-8859-3", 6, true},
    {VTC_IsoLatin_4, "ISO-8859-4", "ISO-8859-4", 7, true},
    {VTC_IsoCyrillic, "ISO-8859-5", "ISO-8859-5", 8, true},
    {VTC_IsoArabic, "ISO-8859-6", "ISO-8859-6", 9, true},
    {VTC_IsoGreek, "ISO-8859-7", "ISO-8859-7", 10, true},
    {VTC_IsoHebrew, "ISO-8859-8", "ISO-8859-8", 11, true},
    {VTC_IsoLatin_5, "ISO-8859-9", "ISO-8859-9", 12, true},
    {VTC_IsoLatin_6, "ISO-8859-10", "ISO-8859-10", 13, true},
    {VTC_IsoLatin_7, "ISO-8859-13", "ISO-8859-13", 109, true},
    {VTC_IsoLatin_9, "ISO-8859-15", "ISO-8859-15", 111, true},
    {VTC_Win32CentralEurope, "windows-1250", "windows-1250", 2250, true},
    {VTC_Win32Cyrillic, "windows-1251", "windows-1251", 2251, true},
    {VTC_Win32Greek, "windows-1253", "windows-1253", 2253, true},
    {VTC_EUC_JP, "EUC-JP", "EUC-JP", 18, true},
    {VTC_GB2312, "GB2312", "GB2312", 2025, true},
    {VTC_GB18030, "GB18030", "GB18030", 114, true},
};

const CharSetInfo* Find(CharSet cs) {
  if (cs == VTC_SystemCharSet) cs = VTC_MacOSAnsi;
  for (const CharSetInfo& i : kCharSets)
    if (i.cs == cs) return &i;
  return nullptr;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr Open(CharSet cs) {
  const CharSetInfo* info = Find(cs);
  if (info == nullptr) return nullptr;
  UErrorCode st = U_ZERO_ERROR;
  ConverterPtr c(ucnv_open(info->icu, &st));
  if (U_FAILURE(st)) return nullptr;
  return c;
}

// ICU's canonical name of a converter name or alias; empty when ICU does not know it.
std::string CanonicalName(const char* name) {
  UErrorCode st = U_ZERO_ERROR;
  ConverterPtr c(ucnv_open(name, &st));
  if (U_FAILURE(st) || !c) return {};
  st = U_ZERO_ERROR;
  const char* n = ucnv_getName(c.get(), &st);
  return U_SUCCESS(st) && n ? std::string(n) : std::string();
}

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

class ICUToUnicode : public VToUnicodeConverter {
public:
  explicit ICUToUnicode(ConverterPtr c) : fConv(std::move(c)) {}
  bool Convert(const void* source, int32_t sourceBytes, int32_t* outBytesUsed, UniChar* target,
               int32_t targetCapacity, int32_t* outProduced) override {
    *outBytesUsed = 0;
    *outProduced = 0;
    if (source == nullptr || sourceBytes <= 0) return true;
    if (sourceBytes > std::numeric_limits<int32_t>::max() / 2 - 16 || targetCapacity < 0) return false;
    // Convert everything aside with the source offset of each unit, then cut at the capacity
    // between characters.
    std::vector<UChar> units(size_t(sourceBytes) * 2 + 16);
    std::vector<int32_t> offsets(units.size());
    ucnv_reset(fConv.get());
    UErrorCode st = U_ZERO_ERROR;
    UChar* t = units.data();
    const char* s = static_cast<const char*>(source);
    ucnv_toUnicode(fConv.get(), &t, units.data() + units.size(), &s, s + sourceBytes, offsets.data(), true, &st);
    if (U_FAILURE(st)) return false;
    int32_t n = int32_t(t - units.data());
    if (n <= targetCapacity) {
      if (n > 0) std::memcpy(target, units.data(), size_t(n) * sizeof(UChar));
      *outBytesUsed = sourceBytes;
      *outProduced = n;
      return true;
    }
    int32_t k = targetCapacity;
    while (k > 0 && offsets[size_t(k)] == offsets[size_t(k - 1)]) --k;
    if (k > 0) std::memcpy(target, units.data(), size_t(k) * sizeof(UChar));
    *outBytesUsed = k > 0 ? std::max(offsets[size_t(k)], 0) : 0;
    *outProduced = k;
    return false;
  }

private:
  ConverterPtr fConv;
};

class ICUFromUnicode : public VFromUnicodeConverter {
public:
  explicit ICUFromUnicode(ConverterPtr c) : fConv(std::move(c)) {}
  bool Convert(const UniChar* source, int32_t sourceUnits, int32_t* outUnitsUsed, void* target,
               int32_t targetBytes, int32_t* outProduced) override {
    *outUnitsUsed = 0;
    *outProduced = 0;
    if (source == nullptr || sourceUnits <= 0) return true;
    int64_t room = (int64_t(sourceUnits) + 8) * 2 * ucnv_getMaxCharSize(fConv.get());
    if (room > std::numeric_limits<int32_t>::max() || targetBytes < 0) return false;
    std::vector<char> bytes(static_cast<size_t>(room));
    std::vector<int32_t> offsets(bytes.size());
    ucnv_reset(fConv.get());
    UErrorCode st = U_ZERO_ERROR;
    char* t = bytes.data();
    const UChar* s = reinterpret_cast<const UChar*>(source);
    ucnv_fromUnicode(fConv.get(), &t, bytes.data() + bytes.size(), &s, s + sourceUnits, offsets.data(), true, &st);
    if (U_FAILURE(st)) return false;
    int32_t n = int32_t(t - bytes.data());
    if (n <= targetBytes) {
      if (n > 0) std::memcpy(target, bytes.data(), size_t(n));
      *outUnitsUsed = sourceUnits;
      *outProduced = n;
      return true;
    }
    int32_t k = targetBytes;
    while (k > 0 && offsets[size_t(k)] == offsets[size_t(k - 1)]) --k;
    if (k > 0) std::memcpy(target, bytes.data(), size_t(k));
    *outUnitsUsed = k > 0 ? std::max(offsets[size_t(k)], 0) : 0;
    *outProduced = k;
    return false;
  }

private:
  ConverterPtr fConv;
};

}  // namespace

bool VToUnicodeConverter::ConvertString(const void* source, int32_t sourceBytes, int32_t* outBytesUsed,
                                        VString& out) {
  int32_t used = 0, produced = 0;
  if (sourceBytes < 0 || sourceBytes > std::numeric_limits<int32_t>::max() / 2 - 16) return false;
  std::vector<UniChar> units(size_t(sourceBytes) * 2 + 16);
  bool ok = Convert(source, sourceBytes, &used, units.data(), int32_t(units.size()), &produced);
  if (outBytesUsed) *outBytesUsed = used;
  out.FromUniChars(units.data(), produced);
  return ok;
}

bool VFromUnicodeConverter::ConvertRealloc(const UniChar* source, int32_t sourceUnits, VMemoryBuffer& out) {
  while (sourceUnits > 0) {
    size_t at = out.GetDataSize();
    size_t room = size_t(sourceUnits) * 4 + 16;
    if (!out.SetSize(at + room)) return false;
    int32_t used = 0, produced = 0;
    bool all = Convert(source, sourceUnits, &used, static_cast<uint8_t*>(out.GetDataPtr()) + at, int32_t(room),
                       &produced);
    out.SetSize(at + size_t(produced));
    if (all) return true;
    if (used <= 0) return false;
    source += used;
    sourceUnits -= used;
  }
  return true;
}

CharSet VTextConverters::GetCharSetFromName(const VString& name) {
  std::string n = name.ToUTF8();
  if (n.empty()) return VTC_UNKNOWN;
  if (EqualNoCase(n, "UTF-16") || EqualNoCase(n, "UTF16")) return VTC_UTF_16;
  for (const CharSetInfo& i : kCharSets)
    if (EqualNoCase(n, i.name)) return i.cs;
  std::string canon = CanonicalName(n.c_str());
  if (canon.empty()) return VTC_UNKNOWN;
  for (const CharSetInfo& i : kCharSets)
    if (CanonicalName(i.icu) == canon) return i.cs;
  return VTC_UNKNOWN;
}

bool VTextConverters::GetNameFromCharSet(CharSet cs, VString& outName) {
  const CharSetInfo* i = Find(cs);
  if (i == nullptr) {
    outName.Clear();
    return false;
  }
  outName.FromCString(i->name);
  return true;
}

CharSet VTextConverters::GetCharSetFromMIBEnum(int32_t mib) {
  if (mib == 1015) return VTC_UTF_16;  // UTF-16 of either order: ours is the native one
  for (const CharSetInfo& i : kCharSets)
    if (i.mib == mib) return i.cs;
  return VTC_UNKNOWN;
}

int32_t VTextConverters::GetMIBEnumFromCharSet(CharSet cs) {
  const CharSetInfo* i = Find(cs);
  return i ? i->mib : 0;
}

void VTextConverters::EnumCharsets(std::vector<std::pair<VString, CharSet>>& out) {
  for (const CharSetInfo& i : kCharSets) out.emplace_back(VString(i.name), i.cs);
}

void VTextConverters::EnumWebCharsets(std::vector<std::pair<VString, CharSet>>& out) {
  for (const CharSetInfo& i : kCharSets)
    if (i.web) out.emplace_back(VString(i.name), i.cs);
}

bool VTextConverters::ParseBOM(const void* bytes, size_t size, CharSet& outCharSet, size_t& outBOMSize) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  outCharSet = VTC_UNKNOWN;
  outBOMSize = 0;
  if (b == nullptr) return false;
  if (size >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
    outCharSet = VTC_UTF_32_BIGENDIAN;
    outBOMSize = 4;
  } else if (size >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) {
    outCharSet = VTC_UTF_32_SMALLENDIAN;
    outBOMSize = 4;
  } else if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    outCharSet = VTC_UTF_8;
    outBOMSize = 3;
  } else if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    outCharSet = VTC_UTF_16_BIGENDIAN;
    outBOMSize = 2;
  } else if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    outCharSet = VTC_UTF_16_SMALLENDIAN;
    outBOMSize = 2;
  }
  return outBOMSize > 0;
}

VToUnicodeConverter* VTextConverters::RetainToUnicodeConverter(CharSet cs) {
  ConverterPtr c = Open(cs);
  return c ? new ICUToUnicode(std::move(c)) : nullptr;
}

VFromUnicodeConverter* VTextConverters::RetainFromUnicodeConverter(CharSet cs) {
  ConverterPtr c = Open(cs);
  return c ? new ICUFromUnicode(std::move(c)) : nullptr;
}

bool VTextConverters::ConvertToVString(const void* bytes, size_t size, CharSet cs, VString& out) {
  if (Find(cs) == nullptr) return false;
  out.FromBlock(bytes, size, cs);
  return true;
}

bool VTextConverters::ConvertFromVString(const VString& s, CharSet cs, std::string& out) {
  if (Find(cs) == nullptr) {
    out.clear();
    return false;
  }
  return s.ToBlock(out, cs);
}

const char* VTextConverters::GetICUName(CharSet cs) {
  const CharSetInfo* i = Find(cs);
  return i ? i->icu : nullptr;
}

}  // namespace mosa
