// An ordered list of open classic resource files with its own search rules: each owner (the
// application, a database, a plug-in) searches exactly its files, whatever the Resource
// Manager's current file is. Every call saves the current file, works with the one-file calls
// file by file, and restores it before returning. Main task and language processes only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"

class VResourceChain : public mosa::VObject, public mosa::IRefCountable {
 public:
  VResourceChain() = default;
  VResourceChain(const VResourceChain&) = delete;
  VResourceChain& operator=(const VResourceChain&) = delete;

  // --- Searches over the whole chain
  // First (type, id) found from the most recently added file to the first.
  Handle GetResource(ResType type, int32_t id);
  Handle GetNamedResource(ResType type, ConstStr255Param name);
  int16_t CountResources(ResType type);
  // Index from 1, files counted from the most recently added; none past the last.
  Handle GetIndResource(ResType type, int16_t index);
  // Types of all files (a type of two files counts twice).
  int16_t CountTypes();
  // Index from 1, files counted from the first added; 0 past the last.
  void GetIndType(ResType* type, int16_t index);
  // Item of 'STR#' list into a 256-byte length-prefixed buffer; empty when missing.
  void GetIndString(uint8_t* buffer, int16_t listId, int16_t item);

  // --- One file of the chain (-1: the most recently added, for the last three only)
  Handle GetResourceFromFile(int16_t refNum, ResType type, int32_t id);
  Handle GetIndResourceFromFile(int16_t refNum, ResType type, int16_t index);
  int16_t CountResourcesFromFile(int16_t refNum, ResType type);
  void GetIndTypeFromFile(int16_t refNum, ResType* type, int16_t index);
  int16_t CountTypesFromFile(int16_t refNum);
  Handle GetResourceInFile(int16_t refNum, ResType type, int32_t id);
  OSErr AddResource(int16_t refNum, Handle data, ResType type, int32_t id, ConstStr255Param name);
  OSErr RemoveResource(int16_t refNum, Handle resource);

  // --- Handles
  void ReleaseResource(Handle resource);
  OSErr GetResInfo(Handle resource, int16_t* id, ResType* type, uint8_t* name);
  OSErr ChangedResource(Handle resource);
  OSErr WriteResource(Handle resource);

  // --- The files
  // Appends the file; nothing for -1 or a file already in the chain (its first flag stays).
  void AddResFile(int16_t refNum, bool closeWithChain);
  bool IsInChain(int16_t refNum, bool* outCloseFlag = nullptr) const;
  // Updates the file, closes it when the chain opened it, and forgets it.
  void CloseResFile(int16_t refNum);
  int32_t GetFileCount() const { return int32_t(fFiles.size()); }
  // The file added last, 0 when the chain holds none.
  int16_t GetTopRefNum() const { return fFiles.empty() ? int16_t(0) : fFiles.back().refNum; }

 protected:
  // Updates every remaining file (most recent first) and closes those with the close flag.
  ~VResourceChain() override;

 private:
  struct Entry {
    int16_t refNum;
    bool close;
  };
  // The file of refNum in the chain (-1 the most recent when lastForMinusOne), else -1.
  int16_t Find(int16_t refNum, bool lastForMinusOne) const;

  std::vector<Entry> fFiles;
};

// The application's chain, retained from start-up on. Installing it makes the indexed string
// lists ('STR#') and the plug-in theme lists ('THM#') of the core classes come from it; null
// uninstalls (the core classes fall back to the application's resource file).
void InstallApplicationResourceChain(VResourceChain* chain);
VResourceChain* GetApplicationResourceChain();
