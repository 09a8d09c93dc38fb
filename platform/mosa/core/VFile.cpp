// Framework files, folders and paths over std::filesystem.
#include "platform/mosa/core/VFile.h"

#include "platform/mosa/core/VErrorBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace mosa {

namespace fs = std::filesystem;

namespace {

bool NameAcceptable(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::vector<VFilePath> ListFolder(const VFilePath& folder, bool folders) {
  std::vector<VFilePath> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder.GetPosixPath(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->is_symlink(e)) continue;
    bool isFolder = it->is_directory(e);
    if (isFolder != folders || (!folders && !it->is_regular_file(e))) continue;
    out.emplace_back(it->path().string(), isFolder);
  }
  std::sort(out.begin(), out.end(),
            [](const VFilePath& a, const VFilePath& b) { return a.GetPosixPath() < b.GetPosixPath(); });
  return out;
}

}  // namespace

VFilePath::VFilePath(const std::string& posixPath, bool isFolder) : fPath(posixPath) {
  if (isFolder && !fPath.empty() && fPath.back() != '/') fPath.push_back('/');
}

VString VFilePath::GetName() const {
  std::string p = fPath;
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  return VString().FromUTF8(slash == std::string::npos ? p : p.substr(slash + 1));
}

VString VFilePath::GetNameWithoutExtension() const {
  VString name = GetName();
  int32_t dot = name.FindUniChar(u'.', name.GetLength(), true);
  if (dot > 1) name.Truncate(dot - 1);
  return name;
}

VString VFilePath::GetExtension() const {
  VString name = GetName();
  int32_t dot = name.FindUniChar(u'.', name.GetLength(), true);
  VString ext;
  if (dot > 1) name.GetSubString(dot + 1, name.GetLength() - dot, ext);
  return ext;
}

VFilePath& VFilePath::ToSubFile(const VString& name) {
  std::string n = name.ToUTF8();
  if (!IsFolder() || !NameAcceptable(n)) {
    fPath.clear();
  } else {
    fPath += n;
  }
  return *this;
}

VFilePath& VFilePath::ToSubFolder(const VString& name) {
  ToSubFile(name);
  if (!fPath.empty()) fPath.push_back('/');
  return *this;
}

