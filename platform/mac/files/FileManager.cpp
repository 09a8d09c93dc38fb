// File Manager stand-in over POSIX.
#include "platform/mac/files/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unicode/ucnv.h>

#include "platform/mac/MacTrace.h"
#include "platform/mac/files/ColonPath.h"
#include "platform/mac/files/OpenBeneath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// ---- Node table: id <-> canonical absolute POSIX path.

constexpr UInt32 kRefMagic = 0x7A6B4652;  // marks a reference made here

std::mutex gNodeLock;
std::vector<std::string> gNodePaths = {"", "", "/"};
std::unordered_map<std::string, UInt32> gNodeIds = {{"/", fsRtDirID}};

UInt32 NodeOf(const std::string& path) {
  std::lock_guard<std::mutex> lock(gNodeLock);
  auto it = gNodeIds.find(path);
  if (it != gNodeIds.end()) return it->second;
  if (gNodePaths.size() >= 0xFFFFFFF0u) return 0;  // table full: no reference
  UInt32 id = UInt32(gNodePaths.size());
  gNodePaths.push_back(path);
  gNodeIds.emplace(path, id);
  return id;
}

bool PathOfNode(UInt32 id, std::string* path) {
  std::lock_guard<std::mutex> lock(gNodeLock);
  if (id < fsRtDirID || id >= gNodePaths.size()) return false;
  *path = gNodePaths[id];
  return true;
}

// Absolute path with "." and ".." folded, no doubled or final '/'.
std::string Canonical(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char cwd[4096];
    std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    full = base + "/" + full;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t slash = full.find('/', start);
    if (slash == std::string::npos) slash = full.size();
    std::string part = full.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}
std::string LeafOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

void SetRef(FSRef* ref, UInt32 id) {
  std::memset(ref, 0, sizeof *ref);
  std::memcpy(ref->hidden, &id, 4);
  std::memcpy(ref->hidden + 4, &kRefMagic, 4);
}

OSErr PathOfRef(const FSRef* ref, std::string* path) {
  if (ref == nullptr) return paramErr;
  UInt32 id, magic;
  std::memcpy(&id, ref->hidden, 4);
  std::memcpy(&magic, ref->hidden + 4, 4);
  if (magic != kRefMagic || !PathOfNode(id, path)) return errFSBadFSRef;
  return noErr;
}

OSErr MakeRef(const std::string& path, FSRef* ref) {
  UInt32 id = NodeOf(path);
  if (id == 0) return memFullErr;
  if (ref != nullptr) SetRef(ref, id);
  return noErr;
}

OSErr LStat(const std::string& path, struct stat* st) {
  if (::lstat(path.c_str(), st) != 0) return MacErrnoToOSErr(errno);
  return noErr;
}

// ---- Names

bool Utf16ToUtf8(const UniChar* s, size_t n, std::string* out) {
  out->clear();
  for (size_t i = 0; i < n; ++i) {
    UInt32 c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      out->push_back(char(c));
    } else if (c < 0x800) {
      out->push_back(char(0xC0 | (c >> 6)));
      out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(char(0xE0 | (c >> 12)));
      out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(char(0x80 | (c & 0x3F)));
    } else {
      out->push_back(char(0xF0 | (c >> 18)));
      out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

// UTF-8 to UTF-16; a byte that does not start a valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    UInt8 b = UInt8(s[i]);
    UInt32 c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else {
      size_t need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
      if (need && i + need <= s.size()) {
        UInt32 v = b & (0x7F >> need);
        bool ok = true;
        for (size_t k = 1; k < need; ++k) {
          UInt8 t = UInt8(s[i + k]);
          if ((t & 0xC0) != 0x80) ok = false;
          v = (v << 6) | (t & 0x3F);
        }
        const UInt32 minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && v >= minimum[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          c = v;
          len = need;
        }
      }
    }
    if (c >= 0x10000) {
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
    i += len;
  }
  return out;
}

// A catalogue name (UTF-16) as a host name.
OSErr HostName(UniCharCount length, const UniChar* name, std::string* out) {
  if (length == 0 || name == nullptr) return bdNamErr;
  if (length > 255) return OSErr(errFSNameTooLong);
  std::string utf8;
  if (!Utf16ToUtf8(name, length, &utf8)) return bdNamErr;
  if (utf8 == "." || utf8 == ".." || MacIsSidecarName(utf8)) return bdNamErr;
  out->clear();
  for (char c : utf8) {
    if (c == ':' || c == '\0') return bdNamErr;
    out->push_back(c == '/' ? ':' : c);
  }
  return noErr;
}

OSErr UniName(const std::string& hostName, HFSUniStr255* out) {
  std::string shown = hostName;
  std::replace(shown.begin(), shown.end(), ':', '/');
  std::u16string u = Utf8ToUtf16(shown);
  if (u.size() > 255) return OSErr(errFSNameTooLong);
  out->length = UInt16(u.size());
  std::memcpy(out->unicode, u.data(), u.size() * sizeof(UniChar));
  return noErr;
}

// Mac Roman <-> UTF-8 for classic names.
bool ConvertMacRoman(const char* to, const char* from, const std::string& in, std::string* out) {
  UErrorCode status = U_ZERO_ERROR;
  out->assign(in.size() * 4 + 4, '\0');
  int32_t n = ucnv_convert(to, from, out->data(), int32_t(out->size()), in.data(), int32_t(in.size()), &status);
  if (U_FAILURE(status)) return false;
  out->resize(size_t(n));
  return true;
}

// UTF-8 host name to a classic name: '/' shown for ':', at most 63 Mac Roman bytes.
OSErr ClassicName(const std::string& hostName, StringPtr out, size_t maxLength) {
  std::string shown = hostName, roman;
  std::replace(shown.begin(), shown.end(), ':', '/');
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("macintosh", &status);
  if (U_FAILURE(status)) return ioErr;
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::u16string u = Utf8ToUtf16(shown);
  roman.assign(u.size() * 2 + 2, '\0');
  int32_t n = ucnv_fromUChars(cnv, roman.data(), int32_t(roman.size()), reinterpret_cast<const UChar*>(u.data()),
                              int32_t(u.size()), &status);
  ucnv_close(cnv);
  if (U_FAILURE(status)) return bdNamErr;  // a character Mac Roman lacks
  if (size_t(n) > maxLength) return OSErr(errFSNameTooLong);
  out[0] = UInt8(n);
  std::memcpy(out + 1, roman.data(), size_t(n));
  return noErr;
}

std::string FromPascal(ConstStr255Param p) {
  if (p == nullptr || p[0] == 0) return std::string();
  std::string roman(reinterpret_cast<const char*>(p + 1), p[0]), utf8;
  if (!ConvertMacRoman("UTF-8", "macintosh", roman, &utf8)) return std::string();
  return utf8;
}

// ---- Dates

constexpr SInt64 kUnixTo1904 = 2082844800;

UTCDateTime ToUTC(SInt64 seconds1904, SInt64 nanoseconds) {
  UTCDateTime d{};
  if (seconds1904 < 0 || seconds1904 > 0xFFFFFFFFFFFFll) return d;
  d.highSeconds = UInt16(seconds1904 >> 32);
  d.lowSeconds = UInt32(seconds1904);
  d.fraction = UInt16((nanoseconds * 65536) / 1000000000);
  return d;
}
SInt64 FromUTC(const UTCDateTime& d) { return (SInt64(d.highSeconds) << 32) | d.lowSeconds; }
UTCDateTime FromTimespec(const struct timespec& t) { return ToUTC(SInt64(t.tv_sec) + kUnixTo1904, t.tv_nsec); }
struct timespec ToTimespec(const UTCDateTime& d) {
  struct timespec t;
  t.tv_sec = time_t(FromUTC(d) - kUnixTo1904);
  t.tv_nsec = long((SInt64(d.fraction) * 1000000000) >> 16);
  return t;
}

// Creation date: the host's birth time where the file system keeps one, else the
// modification date.
UTCDateTime BirthDate(const std::string& path, const struct stat& st) {
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    return ToUTC(SInt64(sx.stx_btime.tv_sec) + kUnixTo1904, sx.stx_btime.tv_nsec);
  return FromTimespec(st.st_mtim);
}

// ---- Finder information: sidecar bytes (big-endian) <-> host record

UInt16 Get16(const UInt8* p) { return UInt16((p[0] << 8) | p[1]); }
UInt32 Get32(const UInt8* p) { return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]; }
void Put16(UInt8* p, UInt16 v) {
  p[0] = UInt8(v >> 8);
  p[1] = UInt8(v);
}
void Put32(UInt8* p, UInt32 v) {
  Put16(p, UInt16(v >> 16));
  Put16(p + 2, UInt16(v));
}

