// The framework's localiser of one language: XLIFF files in the convention the resource
// compiler writes (tools/rescompiler/README.md). Keys are the units' resname in groups
// "x-zk-keys"; STR# items the units of groups "x-zk-strsharp" (resname the list id, unit
// resname the item); ordered groups "x-zk-ordered". A manager serves the files whose
// target language is its own dialect or another region of its language; a file of its own
// dialect answers before a regional variant, and among those the file loaded first.
// Files are parsed with Xerces-C with external entities and DTD loading off.
// Not emulated: error message look-ups (LocalizeErrorMessage answers false), XML keys.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mosa/core/ILocalizer.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VIntlMgr.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class VLocalizationManager : public ILocalizer {
public:
  explicit VLocalizationManager(DialectCode dialect);
  ~VLocalizationManager() override;
  VLocalizationManager(const VLocalizationManager&) = delete;
  VLocalizationManager& operator=(const VLocalizationManager&) = delete;

  DialectCode GetLocalizationLanguage() const { return fDialect; }

  // Reads one XLIFF file (VE_OK also for a file of another language, which then serves
  // nothing); the flag is kept for the framework's signature and has no effect.
  VError LoadFile(const VFile* file, bool flag = false);
  // Loads every ".xlf" file of the folder and remembers the folder for UpdateIfNeeded.
  VError ScanAndLoadFolder(const VFolder* folder, bool flag = false);
  // Scans the ".lproj" folders of the folder for this language (its own dialect first);
  // false when there is none or one of their files cannot be read.
  bool LoadDefaultLocalizationFolders(const VFolder* folder);
  // Brings the files of the scanned folders up to date: new files load, deleted ones go,
  // changed ones reload. False when a file could not be read.
  bool UpdateIfNeeded();

  bool LocalizeErrorMessage(VError error, VString& out) const override { return false; }
  bool LocalizeStringWithKey(const VString& key, VString& out) const override;
  bool LocalizeStringWithSTRSharpCodes(const STRSharpCodes& codes, VString& out) const override;
  // The texts of an ordered group, in document order; false when no file has the group.
  bool GetOrderedStringsOfGroup(const VString& group, std::vector<VString>& out) const;
  // Every item of a string list in item order; false when no file has the list.
  bool LocalizeGroupOfStringsWithAStrSharpID(int32_t listId, std::vector<VString>& out) const;

  struct XliffData;

private:
  struct LoadedFile;
  VError Load(const VFilePath& path, int32_t folderIndex);
  // Files that serve this language, best first.
  std::vector<const LoadedFile*> ServingFiles() const;

  DialectCode fDialect;
  std::vector<std::unique_ptr<LoadedFile>> fFiles;
  std::vector<VFilePath> fScannedFolders;
};

}  // namespace mosa
