// Launch Services and type identifiers from a built-in table of file name extensions:
// extension <-> Mac file type <-> uniform type identifier, and conformance between identifiers.
// Not emulated: the system's registered applications and declarations, CoreFoundation string
// forms of these calls (LSCopyItemInfoForRef, UTType...), which a CoreFoundation layer can
// put on this table.
#pragma once

#include "platform/mac/MacTypes.h"

#include <string>
#include <string_view>


constexpr UniCharCount kLSInvalidExtensionIndex = 0xFFFFFFFFu;

// Index of the first character of a name's extension (after its last '.'), or
// kLSInvalidExtensionIndex when there is none (no '.', a final '.', or only a leading one).
OSStatus LSGetExtensionInfo(UniCharCount inNameLen, const UniChar inNameBuffer[], UniCharCount* outExtStartIndex);

// Mac file type of an extension (without the '.', any case); 0 when the table has none.
OSType MacFileTypeForExtension(std::string_view extension);
// Preferred extension of a Mac file type ("txt" for 'TEXT'); empty when the table has none.
std::string MacExtensionForFileType(OSType fileType);
// Type identifier of an extension or of a file type ("public.plain-text"); empty when unknown.
std::string MacTypeIdentifierForExtension(std::string_view extension);
std::string MacTypeIdentifierForFileType(OSType fileType);
// True when identifier is conformsTo or one of its ancestors ("public.png" conforms to
// "public.image", "public.data" and "public.item").
bool MacTypeConformsTo(std::string_view identifier, std::string_view conformsTo);
