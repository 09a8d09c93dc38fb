// Per-process and per-database service objects that the language contexts and roots keep.
// The named-set and named-selection lists are the language values' own, and the XML value
// settings are real, and so is the document table, which the file commands make; the others are
// empty stand-ins: the subsystems that own them (SQL, web, graphs, users) turn them into the
// real classes in place.
#pragma once

#include "language/runtime/Semaphores.h"
#include "language/values/sets/NamedSets.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"

#include <cstdint>
#include <map>

#define ZK_EMPTY_SERVICE_OBJECT(Name) \
  class Name : public mosa::VObject, public mosa::IRefCountable {}

ZK_EMPTY_SERVICE_OBJECT(VGraphSVG);
ZK_EMPTY_SERVICE_OBJECT(VEnvironmentVariables);
ZK_EMPTY_SERVICE_OBJECT(VZkUserLock);
ZK_EMPTY_SERVICE_OBJECT(VCallScriptPHP);
ZK_EMPTY_SERVICE_OBJECT(VZkHTTPClient);
ZK_EMPTY_SERVICE_OBJECT(VAuthenticationInfos);

#undef ZK_EMPTY_SERVICE_OBJECT

// The document table of a language root: reference numbers of open documents (the table owns
// their descriptors) and folders remembered under numbers the language chooses. Its operations
// live in the file commands' library, which installs the maker; the runtime only makes and
// releases it.
class VZkFileManager : public mosa::VObject, public mosa::IRefCountable {
 public:
  VZkFileManager() = default;
  ~VZkFileManager() override;
  VZkFileManager(const VZkFileManager&) = delete;
  VZkFileManager& operator=(const VZkFileManager&) = delete;

  // Takes the descriptor over; the smallest free number from 1 (a stored one keeps its number).
  int32_t AddFile(mosa::VFileDesc* descriptor);
  mosa::VFileDesc* FindFile(int32_t number) const;
  // A number not in the table is ignored.
  void CloseFile(int32_t number);
  // A new folder for the path remembered under the number, null when none or not a folder.
  mosa::VFolder* RetainFolder(int32_t number) const;
  void SetFolder(int32_t number, const mosa::VFilePath& path);

 private:
  std::map<int32_t, mosa::VFilePath> fFolders;
  std::map<int32_t, mosa::VFileDesc*> fFiles;
};
// Installed by the file commands at start-up; without it a root has no document table.
using FileManagerMaker = VZkFileManager* (*)();
void SetFileManagerMaker(FileManagerMaker maker);

// How XML text is written: one set per language process, per SAX writer and per DOM document.
class VXMLSettings : public mosa::VObject, public mosa::IRefCountable {
 public:
  VXMLSettings() = default;
  VXMLSettings(const VXMLSettings&) = default;
  VXMLSettings& operator=(const VXMLSettings&) = default;

  mosa::VString fEncoding{"UTF-8"};
  bool fIndent = true;
  bool fStandalone = false;
  int32_t fStringEncoding = 1;  // 1 escaped, 2 raw
  int32_t fDateEncoding = 1;    // 1 to 5
  int32_t fTimeEncoding = 1;    // 1 to 5
  bool fDataURIPrefix = false;  // base64 texts start with "data:;base64," where allowed
  bool fPictureAsPNG = true;
};
