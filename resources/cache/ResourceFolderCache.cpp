// The resource-folder cache of the server: listing, stamps and packs.
#include "resources/cache/ResourceFolderCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "core/base/streams/VFileFolderStream.h"
#include "core/base/strings/VUniString.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/files/VPath.h"
#include "data/progress/VProgressIndicator.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mac/files/ColonPath.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/ipc/VTask.h"
#include "server/clientserver/session/FileRequests.h"

namespace {

constexpr const char* kCacheNamespace = "http://zk.localhost/reserved/2004/cache";
constexpr const char* kCacheFileName = "Cache.xml";
constexpr const char* kCacheVersion = "11";
constexpr const char* kPackExtension = ".zkarchive";
// Seconds between 1 January 1904 and 1 January 1970.
constexpr int64_t kClassicEpochOffset = 2082844800;

struct CacheItemTimes {
  bool ok = false;
  struct timespec modified {};
  bool hasBirth = false;
  struct timespec birth {};
  int64_t size = 0;
  bool isFolder = false;
  bool isLink = false;
};

CacheItemTimes CacheTimesOf(const std::string& path) {
  CacheItemTimes t;
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return t;
  t.ok = true;
  t.modified = {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
  t.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
  if (t.hasBirth) t.birth = {time_t(sx.stx_btime.tv_sec), long(sx.stx_btime.tv_nsec)};
  t.size = int64_t(sx.stx_size);
  t.isFolder = S_ISDIR(sx.stx_mode);
  t.isLink = S_ISLNK(sx.stx_mode);
  return t;
}

mosa::VTime CacheTimeOf(const struct timespec& ts) {
  mosa::VTime v;
  std::tm parts{};
  time_t seconds = ts.tv_sec;
  if (gmtime_r(&seconds, &parts) != nullptr)
    v.FromUTCTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  int32_t(ts.tv_nsec / 1000000));
  return v;
}

uint64_t CacheStampOf(const struct timespec& ts) { return uint64_t(CacheTimeOf(ts).GetStamp()); }

uint64_t CacheNameHash(const std::string& name) { return uint64_t(mosa::VString(name.c_str()).GetHashValue()); }

// Visible entries of a folder (no dot names, no links), sorted by name.
std::vector<std::string> CacheVisibleEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void CacheYield() {
  if (mosa::VTaskMgr* m = mosa::VTaskMgr::Get()) m->Yield();
}

oldmosa::VText CacheColonText(const std::string& posix, bool isFolder) {
  std::string colon;
  MacPOSIXToColonPath(posix, isFolder, &colon);
  oldmosa::VText t;
  oldmosa::SetPathUnits(t, oldmosa::PathUTF8ToUnits(colon));
  return t;
}

void CacheArchiveProgress(void* userData, int32_t, uint64_t, uint64_t, uint8_t* cancel) {
  auto* progress = static_cast<VProgressIndicator*>(userData);
  // Stopped by the user, or the running task is ending.
  const mosa::VTask* task = mosa::VTask::GetCurrent();
  if (cancel != nullptr && ((progress != nullptr && progress->IsStopped()) || (task != nullptr && task->GetState() > mosa::eTaskStateRunning)))
    *cancel = 1;
  CacheYield();
}

std::string CacheRemoveColons(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ':'), s.end());
  return s;
}

}  // namespace

int32_t GetCacheFolderKind(int32_t folderKind) {
  switch (folderKind) {
    case 20: return 21;
    case 22: return 23;
    case 24: return 25;
    case 30: return 31;
    case 32: return 33;
    case 40: return 41;
    default: return 0;
  }
}

// --- Entries ---------------------------------------------------------------------------------

VXmlCSCacheNode::VXmlCSCacheNode() {
  fName = mosa::VString("File");
  fFieldCount = 4;
}

bool VXmlCSCacheNode::GetFieldName(long field, mosa::VString& out) const {
  static const char* const kNames[] = {"ArchiveName", "Name", "Type", "Contents"};
  if (field < 1 || field > 4) return false;
  out = mosa::VString(kNames[field - 1]);
  return true;
}

bool VXmlCSCacheNode::GetFieldValue(long field, mosa::VString& out) const {
  if (field < 1 || field > 4) return false;
  out = fValues[field - 1];
  return true;
}

bool VXmlCSCacheNode::SetFieldValue(long field, const mosa::VString& value) {
  if (field < 1 || field > 4) return false;
  fValues[field - 1] = value;
  return true;
}

