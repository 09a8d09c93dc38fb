// Document and folder parameters: a path text of the language (":" separated; relative texts
// start from the database's base folder) or an empty text that lets the user choose with a
// dialog. The Document system variable follows the chosen file.
#pragma once

#include <cstdint>

#include "language/runtime/CommandCalls.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VZkDatabase;
}

// Error-list item and code for a missing file or folder.
constexpr int16_t kErrMissingDocumentItem = 104;
constexpr int16_t kErrMissingDocumentCode = -43;
// A path that leaves the folders a confined process may use.
constexpr int16_t kErrDocumentOutsideFolders = -54;

// What the document readers need of the application.
class IDocumentServices {
 public:
  virtual ~IDocumentServices() = default;
  // The folder relative texts start from (retained; created when missing), null when none.
  virtual mosa::VFolder* RetainBaseFolder(oldmosa::VZkDatabase* database) { return nullptr; }
  // The block's process serves web requests: every path stays inside the base folder.
  virtual bool IsConfinedProcess(calcblock* block) { return false; }
  // The window the dialogs are parented to (the current form window), null when none.
  virtual void* GetParentWindow(calcblock* block) { return nullptr; }
  // The preferred extension of a file kind (without "."), empty when the kind is unknown.
  virtual mosa::VString GetPreferredExtension(const mosa::VString& kind) { return {}; }
};
// Installs the services (not owned; null restores the defaults).
void SetDocumentServices(IDocumentServices* services);
IDocumentServices& GetDocumentServices();

// False, with the error raised, when a confined process reaches outside its folders.
bool CheckDocumentConfinement(const CommandCallBlock& call, const mosa::VFilePath& path);

// False for the empty text; true when the text begins with ":" or holds no ":".
bool IsRelativeLanguagePath(const mosa::VString& text);
// The path of a language text (empty when the text is empty, cannot be mapped or is relative
// without a base folder). A folder path gets its final separator.
void ResolveDocumentPath(oldmosa::VZkDatabase* database, const mosa::VString& text, mosa::VFilePath& path,
                         bool asFolder);
// A new file for the text when it designates a file (existing or not); null otherwise.
mosa::VFile* GetDocumentFile(oldmosa::VZkDatabase* database, const mosa::VString& text);
// A full language path ("Disk:a:b") of a path; empty when it cannot be written.
mosa::VString LanguagePathOf(const mosa::VFilePath& path);

// The document for a path text, or with an empty text from the open dialog. Sets Document.
// file receives a new file (the caller releases it) or null.
bool SelectDocumentFile(const CommandCallBlock& call, const mosa::VString& text, const mosa::VString& kind,
                        bool mustExist, mosa::VFile*& file, bool returnPath);
bool GetDocumentParameter(const CommandCallBlock& call, int32_t n, const mosa::VString& kind, bool mustExist,
                          mosa::VFile*& file, bool optional, bool returnPath);
// The document to be created: the path of parameter n, or the save dialog's for an empty text.
bool GetNewDocumentParameter(const CommandCallBlock& call, int32_t n, const mosa::VString& kind, bool addExtension,
                             mosa::VFile*& file);
bool GetFileParameter(const CommandCallBlock& call, int32_t n, bool mustExist, mosa::VFile*& file);
bool GetFolderParameter(const CommandCallBlock& call, int32_t n, bool volumesAllowed, bool mustExist,
                        mosa::VFolder*& folder);
// Parameter n as an existing file (a full path or a "file://" URL): text cleared and the file;
// otherwise the text and no file.
void GetFileOrTextParameter(const CommandCallBlock& call, int32_t n, mosa::VString& text, mosa::VFile*& file);
// Whether the text designates an existing folder or file; a trailing period may be dropped from
// the caller's text.
bool FindFileOrFolder(oldmosa::VZkDatabase* database, mosa::VString& text, mosa::VFile*& file,
                      mosa::VFolder*& folder);