void StoredToHost(const UInt8* stored, bool folder, UInt8* host, UInt8* hostExt) {
  if (folder) {
    FolderInfo f;
    f.windowBounds = {SInt16(Get16(stored)), SInt16(Get16(stored + 2)), SInt16(Get16(stored + 4)),
                      SInt16(Get16(stored + 6))};
    f.finderFlags = Get16(stored + 8);
    f.location = {SInt16(Get16(stored + 10)), SInt16(Get16(stored + 12))};
    f.reservedField = Get16(stored + 14);
    std::memcpy(host, &f, 16);
  } else {
    FileInfo f;
    f.fileType = Get32(stored);
    f.fileCreator = Get32(stored + 4);
    f.finderFlags = Get16(stored + 8);
    f.location = {SInt16(Get16(stored + 10)), SInt16(Get16(stored + 12))};
    f.reservedField = Get16(stored + 14);
    std::memcpy(host, &f, 16);
  }
  for (int i = 0; i < 8; ++i) {
    UInt16 v = Get16(stored + 16 + 2 * i);
    std::memcpy(hostExt + 2 * i, &v, 2);
  }
}

void HostToStored(const UInt8* host, const UInt8* hostExt, bool folder, UInt8* stored) {
  if (host != nullptr) {
    if (folder) {
      FolderInfo f;
      std::memcpy(&f, host, 16);
      Put16(stored, UInt16(f.windowBounds.top));
      Put16(stored + 2, UInt16(f.windowBounds.left));
      Put16(stored + 4, UInt16(f.windowBounds.bottom));
      Put16(stored + 6, UInt16(f.windowBounds.right));
      Put16(stored + 8, f.finderFlags);
      Put16(stored + 10, UInt16(f.location.v));
      Put16(stored + 12, UInt16(f.location.h));
      Put16(stored + 14, f.reservedField);
    } else {
      FileInfo f;
      std::memcpy(&f, host, 16);
      Put32(stored, f.fileType);
      Put32(stored + 4, f.fileCreator);
      Put16(stored + 8, f.finderFlags);
      Put16(stored + 10, UInt16(f.location.v));
      Put16(stored + 12, UInt16(f.location.h));
      Put16(stored + 14, f.reservedField);
    }
  }
  if (hostExt != nullptr) {
    for (int i = 0; i < 8; ++i) {
      UInt16 v;
      std::memcpy(&v, hostExt + 2 * i, 2);
      Put16(stored + 16 + 2 * i, v);
    }
  }
}

// Finder information a file has without a sidecar: type from the extension.
void DefaultFinderInfo(const std::string& name, bool folder, bool link, UInt8* host) {
  std::memset(host, 0, 16);
  UInt16 flags = 0;
  if (!name.empty() && name[0] == '.') flags |= kIsInvisible;
  if (link) flags |= kIsAlias;
  if (folder) {
    FolderInfo f{};
    f.finderFlags = flags;
    std::memcpy(host, &f, 16);
    return;
  }
  FileInfo f{};
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) f.fileType = MacFileTypeForExtension(name.substr(dot + 1));
  f.finderFlags = flags;
  std::memcpy(host, &f, 16);
}

UInt16 HostFinderFlags(const UInt8* host) {
  UInt16 flags;
  std::memcpy(&flags, host + 8, 2);  // same place in file and folder records
  return flags;
}
void SetHostFinderFlags(UInt8* host, UInt16 flags) { std::memcpy(host + 8, &flags, 2); }

// ---- Catalogue

// Counts a folder's items, sidecars left out.
UInt32 Valence(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return 0;
  UInt32 count = 0;
  while (struct dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || MacIsSidecarName(name)) continue;
    ++count;
  }
  ::closedir(dir);
  return count;
}

OSErr FillCatalog(const std::string& path, const struct stat& st, FSCatalogInfoBitmap which, FSCatalogInfo* info) {
  bool folder = S_ISDIR(st.st_mode);
  bool link = S_ISLNK(st.st_mode);
  MacAppleDouble sidecar;
  bool haveSidecar = false;
  const FSCatalogInfoBitmap needsSidecar = kFSCatInfoNodeFlags | kFSCatInfoCreateDate | kFSCatInfoBackupDate |
                                           kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo | kFSCatInfoRsrcSizes;
  if ((which & needsSidecar) && path != "/" && !link) {
    // A damaged sidecar reads as none here; the calls that write one refuse it.
    haveSidecar = MacReadSidecar(path, &sidecar) == noErr;
  }
  if (which & kFSCatInfoTextEncoding) info->textEncodingHint = 0x08000100;  // UTF-8
  if (which & kFSCatInfoNodeFlags) {
    UInt16 flags = folder ? kFSNodeIsDirectoryMask : 0;
    if (haveSidecar && sidecar.hasAttributes && (sidecar.attributes & kAppleDoubleLockedBit)) flags |= kFSNodeLockedMask;
    int open = folder ? 0 : MacOpenForksOf(path);
    if (open & 1) flags |= kFSNodeDataOpenMask | kFSNodeForkOpenMask;
    if (open & 2) flags |= kFSNodeResOpenMask | kFSNodeForkOpenMask;
    info->nodeFlags = flags;
  }
  if (which & kFSCatInfoVolume) info->volume = kMacBootVolume;
  if (which & kFSCatInfoParentDirID) info->parentDirID = path == "/" ? fsRtParID : NodeOf(ParentOf(path));
  if (which & kFSCatInfoNodeID) info->nodeID = NodeOf(path);
  if (which & kFSCatInfoSharingFlags) info->sharingFlags = 0;
  if (which & kFSCatInfoUserPrivs) info->userPrivileges = 0;
  bool dates = haveSidecar && sidecar.hasDates;
  if (which & kFSCatInfoCreateDate) {
    if (dates && sidecar.dates[0] != kAppleDoubleUnknownDate)
      info->createDate = ToUTC(SInt64(sidecar.dates[0]) + kAppleDoubleDateBase, 0);
    else
      info->createDate = BirthDate(path, st);
  }
  if (which & kFSCatInfoContentMod) info->contentModDate = FromTimespec(st.st_mtim);
  if (which & kFSCatInfoAttrMod) info->attributeModDate = FromTimespec(st.st_ctim);
  if (which & kFSCatInfoAccessDate) info->accessDate = FromTimespec(st.st_atim);
  if (which & kFSCatInfoBackupDate) {
    info->backupDate = UTCDateTime{};
    if (dates && sidecar.dates[2] != kAppleDoubleUnknownDate)
      info->backupDate = ToUTC(SInt64(sidecar.dates[2]) + kAppleDoubleDateBase, 0);
  }
  if (which & kFSCatInfoPermissions) {
    info->permissions = FSPermissionInfo{};
    info->permissions.userID = st.st_uid;
    info->permissions.groupID = st.st_gid;
    info->permissions.mode = UInt16(st.st_mode);
  }
  if (which & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) {
    UInt8 host[16], ext[16] = {};
    std::string name = LeafOf(path);
    if (haveSidecar && sidecar.hasFinderInfo) {
      StoredToHost(sidecar.finderInfo, folder, host, ext);
      UInt16 flags = HostFinderFlags(host);
      if (!name.empty() && name[0] == '.') flags |= kIsInvisible;
      SetHostFinderFlags(host, flags);
    } else {
      DefaultFinderInfo(path == "/" ? std::string() : name, folder, link, host);
    }
    if (which & kFSCatInfoFinderInfo) std::memcpy(info->finderInfo, host, 16);
    if (which & kFSCatInfoFinderXInfo) std::memcpy(info->extFinderInfo, ext, 16);
  }
  if (which & kFSCatInfoValence) info->valence = folder ? Valence(path) : 0;
  if (which & kFSCatInfoDataSizes) {
    info->dataLogicalSize = folder ? 0 : UInt64(st.st_size);
    info->dataPhysicalSize = folder ? 0 : UInt64(st.st_blocks) * 512;
  }
  if (which & kFSCatInfoRsrcSizes) {
    info->rsrcLogicalSize = haveSidecar ? sidecar.resourceFork.size() : 0;
    info->rsrcPhysicalSize = info->rsrcLogicalSize;
  }
  return noErr;
}

