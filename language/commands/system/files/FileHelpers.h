// Helpers shared by the document, file and property commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "language/runtime/CommandCalls.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VFile.h"

class VZkFileManager;

// A retained file or folder released at the end of a scope.
template <class T>
struct HeldItem {
  T* item = nullptr;
  HeldItem() = default;
  HeldItem(const HeldItem&) = delete;
  HeldItem& operator=(const HeldItem&) = delete;
  ~HeldItem() {
    if (item != nullptr) item->Release();
  }
};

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

// The files and sub-folders directly in a folder (POSIX path), in the order the system gives
// them; sidecars are left out, and invisible items unless asked.
void ReadFolderEntries(const std::string& folder, bool withInvisible, std::vector<std::string>& files,
                       std::vector<std::string>& folders);

// Options of a document list: walk sub-folders, full paths, POSIX syntax, invisible items.
struct ListingOptions {
  bool recursive, absolute, posix, withInvisible;
};
// Appends the documents below start (POSIX path of a folder, no final "/"); relative is the
// sub-folder being walked ("" at the start), depth bounds the walk.
void ListDocuments(const std::string& start, const std::string& relative, const ListingOptions& options,
                   std::vector<mosa::VString>& out, int depth);
