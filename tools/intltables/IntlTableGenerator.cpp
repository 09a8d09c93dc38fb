// Writes the converter files and international tables that the program reads as shipped data.
//
// Usage: intltablegen <Resources folder>
//   <Resources>/Language Support/mac_NN_<name>.ucvt  one converter file per converter index
//   <Resources>/ClassLibrary.rsrc                    the class library's resource file (made
//                                                    afresh, data fork): language table 'XDLC',
//                                                    name list 'XDLN', case tables 'uprn' 'upra'
//                                                    'lwrn' 'lwra', character sets 'uset' 0-3
// The resource compiler then adds the class library's authored resources to that file.
// Converter files and tables are big-endian; the program's byte-order flipper makes the tables
// native when the Resource Manager loads them.
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

void PutBE16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
void PutBE32(Bytes& b, uint32_t v) { PutBE16(b, uint16_t(v >> 16)); PutBE16(b, uint16_t(v)); }

bool WriteFile(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(out);
}

// One code page read through ICU: bytes -> UTF-16 and UTF-16 -> bytes, round-trip mappings only.
struct CodePage {
  bool twoByte = false;
  uint8_t leadFlags[256] = {};
  std::vector<uint16_t> toUni = std::vector<uint16_t>(65536, 0);   // by code (byte or lead*256+trail)
  std::vector<uint16_t> fromUni = std::vector<uint16_t>(65536, 0); // 0 none, 1-255 one byte, else two
};

bool Decode(UConverter* c, const uint8_t* src, int len, uint16_t& out) {
  UErrorCode e = U_ZERO_ERROR;
  ucnv_resetToUnicode(c);
  UChar buf[4];
  const char* s = reinterpret_cast<const char*>(src);
  UChar* t = buf;
  ucnv_toUnicode(c, &t, buf + 4, &s, s + len, nullptr, true, &e);
  if (U_FAILURE(e) || t - buf != 1 || s != reinterpret_cast<const char*>(src) + len) return false;
  out = buf[0];
  return true;
}

bool LoadCodePage(const char* name, bool twoByte, CodePage& cp) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name, &e);
  if (U_FAILURE(e)) return false;
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  cp.twoByte = twoByte;
  std::vector<bool> produced(65536, false);
  for (int b = 0; b < 256; ++b) {
    uint8_t byte = uint8_t(b);
    uint16_t u = 0;
    if (Decode(c, &byte, 1, u)) {
      cp.toUni[b] = u;
      produced[u] = true;
    } else if (twoByte && b >= 0x80) {
      int found = 0;
      for (int t = 0; t < 256; ++t) {
        uint8_t pair[2] = {byte, uint8_t(t)};
        if (Decode(c, pair, 2, u)) {
          cp.toUni[b * 256 + t] = u;
          produced[u] = true;
          ++found;
        }
      }
      if (found) cp.leadFlags[b] = 1;
    }
  }
  // Bytes the code page leaves undefined keep their value as a Latin-1 unit when that is free.
  for (int b = 0; b < 256; ++b) {
    if (cp.leadFlags[b]) continue;
    uint16_t cur = cp.toUni[b];
    if (b == 0 || cur != 0) continue;
    if (!produced[b]) { cp.toUni[b] = uint16_t(b); produced[b] = true; }
    else cp.toUni[b] = 0xFFFD;
  }
  for (uint32_t u = 0; u < 65536; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    UErrorCode fe = U_ZERO_ERROR;
    ucnv_resetFromUnicode(c);
    UChar in = UChar(u);
    const UChar* s = &in;
    char out[8];
    char* t = out;
    ucnv_fromUnicode(c, &t, out + 8, &s, s + 1, nullptr, true, &fe);
    if (U_FAILURE(fe)) continue;
    long n = t - out;
    if (n == 1) cp.fromUni[u] = uint8_t(out[0]);
    else if (n == 2 && twoByte) cp.fromUni[u] = uint16_t(uint8_t(out[0]) << 8 | uint8_t(out[1]));
  }
  // Undefined bytes kept as Latin-1 units convert back to themselves.
  for (int b = 0x80; b < 256; ++b)
    if (!cp.leadFlags[b] && cp.toUni[b] == b && cp.fromUni[b] == 0) cp.fromUni[b] = uint16_t(b);
  ucnv_close(c);
  return true;
}