OSErr FillSpec(const std::string& path, FSSpec* spec) {
  *spec = FSSpec{};
  spec->vRefNum = kMacBootVolume;
  if (path == "/") {
    spec->parID = SInt32(fsRtParID);
    return ClassicName(MacRootVolumeName(), spec->name, 63);
  }
  UInt32 parent = NodeOf(ParentOf(path));
  if (parent > 0x7FFFFFFF) return memFullErr;
  spec->parID = SInt32(parent);
  return ClassicName(LeafOf(path), spec->name, 63);
}

bool IsLocked(const std::string& path) {
  MacAppleDouble sidecar;
  return MacReadSidecar(path, &sidecar) == noErr && sidecar.hasAttributes &&
         (sidecar.attributes & kAppleDoubleLockedBit);
}

OSErr SetCatalog(const std::string& path, const struct stat& st, FSCatalogInfoBitmap which, const FSCatalogInfo* info) {
  bool folder = S_ISDIR(st.st_mode);
  bool link = S_ISLNK(st.st_mode);
  if (which & kFSCatInfoPermissions) {
    if (!link && ::chmod(path.c_str(), info->permissions.mode & 07777) != 0) return MacErrnoToOSErr(errno);
  }
  if (which & (kFSCatInfoContentMod | kFSCatInfoAccessDate)) {
    struct timespec times[2];
    times[0] = (which & kFSCatInfoAccessDate) ? ToTimespec(info->accessDate) : timespec{0, UTIME_OMIT};
    times[1] = (which & kFSCatInfoContentMod) ? ToTimespec(info->contentModDate) : timespec{0, UTIME_OMIT};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return MacErrnoToOSErr(errno);
  }
  const FSCatalogInfoBitmap inSidecar =
      kFSCatInfoNodeFlags | kFSCatInfoCreateDate | kFSCatInfoBackupDate | kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo;
  if (!(which & inSidecar) || path == "/" || link) return noErr;
  MacAppleDouble sidecar;
  OSErr err = MacReadSidecar(path, &sidecar);
  if (err != noErr) return err;
  MacAppleDouble before = sidecar;
  if (which & kFSCatInfoNodeFlags) {
    bool locked = info->nodeFlags & kFSNodeLockedMask;
    if (locked || sidecar.hasAttributes) {
      sidecar.hasAttributes = true;
      sidecar.attributes = (sidecar.attributes & ~kAppleDoubleLockedBit) | (locked ? UInt32(kAppleDoubleLockedBit) : 0u);
      if (sidecar.attributes == 0) sidecar.hasAttributes = false;
    }
  }
  if (which & (kFSCatInfoCreateDate | kFSCatInfoBackupDate)) {
    if (!sidecar.hasDates) {
      for (SInt32& d : sidecar.dates) d = kAppleDoubleUnknownDate;
      sidecar.hasDates = true;
    }
    auto stored = [](const UTCDateTime& d) {
      SInt64 v = FromUTC(d) - kAppleDoubleDateBase;
      return v < INT32_MIN + 1 || v > INT32_MAX ? kAppleDoubleUnknownDate : SInt32(v);
    };
    if (which & kFSCatInfoCreateDate) sidecar.dates[0] = stored(info->createDate);
    if (which & kFSCatInfoBackupDate) sidecar.dates[2] = stored(info->backupDate);
  }
  if (which & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) {
    if (!sidecar.hasFinderInfo) {
      // Start from what the item shows now, so that setting one record keeps the other.
      UInt8 host[16];
      DefaultFinderInfo(LeafOf(path), folder, link, host);
      std::memset(sidecar.finderInfo, 0, 32);
      HostToStored(host, nullptr, folder, sidecar.finderInfo);
    }
    HostToStored((which & kFSCatInfoFinderInfo) ? info->finderInfo : nullptr,
                 (which & kFSCatInfoFinderXInfo) ? info->extFinderInfo : nullptr, folder, sidecar.finderInfo);
    // A record that says no more than the item's name leaves no sidecar behind.
    UInt8 plain[32] = {};
    UInt8 host[16];
    DefaultFinderInfo(LeafOf(path), folder, false, host);
    HostToStored(host, nullptr, folder, plain);
    sidecar.hasFinderInfo = std::memcmp(plain, sidecar.finderInfo, 32) != 0;
  }
  if (MacEncodeAppleDouble(sidecar) == MacEncodeAppleDouble(before) && sidecar.Empty() == before.Empty()) return noErr;
  return MacWriteSidecar(path, sidecar);
}

// ---- Fork helpers

constexpr off_t kDenyLockBase = 0x7FFFFFFFFFFF0000LL;  // lock bytes far beyond any data

OSErr OpenForkAt(const std::string& path, bool resourceFork, SInt8 permission, SInt16* refNum) {
  if (permission < fsRdPerm || permission > fsRdWrShPerm) return paramErr;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return MacErrnoToOSErr(errno);
  if (S_ISDIR(st.st_mode)) return notAFileErr;
  bool writing = permission != fsRdPerm;
  if (writing && IsLocked(path)) return permErr;
  int fd = ::open(path.c_str(), (writing ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    return e == EACCES || e == EPERM ? OSErr(permErr) : MacErrnoToOSErr(e);
  }
  if (writing) {
    struct flock fl{};
    fl.l_type = permission == fsRdWrShPerm ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kDenyLockBase + (resourceFork ? 1 : 0);
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
      ::close(fd);
      return permErr;
    }
  }
  MacFork fork;
  fork.fd = fd;
  fork.resourceFork = resourceFork;
  fork.permission = permission;
  fork.path = path;
  if (resourceFork) {
    MacAppleDouble sidecar;
    OSErr err = MacReadSidecar(path, &sidecar);
    if (err != noErr) {
      ::close(fd);
      return err;
    }
    fork.resourceData = std::move(sidecar.resourceFork);
  }
  OSErr err = noErr;
  SInt16 n = MacRegisterFork(std::move(fork), &err);
  if (n == 0) {
    ::close(fd);
    return err;
  }
  *refNum = n;
  return noErr;
}

OSErr ForkSize(const MacFork& fork, SInt64* size) {
  if (fork.resourceFork) {
    *size = SInt64(fork.resourceData.size());
    return noErr;
  }
  struct stat st;
  if (::fstat(fork.fd, &st) != 0) return MacErrnoToOSErr(errno);
  *size = st.st_size;
  return noErr;
}

