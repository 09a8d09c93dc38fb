// The server's cache of a synchronised folder: one pack (a folder archive) per visible top-level
// item in the "Cache" folder, and the listing "Cache.xml" that names each item's pack and stamp.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "server/xml/VXmlPrefs.h"

class IServedFolders;
class VProgressIndicator;

// The cache folder kind of a synchronised folder kind; 0 when it has none.
int32_t GetCacheFolderKind(int32_t folderKind);

// A pack entry: element "File".
class VXmlCSCacheNode : public VXmlComplexNode {
 public:
  VXmlCSCacheNode();
  VXmlComplexNode* NewInstance() const override { return new VXmlCSCacheNode; }
  bool GetFieldName(long field, mosa::VString& out) const override;
  bool GetFieldValue(long field, mosa::VString& out) const override;
  bool SetFieldValue(long field, const mosa::VString& value) override;
  mosa::VString fValues[4];  // archive name, name, type, contents
};

// An empty folder of the synchronised folder: element "Folder".
class VXmlCSCacheDirectoryNode : public VXmlComplexNode {
 public:
  VXmlCSCacheDirectoryNode();
  VXmlComplexNode* NewInstance() const override { return new VXmlCSCacheDirectoryNode; }
  bool GetFieldName(long field, mosa::VString& out) const override;
  bool GetFieldValue(long field, mosa::VString& out) const override;
  bool SetFieldValue(long field, const mosa::VString& value) override;
  mosa::VString fPath;  // "/a/b", relative to the synchronised folder
  mosa::VTime fCreation;
  mosa::VTime fModification;
};

// "Cache.xml" of a cache folder.
class VClientServerCache : public VXmlPrefsFile {
 public:
  explicit VClientServerCache(const std::string& cacheFolder);
};

// The four parallel lists of the pack entries.
struct VCacheEntryLists {
  std::vector<mosa::VString> archiveNames, names, types, contents;
  size_t Count() const { return names.size(); }
  void Append(const mosa::VString& archive, const mosa::VString& name, const mosa::VString& type,
              const mosa::VString& stamp);
  void Remove(size_t index);
  // Index of a name, or -1.
  long Find(const mosa::VString& name) const;
};

// The listing of a cache folder: none when the folder is missing, the file cannot be parsed, or
// its version is not 11 (the file is deleted then); a missing file gives an empty document.
std::unique_ptr<VClientServerCache> OpenResourceFolderCache(const std::string& cacheFolder);
void ReadResourceFolderCache(VClientServerCache& cache, VCacheEntryLists& lists,
                             std::vector<VXmlCSCacheDirectoryNode>* folders);
void WriteResourceFolderCache(VClientServerCache& cache, const VCacheEntryLists& lists,
                              const std::vector<VXmlCSCacheDirectoryNode>* folders);

// Adds a folder's contents to the three sums (modification, creation, contents).
void AddFolderStamps(const std::string& folder, uint64_t& modification, uint64_t& creation, uint64_t& contents,
                     bool recursive);
// Stamps of an item (the Contents text of its entry).
mosa::VString FileCacheStamp(const std::string& file);
mosa::VString FolderCacheStamp(const std::string& folder, bool recursive);
// Every empty visible folder below folder, paths relative to root.
void CollectEmptyFolders(const std::string& root, const std::string& folder,
                         std::vector<VXmlCSCacheDirectoryNode>& out);

// Packs one item (POSIX paths) into the cache folder unless its previous entry still holds;
// appends its entry to next. The archive writer's error.
int64_t PackResourceItem(bool isFile, const std::string& cacheFolder, const std::string& item,
                         const std::string& syncFolder, const mosa::VString& stamp, const VCacheEntryLists& previous,
                         VCacheEntryLists& next, VProgressIndicator* progress);

// Brings the cache of a synchronised folder up to date (POSIX paths); always true.
bool BuildResourceFolderCacheAt(const std::string& syncFolder, const std::string& cacheFolder, bool recursive);
// The same for a folder kind of the served folders (the cache is the "Cache" folder inside it).
bool BuildResourceFolderCache(IServedFolders& folders, int32_t folderKind, bool recursive);

// The database side of a client's listing request: builds the cache of a cache folder kind
// when needed. Kinds 21 (recursive), 23, 31 and 33 once per opening; 25 every time; 41
// (recursive) every time, only when no other build of 41 runs: busy answers {5, 'mosa'}.
class VResourceFolderCachePreparer {
 public:
  explicit VResourceFolderCachePreparer(IServedFolders& folders) : fFolders(folders) {}
  mosa::VError Prepare(int32_t cacheFolderKind);
  // The lock of the "Resources" cache builds (only ever tried).
  std::mutex& ResourcesLock() { return fResourcesLock; }

 private:
  IServedFolders& fFolders;
  std::mutex fResourcesLock;
  std::mutex fBuiltLock;
  std::set<int32_t> fBuilt;
};
