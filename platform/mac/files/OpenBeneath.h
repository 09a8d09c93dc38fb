// Descriptor-relative opening for writers that must not re-resolve a path (archive extraction):
// every call names one item of a folder already open, and no link is ever followed.
#pragma once

#include <sys/types.h>

#include <string>

// Opens `name` (one component) in the folder open as dirFd without following a link and
// without leaving that folder: openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the
// kernel has it, else openat with O_NOFOLLOW. O_CLOEXEC is added. -1 and errno on failure
// (ELOOP or EXDEV for a link, ENOTDIR for a non-folder opened with O_DIRECTORY).
int MacOpenBeneath(int dirFd, const std::string& name, int flags, mode_t mode = 0);

// Opens the folder `name` in dirFd, making it first when it is missing. -1 and errno on failure.
int MacOpenOrMakeFolderBeneath(int dirFd, const std::string& name);