// Position from a mode and an offset; posErr before the start or on overflow.
OSErr ResolvePosition(const MacFork& fork, UInt16 mode, SInt64 offset, SInt64* position) {
  SInt64 base;
  switch (mode & 0x3) {
    case fsAtMark: *position = fork.mark; return noErr;
    case fsFromStart: base = 0; break;
    case fsFromLEOF: {
      OSErr err = ForkSize(fork, &base);
      if (err != noErr) return err;
      break;
    }
    default: base = fork.mark; break;
  }
  if (__builtin_add_overflow(base, offset, position) || *position < 0) return posErr;
  return noErr;
}

// Largest resource fork a sidecar can hold with its 32-bit offsets.
constexpr SInt64 kMaxResourceFork = 0x7FFF0000;

OSErr ReadAt(MacFork& fork, SInt64 position, ByteCount count, void* buffer, ByteCount* actual) {
  *actual = 0;
  if (fork.resourceFork) {
    SInt64 size = SInt64(fork.resourceData.size());
    if (position < size) {
      ByteCount n = std::min<ByteCount>(count, ByteCount(size - position));
      std::memcpy(buffer, fork.resourceData.data() + position, n);
      *actual = n;
    }
  } else {
    char* out = static_cast<char*>(buffer);
    while (*actual < count) {
      size_t want = size_t(std::min<ByteCount>(count - *actual, 0x40000000));
      ssize_t n = ::pread(fork.fd, out + *actual, want, off_t(position + SInt64(*actual)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return MacErrnoToOSErr(errno);
      if (n == 0) break;
      *actual += ByteCount(n);
    }
  }
  fork.mark = position + SInt64(*actual);
  return *actual < count ? OSErr(eofErr) : OSErr(noErr);
}

OSErr WriteAt(MacFork& fork, SInt64 position, ByteCount count, const void* buffer, ByteCount* actual) {
  *actual = 0;
  if (fork.permission == fsRdPerm) return wrPermErr;
  SInt64 end;
  if (__builtin_add_overflow(position, SInt64(count), &end)) return posErr;
  if (fork.resourceFork) {
    if (end > kMaxResourceFork) return dskFulErr;
    try {
      if (SInt64(fork.resourceData.size()) < end) fork.resourceData.resize(size_t(end), '\0');
    } catch (const std::bad_alloc&) {
      return memFullErr;
    }
    std::memcpy(fork.resourceData.data() + position, buffer, size_t(count));
    fork.dirty = true;
    *actual = count;
  } else {
    const char* in = static_cast<const char*>(buffer);
    while (*actual < count) {
      size_t want = size_t(std::min<ByteCount>(count - *actual, 0x40000000));
      ssize_t n = ::pwrite(fork.fd, in + *actual, want, off_t(position + SInt64(*actual)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fork.mark = position + SInt64(*actual);
        return MacErrnoToOSErr(n < 0 ? errno : ENOSPC);
      }
      *actual += ByteCount(n);
    }
  }
  fork.mark = end;
  return noErr;
}

OSErr SetSize(MacFork& fork, SInt64 size) {
  if (fork.permission == fsRdPerm) return wrPermErr;
  if (fork.resourceFork) {
    if (size > kMaxResourceFork) return dskFulErr;
    try {
      fork.resourceData.resize(size_t(size), '\0');
    } catch (const std::bad_alloc&) {
      return memFullErr;
    }
    fork.dirty = true;
  } else if (::ftruncate(fork.fd, off_t(size)) != 0) {
    return MacErrnoToOSErr(errno);
  }
  fork.mark = std::min(fork.mark, size);
  return noErr;
}

// Parent folder and host name of a new item; the parent must be a folder.
OSErr NewItemPath(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, std::string* path) {
  std::string folder, hostName;
  OSErr err = PathOfRef(parentRef, &folder);
  if (err != noErr) return err;
  err = HostName(nameLength, name, &hostName);
  if (err != noErr) return err;
  struct stat st;
  err = LStat(folder, &st);
  if (err != noErr) return err == fnfErr ? OSErr(dirNFErr) : err;
  if (!S_ISDIR(st.st_mode)) return OSErr(errFSNotAFolder);
  *path = Join(folder, hostName);
  return noErr;
}

OSErr FinishNewItem(const std::string& path, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info, FSRef* newRef,
                    FSSpec* newSpec) {
  struct stat st;
  OSErr err = LStat(path, &st);
  if (err == noErr && info != nullptr && (whichInfo & kFSCatInfoSettableInfo))
    err = SetCatalog(path, st, whichInfo & kFSCatInfoSettableInfo, info);
  if (err == noErr) err = MakeRef(path, newRef);
  if (err == noErr && newSpec != nullptr) err = FillSpec(path, newSpec);
  return err;
}

// Removes sidecars left without their file, so that an otherwise empty folder can go.
bool RemoveOrphanSidecars(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> orphans;
  bool onlyOrphans = true;
  while (struct dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (MacIsSidecarName(name) && ::lstat(Join(folder, name.substr(2)).c_str(), &st) != 0) {
      orphans.push_back(name);
    } else {
      onlyOrphans = false;
    }
  }
  ::closedir(dir);
  if (!onlyOrphans) return false;
  for (const std::string& name : orphans) ::unlink(Join(folder, name).c_str());
  return true;
}

OSErr SpecPath(const FSSpec* spec, std::string* path) {
  if (spec == nullptr) return paramErr;
  if (spec->vRefNum != 0 && spec->vRefNum != kMacBootVolume) return nsvErr;
  std::string name = FromPascal(spec->name);
  if (spec->parID == SInt32(fsRtParID)) {
    if (name != MacRootVolumeName()) return fnfErr;
    *path = "/";
    return noErr;
  }
  std::string folder;
  if (!PathOfNode(UInt32(spec->parID), &folder)) return dirNFErr;
  if (name.empty()) {
    *path = folder;
    return noErr;
  }
  std::string relative;
  OSErr err = MacColonToPOSIXPath(":" + name, &relative);
  if (err != noErr) return err;
  *path = Join(folder, relative);
  return noErr;
}

std::string gHomeOverride;
std::mutex gHomeLock;

std::string HomeFolder() {
  {
    std::lock_guard<std::mutex> lock(gHomeLock);
    if (!gHomeOverride.empty()) return gHomeOverride;
  }
  // HOME as every Unix program reads it; the account's own folder when it is unset.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  struct passwd pw, *found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) != 0 || found == nullptr || !found->pw_dir)
    return std::string();
  return found->pw_dir;
}

OSErr MakeFolders(const std::string& path, mode_t mode) {
  std::string partial;
  size_t start = 1;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return MacErrnoToOSErr(errno);
    start = slash + 1;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
  return noErr;
}

}  // namespace

struct OpaqueFSIterator {
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
  bool deleteTolerant = false;
};

// ---- References and paths

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  if (path == nullptr || ref == nullptr || path[0] == 0) return paramErr;
  MacTrace("FSPathMakeRef(%s)", reinterpret_cast<const char*>(path));
  // The folders along the path are resolved by the host, as it would open the path (so a
  // ".." after a link climbs from the link's target); the last name stays as it is.
  std::string given = reinterpret_cast<const char*>(path);
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  std::string leaf = LeafOf(given);
  std::string folder = given.find('/') == std::string::npos ? "." : given.substr(0, given.size() - leaf.size());
  if (leaf == "." || leaf == ".." || given == "/") {
    folder = given;
    leaf.clear();
  }
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return errno == ENOENT ? OSErr(dirNFErr) : MacErrnoToOSErr(errno);
  std::string canonical = leaf.empty() ? std::string(resolved) : Join(resolved, leaf);
  struct stat st;
  OSErr err = LStat(canonical, &st);
  if (err != noErr) return err;
  if (isDirectory != nullptr) *isDirectory = S_ISDIR(st.st_mode);
  return MakeRef(canonical, ref);
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  std::string p;
  OSErr err = PathOfRef(ref, &p);
  if (err != noErr) return err;
  if (path == nullptr) return paramErr;
  if (p.size() + 1 > maxPathSize) return OSErr(errFSBadBuffer);
  std::memcpy(path, p.c_str(), p.size() + 1);
  return noErr;
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef) {
  std::string path;
  OSErr err = NewItemPath(parentRef, nameLength, name, &path);
  if (err != noErr) return err;
  struct stat st;
  err = LStat(path, &st);
  if (err != noErr) return err;
  return MakeRef(path, newRef);
}

OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2) {
  std::string a, b;
  OSErr err = PathOfRef(ref1, &a);
  if (err == noErr) err = PathOfRef(ref2, &b);
  if (err != noErr) return err;
  return a == b ? OSErr(noErr) : OSErr(errFSRefsDifferent);
}

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec) {
  if (spec == nullptr) return paramErr;
  if (vRefNum != 0 && vRefNum != kMacBootVolume) return nsvErr;
  std::string name = FromPascal(fileName);
  if (fileName != nullptr && fileName[0] != 0 && name.empty()) return bdNamErr;
  std::string target;
  bool full = !name.empty() && name[0] != ':' && name.find(':') != std::string::npos;
  if (full) {
    OSErr err = MacColonToPOSIXPath(name, &target);
    if (err != noErr) return err;
  } else if (dirID == SInt32(fsRtParID)) {
    // Above the root there is only the volume itself.
    if (name != MacRootVolumeName()) return fnfErr;
    target = "/";
  } else {
    std::string base;
    if (dirID == 0) {
      base = Canonical(".");
    } else if (!PathOfNode(UInt32(dirID), &base)) {
      return dirNFErr;
    }
    target = base;
    if (!name.empty()) {
      std::string relative;
      OSErr err = MacColonToPOSIXPath(name[0] == ':' ? name : ":" + name, &relative);
      if (err != noErr) return err;
      if (relative != ".") target = Join(base, relative);
    }
  }
  target = Canonical(target);
  struct stat st;
  if (target != "/") {
    if (::stat(ParentOf(target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
  }
  OSErr err = FillSpec(target, spec);
  if (err != noErr) return err;
  return LStat(target, &st);
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
  std::string path;
  OSErr err = SpecPath(source, &path);
  if (err != noErr) return err;
  struct stat st;
  err = LStat(path, &st);
  if (err != noErr) return err;
  return MakeRef(path, newRef);
}

OSErr MacRefToPOSIXPath(const FSRef* ref, std::string* path) { return PathOfRef(ref, path); }

OSErr MacRefToColonPath(const FSRef* ref, std::string* colonPath) {
  std::string path;
  OSErr err = PathOfRef(ref, &path);
  if (err != noErr) return err;
  struct stat st;
  bool folder = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return MacPOSIXToColonPath(path, folder, colonPath);
}

// ---- Catalogue

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
  std::string path;
  OSErr err = PathOfRef(ref, &path);
  if (err != noErr) return err;
  MacTrace("FSGetCatalogInfo(%s, 0x%x)", path.c_str(), whichInfo);
  struct stat st;
  err = LStat(path, &st);
  if (err != noErr) return err;
  if (catalogInfo != nullptr) {
    err = FillCatalog(path, st, whichInfo, catalogInfo);
    if (err != noErr) return err;
  }
  if (outName != nullptr) {
    err = UniName(path == "/" ? MacRootVolumeName() : LeafOf(path), outName);
    if (err != noErr) return err;
  }
  if (fsSpec != nullptr) {
    err = FillSpec(path, fsSpec);
    if (err != noErr) return err;
  }
  if (parentRef != nullptr) {
    if (path == "/") {
      std::memset(parentRef, 0, sizeof *parentRef);
    } else {
      err = MakeRef(ParentOf(path), parentRef);
    }
  }
  return err;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo) {
  std::string path;
  OSErr err = PathOfRef(ref, &path);
  if (err != noErr) return err;
  if (catalogInfo == nullptr) return paramErr;
  if (whichInfo & ~kFSCatInfoSettableInfo) return OSErr(errFSBadInfoBitmap);
  struct stat st;
  err = LStat(path, &st);
  if (err != noErr) return err;
  return SetCatalog(path, st, whichInfo, catalogInfo);
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo) {
  FSRef ref;
  OSErr err = FSpMakeFSRef(spec, &ref);
  if (err != noErr) return err;
  if (fndrInfo == nullptr) return paramErr;
  FSCatalogInfo info;
  err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
  if (err != noErr) return err;
  if (info.nodeFlags & kFSNodeIsDirectoryMask) return fnfErr;
  std::memcpy(fndrInfo, info.finderInfo, 16);
  return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo) {
  FSRef ref;
  OSErr err = FSpMakeFSRef(spec, &ref);
  if (err != noErr) return err;
  if (fndrInfo == nullptr) return paramErr;
  FSCatalogInfo info;
  err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
  if (err != noErr) return err;
  if (info.nodeFlags & kFSNodeIsDirectoryMask) return fnfErr;
  std::memcpy(info.finderInfo, fndrInfo, 16);
  return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);
}

OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                       Boolean* wasAliased, unsigned long mountFlags) {
  std::string path;
  OSErr err = PathOfRef(theRef, &path);
  if (err != noErr) return err;
  if (targetIsFolder == nullptr || wasAliased == nullptr) return paramErr;
  *wasAliased = false;
  struct stat st;
  err = LStat(path, &st);
  if (err != noErr) return err;
  for (int links = 0; S_ISLNK(st.st_mode); ++links) {
    if (links == 32) return fnfErr;
    if (links > 0 && !resolveAliasChains) break;
    std::string target(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || size_t(n) >= target.size()) return n < 0 ? MacErrnoToOSErr(errno) : OSErr(ioErr);
    target.resize(size_t(n));
    path = Canonical(target[0] == '/' ? target : Join(ParentOf(path), target));
    err = LStat(path, &st);
    if (err != noErr) return err;
    *wasAliased = true;
  }
  *targetIsFolder = S_ISDIR(st.st_mode);
  return MakeRef(path, theRef);
}

OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased) {
  return FSResolveAliasFileWithMountFlags(theRef, resolveAliasChains, targetIsFolder, wasAliased, 0);
}

// ---- Creating, deleting, renaming

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec) {
  std::string path;
  OSErr err = NewItemPath(parentRef, nameLength, name, &path);
  if (err != noErr) return err;
  MacTrace("FSCreateFileUnicode(%s)", path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return MacErrnoToOSErr(errno);
  ::close(fd);
  ::unlink(MacSidecarPath(path).c_str());  // an orphan sidecar does not belong to the new file
  return FinishNewItem(path, whichInfo, catalogInfo, newRef, newSpec);
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID) {
  std::string path;
  OSErr err = NewItemPath(parentRef, nameLength, name, &path);
  if (err != noErr) return err;
  MacTrace("FSCreateDirectoryUnicode(%s)", path.c_str());
  if (::mkdir(path.c_str(), 0777) != 0) return MacErrnoToOSErr(errno);
  ::unlink(MacSidecarPath(path).c_str());
  err = FinishNewItem(path, whichInfo, catalogInfo, newRef, newSpec);
  if (err == noErr && newDirID != nullptr) *newDirID = NodeOf(path);
  return err;
}

OSErr FSDeleteObject(const FSRef* ref) {
  std::string path;
  OSErr err = PathOfRef(ref, &path);
  if (err != noErr) return err;
  MacTrace("FSDeleteObject(%s)", path.c_str());
  if (path == "/") return fBsyErr;
  struct stat st;
  err = LStat(path, &st);
  if (err != noErr) return err;
  if (!S_ISLNK(st.st_mode) && IsLocked(path)) return fLckdErr;
  if (S_ISDIR(st.st_mode)) {
    if (::rmdir(path.c_str()) != 0) {
      int e = errno;
      if ((e != ENOTEMPTY && e != EEXIST) || !RemoveOrphanSidecars(path) || ::rmdir(path.c_str()) != 0)
        return e == ENOTEMPTY || e == EEXIST ? OSErr(fBsyErr) : MacErrnoToOSErr(e);
    }
  } else {
    if (MacOpenForksOf(path) != 0) return fBsyErr;
    if (::unlink(path.c_str()) != 0) return MacErrnoToOSErr(errno);
  }
  ::unlink(MacSidecarPath(path).c_str());
  return noErr;
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding textEncodingHint,
                      FSRef* newRef) {
  std::string path, hostName;
  OSErr err = PathOfRef(ref, &path);
  if (err != noErr) return err;
  if (path == "/") return bdNamErr;  // the volume's name is configured, not renamed
  err = HostName(nameLength, name, &hostName);
  if (err != noErr) return err;
  MacTrace("FSRenameUnicode(%s, %s)", path.c_str(), hostName.c_str());
  struct stat st;
  err = LStat(path, &st);
  if (err != noErr) return err;
  std::string target = Join(ParentOf(path), hostName);
  if (target == path) return MakeRef(path, newRef);
  if (!S_ISLNK(st.st_mode) && IsLocked(path)) return fLckdErr;
  if (!S_ISDIR(st.st_mode) && MacOpenForksOf(path) != 0) return fBsyErr;
  if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
    return MacErrnoToOSErr(errno);
  std::string sidecar = MacSidecarPath(path), newSidecar = MacSidecarPath(target);
  if (::lstat(sidecar.c_str(), &st) == 0) {
    if (::rename(sidecar.c_str(), newSidecar.c_str()) != 0) {
      int e = errno;
      ::rename(target.c_str(), path.c_str());  // keep the file with its sidecar
      return MacErrnoToOSErr(e);
    }
  } else {
    ::unlink(newSidecar.c_str());  // an orphan there would be taken for the renamed file's
  }
  return MakeRef(target, newRef);
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag) {
  if (spec == nullptr) return paramErr;
  FSSpec folderSpec = *spec;
  folderSpec.name[0] = 0;
  FSRef folder;
  OSErr err = FSpMakeFSRef(&folderSpec, &folder);
  if (err != noErr) return err == fnfErr ? OSErr(dirNFErr) : err;
  std::u16string name = Utf8ToUtf16(FromPascal(spec->name));
  FSCatalogInfo info{};
  FileInfo finder{};
  finder.fileType = fileType;
  finder.fileCreator = creator;
  std::memcpy(info.finderInfo, &finder, 16);
  return FSCreateFileUnicode(&folder, name.size(), name.data(), kFSCatInfoFinderInfo, &info, nullptr, nullptr);
}

OSErr FSpDirCreate(const FSSpec* spec, SInt16 scriptTag, SInt32* createdDirID) {
  if (spec == nullptr) return paramErr;
  FSSpec folderSpec = *spec;
  folderSpec.name[0] = 0;
  FSRef folder;
  OSErr err = FSpMakeFSRef(&folderSpec, &folder);
  if (err != noErr) return err == fnfErr ? OSErr(dirNFErr) : err;
  std::u16string name = Utf8ToUtf16(FromPascal(spec->name));
  UInt32 id = 0;
  err = FSCreateDirectoryUnicode(&folder, name.size(), name.data(), 0, nullptr, nullptr, nullptr, &id);
  if (err == noErr && createdDirID != nullptr) {
    if (id > 0x7FFFFFFF) return memFullErr;
    *createdDirID = SInt32(id);
  }
  return err;
}

OSErr FSpDelete(const FSSpec* spec) {
  FSRef ref;
  OSErr err = FSpMakeFSRef(spec, &ref);
  if (err != noErr) return err;
  return FSDeleteObject(&ref);
}

// ---- Forks

static const char16_t kResourceForkName[] = u"RESOURCE_FORK";

OSErr FSGetDataForkName(HFSUniStr255* dataForkName) {
  if (dataForkName == nullptr) return paramErr;
  dataForkName->length = 0;
  return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName) {
  if (resourceForkName == nullptr) return paramErr;
  resourceForkName->length = 13;
  std::memcpy(resourceForkName->unicode, kResourceForkName, 13 * sizeof(UniChar));
  return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 SInt16* forkRefNum) {
  std::string path;
  OSErr err = PathOfRef(ref, &path);
  if (err != noErr) return err;
  if (forkRefNum == nullptr) return paramErr;
  *forkRefNum = 0;
  bool resourceFork;
  if (forkNameLength == 0) {
    resourceFork = false;
  } else if (forkName != nullptr && forkNameLength == 13 &&
             std::memcmp(forkName, kResourceForkName, 13 * sizeof(UniChar)) == 0) {
    resourceFork = true;
  } else {
    return OSErr(errFSForkNotFound);
  }
  MacTrace("FSOpenFork(%s, %s, %d)", path.c_str(), resourceFork ? "resource" : "data", permissions);
  if (permissions == fsCurPerm) {
    err = OpenForkAt(path, resourceFork, fsRdWrPerm, forkRefNum);
    if (err == permErr || err == afpAccessDenied || err == vLckdErr)
      err = OpenForkAt(path, resourceFork, fsRdPerm, forkRefNum);
    return err;
  }
  return OpenForkAt(path, resourceFork, permissions, forkRefNum);
}

static OSErr OpenSpecFork(const FSSpec* spec, SInt8 permission, bool resourceFork, SInt16* refNum) {
  FSRef ref;
  OSErr err = FSpMakeFSRef(spec, &ref);
  if (err != noErr) return err;
  HFSUniStr255 name;
  if (resourceFork) {
    FSGetResourceForkName(&name);
  } else {
    FSGetDataForkName(&name);
  }
  return FSOpenFork(&ref, name.length, name.unicode, permission, refNum);
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
  return OpenSpecFork(spec, permission, false, refNum);
}
OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
  return OpenSpecFork(spec, permission, true, refNum);
}

