// Helpers shared by the document, file and property commands.
#pragma once

#include <cstdint>
#include <string>

#include "language/runtime/CommandCalls.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VFile.h"

class VZkFileManager;

// The classic code of a framework error (a native one is an errno).
OSErr ClassicFileCode(mosa::VError error);
// The document table of the calling code's language root; null without one.
VZkFileManager* DocumentTableOf(const CommandCallBlock& call);
// A four-character code from the first four characters of a text (missing ones are 0).
uint32_t FourCharCodeOf(const mosa::VString& text);
mosa::VString TextOfFourCharCode(uint32_t code);
// Type and creator kept in the file's sidecar; false when it cannot be read.
bool ReadFileTypeAndCreator(const std::string& posixPath, uint32_t& type, uint32_t& creator);
// Writes the type and/or the creator into the sidecar.
OSErr WriteFileTypeAndCreator(const std::string& posixPath, const uint32_t* type, const uint32_t* creator);
