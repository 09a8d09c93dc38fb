// Descriptor-relative opening that follows no link and never leaves the folder it starts from.
#include "platform/mac/files/OpenBeneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define ZK_HAVE_OPENAT2 1
#endif

int MacOpenBeneath(int dirFd, const std::string& name, int flags, mode_t mode) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    errno = EINVAL;
    return -1;
  }
  flags |= O_CLOEXEC | O_NOFOLLOW;
#if defined(ZK_HAVE_OPENAT2) && defined(SYS_openat2)
  static std::atomic<bool> haveOpenat2{true};
  if (haveOpenat2.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = uint64_t(flags);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, dirFd, name.c_str(), &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return int(fd);
    // No openat2 here (or a filter refuses it): O_NOFOLLOW on the one component does the same.
    haveOpenat2.store(false, std::memory_order_relaxed);
  }
#endif
  return ::openat(dirFd, name.c_str(), flags, mode);
}

int MacOpenOrMakeFolderBeneath(int dirFd, const std::string& name) {
  int fd = MacOpenBeneath(dirFd, name, O_RDONLY | O_DIRECTORY);
  if (fd >= 0 || errno != ENOENT) return fd;
  if (::mkdirat(dirFd, name.c_str(), 0777) == 0) {
    ::unlinkat(dirFd, ("._" + name).c_str(), 0);  // an orphan sidecar does not belong to the new folder
  } else if (errno != EEXIST) {
    return -1;
  }
  return MacOpenBeneath(dirFd, name, O_RDONLY | O_DIRECTORY);
}
