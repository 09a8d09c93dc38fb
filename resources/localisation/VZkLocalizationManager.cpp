// Look-ups through the secondary and main framework localisers and the resource chain, the
// reference texts of the program, and the choice of languages.
#include "resources/localisation/VZkLocalizationManager.h"

#include <unicode/uloc.h>

#include <cstring>

#include "core/base/strings/VUniString.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/values/VArrayValue.h"
#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VValueBag.h"
#include "platform/mosa/xml/VLocalizationManager.h"
#include "resources/localisation/VResourceChain.h"

using mosa::DialectCode;
using mosa::VFile;
using mosa::VFilePath;
using mosa::VFolder;
using mosa::VIntlMgr;
using mosa::VString;

namespace {

constexpr ResType kStringListType = 0x53545223;  // 'STR#'
constexpr char16_t kInterprocessPrefix = 0x25CA;

InterprocessLongReader gInterprocessReader = nullptr;
VZkLocalizationManager* gApplicationManager = nullptr;

VString Separator() { return VString(u"#}[{@"); }

// A list or item number of a reference: an interprocess variable or a decimal number.
int32_t ResolveReferenceNumber(const VString& text, VDBLanguageContext* context) {
  VString name;
  bool isVariable = false;
  if (text.GetLength() >= 1 && text[0] == kInterprocessPrefix) {
    text.GetSubString(2, text.GetLength() - 1, name);
    isVariable = true;
  } else if (text.GetLength() >= 2 && text[0] == u'<' && text[1] == u'>') {
    text.GetSubString(3, text.GetLength() - 2, name);
    isVariable = true;
  }
  if (!isVariable) return text.GetLong();
  int32_t value = 0;
  if (context == nullptr || gInterprocessReader == nullptr || !gInterprocessReader(context, name, value)) return 0;
  return value;
}

VString Trimmed(VString s) {
  s.RemoveWhiteSpaces(true, true);
  return s;
}

DialectCode DialectOfEntry(const VString& entry) {
  DialectCode d = VIntlMgr::GetDialectCodeWithISOLanguageName(entry);
  return d != 0 ? d : VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(entry, true, true);
}

bool HasFoldersFor(const VFolder* folder, DialectCode dialect) {
  if (folder == nullptr || dialect <= 0) return false;
  std::vector<VFilePath> folders;
  VIntlMgr::GetLocalizationFoldersWithDialect(dialect, folder->GetPath(), folders);
  return !folders.empty();
}

bool HasLanguageFolders(const VFolder* folder) {
  if (folder == nullptr || !folder->Exists()) return false;
  for (const VFilePath& sub : folder->GetSubFolderPaths())
    if (sub.GetName().EndsWith(VString(".lproj"), false)) return true;
  return false;
}

}  // namespace

void SetInterprocessLongReader(InterprocessLongReader reader) { gInterprocessReader = reader; }

VZkLocalizationManager* VZkLocalizationManager::Create(VResourceChain* chain, DialectCode dialect, VFolder* folder) {
  if (dialect == mosa::DC_NONE) return nullptr;
  auto* manager = new VZkLocalizationManager(chain, dialect, folder);
  if (folder != nullptr) manager->fMain->LoadDefaultLocalizationFolders(folder);
  return manager;
}

VZkLocalizationManager::VZkLocalizationManager(VResourceChain* chain, DialectCode dialect, VFolder* folder)
    : fChain(chain), fBaseLanguage(dialect), fFolder(folder), fMain(new mosa::VLocalizationManager(dialect)) {
  if (fChain != nullptr) fChain->Retain();
  if (fFolder != nullptr) fFolder->Retain();
}

VZkLocalizationManager::~VZkLocalizationManager() {
  mosa::ReleaseRefCountable(&fSecondary);
  mosa::ReleaseRefCountable(&fMain);
  mosa::ReleaseRefCountable(&fChain);
  mosa::ReleaseRefCountable(&fFolder);
}

bool VZkLocalizationManager::LocalizeStringWithKey(const VString& key, VString& out) {
  if (fSecondary != nullptr && fSecondary->LocalizeStringWithKey(key, out)) return true;
  return fMain->LocalizeStringWithKey(key, out);
}

bool VZkLocalizationManager::LocalizeSTRSharp(int32_t listId, int32_t item, VString& out) {
  mosa::STRSharpCodes codes(listId, item);
  if (fSecondary != nullptr && fSecondary->LocalizeStringWithSTRSharpCodes(codes, out)) return true;
  if (fMain->LocalizeStringWithSTRSharpCodes(codes, out)) return true;
  if (fChain != nullptr) {
    uint8_t text[256];
    fChain->GetIndString(text, int16_t(listId), int16_t(item));
    if (text[0] != 0) {  // an empty item counts as missing
      out = oldmosa::PStringToVString(text);
      return true;
    }
  }
  out.Clear();
  return false;
}

