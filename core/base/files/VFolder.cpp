// Folders, the folder iterator, and the folder utilities built on it.
#include "core/base/files/VFolder.h"

#include <cstring>
#include <memory>

#include "core/base/files/VFile.h"
#include "core/base/files/VFileFilter.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/values/EngineHostLink.h"

namespace oldmosa {

namespace {
void (*gBusyHook)() = nullptr;
// The engine's busy hook, once per item (and the folder's own hook when one is set).
void Busy() {
  if (gBusyHook != nullptr) gBusyHook();
  EngineBusyHook(1);
}
}  // namespace

void SetFolderBusyHook(void (*hook)()) { gBusyHook = hook; }

// ---- VFolder

void VFolder::EnsureTrailingColon() {
  std::u16string p = PathUnits(fPath);
  if (p.empty() || p.back() != u':') fPath.AppendUniChar(u':');
}

void VFolder::PathFromPlatform() { fPlatform.GetHFSPath(fPath); }

VFolder::VFolder() {
  fPlatform.SetOwner(this);
  EnsureTrailingColon();
}

VFolder::VFolder(int16_t volume, int32_t dirID, const uint8_t* name) {
  fPlatform.SetOwner(this);
  if (volume != 0 || dirID != 0) {
    fPlatform.SetFromVolumeDirName(volume, dirID, name);
  } else if (name != nullptr) {
    VText text;
    text.FromPString(name, kCharSet_Mac);
    fPlatform.SetFromPath(text);
  }
  PathFromPlatform();
  EnsureTrailingColon();
}

VFolder::VFolder(const FSRef& ref) {
  fPlatform.SetOwner(this);
  fPlatform.SetFromFSRef(ref);
  PathFromPlatform();
  EnsureTrailingColon();
}

VFolder::VFolder(const VFolder& parent, const VString& name) : VPath(parent, name) {
  fPlatform.SetOwner(this);
  fPlatform.SetFromFolderAndName(parent, name);
  EnsureTrailingColon();
}

VFolder::VFolder(const VFolder& other) : VPath(other) {
  fPlatform.SetOwner(this);
  fPlatform.CopyFrom(other.fPlatform);
  EnsureTrailingColon();
}

VFolder::VFolder(const VString& path) : VPath(path) {
  fPlatform.SetOwner(this);
  fPlatform.SetFromPath(fPath);
  EnsureTrailingColon();
}

VFolder::VFolder(const char* path, int32_t charSet) : VPath(path, charSet) {
  fPlatform.SetOwner(this);
  fPlatform.SetFromPath(fPath);
  EnsureTrailingColon();
}

VFolder::VFolder(const uint8_t* pascalPath, int32_t charSet) : VPath(pascalPath, charSet) {
  fPlatform.SetOwner(this);
  fPlatform.SetFromPath(fPath);
  EnsureTrailingColon();
}

VFolder::~VFolder() = default;

bool VFolder::Exists() {
  if (fState == kPathUnchecked) {
    bool isFolder = false;
    if (fPlatform.Resolve(&isFolder))
      fState = isFolder ? kPathClosed : kPathOtherKind;
    else
      fState = kPathMissing;
  }
  return fState > kPathOtherKind;
}

void VFolder::GetName(VString& out) {
  if (fPlatform.GetName(out) != 0) VPath::GetName(out);
}

// The platform's colon path; the path text when the platform cannot give one.
void VFolder::GetPath(VString& out) {
  if (!fPlatform.GetHFSPath(out)) CopyPathText(out);
  std::u16string p = PathUnits(out);
  if (p.empty() || p.back() != u':') out.AppendUniChar(u':');
}

bool VFolder::IsWritable() {
  uint16_t mode = 0;
  fPlatform.GetMode(mode);
  return (mode & 0x92) != 0;
}

VError VFolder::Create(bool replace) {
  if (Exists()) {
    if (!replace) return kErrCreateRefused;
    VError err = fPlatform.Delete();
    if (err != 0) return err;
  }
  VError err = fPlatform.Create();
  fState = err == 0 ? kPathClosed : kPathUnchecked;
  return err;
}

// ---- Iterators

VFileIterator_Root::VFileIterator_Root(int32_t options)
    : fResolveAliases((options & kIterateResolveAliases) != 0),
      fIncludeInvisible((options & kIterateInvisible) != 0),
      fIncludeFolders((options & kIterateFolders) != 0),
      fIncludeFiles((options & kIterateFiles) != 0),
      fNoDeleteMode((options & kIterateNoDeleteMode) != 0) {}

VFileIterator_Root::~VFileIterator_Root() { delete fFilter; }

VFileFilter* VFileIterator_Root::SetFilter(VFileFilter* filter) {
  if (filter != fFilter) delete fFilter;
  fFilter = filter;
  return filter;
}

VFileIterator_Mac::VFileIterator_Mac(VFolder& folder, int32_t options, uint32_t fileType)
    : VFileIterator_Root(options) {
  fFolderValid = folder.Exists() && folder.GetPlatform().GetRefIfResolved(fFolderRef);
  if (fileType != 0) SetFilter(new VFileFilter(static_cast<const char*>(nullptr), fileType, 0));
}

VFileIterator_Mac::~VFileIterator_Mac() { CloseIterator(); }

void VFileIterator_Mac::CloseIterator() {
  if (fIterator != nullptr) FSCloseIterator(fIterator);
  fIterator = nullptr;
}

VPath* VFileIterator_Mac::First() {
  if (!fFolderValid) return nullptr;
  CloseIterator();
  VPath* item = nullptr;
  if (FSOpenIterator(&fFolderRef, fNoDeleteMode ? kFSIterateFlat : kFSIterateDelete, &fIterator) == noErr)
    item = NextItem();
  fIndex = item != nullptr ? 1 : 0;
  fDone = item == nullptr;
  return item;
}

VPath* VFileIterator_Mac::Next() {
  if (!fFolderValid || fDone) return nullptr;
  if (fIndex == 0) return First();
  VPath* item = NextItem();
  if (item != nullptr)
    ++fIndex;
  else
    fDone = true;
  return item;
}

VPath* VFileIterator_Mac::NextItem() {
  if (fIterator == nullptr) return nullptr;
  for (;;) {
    ItemCount got = 0;
    FSCatalogInfo info{};
    FSRef ref;
    if (FSGetCatalogInfoBulk(fIterator, 1, &got, nullptr, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, &ref,
                             nullptr, nullptr) != noErr ||
        got != 1)
      return nullptr;
    bool isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof(finder));
    if ((finder.finderFlags & kIsAlias) != 0 && fResolveAliases) {
      FSRef target = ref;
      Boolean targetIsFolder = false, wasAliased = false;
      FSCatalogInfo targetInfo{};
      if (FSResolveAliasFileWithMountFlags(&target, true, &targetIsFolder, &wasAliased, 0) == noErr &&
          FSGetCatalogInfo(&target, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &targetInfo, nullptr, nullptr,
                           nullptr) == noErr) {
        ref = target;
        info = targetInfo;
        isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        std::memcpy(&finder, info.finderInfo, sizeof(finder));
      }
    }
    if ((finder.finderFlags & kIsInvisible) != 0 && !fIncludeInvisible) continue;
    if (isFolder) {
      if (!fIncludeFolders) continue;
      return new VFolder(ref);
    }
    if (!fIncludeFiles) continue;
    uint32_t type = finder.fileType;
    if (VFileTypeRegistry* registry = GetFileTypeRegistry())
      type = registry->GetCodeOfMacType(finder.fileType, (finder.finderFlags & kIsStationery) != 0, nullptr);
    VFile* file = new VFile(ref, type, finder.fileCreator);
    if (fFilter != nullptr && !fFilter->AcceptsType(file->GetType())) {
      delete file;
      continue;
    }
    return file;
  }
}

