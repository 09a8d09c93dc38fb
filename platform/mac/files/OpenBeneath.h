// Descriptor-relative creation for writers that must not re-resolve a path (archive extraction):
// every call names one item of a folder already open, and no link is ever followed.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/mac/MacTypes.h"

struct MacAppleDouble;

// Opens `name` (one component) in the folder open as dirFd without following a link and
// without leaving that folder: openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the
// kernel has it, else openat with O_NOFOLLOW. O_CLOEXEC is added. -1 and errno on failure
// (ELOOP or EXDEV for a link, ENOTDIR for a link or a non-folder opened with O_DIRECTORY).
int MacOpenBeneath(int dirFd, const std::string& name, int flags, mode_t mode = 0);

// Opens the folder `name` in dirFd, making it first when it is missing. -1 and errno on failure.
int MacOpenOrMakeFolderBeneath(int dirFd, const std::string& name);

// Writes the sidecar of the file `fileName` of the folder open as dirFd (removes it when the
// sidecar is empty), following no link; as MacWriteSidecar otherwise.
OSErr MacWriteSidecarAt(int dirFd, const std::string& fileName, const MacAppleDouble& sidecar);

// The stored (sidecar) Finder information of a new file of that name with type, creator and
// Finder flags, as FSCreateFileUnicode records it; false when it says no more than the name
// does, so that no sidecar is needed for it.
bool MacNewFileFinderInfo(const std::string& name, OSType type, OSType creator, UInt16 finderFlags, UInt8 stored[32]);
