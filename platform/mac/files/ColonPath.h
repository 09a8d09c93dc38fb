// Colon paths of the toolbox and POSIX paths of the host, one function pair.
//
// "Disk:Users:me:file" is "/Users/me/file": the root volume (named "Disk" unless set)
// stands for "/", ':' separates components, a '/' inside a colon name is ':' in the POSIX
// name and back. A path that starts with ':' is relative to the working folder. Each extra
// ':' climbs one folder ("Disk:a:b::c" is "/a/c"), never above the root or above the
// folder a relative path starts from. A component "." or ".." has no colon form and is
// refused (bdNamErr), so a mapped path never leaves the folder it names.
// Not emulated: volumes other than the root one (nsvErr), case-insensitive volume names.
#pragma once

#include "platform/mac/MacTypes.h"

#include <string>
#include <string_view>

// Name of the volume that stands for "/" (UTF-8). Default "Disk"; an empty name restores it.
// A name holding ':' or '/' or longer than 27 bytes is refused (false, unchanged).
std::string MacRootVolumeName();
bool MacSetRootVolumeName(std::string_view name);

// Colon path (UTF-8) to a POSIX path: absolute for a volume path, relative ("a/b", "." for
// ":") for one that starts with ':' or holds no ':' at all (a bare name other than the
// volume's). The final ':' of a folder path is dropped. Errors: bdNamErr for an empty path,
// an empty, "." or ".." name, a name with a zero byte or longer than 255 bytes, or a climb
// past the start; nsvErr for a volume other than the root one. *posixPath is set only on noErr.
OSErr MacColonToPOSIXPath(std::string_view colonPath, std::string* posixPath);

// POSIX path (UTF-8) to a colon path; isFolder adds the final ':' (always there for the
// root). Empty and "." components are skipped; a ".." component gives bdNamErr.
OSErr MacPOSIXToColonPath(std::string_view posixPath, bool isFolder, std::string* colonPath);