bool VZkLocalizationManager::FillArrayWithSTRSharp(int32_t listId, oldmosa::VArrayValue& array) {
  array.Clear();
  bool appended = false;
  VString text;
  for (int32_t item = 1; item > 0 && LocalizeSTRSharp(listId, item, text); ++item) {
    oldmosa::VText element;
    element.FromUniChars(text.View().data(), 0, text.GetLength(), nullptr);
    array.AppendString(element, false);
    appended = true;
  }
  return appended;
}

bool VZkLocalizationManager::GetSTRSharpList(int32_t listId, std::vector<VString>& out) {
  if (fSecondary != nullptr && fSecondary->LocalizeGroupOfStringsWithAStrSharpID(listId, out)) return !out.empty();
  if (fMain->LocalizeGroupOfStringsWithAStrSharpID(listId, out)) return !out.empty();
  Handle list = fChain != nullptr ? fChain->GetResource(kStringListType, int16_t(listId)) : nullptr;
  if (list != nullptr && *list != nullptr) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(*list);
    int32_t size = int32_t(GetHandleSize(list));
    int16_t count = 0;
    if (size >= 2) std::memcpy(&count, data, 2);  // native: flipped when the list was loaded
    int32_t offset = 2;
    // A list whose data ends before its count keeps the items read so far.
    for (int32_t i = 0; i < count && offset < size && offset + 1 + data[offset] <= size; ++i) {
      out.push_back(oldmosa::MacBytesToVString(data + offset + 1, data[offset]));
      offset += 1 + data[offset];
    }
  }
  return !out.empty();
}

bool VZkLocalizationManager::GetOrderedStringsOfGroup(const VString& group, std::vector<VString>& out) {
  if (fSecondary != nullptr && fSecondary->GetOrderedStringsOfGroup(group, out)) return true;
  return fMain->GetOrderedStringsOfGroup(group, out);
}

VString VZkLocalizationManager::MakeFormObjectKey(const VString& table, const VString& form, const VString& object) {
  VString key = table.IsEmpty() ? VString("[ProjectForm]") : table;
  key.AppendString(Separator()).AppendString(form).AppendString(Separator()).AppendString(object);
  return key;
}

bool VZkLocalizationManager::LocalizeString(const VString& source, const std::vector<VString>* names,
                                            VDBLanguageContext* context, VString& out) {
  const bool nonEmpty = !source.IsNull() && !source.IsEmpty();
  // 1. ":LIST,ITEM"
  if (nonEmpty && source[0] == u':') {
    int32_t comma = source.FindUniChar(u',');
    if (comma > 0) {
      VString listPart, itemPart;
      source.GetSubString(2, comma - 2, listPart);
      source.GetSubString(comma + 1, source.GetLength() - comma, itemPart);
      int32_t list = ResolveReferenceNumber(Trimmed(listPart), context);
      int32_t item = ResolveReferenceNumber(Trimmed(itemPart), context);
      if (item > 0 && list != 0) {
        if (LocalizeSTRSharp(list, item, out)) return true;
        out = source;
        return false;
      }
    }
  }
  // 2. ":xliff:KEY"
  if (nonEmpty && source.GetLength() > 7) {
    VString prefix;
    source.GetSubString(1, 7, prefix);
    if (prefix.EqualToString(VString(":xliff:"), false)) {
      VString key;
      source.GetSubString(8, source.GetLength() - 7, key);
      if (LocalizeStringWithKey(key, out)) return true;
      out = source;
      return false;
    }
  }
  // 3. The form object's key.
  if (names != nullptr && names->size() >= 2 && !(*names)[0].IsEmpty() && !(*names)[1].IsEmpty()) {
    VString table = names->size() >= 3 ? (*names)[2] : VString();
    if (LocalizeStringWithKey(MakeFormObjectKey(table, (*names)[1], (*names)[0]), out)) return true;
  }
  out = source;
  return false;
}

DialectCode VZkLocalizationManager::GetLocalizationLanguage() const {
  return fSecondary != nullptr ? fSecondary->GetLocalizationLanguage() : fBaseLanguage;
}

bool VZkLocalizationManager::SetLanguage(DialectCode dialect) {
  if (dialect == fBaseLanguage) {
    mosa::ReleaseRefCountable(&fSecondary);
    return true;
  }
  if (fSecondary != nullptr && fSecondary->GetLocalizationLanguage() == dialect) return true;
  auto* localizer = new mosa::VLocalizationManager(dialect);
  if (!localizer->LoadDefaultLocalizationFolders(fFolder)) {
    localizer->Release();
    return false;
  }
  mosa::ReleaseRefCountable(&fSecondary);
  fSecondary = localizer;
  return true;
}

bool VZkLocalizationManager::LoadFile(const VFile* file, bool flag) { return fMain->LoadFile(file, flag) == mosa::VE_OK; }

bool VZkLocalizationManager::UpdateIfNeeded() {
  bool ok = fMain->UpdateIfNeeded();
  if (fSecondary != nullptr && !fSecondary->UpdateIfNeeded()) ok = false;
  return ok;
}