VXmlCSCacheDirectoryNode::VXmlCSCacheDirectoryNode() {
  fName = mosa::VString("Folder");
  fFieldCount = 3;
}

bool VXmlCSCacheDirectoryNode::GetFieldName(long field, mosa::VString& out) const {
  static const char* const kNames[] = {"Path", "Creation", "Modification"};
  if (field < 1 || field > 3) return false;
  out = mosa::VString(kNames[field - 1]);
  return true;
}

bool VXmlCSCacheDirectoryNode::GetFieldValue(long field, mosa::VString& out) const {
  if (field < 1 || field > 3) return false;
  if (field == 1) {
    out = fPath;
  } else {
    out = mosa::VString(std::to_string((field == 2 ? fCreation : fModification).GetStamp()).c_str());
  }
  return true;
}

bool VXmlCSCacheDirectoryNode::SetFieldValue(long field, const mosa::VString& value) {
  if (field < 1 || field > 3) return false;
  if (field == 1) {
    fPath = value;
  } else {
    const int64_t stamp = std::strtoll(value.ToUTF8().c_str(), nullptr, 10);
    (field == 2 ? fCreation : fModification).FromStamp(stamp);
  }
  return true;
}

VClientServerCache::VClientServerCache(const std::string& cacheFolder)
    : VXmlPrefsFile(mosa::VFilePath(cacheFolder + "/" + kCacheFileName), kCacheNamespace) {}

void VCacheEntryLists::Append(const mosa::VString& archive, const mosa::VString& name, const mosa::VString& type,
                              const mosa::VString& stamp) {
  archiveNames.push_back(archive);
  names.push_back(name);
  types.push_back(type);
  contents.push_back(stamp);
}

void VCacheEntryLists::Remove(size_t index) {
  if (index >= names.size()) return;
  archiveNames.erase(archiveNames.begin() + long(index));
  names.erase(names.begin() + long(index));
  types.erase(types.begin() + long(index));
  contents.erase(contents.begin() + long(index));
}

long VCacheEntryLists::Find(const mosa::VString& name) const {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return long(i);
  return -1;
}

// --- The listing -----------------------------------------------------------------------------