OSErr FSReadFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount) {
  if (actualCount != nullptr) *actualCount = 0;
  if (buffer == nullptr && requestCount > 0) return paramErr;
  return MacWithFork(forkRefNum, [&](MacFork& fork) {
    SInt64 position;
    OSErr err = ResolvePosition(fork, positionMode, positionOffset, &position);
    if (err != noErr) return err;
    ByteCount actual = 0;
    err = ReadAt(fork, position, requestCount, buffer, &actual);
    if (actualCount != nullptr) *actualCount = actual;
    return err;
  });
}

OSErr FSWriteFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount) {
  if (actualCount != nullptr) *actualCount = 0;
  if (buffer == nullptr && requestCount > 0) return paramErr;
  return MacWithFork(forkRefNum, [&](MacFork& fork) {
    SInt64 position;
    OSErr err = ResolvePosition(fork, positionMode, positionOffset, &position);
    if (err != noErr) return err;
    ByteCount actual = 0;
    err = WriteAt(fork, position, requestCount, buffer, &actual);
    if (actualCount != nullptr) *actualCount = actual;
    return err;
  });
}

OSErr FSGetForkPosition(SInt16 forkRefNum, SInt64* position) {
  if (position == nullptr) return paramErr;
  return MacWithFork(forkRefNum, [&](MacFork& fork) {
    *position = fork.mark;
    return OSErr(noErr);
  });
}

OSErr FSSetForkPosition(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
  return MacWithFork(forkRefNum, [&](MacFork& fork) {
    SInt64 position, size;
    OSErr err = ResolvePosition(fork, positionMode, positionOffset, &position);
    if (err == noErr) err = ForkSize(fork, &size);
    if (err != noErr) return err;
    if (position > size) {
      fork.mark = size;
      return OSErr(eofErr);
    }
    fork.mark = position;
    return OSErr(noErr);
  });
}

