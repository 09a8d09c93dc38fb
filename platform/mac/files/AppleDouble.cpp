// AppleDouble sidecars: decoding, encoding, reading and writing beside a file.
#include "platform/mac/files/AppleDouble.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/bytes/BoundedReader.h"
#include "platform/mac/files/OpenBeneath.h"

namespace {

constexpr size_t kHeaderSize = 26;
constexpr size_t kEntrySize = 12;

void Put32(std::string& b, UInt32 v) {
  b.push_back(char(v >> 24));
  b.push_back(char(v >> 16));
  b.push_back(char(v >> 8));
  b.push_back(char(v));
}

}  // namespace

OSErr MacErrnoToOSErr(int error) {
  switch (error) {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case ENOTEMPTY: return fBsyErr;
    case EBUSY: return fBsyErr;
    case EACCES:
    case EPERM: return afpAccessDenied;
    case EROFS: return vLckdErr;
    case ENOSPC: return dskFulErr;
    case EDQUOT: return OSErr(errFSQuotaExceeded);
    case ENAMETOOLONG: return bdNamErr;
    case EINVAL: return paramErr;
    case EMFILE:
    case ENFILE: return -42;  // tmfoErr
    case EISDIR: return notAFileErr;
    case EXDEV: return badMovErr;
    case ENOMEM: return memFullErr;
    case ELOOP: return fnfErr;
    default: return ioErr;
  }
}

std::string MacSidecarPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty() || p == "/") return std::string();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return "._" + p;
  return p.substr(0, slash + 1) + "._" + p.substr(slash + 1);
}

bool MacIsSidecarName(const std::string& name) { return name.size() > 2 && name[0] == '.' && name[1] == '_'; }

OSErr MacDecodeAppleDouble(const std::string& b, MacAppleDouble* out) {
  *out = MacAppleDouble();
  zk::BoundedReader rd(b);
  const UInt32 magic = rd.BE32(), version = rd.BE32();
  rd.Skip(16);
  const size_t count = rd.BE16();
  if (!rd.ok() || magic != kAppleDoubleMagic) return ioErr;
  if (version != kAppleDoubleVersion && version != 0x00010000) return ioErr;
  MacAppleDouble r;
  for (size_t i = 0; i < count; ++i) {
    const UInt32 id = rd.BE32(), offset = rd.BE32(), length = rd.BE32();
    zk::BoundedReader entry = rd.SubAt(offset, length);
    if (!rd.ok()) return ioErr;
    std::string data(reinterpret_cast<const char*>(entry.data()), entry.size());
    switch (id) {
      case kAppleDoubleResourceFork: r.resourceFork = std::move(data); break;
      case kAppleDoubleFinderInfo:
        if (data.size() < 16) return ioErr;
        r.hasFinderInfo = true;
        std::memcpy(r.finderInfo, data.data(), std::min<size_t>(data.size(), 32));
        break;
      case kAppleDoubleDates:
        if (data.size() < 16) return ioErr;
        r.hasDates = true;
        for (int d = 0; d < 4; ++d) r.dates[d] = SInt32(entry.BE32());
        break;
      case kAppleDoubleAttributes:
        if (data.size() < 4) return ioErr;
        r.hasAttributes = true;
        r.attributes = entry.BE32();
        break;
      default: r.otherEntries.emplace_back(id, std::move(data)); break;
    }
  }
  *out = std::move(r);
  return noErr;
}

std::string MacEncodeAppleDouble(const MacAppleDouble& s) {
  std::vector<std::pair<UInt32, std::string>> entries;
  if (s.hasFinderInfo) entries.emplace_back(kAppleDoubleFinderInfo, std::string(reinterpret_cast<const char*>(s.finderInfo), 32));
  if (s.hasDates) {
    std::string d;
    for (SInt32 v : s.dates) Put32(d, UInt32(v));
    entries.emplace_back(kAppleDoubleDates, d);
  }
  if (s.hasAttributes) {
    std::string a;
    Put32(a, s.attributes);
    entries.emplace_back(kAppleDoubleAttributes, a);
  }
  for (const auto& e : s.otherEntries) entries.push_back(e);
  entries.emplace_back(kAppleDoubleResourceFork, s.resourceFork);

  std::string out;
  Put32(out, kAppleDoubleMagic);
  Put32(out, kAppleDoubleVersion);
  out.append(16, '\0');
  out.push_back(char(entries.size() >> 8));
  out.push_back(char(entries.size()));
  UInt32 offset = UInt32(kHeaderSize + entries.size() * kEntrySize);
  for (const auto& [id, data] : entries) {
    Put32(out, id);
    Put32(out, offset);
    Put32(out, UInt32(data.size()));
    offset += UInt32(data.size());
  }
  for (const auto& e : entries) out += e.second;
  return out;
}

OSErr MacReadSidecar(const std::string& filePath, MacAppleDouble* out) {
  *out = MacAppleDouble();
  std::string path = MacSidecarPath(filePath);
  if (path.empty()) return noErr;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? OSErr(noErr) : OSErr(ioErr);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
    ::close(fd);
    return ioErr;  // a sidecar is a plain file whose offsets fit 32 bits
  }
  std::string bytes(size_t(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  bytes.resize(done);
  return MacDecodeAppleDouble(bytes, out);
}

OSErr MacWriteSidecar(const std::string& filePath, const MacAppleDouble& sidecar) {
  std::string path = MacSidecarPath(filePath);
  if (path.empty()) return paramErr;
  if (sidecar.Empty()) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return MacErrnoToOSErr(errno);
    return noErr;
  }
  std::string bytes = MacEncodeAppleDouble(sidecar);
  if (bytes.size() > 0x7FFFFFFF) return OSErr(-34);  // offsets are 32-bit
  std::string temp = path + ".zktmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return MacErrnoToOSErr(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      OSErr err = MacErrnoToOSErr(n < 0 ? errno : ENOSPC);
      ::close(fd);
      ::unlink(temp.c_str());
      return err;
    }
    done += size_t(n);
  }
  if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    OSErr err = MacErrnoToOSErr(errno);
    ::unlink(temp.c_str());
    return err;
  }
  return noErr;
}

OSErr MacWriteSidecarAt(int dirFd, const std::string& fileName, const MacAppleDouble& sidecar) {
  if (fileName.empty() || fileName.find('/') != std::string::npos) return paramErr;
  const std::string name = "._" + fileName;
  if (sidecar.Empty()) {
    if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) return MacErrnoToOSErr(errno);
    return noErr;
  }
  std::string bytes = MacEncodeAppleDouble(sidecar);
  if (bytes.size() > 0x7FFFFFFF) return OSErr(-34);  // offsets are 32-bit
  const std::string temp = name + ".zktmp";
  int fd = MacOpenBeneath(dirFd, temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return MacErrnoToOSErr(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      OSErr err = MacErrnoToOSErr(n < 0 ? errno : ENOSPC);
      ::close(fd);
      ::unlinkat(dirFd, temp.c_str(), 0);
      return err;
    }
    done += size_t(n);
  }
  // renameat replaces whatever has the sidecar's name (a link included) without following it.
  if (::close(fd) != 0 || ::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) {
    OSErr err = MacErrnoToOSErr(errno);
    ::unlinkat(dirFd, temp.c_str(), 0);
    return err;
  }
  return noErr;
}
