// File filters: the types a folder iteration or an open dialog offers.
#include "core/base/files/VFileFilter.h"

#include <algorithm>
#include <cstring>

#include "core/base/files/VFileDialogFilter.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VPath.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/files/LaunchServices.h"

namespace oldmosa {

namespace {
void KeepWithin(VText& text, size_t limit) {
  std::u16string units = PathUnits(text);
  if (units.size() > limit) SetPathUnits(text, units.substr(0, limit));
}
}  // namespace

VFileFilter::VFileFilter(const char* name, uint32_t type, uint32_t creator) {
  if (name != nullptr) fName.FromCString(name, kCharSet_Mac);
  KeepWithin(fName, 63);
  if (type != 0) AddType(type, creator);
}

VFileFilter::VFileFilter(const VString& name, uint32_t type, uint32_t creator) {
  fName.DoFromString(name);
  KeepWithin(fName, 63);
  if (type != 0) AddType(type, creator);
}

VFileFilter::~VFileFilter() = default;

void VFileFilter::AddType(uint32_t type, uint32_t creator) {
  VFileTypeRegistry* registry = GetFileTypeRegistry();
  if (registry != nullptr && type != kAnyFileType && !registry->IsRegistered(type)) return;
  fTypes.push_back(type);
  fCreators.push_back(creator);
  fExtensions.emplace_back();
  if (fDefaultType == 0) fDefaultType = type;
}

bool VFileFilter::AcceptsType(uint32_t type) const {
  if (fTypes.empty()) return true;
  for (uint32_t t : fTypes)
    if (t == kAnyFileType || t == type) return true;
  return false;
}

bool VFileFilter::AcceptNameAndType(const VString& extension, uint32_t macType,
                                    const VFileDialogFilter* dialogFilter) const {
  if (fTypes.empty()) return true;
  std::u16string units = PathUnits(extension);
  std::u16string bare = !units.empty() && units[0] == u'.' ? units.substr(1) : units;
  if (!bare.empty()) {
    VText text;
    SetPathUnits(text, bare);
    return GetTypeForExtension(text) != 0;
  }
  VFileTypeRegistry* registry = GetFileTypeRegistry();
  bool allTypes = dialogFilter != nullptr && dialogFilter->fAllTypes != 0;
  bool limited = dialogFilter != nullptr && !dialogFilter->fTypeList.empty();
  uint32_t nameCode = 0;
  if (registry != nullptr && (macType == 0 || allTypes || limited))
    nameCode = registry->GetExtensionCodeOfName(extension);
  for (uint32_t t : fTypes) {
    if (t == kAnyFileType) return true;
    uint32_t mac = registry != nullptr ? registry->GetMacType(t) : t;
    bool listed = limited && std::find(dialogFilter->fTypeList.begin(),
                                       dialogFilter->fTypeList.end(), t) !=
                                 dialogFilter->fTypeList.end();
    if (macType == 0 || allTypes || listed) {
      uint32_t code = registry != nullptr ? registry->GetExtensionCode(t) : 0;
      if (code == nameCode) return true;
      if (macType == mac && (t == 'TEXT' || macType != 'TEXT')) return true;
    } else if (macType == mac) {
      return true;
    }
  }
  return false;
}

bool VFileFilter::AcceptItem(const FSRef& ref, const VFileDialogFilter* dialogFilter) const {
  if (fIdentifiers.empty() && fTypes.empty()) return true;
  FSCatalogInfo info{};
  HFSUniStr255 name{};
  if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, &name, nullptr, nullptr) != noErr) return true;
  FileInfo finder;
  std::memcpy(&finder, info.finderInfo, sizeof finder);
  std::u16string extension;
  UniCharCount start = kLSInvalidExtensionIndex;
  if (LSGetExtensionInfo(name.length, name.unicode, &start) == noErr && start != kLSInvalidExtensionIndex &&
      start < name.length)
    extension.assign(reinterpret_cast<const char16_t*>(name.unicode) + start, name.length - start);
  if (!fIdentifiers.empty()) {
    std::string item = !extension.empty() ? MacTypeIdentifierForExtension(PathUnitsToUTF8(extension))
                                          : MacTypeIdentifierForFileType(finder.fileType);
    for (const VText& wanted : fIdentifiers)
      if (!item.empty() && MacTypeConformsTo(item, PathUnitsToUTF8(PathUnits(wanted)))) return true;
    return false;
  }
  if (!fTypes.empty()) {
    if (!extension.empty() && extension[0] != u'.') extension.insert(0, 1, u'.');
    if (extension.size() > 8) extension.resize(8);
    VText text;
    SetPathUnits(text, extension);
    return AcceptNameAndType(text, finder.fileType, dialogFilter);
  }
  return false;
}

void VFileFilter::SetExtension(uint32_t type, const VString& text) {
  for (size_t i = 0; i < fTypes.size(); ++i) {
    if (fTypes[i] == type) {
      fExtensions[i].DoFromString(text);
      return;
    }
  }
}

uint32_t VFileFilter::GetTypeForExtension(const VString& text) const {
  std::u16string wanted = PathUnits(text);
  for (size_t i = 0; i < fExtensions.size(); ++i)
    if (PathUnits(fExtensions[i]) == wanted) return fTypes[i];
  return 0;
}

void VFileFilter::AddIdentifier(const VString& text) {
  fIdentifiers.emplace_back();
  fIdentifiers.back().DoFromString(text);
  KeepWithin(fIdentifiers.back(), 255);
}

bool VFileFilter::GetIdentifier(int32_t index, VString& out) const {
  if (index < 1 || index > CountIdentifiers()) return false;
  out.DoFromString(fIdentifiers[size_t(index - 1)]);
  return true;
}

}  // namespace oldmosa