// ---- Utilities

VFolder* NewFolderObject(const VFolder& parent, const VString& name) { return new VFolder(parent, name); }

VFolder* MakeFolderPath(const VString& path) {
  std::u16string p = PathUnits(path);
  if (p.empty() || p.back() != u':') p += u':';
  std::unique_ptr<VFolder> folder;
  for (size_t colon = p.find(u':'); colon != std::u16string::npos; colon = p.find(u':', colon + 1)) {
    if (colon == 0) continue;  // a relative path's leading ':'
    VText prefix;
    SetPathUnits(prefix, p.substr(0, colon));
    folder = std::make_unique<VFolder>(prefix);
    if (folder->IsOtherKind()) return nullptr;
    if (!folder->Exists() && folder->Create(false) != 0) return nullptr;
  }
  return folder.release();
}

VError DeleteContents(VFolder& folder, bool recursive) {
  if (!folder.Exists()) return kErrNothing;
  // Flat, links left unresolved: nothing outside this folder is ever reached.
  VFileIterator_Mac iterator(folder, kIterateFolders | kIterateFiles | kIterateInvisible, 0);
  VError err = 0;
  for (VPath* item = iterator.First(); item != nullptr && err == 0; item = iterator.Next()) {
    std::unique_ptr<VPath> owned(item);
    if (item->IsFolder()) {
      VFolder* sub = static_cast<VFolder*>(item);
      if (recursive) err = DeleteContents(*sub, true);
      if (err == 0) {
        err = sub->GetPlatform().Delete();
        sub->ResetState();
      }
    } else {
      err = static_cast<VFile*>(item)->Delete();
    }
  }
  return err;
}

