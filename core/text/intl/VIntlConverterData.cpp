// Converter data: finding, mapping and checking converter files and resource tables; per-character routines.
#include "core/text/intl/VIntlConverterData.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/text/intl/IntlResources.h"
#include "platform/bytes/BoundedReader.h"

namespace oldmosa {

namespace {

// Tables are checked whole when loaded; the routines below read inside them unchecked.
using zk::LoadBE16;
// Resource tables keep the byte order in which they are stored.
using zk::LoadHost16;
inline int32_t FieldSize(int32_t n) { return (n + 1) & ~1; }

constexpr size_t kHeaderSize = 44;
constexpr size_t kTableHeader = 12;

size_t BytesToUniSize(int format) { return format == 1 ? kTableHeader + 512 : kTableHeader + 512 + 131072; }
size_t UniToBytesSize(int format) { return format == 1 ? kTableHeader + 65536 : kTableHeader + 131072; }

struct Header {
  uint32_t signature = 0, index = 0, offsets[4] = {};
};

// Offsets in the header are in file order: Mac->UTF-16, UTF-16->Mac, Windows->UTF-16, UTF-16->Windows.
Header ReadHeader(zk::BoundedReader rd) {
  Header h;
  h.signature = rd.BE32();
  rd.Skip(4);
  h.index = rd.BE32();
  for (int i = 0; i < 4; ++i) h.offsets[i] = rd.BE32();
  if (!rd.ok()) h = Header();
  return h;
}

constexpr uint32_t kUCVT = IntlResType("UCVT");

void CollectCandidates(const std::string& folder, int32_t index, std::vector<std::string>& names) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> entries;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    entries.push_back(e->d_name);
  }
  closedir(d);
  std::sort(entries.begin(), entries.end());
  for (const std::string& name : entries) {
    std::string path = folder + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    uint8_t buf[kHeaderSize];
    ssize_t n = (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ? pread(fd, buf, kHeaderSize, 0) : -1;
    close(fd);
    if (n != ssize_t(kHeaderSize)) continue;
    Header h = ReadHeader(zk::BoundedReader(buf, size_t(n)));
    if (h.signature == kUCVT && int32_t(h.index) == index) names.push_back(path);
  }
}

std::string FileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int32_t LcidToConverterIndex(int32_t lcid) {
  switch (lcid) {
    case 1041: return 1;
    case 1028: case 3076: case 4100: return 2;
    case 2052: return 3;
    case 1042: case 2066: return 4;
    case 1025: case 1065: case 2049: case 3073: case 4097: case 5121: case 6145: case 7169: case 8193:
    case 9217: case 10241: case 11265: case 12289: case 13313: case 14337: case 15361: case 16385:
      return 5;
    case 1037: return 6;
    case 1032: return 7;
    case 1026: case 1049: case 1058: case 1059: case 1064: case 1071: case 1092: case 1104: case 2092:
    case 2115: case 3098: case 7194:
      return 8;
    case 1029: case 1038: case 1045: case 1051: case 1061: case 1062: case 1063: case 1091: case 2074:
    case 6170:
      return 9;
    case 1050: case 1060: case 4122: return 10;
    case 1039: case 1080: return 11;
    case 1048: return 13;
    case 1054: return 14;
    case 1066: return 15;
    case 1055: return 16;
    case 1027: case 1030: case 1031: case 1033: case 1034: case 1035: case 1036: case 1040: case 1043:
    case 1044: case 1046: case 1052: case 1053: case 1057: case 1068: case 1069: case 1070: case 1078:
    case 1083: case 1086: case 1106: case 1122: case 2055: case 2057: case 2058: case 2060: case 2064:
    case 2067: case 2068: case 2070: case 2077: case 2094: case 2107: case 2108: case 3079: case 3081:
    case 3082: case 3084: case 3131: case 4103: case 4105: case 4106: case 4108: case 4155: case 5127:
    case 5129: case 5130: case 5132: case 5146: case 5179: case 6153: case 6154: case 6203: case 7177:
    case 7178: case 7227: case 8201: case 8202: case 8251: case 9225: case 9226: case 9275: case 10249:
    case 10250: case 11273: case 11274: case 12298: case 13322: case 14346: case 15370: case 16394:
    case 17418: case 18442: case 19466: case 20490:
      return 0;
    default:
      return -1;
  }
}

// ---- checking resource tables ----

bool IsValidBytesToUniResource(const std::vector<uint8_t>& t) {
  zk::BoundedReader rd(t);
  int32_t n = rd.Host16();
  if (!rd.ok() || n < 1 || n > kIntlMaxTableBytes) return false;
  if (n == 1) return rd.Skip(512);
  size_t count = rd.Host16();
  rd.Array(count, size_t(2 + FieldSize(n)));
  return rd.ok();
}

bool IsValidUniToBytesResource(const std::vector<uint8_t>& t) {
  zk::BoundedReader rd(t);
  int32_t n = rd.Host16();
  size_t ranges = rd.Host16();
  if (!rd.ok() || n < 1 || n > kIntlMaxTableBytes) return false;
  for (size_t r = 0; r < ranges; ++r) {
    uint16_t first = rd.Host16(), last = rd.Host16();
    if (!rd.ok() || last < first) return false;
    rd.Array(size_t(last - first + 1), size_t(FieldSize(n)));
  }
  return rd.ok();
}

// ---- loading ----

VIntlConverterData::VIntlConverterData(int32_t index) : fIndex(index), fMapAddress(MAP_FAILED) {
  std::string path = FindConverterFile(index);
  if (!path.empty()) LoadConverterFile(path);
  if (!fFromFile) LoadConverterResources();
  MakeSingleByteMaps();
}

void VIntlConverterData::MakeSingleByteMaps() {
  const Table tables[2] = {kMacToUni, kWinToUni};
  for (int i = 0; i < 2; ++i) {
    const uint8_t* table = fTables[tables[i]];
    if (!table) continue;
    if (fFromFile) {
      if (fFormat != 1) continue;
      for (int b = 0; b < 256; ++b) fSingleByteMaps[i][b] = char16_t(LoadBE16(table + kTableHeader + 2 * b));
    } else {
      if (LoadHost16(table) != 1) continue;
      for (int b = 0; b < 256; ++b) fSingleByteMaps[i][b] = b < 0x80 ? char16_t(b) : char16_t(LoadHost16(table + 2 + 2 * b));
    }
    fHasSingleByteMap[i] = true;
  }
}

const char16_t* VIntlConverterData::GetSingleByteMap(Table t) const {
  const int i = t == kMacToUni ? 0 : t == kWinToUni ? 1 : -1;
  return i >= 0 && fHasSingleByteMap[i] ? fSingleByteMaps[i] : nullptr;
}

const uint8_t* VIntlConverterData::GetUnitByteMap(Table t) const {
  if (!fFromFile || fFormat != 1 || (t != kUniToMac && t != kUniToWin) || !fTables[t]) return nullptr;
  return fTables[t] + kTableHeader;
}

VIntlConverterData::~VIntlConverterData() { UnmapFile(); }

void VIntlConverterData::UnmapFile() {
  if (fMapAddress != MAP_FAILED) munmap(fMapAddress, fMapLength);
  if (fMapFd >= 0) close(fMapFd);
  fMapAddress = MAP_FAILED;
  fMapLength = 0;
  fMapFd = -1;
}

std::string VIntlConverterData::FindConverterFile(int32_t index) {
  const std::string& app = GetIntlEnvironment().applicationFile;
  if (app.empty()) return {};
  std::string contents = ParentFolder(ParentFolder(app));
  std::vector<std::string> candidates;
  for (const char* folder : {"Resources", "Zk Extensions"}) {
    CollectCandidates(contents + "/" + folder + "/Language Support", index, candidates);
    if (!candidates.empty()) break;
  }
  if (candidates.empty()) return {};
  if (candidates.size() > 1) {
    for (const std::string& c : candidates) {
      std::string name = FileName(c);
      if (name.size() > 4 && strncasecmp(name.c_str(), "mac_", 4) == 0) return c;
    }
  }
  return candidates.front();
}

bool VIntlConverterData::LoadConverterFile(const std::string& path) {
  fMapFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fMapFd < 0) return false;
  struct stat st;
  if (fstat(fMapFd, &st) != 0 || st.st_size < off_t(kHeaderSize)) {
    UnmapFile();
    return false;
  }
  fMapLength = size_t(st.st_size);
  fMapAddress = mmap(nullptr, fMapLength, PROT_READ, MAP_PRIVATE, fMapFd, 0);
  if (fMapAddress == MAP_FAILED) {
    UnmapFile();
    return false;
  }
  const uint8_t* base = static_cast<const uint8_t*>(fMapAddress);
  zk::BoundedReader file(base, fMapLength);
  Header h = ReadHeader(file);
  // Every offset and table size is checked against the file before a table is used.
  auto fits = [&](uint32_t off, size_t size) { return zk::RangeFits(off, size, fMapLength); };
  int16_t format = 0;
  if (h.signature == kUCVT && fits(h.offsets[1], kTableHeader)) format = int16_t(file.BE16At(h.offsets[1] + 8));
  bool ok = (format == 1 || format == 2) && fits(h.offsets[0], BytesToUniSize(format)) &&
            fits(h.offsets[1], UniToBytesSize(format)) && fits(h.offsets[2], BytesToUniSize(format)) &&
            fits(h.offsets[3], UniToBytesSize(format));
  if (!ok) {
    UnmapFile();
    return false;
  }
  fTables[kMacToUni] = base + h.offsets[0];
  fTables[kUniToMac] = base + h.offsets[1];
  fTables[kWinToUni] = base + h.offsets[2];
  fTables[kUniToWin] = base + h.offsets[3];
  fFromFile = true;
  fFormat = format;
  if (format == 2) {
    fMacLeadBytes = fTables[kMacToUni] + kTableHeader;
    fWinLeadBytes = fTables[kWinToUni] + kTableHeader;
  }
  return true;
}