void TableHeader(Bytes& b, uint32_t size, uint16_t format, uint16_t kind) {
  PutBE32(b, size);
  PutBE32(b, 0);
  PutBE16(b, format);
  PutBE16(b, kind);
}

Bytes BytesToUniTable(const CodePage& cp, uint16_t format) {
  Bytes b;
  if (format == 1) {
    TableHeader(b, 12 + 512, format, 1);
    for (int i = 0; i < 256; ++i) PutBE16(b, cp.toUni[i]);
  } else {
    TableHeader(b, 12 + 512 + 131072, format, 1);
    b.insert(b.end(), cp.leadFlags, cp.leadFlags + 256);
    b.insert(b.end(), 256, 0);
    for (int i = 0; i < 65536; ++i) PutBE16(b, cp.toUni[i]);
  }
  return b;
}

Bytes UniToBytesTable(const CodePage& cp, uint16_t format) {
  Bytes b;
  if (format == 1) {
    TableHeader(b, 12 + 65536, format, 2);
    for (int i = 0; i < 65536; ++i) b.push_back(uint8_t(cp.fromUni[i]));
  } else {
    TableHeader(b, 12 + 131072, format, 2);
    for (int i = 0; i < 65536; ++i) PutBE16(b, cp.fromUni[i]);
  }
  return b;
}

struct ConverterSource {
  int index;
  const char* tag;
  const char* mac;      // ICU name of the Mac set, or of its stand-in where ICU has none
  const char* windows;  // ICU name of the Windows set
  bool twoByte;
};

// ICU has no Mac Japanese, Chinese, Korean, Arabic, Hebrew, Thai, Vietnamese, Croatian,
// Icelandic or Romanian set: the nearest set ICU has stands in for each.
const ConverterSource kConverters[] = {
    {0, "roman", "macintosh", "windows-1252", false},
    {1, "japanese", "ibm-943_P15A-2003", "windows-932", true},
    {2, "chinesetrad", "windows-950", "windows-950", true},
    {3, "chinesesimp", "ibm-1383_P110-1999", "windows-936", true},
    {4, "korean", "ibm-970_P110_P110-2006_U2", "windows-949", true},
    {5, "arabic", "windows-1256", "windows-1256", false},
    {6, "hebrew", "windows-1255", "windows-1255", false},
    {7, "greek", "x-mac-greek", "windows-1253", false},
    {8, "cyrillic", "x-mac-cyrillic", "windows-1251", false},
    {9, "centraleurroman", "x-mac-centraleurroman", "windows-1250", false},
    {10, "croatian", "x-mac-centraleurroman", "windows-1250", false},
    {11, "icelandic", "macintosh", "windows-1252", false},
    {13, "romanian", "macintosh", "windows-1250", false},
    {14, "thai", "windows-874", "windows-874", false},
    {15, "vietnamese", "windows-1258", "windows-1258", false},
    {16, "turkish", "x-mac-turkish", "windows-1254", false},
};

bool WriteConverter(const fs::path& dir, const ConverterSource& s) {
  CodePage mac, win;
  if (!LoadCodePage(s.mac, s.twoByte, mac) || !LoadCodePage(s.windows, s.twoByte, win)) {
    std::fprintf(stderr, "intltablegen: ICU has no converter for index %d\n", s.index);
    return false;
  }
  uint16_t format = s.twoByte ? 2 : 1;
  Bytes macToUni = BytesToUniTable(mac, format), uniToMac = UniToBytesTable(mac, format);
  Bytes winToUni = BytesToUniTable(win, format), uniToWin = UniToBytesTable(win, format);
  Bytes f;
  f.insert(f.end(), {'U', 'C', 'V', 'T'});
  PutBE32(f, 1);
  PutBE32(f, uint32_t(s.index));
  uint32_t off = 44;
  PutBE32(f, off);
  PutBE32(f, off += uint32_t(macToUni.size()));
  PutBE32(f, off += uint32_t(uniToMac.size()));
  PutBE32(f, off += uint32_t(winToUni.size()));
  f.insert(f.end(), 16, 0);
  for (const Bytes* t : {&macToUni, &uniToMac, &winToUni, &uniToWin}) f.insert(f.end(), t->begin(), t->end());
  char name[64];
  std::snprintf(name, sizeof name, "mac_%02d_%s.ucvt", s.index, s.tag);
  return WriteFile(dir / name, f);
}