std::unique_ptr<VClientServerCache> OpenResourceFolderCache(const std::string& cacheFolder) {
  struct stat st {};
  if (cacheFolder.empty() || lstat(cacheFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto cache = std::make_unique<VClientServerCache>(cacheFolder);
  const std::string file = cacheFolder + "/" + kCacheFileName;
  if (lstat(file.c_str(), &st) != 0) {
    cache->Load();  // an empty document
    return cache;
  }
  if (!S_ISREG(st.st_mode) || !cache->Load()) return nullptr;
  mosa::VString version;
  if (!cache->GetValueByPath(mosa::VString("/CacheFiles/version"), version) || version.ToUTF8() != kCacheVersion) {
    ::unlink(file.c_str());
    return nullptr;
  }
  return cache;
}

void ReadResourceFolderCache(VClientServerCache& cache, VCacheEntryLists& lists,
                             std::vector<VXmlCSCacheDirectoryNode>* folders) {
  std::vector<VXmlComplexNode*> nodes;
  cache.ReadComplexNodeList(mosa::VString("/CacheFiles"), mosa::VString("File"), VXmlCSCacheNode(), nodes);
  for (VXmlComplexNode* n : nodes) {
    auto* f = static_cast<VXmlCSCacheNode*>(n);
    lists.Append(f->fValues[0], f->fValues[1], f->fValues[2], f->fValues[3]);
    delete n;
  }
  if (folders == nullptr) return;
  nodes.clear();
  cache.ReadComplexNodeList(mosa::VString("/CacheFiles"), mosa::VString("Folder"), VXmlCSCacheDirectoryNode(), nodes);
  for (VXmlComplexNode* n : nodes) {
    folders->push_back(*static_cast<VXmlCSCacheDirectoryNode*>(n));
    delete n;
  }
}

void WriteResourceFolderCache(VClientServerCache& cache, const VCacheEntryLists& lists,
                              const std::vector<VXmlCSCacheDirectoryNode>* folders) {
  cache.Reset();
  std::vector<VXmlCSCacheNode> files(lists.Count());
  std::vector<VXmlComplexNode*> list;
  for (size_t i = 0; i < files.size(); ++i) {
    files[i].fValues[0] = lists.archiveNames[i];
    files[i].fValues[1] = lists.names[i];
    files[i].fValues[2] = lists.types[i];
    files[i].fValues[3] = lists.contents[i];
    list.push_back(&files[i]);
  }
  cache.WriteComplexNodeList(mosa::VString("/CacheFiles"), list);
  cache.SetStringValue(mosa::VString("/CacheFiles/version"), mosa::VString(kCacheVersion));
  if (folders != nullptr && !folders->empty()) {
    std::vector<VXmlCSCacheDirectoryNode> copies(*folders);
    list.clear();
    for (VXmlCSCacheDirectoryNode& f : copies) list.push_back(&f);
    cache.WriteComplexNodeList(mosa::VString("/CacheFiles"), list);
  }
}

// --- Stamps ----------------------------------------------------------------------------------

void AddFolderStamps(const std::string& folder, uint64_t& modification, uint64_t& creation, uint64_t& contents,
                     bool recursive) {
  for (const std::string& name : CacheVisibleEntries(folder)) {
    const std::string path = folder + "/" + name;
    const CacheItemTimes t = CacheTimesOf(path);
    if (!t.ok || t.isLink) continue;
    modification += CacheStampOf(t.modified);
    creation += t.hasBirth ? CacheStampOf(t.birth) : 0;
    if (t.isFolder) {
      contents += CacheNameHash(name);
      if (recursive) AddFolderStamps(path, modification, creation, contents, true);
    } else {
      MacAppleDouble sidecar;
      MacReadSidecar(path, &sidecar);
      contents += uint64_t(t.size) + uint64_t(sidecar.resourceFork.size());
    }
    CacheYield();
  }
}

mosa::VString FileCacheStamp(const std::string& file) {
  const CacheItemTimes t = CacheTimesOf(file);
  const int64_t modified = t.ok ? int64_t(t.modified.tv_sec) + kClassicEpochOffset : 0;
  const int64_t created = t.hasBirth ? int64_t(t.birth.tv_sec) + kClassicEpochOffset : 0;
  const std::string text = std::to_string(modified) + std::to_string(created) + std::to_string(uint32_t(t.size));
  return mosa::VString(text.c_str());
}

mosa::VString FolderCacheStamp(const std::string& folder, bool recursive) {
  const CacheItemTimes t = CacheTimesOf(folder);
  uint64_t m = t.ok ? CacheStampOf(t.modified) : 0;
  uint64_t c = t.hasBirth ? CacheStampOf(t.birth) : 0;
  uint64_t h = CacheNameHash(folder.substr(folder.rfind('/') + 1));
  AddFolderStamps(folder, m, c, h, recursive);
  const std::string text = std::to_string(m) + std::to_string(c) + std::to_string(h);
  return mosa::VString(text.c_str());
}

void CollectEmptyFolders(const std::string& root, const std::string& folder,
                         std::vector<VXmlCSCacheDirectoryNode>& out) {
  for (const std::string& name : CacheVisibleEntries(folder)) {
    const std::string path = folder + "/" + name;
    const CacheItemTimes t = CacheTimesOf(path);
    if (!t.ok || !t.isFolder) continue;
    DIR* d = ::opendir(path.c_str());
    bool empty = true;
    while (d != nullptr) {
      dirent* e = ::readdir(d);
      if (e == nullptr) break;
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        empty = false;
        break;
      }
    }
    if (d != nullptr) ::closedir(d);
    if (empty) {
      VXmlCSCacheDirectoryNode node;
      node.fPath = mosa::VString(path.substr(root.size()).c_str());
      node.fCreation = t.hasBirth ? CacheTimeOf(t.birth) : mosa::VTime();
      node.fModification = CacheTimeOf(t.modified);
      out.push_back(node);
    } else {
      CollectEmptyFolders(root, path, out);
    }
  }
}

// --- Packs -----------------------------------------------------------------------------------

int64_t PackResourceItem(bool isFile, const std::string& cacheFolder, const std::string& item,
                         const std::string& syncFolder, const mosa::VString& stamp, const VCacheEntryLists& previous,
                         VCacheEntryLists& next, VProgressIndicator* progress) {
  // Relative name in the colon form of the archive entries, then without colons.
  std::string relative = item.substr(syncFolder.size() + 1);
  std::string colonRelative;
  MacPOSIXToColonPath(relative, !isFile, &colonRelative);
  if (progress != nullptr) {
    std::string shown = colonRelative;
    while (!shown.empty() && shown.front() == ':') shown.erase(0, 1);
    while (!shown.empty() && shown.back() == ':') shown.pop_back();
    progress->SetMessage(mosa::VString(("compressing " + shown).c_str()));
    progress->Increment();
    CacheYield();
  }
  const mosa::VString entryName(CacheRemoveColons(colonRelative).c_str());
  const mosa::VString type(isFile ? "File" : "Folder");
  const long h = previous.Find(entryName);
  if (h >= 0 && previous.contents[size_t(h)] == stamp && !previous.archiveNames[size_t(h)].IsEmpty()) {
    struct stat st {};
    const std::string pack = cacheFolder + "/" + previous.archiveNames[size_t(h)].ToUTF8();
    if (lstat(pack.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      next.Append(previous.archiveNames[size_t(h)], previous.names[size_t(h)], previous.types[size_t(h)],
                  previous.contents[size_t(h)]);
      return 0;
    }
  }
  mosa::VString archive;
  if (h >= 0 && !previous.archiveNames[size_t(h)].IsEmpty()) {
    archive = previous.archiveNames[size_t(h)];
  } else {
    std::string base = item.substr(item.rfind('/') + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    base.erase(0, base.find_first_not_of('.') == std::string::npos ? base.size() : base.find_first_not_of('.'));
    base.erase(std::remove_if(base.begin(), base.end(), [](char c) { return uint8_t(c) <= 31; }), base.end());
    auto taken = [&](const mosa::VString& n) {
      return std::find(previous.archiveNames.begin(), previous.archiveNames.end(), n) != previous.archiveNames.end() ||
             std::find(next.archiveNames.begin(), next.archiveNames.end(), n) != next.archiveNames.end();
    };
    archive = mosa::VString((base + kPackExtension).c_str());
    for (int i = 1; taken(archive) && i < 100000; ++i)
      archive = mosa::VString((base + "_" + std::to_string(i) + kPackExtension).c_str());
  }
  next.Append(archive, entryName, type, stamp);
  const std::string packPath = cacheFolder + "/" + archive.ToUTF8();
  oldmosa::VFileFolderStream writer;
  writer.SetProgressCallback(&CacheArchiveProgress, progress);
  writer.SetBaseFolder(CacheColonText(syncFolder, true));
  // A pack replaced is written anew (never through a link left in its place).
  ::unlink(packPath.c_str());
  int64_t e = writer.SetCompression(1, false);
  if (e == 0) e = writer.SetArchiveFile(CacheColonText(packPath, false));
  if (e == 0) e = isFile ? writer.AddFile(CacheColonText(item, false)) : writer.AddFolder(CacheColonText(item, true));
  if (e == 0) e = writer.Write();
  if (e != 0) {
    ::unlink(packPath.c_str());
    next.archiveNames.back() = mosa::VString();
    next.contents.back() = mosa::VString();
  }
  return e;
}

// --- Building --------------------------------------------------------------------------------

bool BuildResourceFolderCacheAt(const std::string& syncFolder, const std::string& cacheFolder, bool recursive) {
  struct stat st {};
  const bool syncExists = !syncFolder.empty() && lstat(syncFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  const bool cacheExists = lstat(cacheFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  std::unique_ptr<VClientServerCache> cache = OpenResourceFolderCache(cacheFolder);
  std::vector<VXmlCSCacheDirectoryNode> emptyFolders;
  if (syncExists && recursive) CollectEmptyFolders(syncFolder, syncFolder, emptyFolders);
  VCacheEntryLists previous;
  std::error_code ec;
  if (cache != nullptr) {
    ReadResourceFolderCache(*cache, previous, nullptr);
    DIR* d = cacheExists ? ::opendir(cacheFolder.c_str()) : nullptr;
    std::vector<std::string> files;
    while (d != nullptr) {
      dirent* e = ::readdir(d);
      if (e == nullptr) break;
      files.emplace_back(e->d_name);
    }
    if (d != nullptr) ::closedir(d);
    for (const std::string& name : files) {
      if (name == "." || name == "..") continue;
      std::string folded = name;
      for (char& c : folded) c = char(std::tolower(uint8_t(c)));
      if (folded == "cache.xml") continue;
      const std::string path = cacheFolder + "/" + name;
      const auto at = std::find(previous.archiveNames.begin(), previous.archiveNames.end(), mosa::VString(name.c_str()));
      if (at == previous.archiveNames.end()) {
        std::filesystem::remove_all(path, ec);  // a link is removed, never followed
        continue;
      }
      const size_t h = size_t(at - previous.archiveNames.begin());
      if (!syncExists) continue;
      const CacheItemTimes t = CacheTimesOf(syncFolder + "/" + previous.names[h].ToUTF8());
      const bool wantFolder = previous.types[h].ToUTF8() == "Folder";
      if (!t.ok || t.isLink || t.isFolder != wantFolder) {
        std::filesystem::remove_all(path, ec);
        previous.Remove(h);
      }
    }
  } else if (cacheExists) {
    std::filesystem::remove_all(cacheFolder, ec);
  }

  std::vector<std::string> folderList, fileList;
  if (syncExists) {
    for (const std::string& name : CacheVisibleEntries(syncFolder)) {
      const std::string path = syncFolder + "/" + name;
      const CacheItemTimes t = CacheTimesOf(path);
      if (!t.ok || t.isLink) continue;
      if (t.isFolder) {
        if (path != cacheFolder) folderList.push_back(path);
      } else {
        fileList.push_back(path);
      }
    }
  }
  if (folderList.empty() && fileList.empty()) {
    std::filesystem::remove_all(cacheFolder, ec);
    return true;
  }
  std::filesystem::create_directories(cacheFolder, ec);
  cache = OpenResourceFolderCache(cacheFolder);
  if (cache == nullptr) return true;
  mosa::VRefPtr<VProgressIndicator> progress(NewOperationProgress(29, 32));
  VCacheEntryLists next;
  int64_t error = 0;
  if (!folderList.empty()) {
    progress->BeginPhase(int64_t(folderList.size()), oldmosa::LocalizeXliffKeyCString("AppCommonCheckingFolders"));
    for (size_t i = folderList.size(); i-- > 0 && error == 0;) {
      const mosa::VString stamp = FolderCacheStamp(folderList[i], recursive);
      error = PackResourceItem(false, cacheFolder, folderList[i], syncFolder, stamp, previous, next, progress.Get());
    }
    progress->EndPhase();
  }
  if (error == 0 && !fileList.empty()) {
    progress->BeginPhase(int64_t(fileList.size()), oldmosa::LocalizeXliffKeyCString("AppCommonCheckingFiles"));
    for (size_t i = fileList.size(); i-- > 0 && error == 0;) {
      const mosa::VString stamp = FileCacheStamp(fileList[i]);
      CacheYield();
      error = PackResourceItem(true, cacheFolder, fileList[i], syncFolder, stamp, previous, next, progress.Get());
    }
    progress->EndPhase();
  }
  if (error == 0) {
    WriteResourceFolderCache(*cache, next, &emptyFolders);
    cache->Save();
  }
  return true;
}

bool BuildResourceFolderCache(IServedFolders& folders, int32_t folderKind, bool recursive) {
  const int32_t cacheKind = GetCacheFolderKind(folderKind);
  if (cacheKind == 0) return true;
  const std::string sync = folders.FolderPath(folderKind, false);
  if (sync.empty()) return true;
  // The server keeps the caches of kinds 22 and 30 in its own folders.
  std::string cache = sync + "/Cache";
  if (folderKind == 22 || folderKind == 30) {
    const std::string own = folders.FolderPath(cacheKind, true);
    if (own.empty()) return true;
    cache = own;
  }
  return BuildResourceFolderCacheAt(sync, cache, recursive);
}

mosa::VError VResourceFolderCachePreparer::Prepare(int32_t cacheFolderKind) {
  switch (cacheFolderKind) {
    case 21:
    case 23:
    case 31:
    case 33: {
      {
        std::lock_guard<std::mutex> hold(fBuiltLock);
        if (!fBuilt.insert(cacheFolderKind).second) return 0;
      }
      BuildResourceFolderCache(fFolders, cacheFolderKind - 1, cacheFolderKind == 21);
      return 0;
    }
    case 25:
      BuildResourceFolderCache(fFolders, 24, false);
      return 0;
    case 41: {
      std::unique_lock<std::mutex> hold(fResourcesLock, std::try_to_lock);
      if (!hold.owns_lock()) return mosa::MakeVError(mosa::kCOMPONENT_MOSA, 5);
      BuildResourceFolderCache(fFolders, 40, true);
      return 0;
    }
    default:
      return 0;
  }
}