void VIntlConverterData::LoadConverterResources() {
  static const uint32_t kTypes[4] = {IntlResType("macu"), IntlResType("umac"), IntlResType("uwin"),
                                     IntlResType("winu")};
  for (int t = 0; t < 4; ++t) {
    std::vector<uint8_t>& copy = fResourceCopies[t];
    if (fIndex < 0 || fIndex > 0x7FFF || !GetIntlResource(kTypes[t], int16_t(fIndex), copy)) continue;
    bool toUni = t == kMacToUni || t == kWinToUni;
    // A damaged table counts as missing.
    if (toUni ? IsValidBytesToUniResource(copy) : IsValidUniToBytesResource(copy)) fTables[t] = copy.data();
    else copy.clear();
  }
  fFromResources = true;
}

bool VIntlConverterData::IsDoubleByte() const {
  if (fFromFile) return fFormat == 2;
  return fTables[kUniToMac] != nullptr && LoadHost16(fTables[kUniToMac]) == 2;
}

bool VIntlConverterData::IsSingleByte() const {
  if (fFromFile) return fFormat == 1;
  return fTables[kUniToMac] != nullptr && LoadHost16(fTables[kUniToMac]) == 1;
}

int32_t VIntlConverterData::MaxBytesPerUnit() const {
  if (fFromFile) return fFormat == 2 ? 2 : 1;
  int32_t n = 1;
  for (Table t : {kUniToMac, kUniToWin})
    if (fTables[t]) n = std::max<int32_t>(n, LoadHost16(fTables[t]));
  return n;
}