OSErr FSGetForkSize(SInt16 forkRefNum, SInt64* forkSize) {
  if (forkSize == nullptr) return paramErr;
  return MacWithFork(forkRefNum, [&](MacFork& fork) { return ForkSize(fork, forkSize); });
}

OSErr FSSetForkSize(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
  return MacWithFork(forkRefNum, [&](MacFork& fork) {
    SInt64 size;
    OSErr err = ResolvePosition(fork, positionMode, positionOffset, &size);
    if (err != noErr) return err;
    return SetSize(fork, size);
  });
}

OSErr FSFlushFork(SInt16 forkRefNum) {
  return MacWithFork(forkRefNum, [&](MacFork& fork) { return MacFlushResourceFork(fork); });
}

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr) {
  if (count == nullptr || *count < 0) return paramErr;
  ByteCount actual = 0;
  OSErr err = FSReadFork(refNum, fsAtMark, 0, ByteCount(*count), buffPtr, &actual);
  *count = SInt32(actual);
  return err;
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr) {
  if (count == nullptr || *count < 0) return paramErr;
  ByteCount actual = 0;
  OSErr err = FSWriteFork(refNum, fsAtMark, 0, ByteCount(*count), buffPtr, &actual);
  *count = SInt32(actual);
  return err;
}

OSErr GetEOF(SInt16 refNum, SInt32* logEOF) {
  if (logEOF == nullptr) return paramErr;
  SInt64 size;
  OSErr err = FSGetForkSize(refNum, &size);
  if (err != noErr) return err;
  if (size > INT32_MAX) return paramErr;  // does not fit the classic field
  *logEOF = SInt32(size);
  return noErr;
}

OSErr SetEOF(SInt16 refNum, SInt32 logEOF) {
  if (logEOF < 0) return paramErr;
  return FSSetForkSize(refNum, fsFromStart, logEOF);
}

OSErr GetFPos(SInt16 refNum, SInt32* filePos) {
  if (filePos == nullptr) return paramErr;
  SInt64 position;
  OSErr err = FSGetForkPosition(refNum, &position);
  if (err != noErr) return err;
  if (position > INT32_MAX) return paramErr;
  *filePos = SInt32(position);
  return noErr;
}

OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff) {
  return FSSetForkPosition(refNum, UInt16(posMode), posOff);
}

// ---- Iteration

OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator) {
  if (iterator == nullptr) return paramErr;
  *iterator = nullptr;
  if (iteratorFlags & kFSIterateSubtree) return OSErr(errFSIteratorNotSupported);
  if (iteratorFlags & ~FSIteratorFlags(kFSIterateDelete)) return OSErr(errFSBadIteratorFlags);
  std::string folder;
  OSErr err = PathOfRef(container, &folder);
  if (err != noErr) return err;
  struct stat st;
  err = LStat(folder, &st);
  if (err != noErr) return err;
  if (!S_ISDIR(st.st_mode)) return OSErr(errFSNotAFolder);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return MacErrnoToOSErr(errno);
  auto* it = new (std::nothrow) OpaqueFSIterator;
  if (it == nullptr) {
    ::closedir(dir);
    return memFullErr;
  }
  it->folder = folder;
  it->deleteTolerant = iteratorFlags & kFSIterateDelete;
  while (struct dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || MacIsSidecarName(name)) continue;
    it->names.push_back(name);
  }
  ::closedir(dir);
  std::sort(it->names.begin(), it->names.end());
  *iterator = it;
  return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
  if (iterator == nullptr) return OSErr(errFSBadItemCount);
  delete iterator;
  return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names) {
  if (actualObjects != nullptr) *actualObjects = 0;
  if (containerChanged != nullptr) *containerChanged = false;
  if (iterator == nullptr) return OSErr(errFSBadIteratorFlags);
  if (maximumObjects == 0) return OSErr(errFSBadItemCount);
  ItemCount count = 0;
  while (count < maximumObjects && iterator->next < iterator->names.size()) {
    std::string path = Join(iterator->folder, iterator->names[iterator->next++]);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (!iterator->deleteTolerant && containerChanged != nullptr) *containerChanged = true;
      continue;
    }
    OSErr err = noErr;
    if (catalogInfos != nullptr) err = FillCatalog(path, st, whichInfo, &catalogInfos[count]);
    if (err == noErr && refs != nullptr) err = MakeRef(path, &refs[count]);
    if (err == noErr && specs != nullptr) err = FillSpec(path, &specs[count]);
    if (err == noErr && names != nullptr) err = UniName(LeafOf(path), &names[count]);
    if (err != noErr) {
      if (actualObjects != nullptr) *actualObjects = count;
      return err;
    }
    ++count;
  }
  if (actualObjects != nullptr) *actualObjects = count;
  return count == 0 ? OSErr(errFSNoMoreItems) : OSErr(noErr);
}

// ---- Classic catalogue calls

OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock) {
  static_assert(offsetof(HFileInfo, ioDirID) == offsetof(DirInfo, ioDrDirID));
  static_assert(offsetof(HFileInfo, ioFlAttrib) == offsetof(DirInfo, ioFlAttrib));
  if (paramBlock == nullptr) return paramErr;
  // The head of the block is common to both views; the folder id sits at the same place.
  const HFileInfo in = paramBlock->hFileInfo;
  SInt32 dirID;
  std::memcpy(&dirID, reinterpret_cast<const char*>(paramBlock) + offsetof(HFileInfo, ioDirID), sizeof dirID);
  auto finish = [&](OSErr err) {
    paramBlock->hFileInfo.ioResult = err;
    return err;
  };
  if (in.ioVRefNum != 0 && in.ioVRefNum != kMacBootVolume) return finish(nsvErr);
  std::string name = in.ioFDirIndex == 0 ? FromPascal(in.ioNamePtr) : std::string();
  std::string folder, target;
  if (dirID == SInt32(fsRtParID)) {
    if (in.ioFDirIndex > 1 || (in.ioFDirIndex == 0 && name != MacRootVolumeName())) return finish(fnfErr);
    target = "/";
  } else {
    if (dirID == 0) {
      folder = Canonical(".");
    } else if (!PathOfNode(UInt32(dirID), &folder)) {
      return finish(dirNFErr);
    }
    target = folder;
    if (in.ioFDirIndex > 0) {
      FSRef folderRef;
      FSIterator it = nullptr;
      OSErr err = MakeRef(folder, &folderRef);
      if (err == noErr) err = FSOpenIterator(&folderRef, kFSIterateFlat, &it);
      if (err != noErr) return finish(err);
      size_t index = size_t(in.ioFDirIndex);
      bool found = index <= it->names.size();
      if (found) target = Join(folder, it->names[index - 1]);
      FSCloseIterator(it);
      if (!found) return finish(fnfErr);
    } else if (in.ioFDirIndex == 0 && !name.empty()) {
      bool full = name[0] != ':' && name.find(':') != std::string::npos;
      std::string mapped;
      OSErr err = MacColonToPOSIXPath(full || name[0] == ':' ? name : ":" + name, &mapped);
      if (err != noErr) return finish(err);
      target = full ? mapped : (mapped == "." ? folder : Join(folder, mapped));
    }
  }
  target = Canonical(target);
  struct stat st;
  OSErr err = LStat(target, &st);
  if (err != noErr) return finish(err);
  FSCatalogInfo info{};
  err = FillCatalog(target, st,
                    kFSCatInfoNodeFlags | kFSCatInfoParentDirID | kFSCatInfoNodeID | kFSCatInfoCreateDate |
                        kFSCatInfoContentMod | kFSCatInfoFinderInfo | kFSCatInfoValence | kFSCatInfoDataSizes |
                        kFSCatInfoRsrcSizes,
                    &info);
  if (err == noErr && in.ioNamePtr != nullptr && in.ioFDirIndex != 0)
    err = ClassicName(target == "/" ? MacRootVolumeName() : LeafOf(target), in.ioNamePtr, 63);
  if (err != noErr) return finish(err);
  auto seconds = [](const UTCDateTime& d) { return UInt32(std::min<SInt64>(FromUTC(d), 0xFFFFFFFF)); };
  SInt8 attrib = SInt8(((info.nodeFlags & kFSNodeIsDirectoryMask) ? 0x10 : 0) |
                       ((info.nodeFlags & kFSNodeLockedMask) ? 0x01 : 0));
  if (info.nodeFlags & kFSNodeIsDirectoryMask) {
    DirInfo d{};
    d.ioNamePtr = in.ioNamePtr;
    d.ioVRefNum = kMacBootVolume;
    d.ioFDirIndex = in.ioFDirIndex;
    d.ioFlAttrib = attrib;
    std::memcpy(&d.ioDrUsrWds, info.finderInfo, 16);
    d.ioDrDirID = SInt32(info.nodeID);
    d.ioDrNmFls = UInt16(std::min<UInt32>(info.valence, 0xFFFF));
    d.ioDrCrDat = seconds(info.createDate);
    d.ioDrMdDat = seconds(info.contentModDate);
    d.ioDrParID = SInt32(info.parentDirID);
    paramBlock->dirInfo = d;
  } else {
    HFileInfo f{};
    f.ioNamePtr = in.ioNamePtr;
    f.ioVRefNum = kMacBootVolume;
    f.ioFDirIndex = in.ioFDirIndex;
    f.ioFlAttrib = attrib;
    std::memcpy(&f.ioFlFndrInfo, info.finderInfo, 16);
    f.ioDirID = SInt32(info.nodeID);
    f.ioFlLgLen = SInt32(std::min<UInt64>(info.dataLogicalSize, 0x7FFFFFFF));
    f.ioFlRLgLen = SInt32(std::min<UInt64>(info.rsrcLogicalSize, 0x7FFFFFFF));
    f.ioFlCrDat = seconds(info.createDate);
    f.ioFlMdDat = seconds(info.contentModDate);
    f.ioFlParID = SInt32(info.parentDirID);
    paramBlock->hFileInfo = f;
  }
  return finish(noErr);
}