VFile* VZkLocalizationManager::RetainLocalizedFile(const VString& name) const {
  if (fFolder == nullptr) return nullptr;
  const VFilePath& folder = fFolder->GetPath();
  bool anyFlag = false, flag = false;
  DialectCode secondary = fSecondary != nullptr ? fSecondary->GetLocalizationLanguage() : 0;
  if (fSecondary != nullptr) {
    if (VFile* f = VIntlMgr::RetainLocalizationFile(folder, name, secondary, &flag)) return f;
    anyFlag |= flag;
  }
  if (VFile* f = VIntlMgr::RetainLocalizationFile(folder, name, fBaseLanguage, &flag)) return f;
  anyFlag |= flag;
  if (fBaseLanguage != mosa::DC_ENGLISH_US && secondary != mosa::DC_ENGLISH_US) {
    if (VFile* f = VIntlMgr::RetainLocalizationFile(folder, name, mosa::DC_ENGLISH_US, &flag)) return f;
    anyFlag |= flag;
  }
  DialectCode first = 0;
  if (!anyFlag && GetFirstLanguageFolder(first, fFolder)) {
    if (VFile* f = VIntlMgr::RetainLocalizationFile(folder, name, first, nullptr)) return f;
  }
  auto* direct = new VFile(*fFolder, name);
  if (direct->Exists()) return direct;
  direct->Release();
  return nullptr;
}

bool VZkLocalizationManager::GetMainBundleLanguage(DialectCode& out) {
  out = mosa::DC_NONE;
  CFBundleRef bundle = CFBundleGetMainBundle();
  if (bundle == nullptr) return false;
  CFArrayRef localizations = CFBundleCopyBundleLocalizations(bundle);
  if (localizations == nullptr) return false;
  CFArrayRef preferred = CFBundleCopyPreferredLocalizationsFromArray(localizations);
  CFRelease(localizations);
  if (preferred == nullptr) return false;  // no localisation at all
  char name[64] = {0};
  CFStringGetCString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(preferred, 0)), name, sizeof name,
                     kCFStringEncodingUTF8);
  CFRelease(preferred);
  DialectCode d = DialectOfEntry(VString(name));
  out = d != 0 ? d : mosa::DC_ENGLISH_US;
  return true;
}

bool VZkLocalizationManager::GetUserPreferredLanguage(DialectCode& out, const VFolder* folder) {
  // The user's languages: ICU's default locale.
  char tag[ULOC_FULLNAME_CAPACITY] = {0};
  UErrorCode error = U_ZERO_ERROR;
  uloc_toLanguageTag(uloc_getDefault(), tag, sizeof tag, false, &error);
  if (U_FAILURE(error) || tag[0] == 0) return false;
  DialectCode d = DialectOfEntry(VString(tag));
  if (d == 0) return false;
  if (folder != nullptr && !HasFoldersFor(folder, d)) return false;
  out = d;
  return true;
}

bool VZkLocalizationManager::GetFirstLanguageFolder(DialectCode& out, const VFolder* folder) {
  if (folder == nullptr) return false;
  for (const VFilePath& sub : folder->GetSubFolderPaths()) {
    if (!sub.GetExtension().EqualToString(VString("lproj"), false)) continue;
    DialectCode d = VIntlMgr::GetDialectCodeWithLanguageFolderName(sub.GetNameWithoutExtension());
    if (d != 0) {
      out = d;
      return true;
    }
  }
  return false;
}

bool VZkLocalizationManager::ChooseLanguage(const VFolder* folder, DialectCode requested, DialectCode& out) {
  if (HasLanguageFolders(folder)) {
    if (requested != mosa::DC_NONE && HasFoldersFor(folder, requested)) {
      out = requested;
      return true;
    }
    if (GetUserPreferredLanguage(out, folder)) return true;
    DialectCode app = GetApplicationLanguage();
    if (app != mosa::DC_NONE && HasFoldersFor(folder, app)) {
      out = app;
      return true;
    }
    if (HasFoldersFor(folder, mosa::DC_ENGLISH_US)) {
      out = mosa::DC_ENGLISH_US;
      return true;
    }
    if (GetFirstLanguageFolder(out, folder)) return true;
    out = mosa::DC_ENGLISH_US;
    return false;
  }
  if (requested != mosa::DC_NONE) {
    out = requested;
  } else if (!GetUserPreferredLanguage(out, nullptr)) {
    out = mosa::DC_ENGLISH_US;
  }
  return true;
}

void InstallApplicationLocalizationManager(VZkLocalizationManager* manager) {
  if (manager != nullptr) manager->Retain();
  if (gApplicationManager != nullptr) gApplicationManager->Release();
  gApplicationManager = manager;
  oldmosa::SetLocalizationManager(manager);
  oldmosa::ResetIndexedStringCache();
}

VZkLocalizationManager* GetApplicationLocalizationManager() { return gApplicationManager; }

DialectCode GetApplicationLanguage() {
  return gApplicationManager != nullptr ? gApplicationManager->GetBaseLanguage() : mosa::DC_NONE;
}

void FillPlaceholder(VString& text, const char* name, const VString& value) {
  if (name == nullptr) return;
  mosa::VValueBag bag;
  bag.SetString(name, value);
  text.Format(&bag, true);
}