IntlBytesToUniProc VIntlConverterData::GetBytesToUniProc() const {
  if (fFromFile) return fFormat == 2 ? DoubleByteToUni : SingleByteToUni;
  return TableBytesToUni;
}

IntlUniToBytesProc VIntlConverterData::GetUniToBytesProc() const {
  if (fFromFile) return fFormat == 2 ? UniToDoubleByte : UniToSingleByte;
  return UniToTableBytes;
}

// ---- per-character routines ----

void SingleByteToUni(const uint8_t* table, const uint8_t*& src, const uint8_t*, char16_t*& dst) {
  *dst++ = char16_t(LoadBE16(table + kTableHeader + 2 * size_t(*src++)));
}

void DoubleByteToUni(const uint8_t* table, const uint8_t*& src, const uint8_t* srcEnd, char16_t*& dst) {
  uint8_t b = *src;
  if (b < 0x80) {
    *dst++ = b;
    ++src;
    return;
  }
  uint32_t code = b;
  // A lead byte with no trail byte left converts as a byte alone.
  if (table[kTableHeader + b] != 0 && srcEnd - src >= 2) {
    code = uint32_t(b) << 8 | src[1];
    src += 2;
  } else {
    ++src;
  }
  *dst++ = char16_t(LoadBE16(table + 524 + 2 * size_t(code)));
}