std::vector<VText>* ListFilePaths(VFolder& folder, bool recursive, const VString* path) {
  auto* result = new std::vector<VText>;
  VText root;
  if (path != nullptr)
    root.DoFromString(*path);
  else
    folder.CopyPathText(root);
  std::u16string r = PathUnits(root);
  if (!r.empty() && (r.back() == u'/' || r.back() == u':' || r.back() == u'\\')) r.pop_back();
  SetPathUnits(root, r);
  VFolder start(root);
  VFileIterator_Mac iterator(start, 0x3E, 0);
  for (VPath* item = iterator.First(); item != nullptr; item = iterator.Next()) {
    std::unique_ptr<VPath> owned(item);
    if (!item->IsFolder()) {
      result->emplace_back();
      item->GetPath(result->back());
    } else if (recursive) {
      VText subPath;
      item->GetPath(subPath);
      std::unique_ptr<std::vector<VText>> sub(ListFilePaths(*static_cast<VFolder*>(item), true, &subPath));
      for (auto it = sub->rbegin(); it != sub->rend(); ++it) result->push_back(*it);
    }
    Busy();
  }
  return result;
}

namespace {

void Walk(VFolder& folder, int32_t options, std::vector<VText>& outPaths, std::vector<VText>& outNames,
          const std::u16string& prefix, std::vector<std::u16string>* visited) {
  if (visited != nullptr) {
    VText path;
    folder.GetPath(path);
    std::u16string p = PathUnits(path);
    for (const auto& seen : *visited)
      if (seen == p) return;
    visited->push_back(p);
  }
  VFileIterator_Mac iterator(folder, options, 0);
  for (VPath* item = iterator.First(); item != nullptr; item = iterator.Next()) {
    std::unique_ptr<VPath> owned(item);
    VText name;
    if (item->IsFolder()) {
      item->GetName(name);
      Walk(*static_cast<VFolder*>(item), options, outPaths, outNames, prefix + PathUnits(name) + u":", visited);
      Busy();
    } else {
      outPaths.emplace_back();
      item->GetPath(outPaths.back());
      item->GetFullName(name);
      outNames.emplace_back();
      SetPathUnits(outNames.back(), prefix + PathUnits(name));
    }
  }
}

}  // namespace

void ListFiles(VFolder& folder, int32_t options, bool recursive, std::vector<VText>& outPaths,
               std::vector<VText>& outNames) {
  if (!recursive) {
    VFileIterator_Mac iterator(folder, options, 0);
    for (VPath* item = iterator.First(); item != nullptr; item = iterator.Next()) {
      std::unique_ptr<VPath> owned(item);
      if (item->IsFolder()) continue;
      outPaths.emplace_back();
      item->GetPath(outPaths.back());
      outNames.emplace_back();
      item->GetPath(outNames.back());
    }
    return;
  }
  VText path;
  folder.GetPath(path);
  std::u16string prefix = PathUnits(path);
  if (prefix.empty() || prefix.back() != u':') prefix += u':';
  std::vector<std::u16string> visited;
  Walk(folder, options, outPaths, outNames, prefix, (options & kIterateResolveAliases) != 0 ? &visited : nullptr);
}

}  // namespace oldmosa