// ---- language table and names ----

struct LanguageRow {
  int32_t lcid;
  int16_t script;
  int16_t keyboard;
};

int16_t ScriptOfConverter(int index) {
  static const int16_t kScripts[17] = {0, 1, 2, 25, 3, 4, 5, 6, 7, 29, 0, 0, 0, 0, 21, 30, 0};
  return index >= 0 && index < 17 ? kScripts[index] : -1;
}

// Keyboard layout identifiers of the scripts and of the Roman languages with their own layout.
int16_t KeyboardOf(int32_t lcid, int16_t script) {
  static const std::map<int32_t, int16_t> kLayouts = {
      {1030, 9},    {1031, 3},     {2055, 19},   {3079, 92},   {1043, 26},  {2067, 26},  {2057, 2},
      {3081, 15},   {1035, 17},    {1036, 1},    {3084, 1},    {2060, 6},   {4108, 19},  {1040, 223},
      {1044, 12},   {2068, -12},   {2070, 10},   {1046, 71},   {1034, 8},   {3082, 8},   {1053, 224},
      {1039, -21},  {1080, -47},   {1050, -68},  {1060, -66},  {1048, -39}, {1055, -24}, {1029, 30776},
      {1038, 30763}, {1045, 30762}, {1051, 30777}, {1061, 30764}, {1062, 30765}, {1063, 30761},
      {1026, 19528}, {1058, 19518}, {2074, -19521}, {3098, 19521}};
  auto it = kLayouts.find(lcid);
  if (it != kLayouts.end()) return it->second;
  switch (script) {
    case 1: return 16384;
    case 2: return 16896;
    case 3: return 17408;
    case 4: return -17920;
    case 5: return -18432;
    case 6: return -18944;
    case 7: return 19456;
    case 21: return -26624;
    case 25: return 28672;
    case 29: return 30776;
    case 30: return -31232;
    default: return 0;
  }
}

struct LcidSet { int index; std::vector<int32_t> lcids; };

const LcidSet kLcidSets[] = {
    {0, {1027, 1030, 1031, 1033, 1034, 1035, 1036, 1040, 1043, 1044, 1046, 1052, 1053, 1057, 1068, 1069, 1070,
         1078, 1083, 1086, 1106, 1122, 2055, 2057, 2058, 2060, 2064, 2067, 2068, 2070, 2077, 2094, 2107, 2108,
         3079, 3081, 3082, 3084, 3131, 4103, 4105, 4106, 4108, 4155, 5127, 5129, 5130, 5132, 5146, 5179, 6153,
         6154, 6203, 7177, 7178, 7227, 8201, 8202, 8251, 9225, 9226, 9275, 10249, 10250, 11273, 11274, 12298,
         13322, 14346, 15370, 16394, 17418, 18442, 19466, 20490}},
    {1, {1041}}, {2, {1028, 3076, 4100}}, {3, {2052}}, {4, {1042, 2066}},
    {5, {1025, 1065, 2049, 3073, 4097, 5121, 6145, 7169, 8193, 9217, 10241, 11265, 12289, 13313, 14337, 15361,
         16385}},
    {6, {1037}}, {7, {1032}},
    {8, {1026, 1049, 1058, 1059, 1064, 1071, 1092, 1104, 2092, 2115, 3098, 7194}},
    {9, {1029, 1038, 1045, 1051, 1061, 1062, 1063, 1091, 2074, 6170}},
    {10, {1050, 1060, 4122}}, {11, {1039, 1080}}, {13, {1048}}, {14, {1054}}, {15, {1066}}, {16, {1055}},
};

std::vector<LanguageRow> LanguageRows() {
  std::vector<LanguageRow> rows;
  for (const LcidSet& s : kLcidSets)
    for (int32_t lcid : s.lcids) {
      int16_t script = ScriptOfConverter(s.index);
      rows.push_back({lcid, script, KeyboardOf(lcid, script)});
    }
  // Languages without a converter of their own: Hindi (Devanagari) and Urdu (Arabic).
  rows.push_back({1081, 9, 0});
  rows.push_back({1056, 4, -17920});
  std::sort(rows.begin(), rows.end(), [](const LanguageRow& a, const LanguageRow& b) { return a.lcid < b.lcid; });
  return rows;
}