void TableBytesToUni(const uint8_t* table, const uint8_t*& src, const uint8_t* srcEnd, char16_t*& dst) {
  uint8_t b = *src;
  if (b < 0x80) {
    *dst++ = b;
    ++src;
    return;
  }
  int32_t n = LoadHost16(table);
  if (n == 1) {
    *dst++ = char16_t(LoadHost16(table + 2 + 2 * size_t(b)));
    ++src;
    return;
  }
  // Entries are sorted by byte sequence; an entry's sequence ends at a zero byte or after N bytes.
  int32_t count = LoadHost16(table + 2);
  int32_t entrySize = 2 + FieldSize(n);
  const uint8_t* entries = table + 4;
  int32_t lo = 0, hi = count;  // search [lo, hi)
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    const uint8_t* seq = entries + size_t(mid) * size_t(entrySize) + 2;
    int cmp = 0;
    int32_t len = 0;
    for (; len < n && seq[len] != 0; ++len) {
      int s = src + len < srcEnd ? src[len] : -1;
      if (seq[len] != s) {
        cmp = seq[len] < s ? -1 : 1;
        break;
      }
    }
    if (cmp == 0) {
      *dst++ = char16_t(LoadHost16(seq - 2));
      src += std::max<int32_t>(len, 1);
      return;
    }
    if (cmp < 0) lo = mid + 1;
    else hi = mid;
  }
  ++src;  // no entry matches: nothing is written
}

void UniToSingleByte(const uint8_t* table, const char16_t*& src, uint8_t*& dst) {
  char16_t u = *src++;
  uint8_t b = table[kTableHeader + u];
  *dst++ = (b == 0 && u != 0) ? uint8_t('?') : b;
}

void UniToDoubleByte(const uint8_t* table, const char16_t*& src, uint8_t*& dst) {
  char16_t u = *src++;
  if (u <= 0x7F) {
    *dst++ = uint8_t(u);
    return;
  }
  uint16_t v = LoadBE16(table + kTableHeader + 2 * size_t(u));
  if (v == 0) {
    *dst++ = '?';
  } else if (v < 256) {
    *dst++ = uint8_t(v);
  } else {
    *dst++ = uint8_t(v >> 8);
    *dst++ = uint8_t(v);
  }
}

void UniToTableBytes(const uint8_t* table, const char16_t*& src, uint8_t*& dst) {
  char16_t u = *src++;
  if (u <= 0x7F) {
    *dst++ = uint8_t(u);
    return;
  }
  int32_t n = LoadHost16(table);
  int32_t ranges = LoadHost16(table + 2);
  int32_t field = FieldSize(n);
  const uint8_t* p = table + 4;
  for (int32_t r = 0; r < ranges; ++r) {
    uint16_t first = LoadHost16(p), last = LoadHost16(p + 2);
    if (u < first) return;
    if (u <= last) {
      const uint8_t* seq = p + 4 + size_t(u - first) * size_t(field);
      for (int32_t i = 0; i < n && seq[i] != 0; ++i) *dst++ = seq[i];
      return;
    }
    p += 4 + size_t(last - first + 1) * size_t(field);
  }
}

}  // namespace oldmosa