VFilePath& VFilePath::ToParent() {
  if (fPath.size() <= 1) return *this;
  std::string p = fPath;
  if (p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  fPath = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  return *this;
}

VFile::VFile(const VFolder& folder, const VString& name) : fPath(folder.GetPath()) { fPath.ToSubFile(name); }

bool VFile::Exists() const {
  std::error_code ec;
  return fPath.IsFile() && fs::is_regular_file(fPath.GetPosixPath(), ec);
}

VError VFile::Delete() {
  std::error_code ec;
  if (!fPath.IsFile() || !fs::remove(fPath.GetPosixPath(), ec)) return VE_MOSA_FILE_NOT_FOUND;
  return VE_OK;
}

VError VFile::CopyTo(const VFilePath& destinationFolder, VFile** outFile, int32_t mode) const {
  if (outFile != nullptr) *outFile = nullptr;
  if (!Exists()) return VE_MOSA_FILE_NOT_FOUND;
  VFilePath target = destinationFolder;
  target.ToSubFile(GetName());
  if (target.IsEmpty()) return VE_MOSA_FILE_BAD_NAME;
  std::error_code ec;
  fs::copy_file(fPath.GetPosixPath(), target.GetPosixPath(), fs::copy_options::overwrite_existing, ec);
  if (ec) return ec == std::errc::no_space_on_device ? VE_MOSA_DISK_FULL : VE_MOSA_FOLDER_NOT_FOUND;
  if (outFile != nullptr) *outFile = new VFile(target);
  return VE_OK;
}

bool VFile::GetStamp(int64_t& outTime, int64_t& outSize) const {
  std::error_code ec;
  auto time = fs::last_write_time(fPath.GetPosixPath(), ec);
  if (ec) return false;
  auto size = fs::file_size(fPath.GetPosixPath(), ec);
  if (ec) return false;
  outTime = int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
  outSize = int64_t(size);
  return true;
}

VError VFile::GetContent(std::string& out, int64_t maxBytes) const {
  out.clear();
  if (fPath.IsEmpty() || !fPath.IsFile()) return VE_MOSA_FILE_NOT_FOUND;
  // Opened without blocking and looked at through what was opened: a FIFO or a device put in
  // place of the file is refused, never waited on.
  const int fd = ::open(fPath.GetPosixPath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return VE_MOSA_FILE_NOT_FOUND;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return VE_MOSA_FILE_NOT_FOUND;
  }
  if (int64_t(st.st_size) > maxBytes) {
    ::close(fd);
    return VE_MOSA_STREAM_BAD_DATA;
  }
  out.resize(size_t(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  out.resize(done);
  return VE_OK;
}

VFolder::VFolder(const VFilePath& path) : fPath(path.GetPosixPath(), true) {}

VFolder::VFolder(const VFolder& parent, const VString& name) : fPath(parent.GetPath()) { fPath.ToSubFolder(name); }

bool VFolder::Exists() const {
  std::error_code ec;
  return !fPath.IsEmpty() && fs::is_directory(fPath.GetPosixPath(), ec);
}

VError VFolder::Create() const {
  if (fPath.IsEmpty()) return VE_MOSA_FILE_BAD_NAME;
  std::error_code ec;
  fs::create_directories(fPath.GetPosixPath(), ec);
  return Exists() ? VE_OK : VE_MOSA_FOLDER_NOT_FOUND;
}

VError VFolder::Delete(bool withContents) const {
  if (!Exists()) return VE_MOSA_FOLDER_NOT_FOUND;
  std::error_code ec;
  if (withContents)
    fs::remove_all(fPath.GetPosixPath(), ec);
  else
    fs::remove(fPath.GetPosixPath(), ec);
  return ec ? VE_MOSA_ACCESS_DENIED : VE_OK;
}

VError VFolder::DeleteContents(bool withSubFolders) const {
  if (!Exists()) return VE_MOSA_FOLDER_NOT_FOUND;
  std::error_code ec;
  for (fs::directory_iterator it(fPath.GetPosixPath(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->is_directory(e) && !it->is_symlink(e)) {
      if (withSubFolders) fs::remove_all(it->path(), e);
    } else {
      fs::remove(it->path(), e);  // a link goes, never what it points to
    }
    if (e) return VE_MOSA_ACCESS_DENIED;
  }
  return ec ? VE_MOSA_ACCESS_DENIED : VE_OK;
}

std::vector<VFilePath> VFolder::GetSubFolderPaths() const { return ListFolder(fPath, true); }
std::vector<VFilePath> VFolder::GetFilePaths() const { return ListFolder(fPath, false); }

VError VFileDesc::Open(const VFilePath& path, bool write, bool create, VFileDesc** out) {
  *out = nullptr;
  if (!path.IsFile()) return VE_MOSA_FILE_BAD_NAME;
  int flags = (write || create) ? O_RDWR : O_RDONLY;
  if (create) flags |= O_CREAT | O_TRUNC;
  const int fd = ::open(path.GetPosixPath().c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return MakeNativeVError(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return MakeNativeVError(error != 0 ? error : EINVAL);
  }
  *out = new VFileDesc(path, fd, write || create);
  return VE_OK;
}

VFileDesc::~VFileDesc() {
  if (fFd >= 0) ::close(fFd);
}

VError VFileDesc::GetSize(int64_t& out) const {
  struct stat st;
  if (::fstat(fFd, &st) != 0) return MakeNativeVError(errno);
  out = int64_t(st.st_size);
  return VE_OK;
}

VError VFileDesc::SetSize(int64_t size) {
  if (size < 0) return MakeNativeVError(EINVAL);
  if (!fWrite) return MakeNativeVError(EBADF);
  if (::ftruncate(fFd, off_t(size)) != 0) return MakeNativeVError(errno);
  return VE_OK;
}

VError VFileDesc::SetPos(int64_t position) {
  int64_t size = 0;
  if (VError error = GetSize(size); error != VE_OK) return error;
  fPos = std::clamp<int64_t>(position, 0, size);
  return VE_OK;
}

VError VFileDesc::Read(void* buffer, int64_t count, int64_t& done) {
  done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fFd, static_cast<char*>(buffer) + done, size_t(count - done), off_t(fPos + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return MakeNativeVError(errno);
    if (n == 0) break;
    done += n;
  }
  fPos += done;
  return VE_OK;
}

VError VFileDesc::Write(const void* buffer, int64_t count, int64_t& done) {
  done = 0;
  if (!fWrite) return MakeNativeVError(EBADF);
  while (done < count) {
    const ssize_t n =
        ::pwrite(fFd, static_cast<const char*>(buffer) + done, size_t(count - done), off_t(fPos + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return MakeNativeVError(n < 0 ? errno : EIO);
    done += n;
  }
  fPos += done;
  return VE_OK;
}

}  // namespace mosa