Bytes LanguageTable(const std::vector<LanguageRow>& rows) {
  Bytes b;
  PutBE16(b, uint16_t(rows.size()));
  for (const LanguageRow& r : rows) {
    PutBE32(b, uint32_t(r.lcid));
    PutBE16(b, uint16_t(r.script));
    PutBE16(b, 0);
    PutBE16(b, uint16_t(r.keyboard));
    b.insert(b.end(), 12, 0);
  }
  return b;
}

Bytes LanguageNames(const std::vector<LanguageRow>& rows) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* roman = ucnv_open("macintosh", &e);
  ucnv_setSubstChars(roman, "?", 1, &e);
  Bytes b;
  uint16_t count = 0;
  Bytes body;
  for (const LanguageRow& r : rows) {
    char locale[64];
    UErrorCode le = U_ZERO_ERROR;
    uloc_getLocaleForLCID(uint32_t(r.lcid), locale, sizeof locale, &le);
    if (U_FAILURE(le)) continue;
    UChar name[256];
    UErrorCode ne = U_ZERO_ERROR;
    int32_t n = uloc_getDisplayName(locale, "en", name, 256, &ne);
    if (U_FAILURE(ne) || n <= 0) continue;
    char bytes[512];
    UErrorCode ce = U_ZERO_ERROR;
    int32_t m = ucnv_fromUChars(roman, bytes, sizeof bytes, name, n, &ce);
    if (U_FAILURE(ce)) continue;
    m = std::min<int32_t>(m, 255);
    PutBE32(body, uint32_t(r.lcid));
    body.push_back(uint8_t(m));
    body.insert(body.end(), bytes, bytes + m);
    ++count;
  }
  ucnv_close(roman);
  PutBE16(b, count);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// ---- case tables and character sets ----

// Ranges: first, last, then one replacement per unit; units without a change inside a range
// map to themselves. Gaps of a few units are bridged to keep the range count small.
Bytes CaseTable(const std::vector<uint16_t>& map) {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  for (uint32_t u = 0; u < 65536; ++u) {
    if (map[u] == u) continue;
    if (!ranges.empty() && u - ranges.back().second <= 4) ranges.back().second = u;
    else ranges.push_back({u, u});
  }
  Bytes b;
  PutBE16(b, uint16_t(ranges.size()));
  for (auto [first, last] : ranges) {
    PutBE16(b, uint16_t(first));
    PutBE16(b, uint16_t(last));
    for (uint32_t u = first; u <= last; ++u) PutBE16(b, map[u]);
  }
  return b;
}

Bytes CharacterSet(bool (*member)(UChar32)) {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  for (uint32_t u = 0; u < 65536; ++u) {
    if (!member(UChar32(u))) continue;
    if (!ranges.empty() && ranges.back().second + 1 == u) ranges.back().second = u;
    else ranges.push_back({u, u});
  }
  Bytes b;
  PutBE16(b, uint16_t(ranges.size()));
  for (auto [first, last] : ranges) {
    PutBE16(b, uint16_t(first));
    PutBE16(b, uint16_t(last));
  }
  return b;
}

bool IsLetter(UChar32 c) { return u_isalpha(c); }
bool IsDigit(UChar32 c) { return u_isdigit(c); }
bool IsPunct(UChar32 c) { return u_ispunct(c); }
// Characters after which a line may be broken.
bool IsLineBreak(UChar32 c) {
  switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_SPACE: case U_LB_BREAK_AFTER: case U_LB_HYPHEN: case U_LB_MANDATORY_BREAK:
    case U_LB_CARRIAGE_RETURN: case U_LB_LINE_FEED: case U_LB_NEXT_LINE: case U_LB_ZWSPACE:
    case U_LB_IDEOGRAPHIC:
      return true;
    default:
      return c == '\t';
  }
}

// The unit without its diacritical marks: the first unit of its canonical decomposition.
uint16_t BaseLetter(const UNormalizer2* nfd, uint16_t u) {
  UChar d[8];
  UErrorCode e = U_ZERO_ERROR;
  int32_t n = unorm2_getDecomposition(nfd, u, d, 8, &e);
  if (U_FAILURE(e) || n <= 0 || U16_IS_SURROGATE(d[0])) return u;
  return d[0];
}