OSErr PBHGetVInfoSync(HParmBlkPtr paramBlock) {
  if (paramBlock == nullptr) return paramErr;
  HVolumeParam& pb = paramBlock->volumeParam;
  bool boot = pb.ioVolIndex > 0 ? pb.ioVolIndex == 1 : (pb.ioVRefNum == 0 || pb.ioVRefNum == kMacBootVolume);
  if (!boot) return pb.ioResult = nsvErr;
  FSVolumeInfo info{};
  OSErr err = FSGetVolumeInfo(kMacBootVolume, 0, nullptr, kFSVolInfoSizes, &info, nullptr, nullptr);
  if (err == noErr && pb.ioNamePtr != nullptr) err = ClassicName(MacRootVolumeName(), pb.ioNamePtr, 27);
  if (err != noErr) return pb.ioResult = err;
  UInt64 block = std::max<UInt64>(512, (info.totalBytes / 0xFFFF + 511) / 512 * 512);
  pb.ioVRefNum = kMacBootVolume;
  pb.ioVCrDate = 0;
  pb.ioVAtrb = 0;
  pb.ioVAlBlkSiz = UInt32(std::min<UInt64>(block, 0xFFFFFFFF));
  pb.ioVNmAlBlks = UInt16(std::min<UInt64>(info.totalBytes / block, 0xFFFF));
  pb.ioVFrBlk = UInt16(std::min<UInt64>(info.freeBytes / block, 0xFFFF));
  return pb.ioResult = noErr;
}

// ---- Volumes and folders

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory) {
  bool boot = volume == kMacBootVolume || (volume == 0 && volumeIndex == 1);
  if (!boot) return nsvErr;
  if (actualVolume != nullptr) *actualVolume = kMacBootVolume;
  if (info != nullptr && whichInfo != kFSVolInfoNone) {
    struct statvfs vfs;
    if (::statvfs("/", &vfs) != 0) return MacErrnoToOSErr(errno);
    UInt64 block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    info->totalBytes = UInt64(vfs.f_blocks) * block;
    info->freeBytes = UInt64(vfs.f_bavail) * block;
    info->blockSize = UInt32(std::min<UInt64>(block, 0xFFFFFFFFu));
    info->totalBlocks = UInt32(std::min<UInt64>(vfs.f_blocks, 0xFFFFFFFFu));
    info->freeBlocks = UInt32(std::min<UInt64>(vfs.f_bavail, 0xFFFFFFFFu));
  }
  if (volumeName != nullptr) {
    OSErr err = UniName(MacRootVolumeName(), volumeName);
    if (err != noErr) return err;
  }
  if (rootDirectory != nullptr) SetRef(rootDirectory, fsRtDirID);
  return noErr;
}

std::string MacHomeFolder() { return HomeFolder(); }

void MacSetHomeFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(gHomeLock);
  gHomeOverride = path;
}

OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
  if (foundRef == nullptr) return paramErr;
  if (vRefNum == kNetworkDomain) return fnfErr;
  bool domain = vRefNum >= kOnSystemDisk && vRefNum <= kUserDomain;
  if (!domain && vRefNum != 0 && vRefNum != kMacBootVolume) return nsvErr;
  struct Kind {
    OSType type;
    const char* path;  // from the home folder unless it starts with '/'
    bool mayCreate;
    mode_t mode;
  };
  static const Kind kKinds[] = {
      {MacFourCC("docs"), "Documents", true, 0755},
      {MacFourCC("desk"), "Desktop", true, 0755},
      {MacFourCC("pref"), ".config/zk", true, 0700},
      {MacFourCC("asup"), ".local/share/zk", true, 0700},
      {MacFourCC("empz"), ".local/share/zk", true, 0700},
      {MacFourCC("cach"), ".cache/zk", true, 0700},
      {MacFourCC("apps"), "Applications", true, 0755},
      {MacFourCC("strt"), ".config/zk/Startup Items", true, 0700},
      {MacFourCC("shdf"), ".config/zk/Shutdown Items", true, 0700},
      {MacFourCC("temp"), "/tmp", false, 0},
      {MacFourCC("macs"), "/etc", false, 0},
  };
  std::string path;
  bool mayCreate = false;
  mode_t mode = 0700;
  if (folderType == MacFourCC("font")) {
    bool user = vRefNum == kUserDomain;
    path = user ? ".local/share/fonts" : "/usr/share/fonts";
    mayCreate = user;
    mode = 0755;
  } else {
    for (const Kind& k : kKinds) {
      if (k.type != folderType) continue;
      path = k.path;
      mayCreate = k.mayCreate;
      mode = k.mode;
    }
  }
  if (path.empty()) return fnfErr;
  if (path[0] != '/') {
    std::string home = HomeFolder();
    if (home.empty()) return fnfErr;
    path = Join(Canonical(home), path);
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (!createFolder || !mayCreate) return fnfErr;
    OSErr err = MakeFolders(path, mode);
    if (err != noErr) return err;
  } else if (!S_ISDIR(st.st_mode)) {
    return dirNFErr;
  }
  return MakeRef(Canonical(path), foundRef);
}

bool MacNewFileFinderInfo(const std::string& name, OSType type, OSType creator, UInt16 finderFlags, UInt8 stored[32]) {
  FileInfo f{};
  f.fileType = type;
  f.fileCreator = creator;
  f.finderFlags = finderFlags;
  UInt8 host[16];
  std::memcpy(host, &f, 16);
  std::memset(stored, 0, 32);
  HostToStored(host, nullptr, false, stored);
  UInt8 plain[32] = {};
  DefaultFinderInfo(name, false, false, host);
  HostToStored(host, nullptr, false, plain);
  return std::memcmp(plain, stored, 32) != 0;
}