// Case maps: simple case mapping; the variant also drops diacritical marks.
// Turkish and Azeri map the dotted and dotless i by their own rule.
std::vector<uint16_t> CaseMap(bool upper, bool variant, bool turkic) {
  UErrorCode e = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&e);
  std::vector<uint16_t> map(65536);
  for (uint32_t u = 0; u < 65536; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) { map[u] = uint16_t(u); continue; }
    UChar32 m = upper ? u_toupper(UChar32(u)) : u_tolower(UChar32(u));
    if (m > 0xFFFF) m = UChar32(u);
    if (turkic) {
      if (upper && u == 'i') m = 0x130;
      if (upper && u == 0x131) m = 'I';
      if (!upper && u == 'I') m = 0x131;
      if (!upper && u == 0x130) m = 'i';
    }
    uint16_t r = uint16_t(m);
    if (variant) r = BaseLetter(nfd, r);
    map[u] = r;
  }
  return map;
}

// The class library's resource file, made afresh through the Resource Manager.
class ClassicFile {
 public:
  explicit ClassicFile(const fs::path& folder) {
    std::error_code ec;
    fs::remove(folder / "ClassLibrary.rsrc", ec);
    FSRef folderRef{}, fileRef{};
    std::string f = folder.string();
    const std::u16string name = u"ClassLibrary.rsrc";
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(f.c_str()), &folderRef, nullptr) != noErr) return;
    if (FSCreateResourceFile(&folderRef, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr, 0,
                             nullptr, &fileRef, nullptr) != noErr)
      return;
    if (FSOpenResourceFile(&fileRef, 0, nullptr, fsRdWrPerm, &fRef) != noErr) fRef = -1;
  }
  bool IsOpen() const { return fRef != -1; }
  bool Add(const char* type, int id, const Bytes& b) {
    Handle h = NewHandle(Size(b.size()));
    if (h == nullptr) return false;
    if (!b.empty()) std::memcpy(*h, b.data(), b.size());
    UseResFile(fRef);
    const uint8_t noName[1] = {0};
    AddResource(h, ResType(uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
                           uint32_t(uint8_t(type[2])) << 8 | uint8_t(type[3])),
                ResID(id), noName);
    if (ResError() != noErr) {
      DisposeHandle(h);
      return false;
    }
    return true;
  }
  bool Close() {
    UpdateResFile(fRef);
    bool ok = ResError() == noErr;
    CloseResFile(fRef);
    fRef = -1;
    return ok;
  }

 private:
  ResFileRefNum fRef = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: intltablegen <Resources folder>\n");
    return 2;
  }
  fs::path resources(argv[1]);
  fs::path support = resources / "Language Support";
  std::error_code ec;
  fs::create_directories(support, ec);
  fs::remove_all(resources / "Intl Tables", ec);  // the former loose tables
  bool ok = true;
  for (const ConverterSource& s : kConverters) ok = WriteConverter(support, s) && ok;

  ClassicFile file(resources);
  if (!file.IsOpen()) {
    std::fprintf(stderr, "intltablegen: cannot make the class library's resource file\n");
    return 1;
  }
  auto put = [&](const char* type, int id, const Bytes& b) { ok = file.Add(type, id, b) && ok; };
  std::vector<LanguageRow> rows = LanguageRows();
  put("XDLC", 128, LanguageTable(rows));
  put("XDLN", 128, LanguageNames(rows));
  for (int id : {0, 1055, 1068}) {
    bool turkic = id != 0;
    put("uprn", id, CaseTable(CaseMap(true, false, turkic)));
    put("upra", id, CaseTable(CaseMap(true, true, turkic)));
    put("lwrn", id, CaseTable(CaseMap(false, false, turkic)));
    put("lwra", id, CaseTable(CaseMap(false, true, turkic)));
  }
  put("uset", 0, CharacterSet(IsLetter));
  put("uset", 1, CharacterSet(IsDigit));
  put("uset", 2, CharacterSet(IsLineBreak));
  put("uset", 3, CharacterSet(IsPunct));
  ok = file.Close() && ok;
  return ok ? 0 : 1;
}
